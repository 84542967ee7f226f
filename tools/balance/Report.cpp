/*
 * Turns the JSON records of simulated sessions into a Markdown report: a heading, a table, the
 * caller's picture section and, when there is something to tell, notes. ReportText asks Rows for
 * the table's lines, and each Row carries a function that reads its value from one play. FigureOf
 * runs that function over the sessions and condenses the values with Percentile; Cell and Change
 * then turn the results into text through Format. A value that a play lacks travels as an empty
 * optional, so it lowers a figure's count instead of entering the median as zero. Nothing is kept
 * between calls.
 */
#include "Report.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace Balance {

namespace {

using Json = nlohmann::json;

/// One row of the table: a label and where each play keeps the value.
struct Row {
    std::string Label;
    // Answers nullopt when the play has no such value, which leaves that play out of the
    // percentiles; answering 0 would pull them down instead.
    std::function<std::optional<double>(const Json& play)> Value;
    /// Shown as a share (0.25 as 25%).
    bool Share = false;
};

// A missing key and a value that is not a number are treated alike: both give nullopt.
std::optional<double> Number(const Json& play, const std::string& key) {
    const auto found = play.find(key);
    if (found == play.end() || !found->is_number()) {
        return std::nullopt;
    }
    return found->get<double>();
}

// Tells two kinds of absence apart. Without the outer object the play did not record the figure
// and gives nullopt; with the object but without a numeric inner entry it gives `missing`. With
// `missing` 0, a play that recorded merges but none making level 7 counts as 0 for level 7.
std::optional<double> Inner(const Json& play, const std::string& key, const std::string& inner, double missing) {
    const auto found = play.find(key);
    if (found == play.end() || !found->is_object()) {
        return std::nullopt;
    }
    const auto value = found->find(inner);
    return value != found->end() && value->is_number() ? value->get<double>() : missing;
}

/// The keys of an object-valued figure over every play of every session, in order.
std::vector<std::string> InnerKeys(const std::vector<Json>& sessions, const std::string& key, bool numeric) {
    // The set drops duplicates between plays and sorts the keys as text, which is the final order
    // unless `numeric` is set.
    std::set<std::string> keys;
    for (const Json& session : sessions) {
        for (const std::string& play : PlayNames()) {
            // The contains checks must come first: on a const Json, operator[] with an absent key
            // is undefined behaviour and does not insert the key.
            if (session.contains(play) && session[play].contains(key) && session[play][key].is_object()) {
                for (const auto& [inner, value] : session[play][key].items()) {
                    keys.insert(inner);
                }
            }
        }
    }
    std::vector<std::string> ordered(keys.begin(), keys.end());
    if (numeric) {
        // Text order would put "10" before "2"; comparing the parsed numbers puts level 2 first.
        std::sort(ordered.begin(), ordered.end(), [](const std::string& a, const std::string& b) {
            return std::atoi(a.c_str()) < std::atoi(b.c_str());
        });
    }
    return ordered;
}

// Builds the table's lines in display order. The fixed rows are there whatever the data holds,
// while the rows by item type and by merge level depend on the keys found in the records.
std::vector<Row> Rows(const std::vector<Json>& sessions, const std::vector<Json>& old) {
    const auto plain = [](const std::string& label, const std::string& key, bool share = false) {
        // The key is captured by value because the row outlives this call and its arguments; the
        // same goes for `type` and `made` below.
        return Row{label, [key](const Json& play) { return Number(play, key); }, share};
    };
    std::vector<Row> rows = {
        plain("Minutes to the first mission", "minutes_to_first_mission"),
        plain("Missions per 10 minutes", "missions_per_10_minutes"),
        plain("Player level reached", "player_level_reached"),
        plain("Minutes waiting for energy", "minutes_waiting_for_energy"),
        plain("Minutes waiting for a chest to refill", "minutes_waiting_for_chests"),
        plain("Minutes stuck on a full board", "minutes_stuck_on_a_full_board"),
        plain("Share of time with a full board", "share_of_time_board_full", true),
        plain("Gold earned per hour", "gold_per_hour"),
        plain("Gems earned per hour", "gems_per_hour"),
        plain("XP earned per hour", "xp_per_hour"),
    };
    // Keys are gathered from the new and the old sessions together, so an item type that only the
    // old run made still gets a row and its loss shows up in the change column.
    std::vector<Json> both = sessions;
    both.insert(both.end(), old.begin(), old.end());
    for (const std::string& type : InnerKeys(both, "highest_item_level_by_type", false)) {
        rows.push_back({"Highest level made: " + type,
                        [type](const Json& play) { return Inner(play, "highest_item_level_by_type", type, 0.0); }});
    }
    rows.push_back(plain("Merges", "merges"));
    for (const std::string& made : InnerKeys(both, "merges_by_level_made", true)) {
        rows.push_back({"Merges making level " + made,
                        [made](const Json& play) { return Inner(play, "merges_by_level_made", made, 0.0); }});
    }
    rows.push_back(plain("Merges per player level", "merges_per_player_level"));
    rows.push_back(plain("Items from chests", "items_from_chests"));
    rows.push_back(plain("Videos watched", "videos_watched"));
    rows.push_back(plain("Energy refills bought", "energy_refills_bought"));
    rows.push_back(plain("Items sold", "items_sold"));
    return rows;
}

// NaN with a Count of 0 stands for "no values". Low and High are initialised from Median, so
// Median has to stay declared before them.
struct Figure {
    double Median = std::numeric_limits<double>::quiet_NaN();
    double Low = Median;
    double High = Median;
    std::size_t Count = 0;
};

// Count is the number of sessions whose play had the value, not the number of sessions given; Cell
// compares the two.
Figure FigureOf(const std::vector<Json>& sessions, const std::string& play, const Row& row) {
    std::vector<double> values;
    for (const Json& session : sessions) {
        if (session.contains(play)) {
            if (const std::optional<double> value = row.Value(session[play])) {
                values.push_back(*value);
            }
        }
    }
    Figure figure;
    figure.Count = values.size();
    if (!values.empty()) {
        figure.Median = Percentile(values, 50.0);
        figure.Low = Percentile(values, 10.0);
        figure.High = Percentile(values, 90.0);
    }
    return figure;
}

/// One decimal (two below 1, so that a few seconds still show as minutes), none when the value
/// is whole; shares as a percentage.
std::string Format(double value, bool share) {
    // NaN is the result of Percentile for no values and cannot be rounded sensibly, so it is shown
    // as a dash.
    if (std::isnan(value)) {
        return "-";
    }
    if (share) {
        value *= 100.0;
    }
    // The scale is chosen after the conversion to a percentage: 0.256 becomes 0.26, 12.34 becomes
    // 12.3, and a share of 0.004 becomes 0.4%.
    const double scale = std::fabs(value) < 1.0 ? 100.0 : 10.0;
    const double rounded = std::round(value * scale) / scale;
    std::ostringstream text;
    text.setf(std::ios::fixed);
    // The decimals are picked from the rounded value, with a tolerance for binary fractions. So
    // 0.999 rounds to 1 and prints as "1", and 0.5 prints as "0.5" rather than "0.50".
    const bool whole = std::fabs(rounded - std::round(rounded)) < 1e-9;
    const bool tenths = std::fabs(rounded * 10.0 - std::round(rounded * 10.0)) < 1e-9;
    text.precision(whole ? 0 : tenths ? 1 : 2);
    // Negative zero also compares equal to 0.0, so a value such as -0.004 prints as "0" and not
    // "-0".
    text << (rounded == 0.0 ? 0.0 : rounded);
    return text.str() + (share ? "%" : "");
}

// Gives, for example, "12.5 (10–14) in 7 of 10" when three of ten sessions lack the value; the
// suffix is left out when every session has it.
std::string Cell(const Figure& figure, const Row& row, std::size_t sessions) {
    if (figure.Count == 0) {
        return "-";
    }
    std::string text = Format(figure.Median, row.Share) + " (" + Format(figure.Low, row.Share) + "–" +
                       Format(figure.High, row.Share) + ")";
    if (figure.Count < sessions) {
        text += " in " + std::to_string(figure.Count) + " of " + std::to_string(sessions);
    }
    return text;
}

// This is the difference of the two medians, not the median of differences per seed. Medians of 8
// before and 10 now give "+2 (+25%)".
std::string Change(const Figure& now, const Figure& before, const Row& row) {
    if (now.Count == 0 || before.Count == 0) {
        return "-";
    }
    const double difference = now.Median - before.Median;
    std::string text = (difference > 0 ? "+" : "") + Format(difference, row.Share);
    // The relative part is left out for an old median of 0, which would divide by zero, and for
    // shares, whose difference is already in percentage points. Dividing by the absolute value
    // keeps the sign of the difference.
    if (before.Median != 0.0 && !row.Share) {
        const double relative = std::round(difference / std::fabs(before.Median) * 100.0);
        text += " (" + std::string(relative > 0 ? "+" : "") + Format(relative, false) + "%)";
    }
    return text;
}

// Whole lengths lose their decimals: 30 gives "30" and 7.5 gives "7.5".
std::string MinutesText(double minutes) { return Format(minutes, false); }

}  // namespace

// Takes the values by copy because it sorts them, so the caller's order is untouched. For 1, 2, 3,
// 4 and p = 90 the rank is 0.9 * 3 = 2.7, which lies between the third and fourth value: 3 + (4 -
// 3) * 0.7 = 3.7.
double Percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    std::sort(values.begin(), values.end());
    const double rank = std::clamp(p, 0.0, 100.0) / 100.0 * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(rank));
    // At p = 100 the rank is the last index, and without this limit the upper neighbour would lie
    // past the end. A single value is its own neighbour.
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (rank - static_cast<double>(below));
}

std::string ReportText(const ReportHeading& heading, const std::vector<Json>& sessions, const std::vector<Json>& old,
                       const std::string& pictures) {
    std::ostringstream out;
    // The last seed is the first plus the session count less one, in 32-bit unsigned arithmetic
    // that wraps around: seed 5 with 3 sessions reads "5 to 7".
    out << "# Balance report\n\n"
        << heading.Sessions << " simulated sessions of " << MinutesText(heading.Minutes)
        << " minutes of game time, seeds " << heading.Seed << " to "
        << static_cast<std::uint32_t>(heading.Seed + static_cast<std::uint32_t>(heading.Sessions - 1))
        << ". Each session is played twice with its seed: without the rewarded video, and watching it "
           "whenever the player is out of energy and the video is offered. Each cell is the median "
           "over the sessions, with the 10th and 90th percentile in brackets.\n\n";
    // The heading's folder name decides whether the comparison columns appear, not whether `old`
    // holds sessions, so the caller has to set both together.
    const bool compared = !heading.ComparedWith.empty();
    if (compared) {
        out << "Compared with the report in `" << heading.ComparedWith << "` (" << heading.OldSessions
            << " sessions of " << MinutesText(heading.OldMinutes)
            << " minutes): \"before\" is its figure, \"change\" the change of the median.\n\n";
    }
    const std::vector<Row> rows = Rows(sessions, old);
    // Cells count against the sessions actually passed in, while the opening sentence uses the
    // number in the heading.
    const auto total = static_cast<std::size_t>(sessions.size());
    if (compared) {
        // The column order here must match the order of PlayNames, since the loop below writes the
        // cells in that order.
        out << "| Figure | Without the video | before | change | With the video | before | change |\n"
            << "| --- | --- | --- | --- | --- | --- | --- |\n";
    } else {
        out << "| Figure | Without the video | With the video |\n| --- | --- | --- |\n";
    }
    for (const Row& row : rows) {
        out << "| " << row.Label;
        for (const std::string& play : PlayNames()) {
            const Figure now = FigureOf(sessions, play, row);
            out << " | " << Cell(now, row, total);
            if (compared) {
                const Figure before = FigureOf(old, play, row);
                out << " | " << Cell(before, row, old.size()) << " | " << Change(now, before, row);
            }
        }
        out << " |\n";
    }
    out << "\nLevels are as the game shows them (from 1). Gold, gems and XP count what was earned, "
           "before anything was spent.\n\n"
        << pictures;

    // What the plays ran into that the figures do not say.
    std::int64_t noSale = 0;
    // Counts are summed by kind over both plays of the sessions, and the map lists the kinds
    // alphabetically.
    std::map<std::string, std::int64_t> ineffective;
    for (const Json& session : sessions) {
        for (const std::string& play : PlayNames()) {
            if (!session.contains(play)) {
                continue;
            }
            const Json& record = session[play];
            // A record without this field counts as a game that sells items, so it does not
            // trigger the note.
            noSale += record.value("game_sells_items", true) ? 0 : 1;
            if (const auto kinds = record.find("ineffective_actions"); kinds != record.end() && kinds->is_object()) {
                for (const auto& [kind, count] : kinds->items()) {
                    // A count that is not an integer adds 0, but its kind is still entered and
                    // listed.
                    ineffective[kind] += count.is_number_integer() ? count.get<std::int64_t>() : 0;
                }
            }
        }
    }
    // Notes are collected apart from the report so that their heading is written only when there
    // is at least one.
    std::ostringstream notes;
    if (noSale > 0) {
        notes << "- The game scene has no sell button: on a full board with nothing to merge the player waits "
                 "(\"Minutes stuck on a full board\").\n";
    }
    if (!ineffective.empty()) {
        std::string kinds;
        for (const auto& [kind, count] : ineffective) {
            kinds += (kinds.empty() ? "" : ", ") + kind + " " + std::to_string(count);
        }
        notes << "- Actions of the player that changed nothing, over all plays (the game did not answer the "
                 "input; the player waited a second before trying again): "
              << kinds << ".\n";
    }
    if (!notes.str().empty()) {
        out << "\n## Notes\n\n" << notes.str();
    }
    return out.str();
}

}  // namespace Balance
