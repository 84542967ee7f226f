#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// The figures of a balance run over its sessions: each session (one JSON object of
// sessions.jsonl) holds two plays of the same seed, "without_video" and "with_video", each with
// its figures under names that say what they are. The report gives the median and the 10th and
// 90th percentile of every figure over the sessions, for each play.
namespace Balance {

/// The p-th percentile (0 to 100) of the values, interpolated linearly between the two nearest
/// ranks (numpy's default, which the plotting script uses too); NaN for no values.
double Percentile(std::vector<double> values, double p);

/// What a report says of the run besides its figures.
struct ReportHeading {
    std::int64_t Sessions = 0;
    double Minutes = 0.0;
    std::uint32_t Seed = 0;
    /// The folder of the report compared with (as given), or empty.
    std::string ComparedWith;
    /// The old run's options, when compared.
    std::int64_t OldSessions = 0;
    double OldMinutes = 0.0;
};

/// report.md: the heading, the table (with the old figures and the change when `old` is not
/// empty), then `pictures` (the picture section, or the line saying why there is none) and notes
/// on what the plays met (no sell button, errors the game logged).
std::string ReportText(const ReportHeading& heading, const std::vector<nlohmann::json>& sessions,
                       const std::vector<nlohmann::json>& old, const std::string& pictures);

/// The names of the two plays of a session, in the order the report shows them.
inline const std::vector<std::string>& PlayNames() {
    static const std::vector<std::string> names = {"without_video", "with_video"};
    return names;
}

}  // namespace Balance
