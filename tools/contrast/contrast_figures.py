#!/usr/bin/env python3
"""Contrast ratios (WCAG 2 relative luminance) of the colours Nimbrel draws
its texts and focus frames in: the main window (app/MainWindow.cpp,
app/ImageButton.cpp), the settings dialog's style sheet
(app/SettingsStyle.cpp) and the hint balloons (app/DesktopApp.cpp).
Prints one line per pair and fails when one is below its least: 4.5:1 for
text, 3:1 for focus frames (against what surrounds them).

    python3 tools/contrast/contrast_figures.py
"""

import sys

WINDOW = (1, 72, 178)
MEMO = (1, 21, 52)
STATUS = (1, 58, 146)
SHEET = (89, 136, 204)
INACTIVE_TAB = (50, 95, 163)
ACTIVE_TAB = (0, 0, 174)
NAVY = (0, 0, 128)
FIELD = MEMO
FIELD_BORDER = NAVY
BUTTON = NAVY
DISABLED_BUTTON = (45, 60, 120)
HINT_CHIP = (255, 230, 150)
BALLOON = (0x87, 0xCE, 0xEB)
SPIN_FOCUS = (140, 110, 0)
FOCUS = (255, 255, 128)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
AQUA = (0, 255, 255)

TEXT, FRAME = 4.5, 3.0

PAIRS = [
    ("main window: place and temperature (aqua)", AQUA, WINDOW, TEXT),
    ("main window: version label", WHITE, WINDOW, TEXT),
    ("main window: text signature", WHITE, MEMO, TEXT),
    ("main window: status bar", WHITE, STATUS, TEXT),
    ("main window: picture button focus frame", FOCUS, WINDOW, FRAME),
    ("main window: text signature focus frame", FOCUS, MEMO, FRAME),
    ("settings: captions and labels on the sheet", BLACK, SHEET, TEXT),
    ("settings: disabled captions on the sheet", (0, 0, 110), SHEET, TEXT),
    ("settings: group titles (white on navy)", WHITE, NAVY, TEXT),
    ("settings: inactive tab captions", AQUA, INACTIVE_TAB, TEXT),
    ("settings: active tab caption", WHITE, ACTIVE_TAB, TEXT),
    ("settings: field text", WHITE, FIELD, TEXT),
    ("settings: disabled field text", (150, 170, 210), FIELD, TEXT),
    ("settings: buttons", WHITE, BUTTON, TEXT),
    ("settings: disabled buttons", (190, 200, 230), DISABLED_BUTTON, TEXT),
    ("settings: forecast preview", WHITE, NAVY, TEXT),
    ("settings: personal-text hint", BLACK, HINT_CHIP, TEXT),
    ("settings: spin box text with the focus", WHITE, SPIN_FOCUS, TEXT),
    ("settings: focus frame against the sheet", FOCUS, SHEET, FRAME),
    ("settings: focus frame against a field's own frame", FOCUS, FIELD_BORDER, FRAME),
    ("settings: spin box focus ground against its ground", SPIN_FOCUS, FIELD, FRAME),
    ("hint balloons", BLACK, BALLOON, TEXT),
]


def luminance(rgb):
    def linear(channel):
        c = channel / 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    high, low = sorted((luminance(a), luminance(b)), reverse=True)
    return (high + 0.05) / (low + 0.05)


def main():
    failed = 0
    for what, front, back, least in PAIRS:
        ratio = contrast(front, back)
        verdict = "ok" if ratio >= least else "TOO LOW"
        failed += ratio < least
        print(f"{ratio:6.2f}:1  (least {least}:1)  {verdict:7}  {what}  rgb{front} on rgb{back}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
