"""Cleans place and facility names so that they read well and cannot break a station list line."""

import re
import unicodedata

import tables

# "*" makes a group line, "^" a station line, and "(" is where the settings dialog looks for
# the station ID in "Place (ID)"; none of them may appear inside a name. Brackets of any kind
# and backslashes only carry asides and stray escapes in the source, so they go as well.
FORBIDDEN_RE = re.compile(r"[*^()\[\]\\\x00-\x1f\x7f]")
BRACKETED_RE = re.compile(r"\s*\[[^\]]*\]")
PARENTHESISED_RE = re.compile(r"\s*\([^)]*\)")
APOSTROPHE_CAPITAL_RE = re.compile(r"(?<=[a-z])'([A-Z])\b")   # "Int'L" -> "Int'l"
AFTER_SLASH_RE = re.compile(r"(?<=[A-Za-z]/)([a-z])")         # "Chicago/schaumburg"
MC_NAME_RE = re.compile(r"\bMc([a-z])(?=[a-z]{2})")          # "Mccarran"; "Mcas" stays
# Canadian stations carry the kind of their equipment in their name; it says nothing about the place.
EQUIPMENT_SUFFIX_RE = re.compile(
    r"\s+(?:Meteorological Aeronautical Presentation System|Automatic Weather Reporting System|"
    r"(?:Supplementary |Marine )?Aviation (?:Weather )?Reporting Station|"
    r"Automated Reporting Station)$")
ROMAN_NUMERALS = {"Ii": "II", "Iii": "III", "Iv": "IV", "Vi": "VI", "Vii": "VII", "Viii": "VIII"}


def clean(text):
    text = BRACKETED_RE.sub("", text)  # "Katsina [Katsina Airport]"
    text = FORBIDDEN_RE.sub(" ", text)
    text = APOSTROPHE_CAPITAL_RE.sub(lambda match: "'" + match.group(1).lower(), text)
    text = AFTER_SLASH_RE.sub(lambda match: match.group(1).upper(), text)
    text = MC_NAME_RE.sub(lambda match: "Mc" + match.group(1).upper(), text)
    words = [ROMAN_NUMERALS.get(word, word) for word in text.split()]
    return " ".join(words).strip(" ,;:-/")


def shorten(name):
    """Drops the equipment from a station name, unless nothing else is left."""
    return EQUIPMENT_SUFFIX_RE.sub("", name) or name


def clean_town(text):
    """Towns lose their bracketed aside: "Clarksville (Fort Campbell)" is Clarksville."""
    return clean(PARENTHESISED_RE.sub("", text)) or clean(text)


def spell_out(facility):
    words = [tables.FACILITY_WORDS.get(word.casefold(), word) for word in facility.split()]
    return " ".join(words)


def facility_beside(town, facility):
    """The facility part that tells stations of one town apart, without repeating the town."""
    facility = clean(spell_out(facility))
    town_pattern = r"\s*".join(re.escape(word.rstrip(".")) + r"\.?" for word in town.split())
    segments = [segment.strip() for segment in re.split(r"\s+/\s+|,\s*", facility)]
    kept = [segment for segment in segments
            if not re.fullmatch(town_pattern, segment, re.IGNORECASE)]
    if len(kept) != len(segments):
        facility = ", ".join(kept)
    facility = re.sub(rf"^{town_pattern}(?=[\s/-])", "", facility, flags=re.IGNORECASE)
    return facility.strip(" ,;:-/")


def sort_key(text):
    decomposed = unicodedata.normalize("NFKD", text)
    plain = "".join(char for char in decomposed if not unicodedata.combining(char))
    return plain.casefold(), text
