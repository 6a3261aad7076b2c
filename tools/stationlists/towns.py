"""Finds the town a US station serves when its description names only the airport.

Uses the census places of weather-util's "places" file. A town named inside the station's name
("Hartsfield-Jackson Atlanta", "Craig Field / Selma") wins when it lies close by; otherwise the
nearest town does ("Shelby County Airport" lies in Alabaster), an incorporated one before a
census-designated place, which is often a suburb nobody would look for.
"""

import re
from dataclasses import dataclass

import tables
from sources import distance_km, parse_point

INCORPORATED_KINDS = (
    "city and borough|metro township|unified government|metropolitan government|"
    "metro government|consolidated government|urban county|city|town|village|borough|"
    "municipality|corporation")
PLACE_KIND_RE = re.compile(
    rf"\s+(?P<kind>{INCORPORATED_KINDS}|zona urbana|comunidad|CDP)(?P<balance>\s+\(balance\))?$")
CONSOLIDATED_KINDS = {"unified government", "metropolitan government", "metro government",
                      "consolidated government", "urban county"}
NEW_ENGLAND_TOWN_RE = re.compile(r"\s+town$")
STATE_SUFFIX_RE = re.compile(r", (?P<state>[A-Z]{2})$")

NAMED_TOWN_RADIUS_KM = 80.0     # generous: many station positions of the source are off by 50 km
COUNTY_SEAT_RADIUS_KM = 12.0    # "Anderson County Airport" is in Anderson; Shelby is not Alabaster
NEAREST_TOWN_RADIUS_KM = 25.0
COUNTY_WORDS = {"county", "cnty", "co", "cty", "parish", "borough"}
WORD_FORMS = {"ft": "fort", "mt": "mount", "n": "north", "s": "south", "e": "east", "w": "west"}
LONGEST_NAME_WORDS = 4


@dataclass
class Town:
    name: str
    state: str
    point: tuple
    incorporated: bool
    consolidated: bool = False  # city-county governments: "Nashville-Davidson"


def name_key(text):
    """Compares 'St Louis' with 'St. Louis' and 'Ft Walton Beach' with 'Fort Walton Beach'."""
    words = text.casefold().replace(".", " ").split()
    return " ".join(WORD_FORMS.get(word, word) for word in words)


def _read_town(key, description, point):
    match = STATE_SUFFIX_RE.search(description)
    if not match or point is None:
        return None
    state, name = match.group("state"), description[:match.start()]
    digits = key[len("fips"):]
    if len(digits) == 7:
        kind = PLACE_KIND_RE.search(name)
        if not kind:
            return None
        incorporated = kind.group("kind") not in ("CDP", "zona urbana", "comunidad")
        consolidated = bool(kind.group("balance")) or kind.group("kind") in CONSOLIDATED_KINDS
        name = name[:kind.start()]
    elif len(digits) == 10 and state in tables.NEW_ENGLAND and NEW_ENGLAND_TOWN_RE.search(name):
        # New England towns are county subdivisions, not census places.
        name, incorporated, consolidated = NEW_ENGLAND_TOWN_RE.sub("", name), True, False
    else:
        return None
    return Town(tables.PLACE_NAME_FIXES.get(name, name), state, point, incorporated, consolidated)


def _aliases(town):
    """'Nashville-Davidson' and 'Louisville/Jefferson County' are also just their first town."""
    yield town.name
    head = re.split(r"[/-]", town.name, maxsplit=1)[0].strip()
    if head and head != town.name and (town.consolidated or " County" in town.name):
        yield head


def _word_lists(text):
    """The words of a station name, once with hyphenated words whole ("Winston-Salem") and
    once split ("Austin-Bergstrom" names Austin)."""
    def words(separators):
        return [word.strip(",;:()'") for word in re.split(separators, text) if word.strip(",;:()'")]
    whole = words(r"[\s/]+")
    split = words(r"[\s/-]+")
    return [whole] if split == whole else [whole, split]


class TownFinder:
    def __init__(self, places):
        self.towns = {}    # state -> [Town]
        self.by_name = {}  # name_key -> [Town]
        for key, values in places.items():
            town = _read_town(key, values.get("description", ""), parse_point(values.get("centroid")))
            if not town:
                continue
            self.towns.setdefault(town.state, []).append(town)
            for alias in _aliases(town):
                named = Town(alias, town.state, town.point, town.incorporated)
                self.by_name.setdefault(name_key(alias), []).append(named)

    def state_of(self, point, radius_km=50.0):
        """State of the nearest town, for stations whose description lacks one."""
        best = None
        for towns in self.towns.values():
            for town in towns:
                distance = distance_km(point, town.point)
                if distance <= radius_km and (best is None or distance < best[0]):
                    best = (distance, town.state)
        return best[1] if best else None

    def town_of(self, state, facility, point):
        if point is None:
            return None
        return self.named_town(state, facility, point) or self.nearest_town(state, point)

    def named_town(self, state, facility, point):
        best = None
        for words in _word_lists(facility):
            for start, phrase, county_follows in _phrases(words):
                for town in self.by_name.get(name_key(phrase), []):
                    distance = distance_km(point, town.point)
                    if distance > (COUNTY_SEAT_RADIUS_KM if county_follows else NAMED_TOWN_RADIUS_KM):
                        continue
                    # "Dallas/Ft. Worth", "Minneapolis-St Paul": the town named first is the one
                    # people look for; of "Fort" and "Fort Worth" the longer name is meant.
                    rank = (town.state != state, start, -len(phrase), distance)
                    if best is None or rank < best[0]:
                        best = (rank, town.name)
        return best[1] if best else None

    def nearest_town(self, state, point):
        best = None
        for town in self.towns.get(state, []):
            distance = distance_km(point, town.point)
            if distance > NEAREST_TOWN_RADIUS_KM:
                continue
            rank = (not town.incorporated, distance)
            if best is None or rank < best[0]:
                best = (rank, town.name)
        return best[1] if best else None


def _phrases(words):
    """Runs of up to four words that may name a town: (first word's position, the run,
    whether "County" follows it)."""
    for start in range(len(words)):
        for end in range(start + 1, min(start + LONGEST_NAME_WORDS, len(words)) + 1):
            phrase = words[start:end]
            if all(word.casefold() in tables.GENERIC_WORDS for word in phrase):
                continue
            county_follows = end < len(words) and words[end].casefold().rstrip(".") in COUNTY_WORDS
            yield start, " ".join(phrase), county_follows

