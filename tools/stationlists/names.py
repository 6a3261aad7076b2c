"""Cleans place and facility names so that they read well and cannot break a station list line."""

import re
import unicodedata

import tables

# "*" makes a group line, "^" a station line, and "(" is where the settings dialog looks for
# the station ID in "Place (ID)"; none of them may appear inside a name.
FORBIDDEN_RE = re.compile(r"[*^()\[\]\x00-\x1f\x7f]")
PARENTHESISED_RE = re.compile(r"\s*\([^)]*\)")
APOSTROPHE_CAPITAL_RE = re.compile(r"(?<=[a-z])'([A-Z])\b")   # "Int'L" -> "Int'l"
AFTER_SLASH_RE = re.compile(r"(?<=[A-Za-z]/)([a-z])")         # "Chicago/schaumburg"
ROMAN_NUMERALS = {"Ii": "II", "Iii": "III", "Iv": "IV", "Vi": "VI", "Vii": "VII", "Viii": "VIII"}


def clean(text):
    text = FORBIDDEN_RE.sub(" ", text)
    text = APOSTROPHE_CAPITAL_RE.sub(lambda match: "'" + match.group(1).lower(), text)
    text = AFTER_SLASH_RE.sub(lambda match: match.group(1).upper(), text)
    words = [ROMAN_NUMERALS.get(word, word) for word in text.split()]
    return " ".join(words).strip(" ,;:-/")


def clean_town(text):
    """Towns lose their bracketed aside: "Clarksville (Fort Campbell)" is Clarksville."""
    return clean(PARENTHESISED_RE.sub("", text)) or clean(text)


def spell_out(facility):
    words = [tables.FACILITY_WORDS.get(word.casefold(), word) for word in facility.split()]
    return " ".join(words)


def facility_beside(town, facility):
    """The facility part that tells stations of one town apart, without repeating the town."""
    facility = clean(spell_out(facility))
    if facility.casefold().startswith(town.casefold()):
        facility = facility[len(town):].strip(" ,;:-/")
    return "" if facility.casefold() == town.casefold() else facility


def sort_key(text):
    decomposed = unicodedata.normalize("NFKD", text)
    plain = "".join(char for char in decomposed if not unicodedata.combining(char))
    return plain.casefold(), text
