"""Hand-kept name tables: US states and territories, country names, and the few station fixes."""

US_STATES = {
    "AL": "Alabama", "AK": "Alaska", "AZ": "Arizona", "AR": "Arkansas", "CA": "California",
    "CO": "Colorado", "CT": "Connecticut", "DE": "Delaware", "DC": "District of Columbia",
    "FL": "Florida", "GA": "Georgia", "HI": "Hawaii", "ID": "Idaho", "IL": "Illinois",
    "IN": "Indiana", "IA": "Iowa", "KS": "Kansas", "KY": "Kentucky", "LA": "Louisiana",
    "ME": "Maine", "MD": "Maryland", "MA": "Massachusetts", "MI": "Michigan", "MN": "Minnesota",
    "MS": "Mississippi", "MO": "Missouri", "MT": "Montana", "NE": "Nebraska", "NV": "Nevada",
    "NH": "New Hampshire", "NJ": "New Jersey", "NM": "New Mexico", "NY": "New York",
    "NC": "North Carolina", "ND": "North Dakota", "OH": "Ohio", "OK": "Oklahoma", "OR": "Oregon",
    "PA": "Pennsylvania", "RI": "Rhode Island", "SC": "South Carolina", "SD": "South Dakota",
    "TN": "Tennessee", "TX": "Texas", "UT": "Utah", "VT": "Vermont", "VA": "Virginia",
    "WA": "Washington", "WV": "West Virginia", "WI": "Wisconsin", "WY": "Wyoming",
}

# Territories share the postal code and the ISO 3166-1 code, so one table serves both the
# "..., PR, United States" and the "..., PR" spellings of the source.
US_TERRITORIES = {
    "AS": "American Samoa",
    "GU": "Guam",
    "MP": "Northern Mariana Islands",
    "PR": "Puerto Rico",
    "UM": "United States Minor Outlying Islands",
    "VI": "U.S. Virgin Islands",
}

US_TERRITORY_NAMES = {name.casefold(): code for code, name in US_TERRITORIES.items()}
US_TERRITORY_NAMES["northern mariana islands"] = "MP"

NEW_ENGLAND = {"CT", "MA", "ME", "NH", "RI", "VT"}

# Group names for ISO codes whose iso-codes name is awkward in a display name ("Seoul, Korea,
# Republic of") or carries a parenthesis, which the settings dialog reads as the start of the ID.
COUNTRY_NAMES = {
    "BN": "Brunei",
    "BQ": "Caribbean Netherlands",
    "CD": "Democratic Republic of the Congo",
    "CG": "Republic of the Congo",
    "FK": "Falkland Islands",
    "FM": "Micronesia",
    "KP": "North Korea",
    "KR": "South Korea",
    "MF": "Saint Martin",
    "PS": "Palestine",
    "RU": "Russia",
    "SH": "Saint Helena, Ascension and Tristan da Cunha",
    "SX": "Sint Maarten",
    "VG": "British Virgin Islands",
    "XK": "Kosovo",
}

# Country names of the older station directory that iso-codes does not know by that spelling.
COUNTRY_ALIASES = {
    "bahamas, the": "BS",
    "cape verde": "CV",
    "congo, democratic republic of the": "CD",
    "congo, republic of the": "CG",
    "cote d'ivoire": "CI",
    "gambia, the": "GM",
    "islas malvinas": "FK",
    "korea, south": "KR",
    "macau": "MO",
    "macedonia, the republic of": "MK",
    "micronesia, federated states of": "FM",
    "russia": "RU",
    "brunei": "BN",
    "reunion": "RE",
    "saint helena": "SH",
    "south georgia and the islands": "GS",
    "swaziland": "SZ",
    "turkey": "TR",
    "united states": "US",
    "united states of america": "US",
    "virgin islands": "VI",
}

# Countries that no longer exist: their stations are placed by hand.
FORMER_COUNTRIES = {"netherlands antilles", "serbia and montenegro"}

# Stations the source files under a country or territory they are not in.
COUNTRY_OF_STATION = {
    "LYBE": "RS", "LYNI": "RS", "LYVR": "RS",   # Serbia
    "LYPG": "ME", "LYTV": "ME",                 # Montenegro
    "TNCB": "BQ", "TNCE": "BQ",                 # Bonaire, Sint Eustatius
    "TNCC": "CW",                               # Curacao
    "TNCM": "SX",                               # Sint Maarten
    "NSTU": "AS",                               # Pago Pago is American Samoa
    "PWAK": "UM",                               # Wake Island, filed under Guam
}

# Region parts of Canadian descriptions ("Langara, B. C., Canada"); the group already says Canada.
CANADIAN_REGIONS = {
    "ab", "alta", "alta.", "alberta", "b. c", "b. c.", "bc", "british columbia", "man", "man.",
    "manitoba", "n. b.", "nb", "new brunswick", "nfld", "nfld.", "newfoundland", "n. s.", "ns",
    "nova scotia", "n. w. t.", "nwt", "nt", "nu", "nunavut", "on", "ont", "ont.", "ontario",
    "p. e. i", "p. e. i.", "pei", "prince edward island", "qc", "que", "que.", "quebec",
    "sask", "sask.", "saskatchewan", "y. t.", "yt", "yukon",
}

# Abbreviations of airport names, spelt out when a facility name has to tell two stations apart.
FACILITY_WORDS = {
    "ap": "Airport", "arpt": "Airport", "airp.": "Airport", "cnty": "County", "fld": "Field",
    "int'l": "International", "intl": "International", "int.": "International",
    "muni": "Municipal", "mun": "Municipal", "rgnl": "Regional", "interntl": "International",
    "airpt": "Airport", "airprt": "Airport", "reg": "Regional", "regl": "Regional",
}

# Words that name a kind of facility, never the town it serves: "Airport CDP" exists in
# California, yet "Airport" in a station name does not mean it.
GENERIC_WORDS = {
    "aaf", "ab", "afb", "air", "airfield", "airpark", "airport", "ap", "army", "arpt", "awos",
    "base", "county", "field", "fld", "force", "heliport", "international", "intl", "int'l",
    "memorial", "muni", "municipal", "naval", "nas", "regional", "rgnl", "station", "the",
}

# Place names of the census that read better shortened.
PLACE_NAME_FIXES = {"Urban Honolulu": "Honolulu"}

# Stations whose description leads to a place nobody would look under. Reagan National lies just
# across the river in Virginia, yet it is Washington's airport and its official weather station.
PLACE_OF_STATION = {
    "KDCA": ("DC", "Washington", "Reagan National Airport"),
    # Filed under Canada ("..., Ca, CA"); the Marine Corps training centre is in California.
    "KBAN": ("CA", "Bridgeport", "Mountain Warfare Training Center"),
}

# Towns of airports that the places file cannot tell: the airport lies between suburbs, the
# census gives the town an official name nobody uses, or the source's position is off.
TOWN_OF_STATION = {
    "KABE": "Allentown", "KBOI": "Boise", "KBPT": "Beaumont", "KBTM": "Butte",
    "KBYH": "Blytheville", "KCHA": "Chattanooga", "KCKB": "Clarksburg", "KCMI": "Champaign",
    "KCPR": "Casper", "KCRE": "North Myrtle Beach", "KECP": "Panama City", "KEUG": "Eugene",
    "KFAR": "Fargo", "KFFL": "Fairfield", "KGLS": "Galveston", "KGPI": "Kalispell",
    "KGRB": "Green Bay", "KGRR": "Grand Rapids", "KGSO": "Greensboro", "KHIE": "Whitefield", "KIAD": "Dulles",
    "KHTS": "Huntington", "KIAB": "Wichita", "KJFK": "New York", "KLAN": "Lansing",
    "KLBX": "Angleton", "KLOU": "Louisville", "KMBS": "Saginaw", "KMCN": "Macon",
    "KMFR": "Medford", "KMKE": "Milwaukee", "KOKC": "Oklahoma City", "KOSU": "Columbus",
    "KPAH": "Paducah", "KPKB": "Parkersburg", "KPRB": "Paso Robles", "KPTK": "Pontiac",
    "KPWA": "Oklahoma City", "KRAC": "Racine", "KRUE": "Russellville", "KSDF": "Louisville",
    "KSPI": "Springfield", "KSTP": "St. Paul", "KSUX": "Sioux City", "KTKI": "McKinney",
    "KTYS": "Knoxville", "KVNY": "Van Nuys", "KVSF": "Springfield", "KXNA": "Bentonville",
    "PALH": "Anchorage", "PHKO": "Kailua-Kona",
}
