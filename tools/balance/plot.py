#!/usr/bin/env python3
"""Draws the pictures of a balance report from its sessions.jsonl.

    python3 tools/balance/plot.py --out DIR [--compare OLD_DIR]

merge-board-tool balance runs it after the sessions. Each session of DIR/sessions.jsonl holds
two plays of one seed ("without_video" and "with_video"), each with its time series (a point every
half minute of game time: XP, gold, gems, energy, missions completed) and the minute of each
mission it completed. Every picture shows, for each play, the median over the sessions as a line
and the 10th to 90th percentile as a band; with --compare, the earlier report's median dashed.

Writes DIR/resources.png, DIR/missions.png, DIR/energy.png and DIR/mission_times.png.
Exit status: 0 done, 2 bad input (the message names the file and line), 3 matplotlib missing.
"""

import argparse
import json
import os
import sys

PLAYS = (("without_video", "without the video", "#2f6db5"), ("with_video", "with the video", "#d9822b"))
PICTURES = ("resources.png", "missions.png", "energy.png", "mission_times.png")


class BadInput(Exception):
    pass


def read_sessions(folder):
    path = os.path.join(folder, "sessions.jsonl")
    sessions = []
    try:
        with open(path, encoding="utf-8") as lines:
            for number, line in enumerate(lines, 1):
                if not line.strip():
                    continue
                try:
                    session = json.loads(line)
                except ValueError as error:
                    raise BadInput(f"{path} line {number}: not JSON: {error}") from error
                if not isinstance(session, dict) or any(play not in session for play, _, _ in PLAYS):
                    raise BadInput(f"{path} line {number}: not a session of a balance report")
                sessions.append(session)
    except OSError as error:
        raise BadInput(f"{path}: {error.strerror}") from error
    if not sessions:
        raise BadInput(f"{path}: holds no session")
    return sessions


def percentile(values, p):
    """Linear between the two nearest ranks, as numpy's default and the tool's table."""
    ordered = sorted(values)
    rank = p / 100.0 * (len(ordered) - 1)
    below = int(rank)
    above = min(below + 1, len(ordered) - 1)
    return ordered[below] + (ordered[above] - ordered[below]) * (rank - below)


def bands(rows):
    """Median, 10th and 90th percentile at each index, over the rows that reach it."""
    length = max((len(row) for row in rows), default=0)
    median, low, high, xs = [], [], [], []
    for i in range(length):
        values = [row[i] for row in rows if i < len(row) and row[i] is not None]
        if not values:
            continue
        xs.append(i)
        median.append(percentile(values, 50))
        low.append(percentile(values, 10))
        high.append(percentile(values, 90))
    return xs, median, low, high


def series(sessions, play, name):
    rows = []
    minutes = []
    for session in sessions:
        data = session[play].get("series", {})
        rows.append(data.get(name, []))
        if len(data.get("minute", [])) > len(minutes):
            minutes = data["minute"]
    return minutes, rows


def draw_series(axes, sessions, old, name, ylabel):
    for play, label, colour in PLAYS:
        minutes, rows = series(sessions, play, name)
        xs, median, low, high = bands(rows)
        at = [minutes[i] for i in xs]
        axes.fill_between(at, low, high, color=colour, alpha=0.2, linewidth=0)
        axes.plot(at, median, color=colour, label=f"{label} (median)")
        if old:
            old_minutes, old_rows = series(old, play, name)
            oxs, omedian, _, _ = bands(old_rows)
            axes.plot([old_minutes[i] for i in oxs], omedian, color=colour, linestyle="--",
                      label=f"{label}, before (median)")
    axes.set_xlabel("minutes of play")
    axes.set_ylabel(ylabel)
    axes.grid(True, alpha=0.3)


def draw_mission_times(axes, sessions, old):
    for play, label, colour in PLAYS:
        for data, dashed in ((sessions, False), (old, True)):
            if not data:
                continue
            xs, median, low, high = bands([session[play].get("mission_minutes", []) for session in data])
            numbers = [i + 1 for i in xs]
            if dashed:
                axes.plot(numbers, median, color=colour, linestyle="--", label=f"{label}, before (median)")
            else:
                axes.fill_between(numbers, low, high, color=colour, alpha=0.2, linewidth=0)
                axes.plot(numbers, median, color=colour, marker=".", label=f"{label} (median)")
    axes.set_xlabel("mission (in the order completed)")
    axes.set_ylabel("minutes of play until it was completed")
    axes.grid(True, alpha=0.3)


def main():
    parser = argparse.ArgumentParser(description="Draws the pictures of a balance report.")
    parser.add_argument("--out", required=True, help="the report's folder (sessions.jsonl is read from it)")
    parser.add_argument("--compare", help="an earlier report's folder, whose medians are drawn dashed")
    parser.add_argument("--quiet-without-matplotlib", action="store_true",
                        help="say nothing when matplotlib is missing (the caller says it)")
    arguments = parser.parse_args()

    try:
        import matplotlib

        matplotlib.use("Agg")
        from matplotlib import pyplot
    except ImportError:
        if not arguments.quiet_without_matplotlib:
            print("plot.py: matplotlib is not installed (Debian: python3-matplotlib); no pictures drawn",
                  file=sys.stderr)
        return 3

    try:
        sessions = read_sessions(arguments.out)
        old = read_sessions(arguments.compare) if arguments.compare else []
    except BadInput as error:
        print(f"plot.py: {error}", file=sys.stderr)
        return 2

    count = f"{len(sessions)} sessions"
    figure, axes = pyplot.subplots(3, 1, figsize=(8, 10), sharex=True)
    for axis, (name, label) in zip(axes, (("xp", "XP"), ("gold", "gold"), ("gems", "gems"))):
        draw_series(axis, sessions, old, name, label + " held")
    axes[0].set_title(f"Resources over time ({count})")
    axes[0].legend(fontsize="small")
    figure.tight_layout()
    figure.savefig(os.path.join(arguments.out, "resources.png"), dpi=80)
    pyplot.close(figure)

    for file, name, ylabel, title in (
        ("missions.png", "missions", "missions completed", "Missions over time"),
        ("energy.png", "energy", "energy", "Energy over time"),
    ):
        figure, axis = pyplot.subplots(figsize=(8, 4.5))
        draw_series(axis, sessions, old, name, ylabel)
        axis.set_title(f"{title} ({count})")
        axis.legend(fontsize="small")
        figure.tight_layout()
        figure.savefig(os.path.join(arguments.out, file), dpi=80)
        pyplot.close(figure)

    figure, axis = pyplot.subplots(figsize=(8, 4.5))
    draw_mission_times(axis, sessions, old)
    axis.set_title(f"Time to each mission ({count}; each point over the sessions that reached it)")
    axis.legend(fontsize="small")
    figure.tight_layout()
    figure.savefig(os.path.join(arguments.out, "mission_times.png"), dpi=80)
    pyplot.close(figure)
    return 0


if __name__ == "__main__":
    sys.exit(main())
