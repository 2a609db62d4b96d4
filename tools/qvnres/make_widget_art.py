#!/usr/bin/env python3
"""Draws the artwork of the widget set (glass button cells, hot-label and
back-button images, caption glyphs) and writes it as a C++ source file: one
table of named PNG images that the user-interface library links in.

    make_widget_art.py OUTPUT.cpp [PREVIEW_FOLDER]

The drawing primitives and the PNG encoder are those of make_resources.py.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_resources import Canvas, arc, cpp_array  # noqa: E402

CELL_W, CELL_H = 102, 22
# Cells from the top of a glass image.
STATES = ("disabled", "hot", "pressed", "focused", "normal")


def hexc(text, alpha=255):
    return (int(text[0:2], 16), int(text[2:4], 16), int(text[4:6], 16), alpha)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(4))


def rounded_coverage(px, py, x0, y0, x1, y1, radius):
    """Coverage of the pixel (px, py) by a rounded rectangle, smoothed over one pixel."""
    cx, cy = px + 0.5, py + 0.5
    qx = max(x0 + radius - cx, 0.0, cx - (x1 - radius))
    qy = max(y0 + radius - cy, 0.0, cy - (y1 - radius))
    if qx > 0 and qy > 0:
        inside = radius - math.hypot(qx, qy)
    else:
        inside = min(cx - x0, x1 - cx, cy - y0, y1 - cy)
    return max(0.0, min(1.0, inside + 0.5))


# Per style and state: top gradient (two colours), bottom gradient (two
# colours), border, inner light line (alpha).
GLASS = {
    "aero": {
        "normal": ("F5F5F5", "ECECEC", "DDDDDD", "D0D0D0", "707070", 200),
        "hot": ("EDF7FD", "DBF1FC", "BFE7FD", "A9DAF5", "3C7FB1", 220),
        "pressed": ("E2F1FA", "C6E5F6", "9BD2F0", "6DB6DD", "2C628B", 90),
        "focused": ("F2F8FC", "E6F0F8", "D4E4F2", "C6D9EB", "3C7FB1", 230),
        "disabled": ("F4F4F4", "F4F4F4", "F0F0F0", "EDEDED", "ADB2B5", 120),
    },
    "aqua": {
        "normal": ("E2FAFE", "BDEEF8", "84D8EC", "A2E6F4", "1C7C93", 210),
        "hot": ("F4FEFF", "D4F7FD", "98EAF9", "BEF3FC", "36B4D2", 235),
        "pressed": ("98D6E5", "83CBDD", "55B6CE", "6CC5DA", "125F72", 80),
        "focused": ("E9FBFE", "C6F1F9", "8EDDF0", "ADEAF6", "0D4F60", 240),
        "disabled": ("7C929C", "6F858F", "5D727C", "677C86", "3D535E", 60),
    },
    "blue": {
        "normal": ("86AEE8", "5B8AD5", "2F5CA2", "3E6FBB", "1D3E72", 150),
        "hot": ("A3C5F4", "74A1E6", "4074C2", "568BDA", "2A5798", 170),
        "pressed": ("416BAE", "365E9E", "204780", "2B5793", "132B52", 60),
        "focused": ("8DB3EA", "6190D9", "3563AA", "4577C4", "9AD6FF", 170),
        "disabled": ("A3AFBE", "94A0AF", "808C9B", "8A96A5", "66717F", 80),
    },
    "luna": {
        "normal": ("FFFFFF", "F8F8F4", "EEEDE7", "D8D2C6", "1B4C86", 240),
        "hot": ("FFFFFF", "FEF8E8", "F8E7BC", "F2CD6D", "1B4C86", 240),
        "pressed": ("DEDDD5", "E2E1DA", "E9E8E1", "F3F3EE", "1B4C86", 40),
        "focused": ("FFFFFF", "F4F7FE", "DCE6FA", "B9CDF3", "1B4C86", 240),
        "disabled": ("F6F5EE", "F6F5EE", "F2F1EA", "EFEEE7", "C6C4B8", 100),
    },
}


def glass_cell(canvas, top, colors):
    t1, t2, b1, b2, border, light = colors
    t1, t2, b1, b2, border = (hexc(c) for c in (t1, t2, b1, b2, border))
    half = CELL_H * 0.46
    for y in range(CELL_H):
        for x in range(CELL_W):
            outer = rounded_coverage(x, y, 0, 0, CELL_W, CELL_H, 3.0)
            if outer <= 0:
                continue
            inner = rounded_coverage(x, y, 1, 1, CELL_W - 1, CELL_H - 1, 2.2)
            yc = y + 0.5
            if yc < half:
                body = mix(t1, t2, yc / half)
            else:
                body = mix(b1, b2, (yc - half) / (CELL_H - half))
            canvas.blend(x, top + y, border, outer)
            canvas.blend(x, top + y, body, inner)
            # A light line just inside the border, strongest at the top.
            ring = rounded_coverage(x, y, 2, 2, CELL_W - 2, CELL_H - 2, 1.6)
            edge = max(0.0, inner - ring)
            if edge > 0:
                fade = 1.0 - 0.6 * (yc / CELL_H)
                canvas.blend(x, top + y, (255, 255, 255, int(light * fade)), edge)


def glass_image(style):
    canvas = Canvas(CELL_W, CELL_H * len(STATES))
    for index, state in enumerate(STATES):
        glass_cell(canvas, index * CELL_H, GLASS[style][state])
    return canvas.encode()


def flat_overlay(disabled):
    """The sheen laid over a flat button's background: light at the top,
    clear below the middle."""
    canvas = Canvas(CELL_W, CELL_H)
    strength = 50 if disabled else 95
    for y in range(CELL_H):
        t = (y + 0.5) / CELL_H
        alpha = int(strength * max(0.0, 1.0 - t / 0.55))
        for x in range(CELL_W):
            cover = rounded_coverage(x, y, 1, 1, CELL_W - 1, CELL_H - 1, 2.2)
            canvas.blend(x, y, (255, 255, 255, alpha), cover)
    if disabled:
        canvas.rect(0, 0, CELL_W, CELL_H, (0x80, 0x80, 0x80, 60))
    return canvas.encode()


def sphere(canvas, cx, cy, radius, dark, light, rim):
    """A shaded ball lit from the upper left, with a soft rim and a gloss spot."""
    for y in range(int(cy - radius - 1), int(cy + radius + 2)):
        for x in range(int(cx - radius - 1), int(cx + radius + 2)):
            px, py = x + 0.5, y + 0.5
            d = math.hypot(px - cx, py - cy)
            cover = max(0.0, min(1.0, radius - d + 0.5))
            if cover <= 0:
                continue
            lx = math.hypot(px - (cx - radius * 0.35), py - (cy - radius * 0.45)) / (radius * 1.6)
            canvas.blend(x, y, mix(light, dark, min(1.0, lx)), cover)
            if d > radius - 1.2:
                canvas.blend(x, y, rim, cover * min(1.0, d - (radius - 1.2)))
    # Gloss: an ellipse in the upper half.
    for y in range(int(cy - radius), int(cy)):
        for x in range(int(cx - radius), int(cx + radius) + 1):
            ex = (x + 0.5 - cx) / (radius * 0.68)
            ey = (y + 0.5 - (cy - radius * 0.45)) / (radius * 0.42)
            e = ex * ex + ey * ey
            if e < 1:
                canvas.blend(x, y, (255, 255, 255, int(150 * (1 - e))))


def chevron(canvas, cx, cy, size, color, pointing_left=False):
    s = -1 if pointing_left else 1
    w = size * 0.42
    points = [(cx - s * w * 0.55, cy - size * 0.55), (cx - s * w * 0.55 + s * w * 0.6, cy - size * 0.55),
              (cx + s * w * 1.05, cy), (cx - s * w * 0.55 + s * w * 0.6, cy + size * 0.55),
              (cx - s * w * 0.55, cy + size * 0.55), (cx + s * w * 0.45, cy)]
    supersampled_polygon(canvas, points, color)


def supersampled_polygon(canvas, points, color, grid=4):
    """Even-odd fill with the coverage of each pixel sampled on a grid."""
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    edges = list(zip(points, points[1:] + points[:1]))
    for y in range(int(min(ys)) - 1, int(max(ys)) + 2):
        for x in range(int(min(xs)) - 1, int(max(xs)) + 2):
            hits = 0
            for sy in range(grid):
                for sx in range(grid):
                    px, py = x + (sx + 0.5) / grid, y + (sy + 0.5) / grid
                    inside = False
                    for (xa, ya), (xb, yb) in edges:
                        if (ya <= py < yb) or (yb <= py < ya):
                            if px < xa + (py - ya) * (xb - xa) / (yb - ya):
                                inside = not inside
                    hits += inside
            if hits:
                canvas.blend(x, y, color, hits / (grid * grid))


ORB = {
    "normal": ("0D5FA8", "6FC8F2", "083E70"),
    "hot": ("1496C4", "A6EEFF", "0B5E7C"),
    "pressed": ("0A4A85", "3A9AD0", "062B4F"),
    "disabled": ("5E6E78", "A9B6BD", "46535B"),
    "marked": ("C45A00", "FFC27A", "7A3800"),
}


def hot_label_orb(state):
    canvas = Canvas(16, 16)
    dark, light, rim = ORB[state]
    sphere(canvas, 8, 8, 7.2, hexc(dark), hexc(light), hexc(rim, 200))
    chevron(canvas, 8.4, 8.2, 6.5, (255, 255, 255, 235 if state != "disabled" else 160))
    return canvas.encode()


def hot_label_arrow(hot):
    canvas = Canvas(16, 16)
    color = hexc("FFFFFF" if hot else "20CAEE")
    supersampled_polygon(canvas, [(5, 3), (12.5, 8), (5, 13)], color)
    return canvas.encode()


BACK = {
    "normal": ("0F5E9E", "63C4EE", "0A3B66", "FFFFFF"),
    "hot": ("1590C0", "A8F0FF", "0E5D7C", "FFFFFF"),
    "pressed": ("0A4478", "3A94C8", "06284A", "D8ECF7"),
    "disabled": ("56656E", "9AA7AE", "3F4B52", "C8CED2"),
}


def back_button(state):
    canvas = Canvas(30, 30)
    dark, light, rim, arrow = BACK[state]
    cx = cy = 14.5 + (0.5 if state == "pressed" else 0)
    # A faint halo so the ball sits well on dark and light backgrounds.
    canvas.disc(cx, cy, 14.4, (255, 255, 255, 40 if state == "hot" else 22))
    sphere(canvas, cx, cy, 13.0, hexc(dark), hexc(light), hexc(rim, 220))
    # Arrow pointing left: head and shaft.
    a = hexc(arrow)
    supersampled_polygon(canvas, [(cx - 7.5, cy), (cx - 1, cy - 6.5), (cx - 1, cy - 2.6), (cx + 7, cy - 2.6),
                                  (cx + 7, cy + 2.6), (cx - 1, cy + 2.6), (cx - 1, cy + 6.5)], a)
    return canvas.encode()


def caption_glyph(kind):
    """10 x 10 glyphs of the caption buttons, used when the symbol font is missing."""
    canvas = Canvas(10, 10)
    ink = (0, 0, 0, 255)
    if kind == "close":
        for (x0, y0, x1, y1) in ((1, 1, 9, 9), (9, 1, 1, 9)):
            supersampled_polygon(canvas, thick_line(x0, y0, x1, y1, 0.8), ink)
    elif kind == "minimize":
        canvas.rect(1, 7, 8, 9, ink)
    elif kind == "maximize":
        canvas.rect(0, 0, 10, 2, ink)
        canvas.rect(0, 2, 1, 10, ink)
        canvas.rect(9, 2, 10, 10, ink)
        canvas.rect(0, 9, 10, 10, ink)
    else:  # restore
        canvas.rect(3, 0, 10, 2, ink)
        canvas.rect(9, 2, 10, 6, ink)
        canvas.rect(0, 3, 7, 5, ink)
        canvas.rect(0, 5, 1, 10, ink)
        canvas.rect(6, 5, 7, 10, ink)
        canvas.rect(0, 9, 7, 10, ink)
    return canvas.encode()


# The message list's small pictures (16 x 16): closed envelope, warning
# triangle, sun, padlock, open envelope.
def envelope(opened):
    c = Canvas(16, 16)
    paper = hexc("FFFFFF")
    edge = hexc("4A6A8A")
    if opened:
        supersampled_polygon(c, [(1.5, 7.5), (8, 2.5), (14.5, 7.5)], hexc("DCE6F0"))
        c.strokes([[(1.5, 7.5), (8, 2.5), (14.5, 7.5)]], 0.5, edge)
    c.rect(1, 7 if opened else 4, 15, 14, edge)
    c.rect(2, 8 if opened else 5, 14, 13, paper)
    top = 8 if opened else 5
    c.strokes([[(2, top), (8, top + 4.5), (14, top)]], 0.55, edge)
    return c.encode()


def warning_triangle():
    c = Canvas(16, 16)
    supersampled_polygon(c, [(8, 1), (15.5, 14.5), (0.5, 14.5)], hexc("8A5A00"))
    supersampled_polygon(c, [(8, 2.8), (14, 13.5), (2, 13.5)], hexc("FFC81E"))
    c.rect(7, 6, 9, 10, hexc("202020"))
    c.rect(7, 11, 9, 13, hexc("202020"))
    return c.encode()


def sun():
    c = Canvas(16, 16)
    rays = []
    for i in range(8):
        a = math.radians(i * 45)
        rays.append([(8 + 5 * math.cos(a), 8 + 5 * math.sin(a)), (8 + 7.2 * math.cos(a), 8 + 7.2 * math.sin(a))])
    c.strokes(rays, 0.7, hexc("F29A00"))
    c.disc(8, 8, 4.2, hexc("F29A00"))
    c.disc(8, 8, 3.4, hexc("FFD83A"))
    return c.encode()


def padlock():
    c = Canvas(16, 16)
    c.strokes([arc(8, 6.5, 3.4, 3.6, 180, 360) + [(11.4, 8)], [(4.6, 6.5), (4.6, 8)]], 0.8, hexc("6E7780"))
    c.rect(3, 8, 13, 15, hexc("8A6500"))
    c.rect(4, 9, 12, 14, hexc("E8B830"))
    c.rect(7, 10, 9, 13, hexc("5A4000"))
    return c.encode()


def thick_line(x0, y0, x1, y1, half):
    dx, dy = x1 - x0, y1 - y0
    length = math.hypot(dx, dy)
    nx, ny = -dy / length * half, dx / length * half
    return [(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)]


def images():
    out = {}
    for style in ("blue", "aero", "aqua", "luna"):
        out["xui_glassbutton_" + style] = glass_image(style)
    out["xui_glassbutton_flat"] = flat_overlay(False)
    out["xui_glassbutton_flat_disabled"] = flat_overlay(True)
    for state in ("normal", "hot", "disabled", "pressed", "marked"):
        out["xui_hotlabel_" + state] = hot_label_orb(state)
    out["xui_hotlabel_bluearrow_normal"] = hot_label_arrow(False)
    out["xui_hotlabel_bluearrow_hot"] = hot_label_arrow(True)
    for state in ("normal", "hot", "disabled", "pressed"):
        out["xui_backbtn_" + state] = back_button(state)
    for kind in ("close", "minimize", "maximize", "restore"):
        out["xui_caption_" + kind] = caption_glyph(kind)
    out["mess_new_normal"] = envelope(False)
    out["mess_new_high"] = warning_triangle()
    out["mess_sun"] = sun()
    out["mess_new_restricted"] = padlock()
    out["mess_read"] = envelope(True)
    return out


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: make_widget_art.py OUTPUT.cpp [PREVIEW_FOLDER]")
    art = images()
    parts = ["// Generated by tools/qvnres/make_widget_art.py; do not edit.\n",
             '#include "ui/widgets/WidgetArt.h"\n\nnamespace qvn::ui {\nnamespace {\n']
    entries = []
    for name, data in art.items():
        symbol = "k" + "".join(c for c in name.title() if c.isalnum())
        parts.append(cpp_array(symbol, data))
        entries.append('  {"%s", %s, sizeof %s},' % (name, symbol, symbol))
    parts.append("}  // namespace\n\nconst WidgetArtEntry kWidgetArt[] = {\n%s\n};\n" % "\n".join(entries))
    parts.append("const std::size_t kWidgetArtCount = sizeof kWidgetArt / sizeof kWidgetArt[0];\n\n"
                 "}  // namespace qvn::ui\n")
    with open(sys.argv[1] + ".tmp", "w") as out:
        out.write("".join(parts))
    os.replace(sys.argv[1] + ".tmp", sys.argv[1])
    if len(sys.argv) == 3:
        os.makedirs(sys.argv[2], exist_ok=True)
        for name, data in art.items():
            with open(os.path.join(sys.argv[2], name + ".png"), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
