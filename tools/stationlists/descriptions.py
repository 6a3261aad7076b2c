"""Turns weather-util's free-text station descriptions into country, state, town and facility.

The source mixes three spellings:
  "Shelby County Airport, AL, United States"            (older NWS station directory)
  "Putnam County Airport, Greencastle, IN, US"          (airport list: name, town, region, ISO code)
  "Tampere / Pirkkala, Finland"                         (older directory, outside the US)
plus "..., United States of America" for newer US stations, with or without the state.
"""

import html
import re
from dataclasses import dataclass, field

import tables

ISO_CODE_RE = re.compile(r"^[A-Z]{2}$")
US_STATE_RE = re.compile(r"^[A-Z]{2}$")


@dataclass
class Described:
    country: str | None          # ISO 3166-1 alpha-2; None when the country is unknown
    region: str | None = None    # US postal code of the state or territory
    town: str | None = None
    facility: str = ""
    parts: list = field(default_factory=list)  # name parts when neither town nor facility is known


def unescape(text):
    # Some names arrive escaped twice ("St Mary&amp;#39;s").
    previous = None
    while previous != text:
        previous, text = text, html.unescape(text)
    return text


def split_parts(description):
    return [part.strip() for part in unescape(description).split(",") if part.strip()]


class CountryNames:
    """Maps the country names of the source to ISO codes."""

    def __init__(self, iso_countries):
        self.by_name = {}
        for code, entry in iso_countries.items():
            for key in ("name", "common_name", "official_name"):
                if key in entry:
                    self.by_name[entry[key].casefold()] = code
        self.by_name.update(tables.COUNTRY_ALIASES)

    def code(self, name):
        return self.by_name.get(name.casefold())


def describe(station_id, description, countries):
    """Returns a Described, or None when the description names no usable place."""
    if station_id in tables.PLACE_OF_STATION:
        region, town, facility = tables.PLACE_OF_STATION[station_id]
        return Described(country="US", region=region, town=town, facility=facility)
    if description.startswith("unknown station"):
        return None
    parts = split_parts(description)
    if len(parts) < 2:
        return None
    described = _describe_parts(parts, countries)
    if described is None:
        return None
    fixed = tables.COUNTRY_OF_STATION.get(station_id)
    if fixed in tables.US_TERRITORIES:
        described.country, described.region = "US", fixed
    elif fixed:
        described.country, described.region = fixed, None
    return described if described.country else None


def _describe_parts(parts, countries):
    tail = parts[-1]
    if ISO_CODE_RE.match(tail):
        return _airport_list_entry(parts, tail)
    if tail == "United States":
        return _us_directory_entry(parts[:-1])
    if tail.casefold() == "united states of america":
        return _us_newer_entry(parts[:-1])
    return _directory_entry(parts, countries)


def _airport_list_entry(parts, country):
    """"Name, Town, Region, CC"; the town, and then the region, may be missing."""
    region = parts[-2] if len(parts) >= 3 else None
    if country in tables.US_TERRITORIES:
        country, region = "US", country
    elif country != "US":
        region = None
    if len(parts) >= 4:
        return Described(country=country, region=region, town=parts[-3],
                         facility=", ".join(parts[:-3]))
    return Described(country=country, region=region, facility=parts[0])


def _us_directory_entry(parts):
    region = parts[-1]
    names = parts[:-1]
    territory = tables.US_TERRITORY_NAMES.get(region.casefold())
    if territory:
        region = territory
    elif not US_STATE_RE.match(region):
        return None
    if any("N. Mariana Is" in name for name in names):
        # The directory files Rota and Tinian under Guam.
        region = "MP"
        names = [name for name in names if "N. Mariana Is" not in name]
    return _split_town(Described(country="US", region=region), names)


def _us_newer_entry(parts):
    region = None
    if parts and US_STATE_RE.match(parts[-1]):
        region, parts = parts[-1], parts[:-1]
    if not parts:
        return None
    described = Described(country="US", region=region)
    if len(parts) >= 2:
        # Newer entries put the town last: "Logan Cnty AP, Logan".
        described.town = parts[-1]
        described.facility = ", ".join(parts[:-1])
    else:
        described.facility = parts[0]
    return described


def _directory_entry(parts, countries):
    code, names = None, []
    for width in (2, 1):
        if len(parts) > width:
            candidate = ", ".join(parts[-width:])
            if candidate.casefold() in tables.FORMER_COUNTRIES:
                # Placed by COUNTRY_OF_STATION, or dropped when it has no entry there.
                return Described(country=None, parts=parts[:-width])
            code = countries.code(candidate)
            if code:
                names = parts[:-width]
                break
    if not code or not names:
        return None
    if code == "CA":
        names = [name for name in names if name.casefold() not in tables.CANADIAN_REGIONS] or names
    if code == "US" or code in tables.US_TERRITORIES:
        region = code if code in tables.US_TERRITORIES else None
        return _split_town(Described(country="US", region=region), names)
    return Described(country=code, parts=names)


def _split_town(described, names):
    """Older-directory names: "Town, Facility", or a facility alone ("Craig Field / Selma"),
    whose town the places file tells."""
    if len(names) >= 2:
        described.town = names[0]
        described.facility = ", ".join(names[1:])
    else:
        described.facility = names[0]
    return described
