#!/usr/bin/env python3
"""Draws the pictures that ship in data/templates/images/.

Every picture is described here as ImageMagick drawing commands (MVG), drawn
four times too large and scaled down, so the edges come out smooth. Running
the script again gives the same files; nothing is downloaded.

    python3 tools/artwork/make_template_images.py [output-folder]

Needs ImageMagick's `convert` (Debian package imagemagick).
"""

import math
import os
import shutil
import subprocess
import sys
import tempfile

SCALE = 4  # supersampling factor

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEFAULT_OUT = os.path.join(REPO, "data", "templates", "images")

# Palette shared by the icons, so the set looks like one family. Inside MVG a
# colour is written in quotes: an unquoted '#' starts a comment there.
SUN_FILL = "#FFC93C"
SUN_EDGE = "#F29E1F"
CLOUD_FILL = "#FFFFFF"
CLOUD_SHADE = "#E4EDF6"
CLOUD_EDGE = "#6F8BA8"
RAIN = "#3B82C4"
SNOW = "#5AA0D8"
BOLT_FILL = "#FFD84A"
BOLT_EDGE = "#D99A00"


def run(args):
    subprocess.run(args, check=True)


def render(mvg, width, height, out_path, background="none", extra=()):
    """Draws MVG commands on a width x height canvas (logical pixels)."""
    # The drawing goes on the command line: Debian's ImageMagick policy refuses
    # to read drawing commands from a file ("@file").
    draw = f"affine {SCALE} 0 0 {SCALE} 0 0\n" + mvg
    run(["convert", "-size", f"{width * SCALE}x{height * SCALE}",
         f"xc:{background}", "-draw", draw,
         "-filter", "Lanczos", "-resize", f"{width}x{height}!",
         *extra, out_path])


# ---------------------------------------------------------------- icons

def sun(cx, cy, r, ray_in, ray_out):
    rays = []
    for i in range(8):
        a = math.radians(i * 45 + 22.5)
        rays.append(f"line {cx + ray_in * math.cos(a):.2f},{cy + ray_in * math.sin(a):.2f} "
                    f"{cx + ray_out * math.cos(a):.2f},{cy + ray_out * math.sin(a):.2f}")
    return (f"stroke '{SUN_EDGE}' stroke-width 2.2 stroke-linecap round fill none\n"
            + "\n".join(rays) + "\n"
            + f"stroke '{SUN_EDGE}' stroke-width 1.4 fill '{SUN_FILL}'\n"
            + f"circle {cx},{cy} {cx + r},{cy}\n")


def cloud(x, y, w, h):
    """A cloud whose flat bottom spans x..x+w at height y+h."""
    bumps = [  # (centre x, centre y, radius) relative to the box
        (0.20, 0.62, 0.36),
        (0.45, 0.40, 0.52),
        (0.74, 0.55, 0.40),
    ]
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
    return shapes(1.4, CLOUD_EDGE) + shapes(0, CLOUD_FILL) + shade


def icon_partly_cloudy():
    return sun(24, 18, 10, 13.5, 18) + cloud(22, 20, 36, 22)


def icon_sunny():
    return sun(32, 24, 12, 15.5, 21)


def icon_rain():
    drops = "".join(
        f"line {x:.1f},{y:.1f} {x - 2.5:.1f},{y + 6:.1f}\n"
        for x, y in [(22, 36), (31, 39), (40, 36), (49, 39)])
    return (cloud(12, 6, 42, 26)
            + f"stroke '{RAIN}' stroke-width 2.4 stroke-linecap round fill none\n" + drops)


def icon_snow():
    flakes = []
    for cx, cy in [(20, 40), (32, 43), (44, 40)]:
        for i in range(3):
            a = math.radians(90 + i * 60)
            dx, dy = 3.6 * math.cos(a), 3.6 * math.sin(a)
            flakes.append(f"line {cx - dx:.2f},{cy - dy:.2f} {cx + dx:.2f},{cy + dy:.2f}")
    return (cloud(12, 6, 42, 26)
            + f"stroke '{SNOW}' stroke-width 1.6 stroke-linecap round fill none\n"
            + "\n".join(flakes) + "\n")


def icon_storm():
    bolt = "polygon 33,28 26,39 31,39 28,47 38,35 33,35 36,28"
    return (cloud(12, 4, 42, 26)
            + f"stroke '{BOLT_EDGE}' stroke-width 1.2 stroke-linejoin round fill '{BOLT_FILL}'\n"
            + bolt + "\n")


ICONS = {
    "nb_weather.png": icon_partly_cloudy,
    "nb_sun.png": icon_sunny,
    "nb_rain.png": icon_rain,
    "nb_snow.png": icon_snow,
    "nb_storm.png": icon_storm,
}


# ---------------------------------------------------------------- eyes

EYE_W, EYE_H = 112, 52
EYES = [(34, 28), (78, 28)]       # eye centres
EYE_RX, EYE_RY = 20, 15
OUTLINE = "#2B2B2B"
IRIS = "#3C78B4"


def curve(x0, y0, cx, cy, x1, y1, width, colour, steps=24):
    """A stroked quadratic curve, drawn as a filled band.

    This ImageMagick closes stroked paths and polylines (the chord shows), so
    the band is built here from points on both sides of the curve.
    """
    left, right = [], []
    for i in range(steps + 1):
        t = i / steps
        x = (1 - t) ** 2 * x0 + 2 * (1 - t) * t * cx + t ** 2 * x1
        y = (1 - t) ** 2 * y0 + 2 * (1 - t) * t * cy + t ** 2 * y1
        dx = 2 * (1 - t) * (cx - x0) + 2 * t * (x1 - cx)
        dy = 2 * (1 - t) * (cy - y0) + 2 * t * (y1 - cy)
        n = math.hypot(dx, dy) or 1.0
        nx, ny = -dy / n * width / 2, dx / n * width / 2
        left.append(f"{x + nx:.2f},{y + ny:.2f}")
        right.append(f"{x - nx:.2f},{y - ny:.2f}")
    return (f"stroke none fill '{colour}'\n"
            "polygon " + " ".join(left + right[::-1]))


def eyes_frame(look, lid):
    """look: horizontal pupil offset in pixels; lid: 0 open .. 1 closed."""
    parts = []
    for cx, cy in EYES:  # brows
        parts.append(curve(cx - 15, cy - 20, cx, cy - 27 + 3 * lid, cx + 15, cy - 20, 2.4, OUTLINE))
    for cx, cy in EYES:
        if lid >= 1:
            parts.append(curve(cx - EYE_RX, cy, cx, cy + 9, cx + EYE_RX, cy, 2.4, OUTLINE))
            parts.append(f"stroke '{OUTLINE}' stroke-width 2.2 stroke-linecap round fill none")
            for dx in (-10, 0, 10):  # lashes
                parts.append(f"line {cx + dx},{cy + 4.5} {cx + dx * 1.25},{cy + 9}")
            continue
        parts.append(f"stroke '{OUTLINE}' stroke-width 2.2 fill '#FFFFFF'")
        parts.append(f"ellipse {cx},{cy} {EYE_RX},{EYE_RY} 0,360")
        ix = cx + look
        parts.append(f"stroke none fill '{IRIS}'")
        parts.append(f"circle {ix},{cy + 1} {ix + 8},{cy + 1}")
        parts.append("fill '#111111'")
        parts.append(f"circle {ix},{cy + 1} {ix + 4},{cy + 1}")
        parts.append("fill '#FFFFFF'")
        parts.append(f"circle {ix + 2.5},{cy - 2} {ix + 4},{cy - 2}")
        if lid > 0:  # upper lid coming down, drawn over the eye
            bottom = cy - EYE_RY + lid * 2 * EYE_RY
            parts.append(f"stroke '{OUTLINE}' stroke-width 2.2 fill '#F2D7BE'")
            parts.append(f"path 'M {cx - EYE_RX},{cy} "
                         f"C {cx - EYE_RX},{cy - EYE_RY * 1.33} {cx + EYE_RX},{cy - EYE_RY * 1.33} {cx + EYE_RX},{cy} "
                         f"Q {cx},{bottom + (bottom - cy) * 0.3} {cx - EYE_RX},{cy} Z'")
    return "\n".join(parts) + "\n"


# (look, lid, delay in 1/100 s)
EYES_SCRIPT = [
    (0, 0, 150), (0, 0.6, 6), (0, 1, 10), (0, 0.6, 6), (0, 0, 80),
    (-4, 0, 8), (-7, 0, 110), (-4, 0, 8), (0, 0, 40),
    (4, 0, 8), (7, 0, 110), (4, 0, 8), (0, 0, 60),
    (0, 0.6, 6), (0, 1, 10), (0, 0.6, 6),
]


def make_eyes(out_path, workdir):
    frames = []
    for n, (look, lid, _) in enumerate(EYES_SCRIPT):
        p = os.path.join(workdir, f"eyes{n:02d}.png")
        # Resampling leaves the paper at 254,254,254; make it pure white again
        # so the picture sits invisibly on a white signature.
        render(eyes_frame(look, lid), EYE_W, EYE_H, p, background="white",
               extra=("-fuzz", "2%", "-fill", "white", "-opaque", "white"))
        frames.append(p)
    args = ["convert"]
    for p, (_, _, delay) in zip(frames, EYES_SCRIPT):
        args += ["-delay", str(delay), p]
    args += ["-loop", "0", "-dither", "None", "-colors", "32", "-layers", "Optimize", out_path]
    run(args)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_OUT
    if not shutil.which("convert"):
        sys.exit("ImageMagick's convert is needed (apt-get install imagemagick)")
    os.makedirs(out, exist_ok=True)
    strip = ("-depth", "8", "-strip", "-define", "png:exclude-chunks=date,time")
    for name, draw in ICONS.items():
        render(draw(), 64, 48, os.path.join(out, name), extra=strip)
    with tempfile.TemporaryDirectory() as work:
        make_eyes(os.path.join(out, "eyes.gif"), work)
    for name in sorted(os.listdir(out)):
        print(f"{name}: {os.path.getsize(os.path.join(out, name))} bytes")


if __name__ == "__main__":
    main()
