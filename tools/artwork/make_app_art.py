#!/usr/bin/env python3
"""Draws the tray application's pictures into app/resources/.

The main artwork, the side panel behind the buttons, the four button images,
the splash picture, the symbols of the message boxes (information, warning,
question, critical; each also at twice the size, NAME@2x.png, for
high-density screens), the hover cursor and the program icon in every size the
desktop asks for. They share the palette of the main window (RGB 1, 72, 178
and its darker blues) and the sun-and-cloud of the template pictures, so the
set looks like one family. Shapes are ImageMagick drawing commands (MVG)
drawn four times too large and scaled down; texts are set at that size too.
Running the script again gives the same files; nothing is downloaded.

    python3 tools/artwork/make_app_art.py [output-folder]

Needs ImageMagick's `convert` (Debian package imagemagick) and the DejaVu
fonts (fonts-dejavu-core).
"""

import math
import os
import shutil
import subprocess
import sys

SCALE = 4  # supersampling factor

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEFAULT_OUT = os.path.join(REPO, "app", "resources")

# Inside MVG a colour is written in quotes: an unquoted '#' starts a comment.
WINDOW = "#0148B2"      # main window background
DEEP = "#011534"        # signature box
STATUS = "#013A92"      # status bar
NIGHT = "#02225E"
LIGHT = "#2F7FE0"
EDGE = "#9CC8FF"
AQUA = "#00FFFF"
WHITE = "#FFFFFF"
SUN_FILL = "#FFC93C"
SUN_EDGE = "#F29E1F"
CLOUD_FILL = "#FFFFFF"
CLOUD_SHADE = "#E4EDF6"
CLOUD_EDGE = "#6F8BA8"
RAIN = "#7FC4FF"
PAPER = "#FDFDF8"
INK = "#1B3F8F"

BOLD = "DejaVu-Sans-Bold"
PLAIN = "DejaVu-Sans"
ITALIC = "DejaVu-Sans-Bold-Oblique"

STRIP = ("-depth", "8", "-strip", "-define", "png:exclude-chunks=date,time")


def run(args):
    subprocess.run(args, check=True)


def text(words, x, y, size, colour=WHITE, font=BOLD, gravity="NorthWest", shadow=None):
    """One line of text; x, y in logical pixels from the gravity's corner."""
    out = []
    if shadow:
        out.append((words, x + 1, y + 1, size, shadow, font, gravity))
    out.append((words, x, y, size, colour, font, gravity))
    return out


def render(mvg, width, height, out_path, background="xc:none", texts=(), extra=(), sharp=True):
    """Draws MVG commands and texts on a width x height canvas (logical pixels).

    background is an ImageMagick canvas: "xc:" and a colour, or "gradient:a-b" for a
    vertical blend. With sharp, a copy at twice the size goes beside it as NAME@2x.png,
    which the program takes on high-density screens.
    """
    render_at(1, mvg, width, height, out_path, background, texts, extra)
    if sharp:
        render_at(2, mvg, width, height, out_path[:-len(".png")] + "@2x.png", background, texts, extra)


def render_at(factor, mvg, width, height, out_path, background, texts, extra):
    # The drawing goes on the command line: Debian's ImageMagick policy refuses
    # to read drawing commands from a file ("@file").
    args = ["convert", "-size", f"{width * SCALE}x{height * SCALE}", background]
    if mvg:
        args += ["-draw", f"affine {SCALE} 0 0 {SCALE} 0 0\n" + mvg]
    for words, x, y, size, colour, font, gravity in texts:
        args += ["-gravity", gravity, "-font", font, "-pointsize", str(size * SCALE), "-fill", colour,
                 "-annotate", f"{x * SCALE:+.0f}{y * SCALE:+.0f}", words]
    args += ["-gravity", "NorthWest", "-filter", "Lanczos", "-resize", f"{width * factor}x{height * factor}!",
             *extra, *STRIP,
             "PNG32:" + out_path]
    run(args)


# ---------------------------------------------------------------- motifs

def sun(cx, cy, r, ray_in, ray_out, width=2.2):
    rays = []
    for i in range(8):
        a = math.radians(i * 45 + 22.5)
        rays.append(f"line {cx + ray_in * math.cos(a):.2f},{cy + ray_in * math.sin(a):.2f} "
                    f"{cx + ray_out * math.cos(a):.2f},{cy + ray_out * math.sin(a):.2f}")
    return (f"stroke '{SUN_EDGE}' stroke-width {width} stroke-linecap round fill none\n"
            + "\n".join(rays) + "\n"
            + f"stroke '{SUN_EDGE}' stroke-width {width * 0.65:.2f} fill '{SUN_FILL}'\n"
            + f"circle {cx},{cy} {cx + r},{cy}\n")


def cloud(x, y, w, h, edge=1.4):
    """A cloud whose flat bottom spans x..x+w at height y+h."""
    bumps = [(0.20, 0.62, 0.36), (0.45, 0.40, 0.52), (0.74, 0.55, 0.40)]

    def shapes(grow, fill):
        out = [f"stroke none fill '{fill}'"]
        for bx, by, br in bumps:
            cx, cy, r = x + bx * w, y + by * h, br * h + grow
            out.append(f"circle {cx:.2f},{cy:.2f} {cx + r:.2f},{cy:.2f}")
        rr = 0.36 * h
        out.append(f"roundrectangle {x - grow:.2f},{y + 0.45 * h - grow:.2f} "
                   f"{x + w + grow:.2f},{y + h + grow:.2f} {rr:.2f},{rr:.2f}")
        return "\n".join(out) + "\n"
    shade = (f"stroke none fill '{CLOUD_SHADE}'\n"
             f"roundrectangle {x + 2:.2f},{y + 0.74 * h:.2f} {x + w - 2:.2f},{y + h - 1:.2f} "
             f"{0.2 * h:.2f},{0.2 * h:.2f}\n")
    return shapes(edge, CLOUD_EDGE) + shapes(0, CLOUD_FILL) + shade


def raindrops(points, length=6, colour=RAIN, width=2.2):
    return (f"stroke '{colour}' stroke-width {width} stroke-linecap round fill none\n"
            + "".join(f"line {x:.1f},{y:.1f} {x - length * 0.4:.1f},{y + length:.1f}\n" for x, y in points))


def tile(w, h, radius=9):
    """The raised blue face shared by every image button, 1 pixel short of
    the right and bottom edge so the pressed shift never cuts it."""
    x1, y1 = w - 2, h - 2
    return (f"stroke '{NIGHT}' stroke-width 1 fill '{NIGHT}'\n"
            f"roundrectangle 1.5,2.5 {x1 + 0.5},{y1 + 0.5} {radius},{radius}\n"
            f"stroke '{EDGE}' stroke-width 1 fill '{LIGHT}'\n"
            f"roundrectangle 0.5,0.5 {x1 - 0.5},{y1 - 0.5} {radius},{radius}\n"
            f"stroke none fill '#FFFFFF2E'\n"
            f"roundrectangle 2,2 {x1 - 2},{h * 0.45:.1f} {radius - 2},{radius - 2}\n")


def gear(cx, cy, r, teeth=8, colour="#E8F1FF", edge=NIGHT):
    points = []
    for i in range(teeth * 4):
        a = 2 * math.pi * i / (teeth * 4)
        rr = r if (i % 4) in (0, 1) else r * 0.78
        points.append(f"{cx + rr * math.cos(a):.2f},{cy + rr * math.sin(a):.2f}")
    return (f"stroke '{edge}' stroke-width 1.2 fill '{colour}'\n"
            "polygon " + " ".join(points) + "\n"
            f"stroke '{edge}' stroke-width 1.2 fill '{LIGHT}'\n"
            f"circle {cx},{cy} {cx + r * 0.34:.2f},{cy}\n")


def paper(x, y, w, h, lines=4):
    """A signature card: ruled lines, a flourish and a small weather mark."""
    out = [f"stroke '{CLOUD_EDGE}' stroke-width 1 fill '{PAPER}'",
           f"roundrectangle {x},{y} {x + w},{y + h} 3,3",
           f"stroke '{CLOUD_SHADE}' stroke-width 1.2 fill none"]
    gap = h / (lines + 2)
    for i in range(lines):
        ly = y + gap * (i + 1)
        out.append(f"line {x + 6:.1f},{ly:.1f} {x + w - 6 - (i % 2) * w * 0.25:.1f},{ly:.1f}")
    # the flourish of a hand-written name
    fy = y + h - gap * 0.9
    pts = []
    for i in range(41):
        t = i / 40
        px = x + 8 + t * (w * 0.55)
        py = fy - math.sin(t * math.pi * 3) * gap * 0.35 - t * 2
        pts.append((px, py))
    out.append(curve_band(pts, 1.4, INK))
    return "\n".join(out) + "\n"


def curve_band(points, width, colour):
    """A stroked open curve, drawn as a filled band (this ImageMagick closes
    stroked polylines, so the chord would show)."""
    left, right = [], []
    for i, (x, y) in enumerate(points):
        x0, y0 = points[max(i - 1, 0)]
        x1, y1 = points[min(i + 1, len(points) - 1)]
        dx, dy = x1 - x0, y1 - y0
        n = math.hypot(dx, dy) or 1.0
        nx, ny = -dy / n * width / 2, dx / n * width / 2
        left.append(f"{x + nx:.2f},{y + ny:.2f}")
        right.append(f"{x - nx:.2f},{y - ny:.2f}")
    return f"stroke none fill '{colour}'\npolygon " + " ".join(left + right[::-1])


# ---------------------------------------------------------------- pictures

def main_artwork(out):
    """384 x 320. The top right stays dark for the aqua place and temperature
    labels (window x up to 492, rows 40 and 56) and the bottom right quiet for
    the version label at window 384,296."""
    mvg = (
        # faint stars of the evening sky
        "stroke none fill '#FFFFFF55'\n"
        + "".join(f"circle {x},{y} {x + 0.8},{y}\n" for x, y in
                  [(150, 18), (196, 44), (232, 12), (118, 56), (300, 96), (356, 120), (20, 150)])
        + sun(78, 86, 30, 38, 50, width=4)
        + cloud(52, 84, 170, 78, edge=2)
        + raindrops([(92, 176), (122, 184), (152, 176), (182, 184)], length=11, width=3.4)
        + "stroke none fill '#00000040'\n"
        + "roundrectangle 218,150 352,248 4,4\n"
        + paper(214, 144, 134, 100)
        + sun(326, 230, 9, 12, 16, width=2)
        + cloud(312, 228, 36, 20)
    )
    texts = (text("Nimbrel", 16, 244, 34, font=BOLD, shadow=NIGHT)
             + text("the weather in every signature", 18, 284, 11, colour=AQUA, font=PLAIN))
    render(mvg, 384, 320, os.path.join(out, "main.png"), background=f"gradient:{DEEP}-{WINDOW}", texts=texts)


def side_artwork(out):
    """105 x 273, behind the three buttons (window 8,8)."""
    mvg = (
        f"stroke '{LIGHT}' stroke-width 1.2 fill '{STATUS}'\n"
        "roundrectangle 1,1 103,271 12,12\n"
        "stroke none fill '#FFFFFF14'\n"
        "roundrectangle 4,4 100,120 10,10\n"
        "stroke none fill '#FFFFFF22'\n"
        + "".join(f"circle {x},{y} {x + 1},{y}\n" for y in (90, 180, 266) for x in (40, 52, 64))
    )
    render(mvg, 105, 273, os.path.join(out, "side.png"), texts=())


def create_button(out):
    w, h = 89, 73
    mvg = tile(w, h) + paper(22, 10, 34, 38, lines=3) + sun(60, 18, 8, 10.5, 14, width=2) + cloud(48, 20, 30, 16)
    texts = text("Create Sig", 0, 50, 11, gravity="North", shadow=NIGHT)
    render(mvg, w, h, os.path.join(out, "button_create.png"), texts=texts)


def settings_button(out):
    w, h = 76, 81
    mvg = tile(w, h) + gear(37, 32, 20)
    texts = text("Settings", 0, 58, 11, gravity="North", shadow=NIGHT)
    render(mvg, w, h, os.path.join(out, "button_settings.png"), texts=texts)


def help_button(out):
    w, h = 89, 81
    mvg = (tile(w, h)
           + f"stroke '{NIGHT}' stroke-width 1.4 fill '#E8F1FF'\ncircle 44,32 44,10\n"
           + f"stroke none fill '{LIGHT}'\ncircle 44,32 44,16\n")
    texts = (text("?", 0, 13, 24, gravity="North", colour=WHITE)
             + text("Help", 0, 58, 11, gravity="North", shadow=NIGHT))
    render(mvg, w, h, os.path.join(out, "button_help.png"), texts=texts)


def copy_button(out):
    w, h = 88, 42
    mvg = (tile(w, h, radius=8)
           + f"stroke '{NIGHT}' stroke-width 1 fill '{CLOUD_SHADE}'\nroundrectangle 9,8 25,32 2,2\n"
           + paper(14, 12, 16, 22, lines=2))
    texts = text("Copy Sig", 33, 12, 11, shadow=NIGHT)
    render(mvg, w, h, os.path.join(out, "button_copy.png"), texts=texts)


def splash(out):
    """380 x 112; the version label sits at 40,72 (297 x 13), so that strip
    stays plain."""
    mvg = (sun(330, 36, 18, 23, 30, width=3)
           + cloud(300, 38, 70, 36, edge=1.6)
           + raindrops([(318, 86), (336, 92), (354, 86)], length=8, width=2.6)
           + f"stroke none fill '{AQUA}'\nrectangle 40,64 240,65.2\n")
    texts = (text("Nimbrel", 38, 14, 34, shadow=NIGHT)
             + text("Weather-stamped e-mail signatures", 40, 92, 9, colour=EDGE, font=PLAIN))
    render(mvg, 380, 112, os.path.join(out, "splash.png"), background=f"gradient:{WINDOW}-{DEEP}", texts=texts)


def cursor(out):
    """The pointer over the image buttons: an arrow with a little sun; its
    hot spot is the arrow's tip at 1,1."""
    mvg = (f"stroke '{NIGHT}' stroke-width 1.3 stroke-linejoin round fill '{WHITE}'\n"
           "polygon 1,1 1,21 6,16 10,25 13.5,23.5 9.5,15 16,15\n"
           + sun(22, 8, 4.2, 5.8, 8, width=1.4))
    render(mvg, 32, 32, os.path.join(out, "cursor.png"), sharp=False)


def icon_mvg():
    """The program icon in a 64 x 64 design space."""
    return (f"stroke '{NIGHT}' stroke-width 1.5 fill '{WINDOW}'\n"
            "roundrectangle 2,2 62,62 13,13\n"
            "stroke none fill '#FFFFFF26'\n"
            "roundrectangle 5,5 59,30 10,10\n"
            + sun(25, 24, 11, 14.5, 19.5, width=3)
            + cloud(18, 26, 38, 24, edge=1.6)
            + raindrops([(27, 53), (37, 55), (47, 53)], length=5, width=2.6))


# Message-box symbols, 32 x 32: a shadow, a face and a white or dark mark.
ALERT_RED = "#D93B30"
ALERT_RED_EDGE = "#7A1410"
WARN_EDGE = "#B86E00"
SHADOW = "'#00000038'"


def disc(fill, edge):
    return (f"stroke none fill {SHADOW}\ncircle 16.6,17.2 30.6,17.2\n"
            f"stroke '{edge}' stroke-width 1.2 fill '{fill}'\ncircle 16,16 30,16\n"
            "stroke none fill '#FFFFFF24'\nellipse 16,10.5 10.5,6.5 0,360\n")


def info_box_icon(out):
    mvg = (disc(LIGHT, NIGHT)
           + f"stroke none fill '{WHITE}'\ncircle 16,8.6 18.3,8.6\n"
           + f"stroke '{WHITE}' stroke-width 0.8 stroke-linejoin round fill '{WHITE}'\n"
           "polygon 12.4,12.6 17.9,12.6 17.9,22.6 19.6,22.6 19.6,24.8 12.4,24.8 12.4,22.6 14.1,22.6 "
           "14.1,14.8 12.4,14.8\n")
    render(mvg, 32, 32, os.path.join(out, "box_information.png"))


def question_box_icon(out):
    hook = []
    for i in range(25):
        a = math.radians(165 - i * 225 / 24)
        hook.append((16 + 4.6 * math.cos(a), 12.2 - 4.6 * math.sin(a)))
    hook += [(16 + (1 - t) * (hook[-1][0] - 16), hook[-1][1] + t * (19.4 - hook[-1][1]))
             for t in (0.25, 0.5, 0.75, 1.0)]
    mvg = (disc(WINDOW, NIGHT)
           + curve_band(hook, 3.2, WHITE) + "\n"
           + f"stroke none fill '{WHITE}'\n"
           f"circle {hook[0][0]:.2f},{hook[0][1]:.2f} {hook[0][0] + 1.6:.2f},{hook[0][1]:.2f}\n"
           "circle 16,19.4 17.6,19.4\n"
           "circle 16,24.2 17.9,24.2\n")
    render(mvg, 32, 32, os.path.join(out, "box_question.png"))


def warning_box_icon(out):
    triangle = "polygon 16,2.8 29.6,27.8 2.4,27.8\n"
    mvg = (f"stroke {SHADOW} stroke-width 3.2 stroke-linejoin round fill {SHADOW}\n"
           "polygon 16.6,3.8 30.2,28.8 3,28.8\n"
           f"stroke '{WARN_EDGE}' stroke-width 3.2 stroke-linejoin round fill '{WARN_EDGE}'\n" + triangle
           + f"stroke '{SUN_FILL}' stroke-width 0.8 stroke-linejoin round fill '{SUN_FILL}'\n" + triangle
           + f"stroke '{NIGHT}' stroke-width 0.8 stroke-linejoin round fill '{NIGHT}'\n"
           "polygon 14.5,10.2 17.5,10.2 16.8,19.6 15.2,19.6\n"
           f"stroke none fill '{NIGHT}'\ncircle 16,23.2 17.75,23.2\n")
    render(mvg, 32, 32, os.path.join(out, "box_warning.png"))


def critical_box_icon(out):
    mvg = (disc(ALERT_RED, ALERT_RED_EDGE)
           + f"stroke '{WHITE}' stroke-width 3.4 stroke-linecap round fill none\n"
           "line 11,11 21,21\nline 21,11 11,21\n")
    render(mvg, 32, 32, os.path.join(out, "box_critical.png"))


def icons(out):
    folder = os.path.join(out, "icons")
    os.makedirs(folder, exist_ok=True)
    for size in (16, 22, 24, 32, 48, 64, 128, 256):
        factor = size / 64 * SCALE
        args = ["convert", "-size", f"{size * SCALE}x{size * SCALE}", "xc:none",
                "-draw", f"affine {factor} 0 0 {factor} 0 0\n" + icon_mvg(),
                "-filter", "Lanczos", "-resize", f"{size}x{size}!", *STRIP,
                "PNG32:" + os.path.join(folder, f"nimbrel-{size}.png")]
        run(args)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_OUT
    if not shutil.which("convert"):
        sys.exit("ImageMagick's convert is needed (apt-get install imagemagick)")
    os.makedirs(out, exist_ok=True)
    for make in (main_artwork, side_artwork, create_button, settings_button, help_button, copy_button, splash,
                 cursor, icons, info_box_icon, question_box_icon, warning_box_icon, critical_box_icon):
        make(out)
    for root, _, files in sorted(os.walk(out)):
        for name in sorted(files):
            if name.endswith(".png"):
                path = os.path.join(root, name)
                print(f"{os.path.relpath(path, out)}: {os.path.getsize(path)} bytes")


if __name__ == "__main__":
    main()
