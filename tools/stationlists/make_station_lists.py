#!/usr/bin/env python3
"""Writes data/nws_us.txt and data/nws_int.txt from the station data of weather-util-data.

Run by hand after the Debian package's data changes; the build only installs the results.
See README.md beside this script.
"""

import argparse
import re
import sys
from collections import Counter, defaultdict
from dataclasses import dataclass
from pathlib import Path

sys.dont_write_bytecode = True  # the modules beside this script leave no __pycache__ in the tree

import names  # noqa: E402
import tables  # noqa: E402
from descriptions import CountryNames, describe  # noqa: E402
from sources import parse_point, read_iso_countries, read_sections  # noqa: E402
from towns import TownFinder  # noqa: E402

STATION_ID_RE = re.compile(r"^[A-Z0-9]{4}$")
METAR_PATH = "/observations/metar/decoded/"
LINE_END = "\r\n"

DEFAULT_SOURCE = Path("/usr/share/weather-util")
DEFAULT_ISO = Path("/usr/share/iso-codes/json/iso_3166-1.json")
DEFAULT_OUTPUT = Path(__file__).resolve().parents[2] / "data"

COPYRIGHT = "Copyright (c) 2006-2023 Jeremy Stanley <fungi@yuggoth.org>"
PERMISSION = ("Permission to use, copy, modify, and distribute this software for any purpose "
              "with or without fee is hereby granted, provided that the above copyright notice "
              "and this permission notice appear in all copies.")
DISCLAIMER = ("The software is provided \"as is\" and the author disclaims all warranties with "
              "regard to this software including all implied warranties of merchantability and "
              "fitness. In no event shall the author be liable for any special, direct, indirect, "
              "or consequential damages or any damages whatsoever resulting from loss of use, data "
              "or profits, whether in an action of contract, negligence or other tortious action, "
              "arising out of or in connection with the use or performance of this software.")


@dataclass
class Entry:
    station_id: str
    town: str       # what the list shows when no other station of the group shares it
    facility: str   # the airport or site, added when two stations share a town
    name: str = ""  # the place name written, set by name_entries


def metar_station_id(section_name, values):
    """The station's ID when weather-util lists a decoded METAR report for it, else None."""
    station_id = section_name.upper()
    url = values.get("metar", "")
    if not STATION_ID_RE.match(station_id):
        return None
    if METAR_PATH not in url or not url.endswith("/" + station_id + ".TXT"):
        return None
    return station_id


def group_name(described, iso_countries):
    if described.country == "US":
        region = described.region
        return tables.US_STATES.get(region) or tables.US_TERRITORIES.get(region)
    if described.country in tables.COUNTRY_NAMES:
        return tables.COUNTRY_NAMES[described.country]
    entry = iso_countries.get(described.country)
    if not entry:
        return None
    return entry.get("common_name") or entry["name"]


def make_entry(station_id, described, point, towns):
    if described.parts:
        full = names.clean(", ".join(described.parts))
        return Entry(station_id, names.shorten(full), full)
    town = tables.TOWN_OF_STATION.get(station_id) or described.town
    if not town and described.country == "US":
        town = towns.town_of(described.region, described.facility, point)
    town = names.clean_town(town) if town else ""
    return Entry(station_id, town, described.facility)


def collect(stations, towns, iso_countries, skipped):
    """Returns {"us": {group: [Entry]}, "int": {group: [Entry]}}."""
    countries = CountryNames(iso_countries)
    lists = {"us": defaultdict(list), "int": defaultdict(list)}
    for section_name, values in sorted(stations.items()):
        station_id = metar_station_id(section_name, values)
        if not station_id:
            skipped["no METAR report"] += 1
            continue
        described = describe(station_id, values.get("description", ""), countries)
        if not described:
            skipped["no usable place in the description"] += 1
            continue
        point = parse_point(values.get("location"))
        if described.country == "US" and not described.region and point:
            described.region = towns.state_of(point)
        group = group_name(described, iso_countries)
        if not group:
            skipped["no state or country"] += 1
            continue
        entry = make_entry(station_id, described, point, towns)
        lists["us" if described.country == "US" else "int"][group].append(entry)
    return lists


def name_entries(entries):
    """A town alone where it is unique in its group; town and facility where two share a town."""
    for entry in entries:
        entry.name = entry.town or names.clean(names.spell_out(entry.facility))
    shared = Counter(entry.name.casefold() for entry in entries)
    for entry in entries:
        if entry.town and shared[entry.town.casefold()] > 1:
            beside = names.facility_beside(entry.town, entry.facility)
            if beside:
                entry.name = f"{entry.town}, {beside}"
    return [entry for entry in entries if entry.name]


def render(groups, header):
    lines = list(header)
    for group in sorted(groups, key=names.sort_key):
        entries = sorted(name_entries(groups[group]),
                         key=lambda entry: (names.sort_key(entry.name), entry.station_id))
        if not entries:
            continue
        if "^" in group or "*" in group:
            raise ValueError(f"group name would break the list: {group!r}")
        lines.append("*" + group)
        lines.extend(f"{entry.station_id}^{entry.name}" for entry in entries)
    return "".join(line + LINE_END for line in lines)


def header_lines(kind, generated):
    dated = f", data of {generated}" if generated else ""
    lines = [
        f"Nimbrel station list, {kind}: station ID and place, grouped.",
        f"Generated by tools/stationlists from the Debian package weather-util-data{dated}.",
        f"Station data {COPYRIGHT}, under the ISC licence.",
        PERMISSION,
        DISCLAIMER,
    ]
    for line in lines:
        if "*" in line or "^" in line:
            raise ValueError(f"header line would be read as an entry: {line!r}")
    return lines


def write_text(path, text):
    temporary = path.with_name(path.name + ".tmp")
    with open(temporary, "w", encoding="utf-8", newline="") as stream:
        stream.write(text)
    temporary.replace(path)


def summarise(text):
    groups = sum(1 for line in text.split(LINE_END) if "*" in line)
    stations = sum(1 for line in text.split(LINE_END) if "^" in line)
    return groups, stations


def parse_arguments(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", type=Path, default=DEFAULT_SOURCE,
                        help="folder with weather-util's stations.gz and places.gz")
    parser.add_argument("--iso-codes", type=Path, default=DEFAULT_ISO,
                        help="iso-codes' iso_3166-1.json")
    parser.add_argument("--output", type=Path, default=DEFAULT_OUTPUT,
                        help="folder that receives nws_us.txt and nws_int.txt")
    return parser.parse_args(argv)


def main(argv=None):
    arguments = parse_arguments(argv)
    try:
        stations, generated = read_sections(arguments.source / "stations.gz")
        places, _ = read_sections(arguments.source / "places.gz")
        iso_countries = read_iso_countries(arguments.iso_codes)
    except (OSError, ValueError, KeyError) as error:
        print(f"make_station_lists: cannot read the source data: {error}", file=sys.stderr)
        return 1
    skipped = Counter()
    lists = collect(stations, TownFinder(places), iso_countries, skipped)
    outputs = {
        "us": ("nws_us.txt", "United States stations by state and territory"),
        "int": ("nws_int.txt", "stations outside the United States by country"),
    }
    arguments.output.mkdir(parents=True, exist_ok=True)
    for kind, (file_name, title) in outputs.items():
        text = render(lists[kind], header_lines(title, generated))
        write_text(arguments.output / file_name, text)
        groups, count = summarise(text)
        print(f"{file_name}: {groups} groups, {count} stations")
    for reason, count in sorted(skipped.items()):
        print(f"skipped, {reason}: {count}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
