#!/usr/bin/env python3
"""Checks generated station lists against what the settings dialog expects of them.

Usage: check_station_lists.py [FILE...]   (default: data/nws_us.txt and data/nws_int.txt)
Prints the groups and stations of each file and every problem found; exit status 1 on problems.
"""

import re
import sys
from collections import Counter
from pathlib import Path

DATA = Path(__file__).resolve().parents[2] / "data"
STATION_ID_RE = re.compile(r"^[A-Z0-9]{4}$")
REQUIRED = {"nws_us.txt": ("KEET", "Alabama")}


def check_lines(lines):
    """Returns (groups, stations, problems) for the lines of one file."""
    problems, ids = [], Counter()
    groups, stations, current, in_group = [], 0, None, 0
    for number, line in enumerate(lines, 1):
        if "*" in line and "^" in line:
            problems.append(f"line {number}: both '*' and '^'")
        if line != line.strip():
            problems.append(f"line {number}: blanks at the start or end")
        if "*" in line:
            if current is not None and in_group == 0:
                problems.append(f"group {current!r} has no stations")
            current, in_group = line.replace("*", ""), 0
            groups.append(current)
        elif "^" in line:
            station_id, _, place = line.partition("^")
            stations += 1
            in_group += 1
            ids[station_id] += 1
            if current is None:
                problems.append(f"line {number}: station before the first group")
            if not STATION_ID_RE.match(station_id):
                problems.append(f"line {number}: station ID {station_id!r} is not 4 letters or digits")
            if not place or "(" in place or ")" in place or "^" in place:
                problems.append(f"line {number}: unusable place name {place!r}")
    if current is not None and in_group == 0:
        problems.append(f"group {current!r} has no stations")
    problems += [f"station {sid} listed {count} times" for sid, count in ids.items() if count > 1]
    problems += [f"group {name!r} listed {count} times"
                 for name, count in Counter(groups).items() if count > 1]
    return groups, stations, problems


def station_group(lines, wanted):
    current = None
    for line in lines:
        if "*" in line:
            current = line.replace("*", "")
        elif line.partition("^")[0] == wanted and "^" in line:
            return current
    return None


def check_file(path):
    raw = path.read_bytes()
    problems = []
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError as error:
        return [f"{path}: not UTF-8: {error}"]
    if not text.endswith("\r\n"):
        problems.append("last line does not end with CR LF")
    if text.count("\n") != text.count("\r\n") or text.count("\r") != text.count("\r\n"):
        problems.append("a line end other than CR LF")
    lines = text.split("\r\n")[:-1]
    groups, stations, found = check_lines(lines)
    problems += found
    if path.name in REQUIRED:
        station_id, group = REQUIRED[path.name]
        actual = station_group(lines, station_id)
        if actual != group:
            problems.append(f"{station_id} is in group {actual!r}, expected {group!r}")
    print(f"{path}: {len(groups)} groups, {stations} stations")
    return [f"{path}: {problem}" for problem in problems]


def main(argv):
    paths = [Path(arg) for arg in argv] or [DATA / "nws_us.txt", DATA / "nws_int.txt"]
    problems = []
    for path in paths:
        try:
            problems += check_file(path)
        except OSError as error:
            problems.append(f"{path}: {error}")
    for problem in problems:
        print(problem)
    print("no problems" if not problems else f"{len(problems)} problem(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
