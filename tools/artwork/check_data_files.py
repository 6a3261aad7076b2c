#!/usr/bin/env python3
"""Checks the shipped templates, pictures and cookie file in data/.

    python3 tools/artwork/check_data_files.py [data-folder]

Prints every problem found and exits with 1 when there is one, 0 otherwise.
What it checks is what the program relies on: CR LF lines, the placeholders
and marker lines the designer reads back, no signature separator, pictures
that exist and stay small, and one well-formed cookie per line.
"""

import os
import re
import sys

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

FIELDS = [  # marker line, placeholder
    ("<!-- PERSONAL1 -->", "%PERSONAL_MSG1%"),
    ("<!-- PERSONAL2 -->", "%PERSONAL_MSG2%"),
    ("<!-- PERSONAL3 -->", "%PERSONAL_MSG3%"),
    ("<!-- SIGN_NIMBREL -->", "%SIGN_NIMBREL%"),
    ("<!-- WEATHER -->", "%WEATHER%"),
    ("<!-- COOKIE -->", "%COOKIE%"),
]
PLACEHOLDERS = [p for _, p in FIELDS]
HTML_TEMPLATES = ["nb_html.htm", "nb_centered_html.htm", "eyes-animated.htm"]
MAX_PICTURE_BYTES = 20 * 1024
MIN_COOKIES = 300
COOKIE_LINE = re.compile(r'^"[^"]+" - [A-Z][^"]*[^ ]$')


class Report:
    def __init__(self):
        self.problems = []

    def add(self, where, what):
        self.problems.append(f"{where}: {what}")


def read_crlf_lines(path, report):
    """The file's lines, after checking that each one ends with CR LF."""
    data = open(path, "rb").read()
    name = os.path.relpath(path)
    if not data.endswith(b"\r\n"):
        report.add(name, "last line does not end with CR LF")
    if re.search(rb"(?<!\r)\n|\r(?!\n)", data):
        report.add(name, "a line ends with a bare LF or CR")
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as e:
        report.add(name, f"not UTF-8 ({e})")
        text = data.decode("utf-8", "replace")
    return text.split("\r\n")[:-1] if text.endswith("\r\n") else text.split("\r\n")


def value_after(text, marker, key, terminator):
    """The text after marker, then after key, up to terminator ('' if one is missing)."""
    i = text.find(marker)
    if i < 0:
        return ""
    rest = text[i + len(marker):]
    j = rest.find(key)
    if j < 0:
        return ""
    rest = rest[j + len(key):]
    k = rest.find(terminator)
    return rest[:k] if k >= 0 else ""


def check_html(path, images, report):
    name = os.path.relpath(path)
    lines = read_crlf_lines(path, report)
    text = "\r\n".join(lines)
    lower = text.lower()
    if 'charset=utf-8' not in lower:
        report.add(name, "does not declare charset=UTF-8")
    for bad in ("<script", "<style", "<link", "javascript:", "http://", "https://", "<!-- seperator -->", "--&nbsp;"):
        if bad in lower:
            report.add(name, f"contains {bad!r}")
    if "<!-- CREATED BY: Nimbrel" in text:
        report.add(name, "is marked as a designer template, so the designer would let users overwrite it")
    for marker, placeholder in FIELDS + [("<!-- TABLE -->", "<TABLE BORDER=\""),
                                         ("<!-- TABLE CELL -->", "ALIGN=\"")]:
        at = [i for i, line in enumerate(lines) if marker in line]
        if len(at) != 1:
            report.add(name, f"marker {marker} appears {len(at)} times")
        elif at[0] + 1 >= len(lines) or placeholder not in lines[at[0] + 1]:
            report.add(name, f"line after {marker} lacks {placeholder}")
    for marker, placeholder in FIELDS:
        if text.count(placeholder) != 1:
            report.add(name, f"{placeholder} appears {text.count(placeholder)} times")
        following = lines[[i for i, l in enumerate(lines) if marker in l][0] + 1] if marker in text else ""
        if "<SPAN STYLE=" in following:
            for key, end in (("font-family: ", ";"), ("color: #", ";"), ("font-size: ", "pt;"),
                             ("background-color: #", "\"")):
                if not value_after(following, "", key, end):
                    report.add(name, f"SPAN after {marker} has no {key.strip()} value")
    # the values the designer reads back, found the way it finds them
    align = value_after(text, "<!-- TABLE CELL -->", "ALIGN=\"", "\"")
    if align not in ("LEFT", "CENTER", "RIGHT"):
        report.add(name, f"table cell alignment reads back as {align!r}")
    if not re.fullmatch(r"#?[0-9A-F]{6}", value_after(text, "<!-- TABLE CELL -->", "BGCOLOR=\"", "\"")):
        report.add(name, "table cell BGCOLOR is not RRGGBB")
    if value_after(text, "<!-- TABLE -->", "BORDER=\"", "\"") not in list("012345"):
        report.add(name, "table BORDER is not 0 to 5")
    picture = value_after(text, "<!-- IMAGE_TOP -->", "%IMAGEPATH%", "\">")
    if not picture:
        report.add(name, "no picture after <!-- IMAGE_TOP -->")
    elif picture not in images:
        report.add(name, f"picture {picture} is not in templates/images")
    for src in re.findall(r'src="([^"]*)"', text, re.I):
        if not src.startswith("%IMAGEPATH%"):
            report.add(name, f"picture {src} is not taken from %IMAGEPATH%")


def check_text(path, report):
    name = os.path.relpath(path)
    text = "\r\n".join(read_crlf_lines(path, report))
    for placeholder in PLACEHOLDERS:
        if placeholder not in text:
            report.add(name, f"lacks {placeholder}")
    if "--" in text:  # the designer takes any "--" in a text template for the separator
        report.add(name, "contains '--'")


def check_rtf(path, report):
    name = os.path.relpath(path)
    text = "\r\n".join(read_crlf_lines(path, report))
    if not text.startswith("{\\rtf1\\ansi"):
        report.add(name, "does not start with {\\rtf1\\ansi")
    depth = 0
    plain = re.sub(r"\\[\\{}]", "", text)
    for ch in plain:
        depth += {"{": 1, "}": -1}.get(ch, 0)
        if depth < 0:
            break
    if depth != 0 or not plain.rstrip().endswith("}"):
        report.add(name, "braces do not balance")
    for placeholder in PLACEHOLDERS:
        # a placeholder must stand as plain text, after a control word's delimiting blank
        if not re.search(r"(^|[ {}])" + re.escape(placeholder) + r"[}\\]", text, re.M):
            report.add(name, f"{placeholder} is missing or not a plain text run")
    if any(ord(c) > 127 for c in text):
        report.add(name, "holds bytes above 127 (write them as \\'xx or \\u)")


def check_cookies(path, report):
    name = os.path.relpath(path)
    lines = read_crlf_lines(path, report)
    if len(lines) < MIN_COOKIES:
        report.add(name, f"only {len(lines)} cookies")
    seen = {}
    for n, line in enumerate(lines, 1):
        if not COOKIE_LINE.match(line):
            report.add(f"{name}:{n}", f"not in the form \"Quotation\" - Author: {line!r}")
        if any(c in line for c in "<>&") or any(not (32 <= ord(c) < 127) for c in line):
            # cookies go into HTML, text and RTF signatures as they stand
            report.add(f"{name}:{n}", "holds a character that is not plain ASCII text")
        quote = line.split('" - ')[0].lower()
        if quote in seen:
            report.add(f"{name}:{n}", f"repeats line {seen[quote]}")
        seen.setdefault(quote, n)


def main():
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(REPO, "data")
    report = Report()
    templates = os.path.join(data, "templates")
    image_dir = os.path.join(templates, "images")
    images = set(os.listdir(image_dir)) if os.path.isdir(image_dir) else set()
    for picture in sorted(images):
        size = os.path.getsize(os.path.join(image_dir, picture))
        if size > MAX_PICTURE_BYTES:
            report.add(os.path.relpath(os.path.join(image_dir, picture)), f"{size} bytes")
    for required in HTML_TEMPLATES + ["nb_text.txt", "nb_rtf.rtf"]:
        if not os.path.isfile(os.path.join(templates, required)):
            report.add(os.path.relpath(templates), f"{required} is missing")
    for entry in sorted(os.listdir(templates)) if os.path.isdir(templates) else []:
        path = os.path.join(templates, entry)
        if not os.path.isfile(path):
            continue
        if entry.lower().endswith((".htm", ".html")):
            check_html(path, images, report)
        elif entry.lower().endswith(".txt"):
            check_text(path, report)
        elif entry.lower().endswith(".rtf"):
            check_rtf(path, report)
        else:
            report.add(os.path.relpath(path), "unknown kind of template")
    check_cookies(os.path.join(data, "cookies.txt"), report)
    for problem in report.problems:
        print(problem)
    print(f"{len(report.problems)} problem(s)")
    return 1 if report.problems else 0


if __name__ == "__main__":
    sys.exit(main())
