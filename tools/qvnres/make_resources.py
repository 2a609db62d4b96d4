#!/usr/bin/env python3
"""Draws the artwork and synthesises the sounds of the resource library and
writes them as a C++ source file of byte arrays (one table of named resources).

    make_resources.py OUTPUT.cpp [PREVIEW_FOLDER]

Everything is computed here, with the standard library only: PNG images
(RGBA, 8 bit) through zlib, WAV sounds (16-bit mono PCM) through wave. With a
preview folder the files are also written there for a look.
"""
import io
import math
import os
import struct
import sys
import wave
import zlib

# ---------------------------------------------------------------- images


def png(width, height, rows):
    """rows: list of bytes objects, 4 bytes per pixel (RGBA)."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = bytearray()
    previous = None
    for row in rows:
        # Filter "Up" where it helps (flat areas and vertical gradients).
        if previous is not None:
            up = bytes((a - b) & 0xFF for a, b in zip(row, previous))
            if up.count(0) > row.count(0):
                raw += b"\x02" + up
                previous = row
                continue
        raw += b"\x00" + row
        previous = row
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


class Canvas:
    def __init__(self, width, height, fill=(0, 0, 0, 0)):
        self.width = width
        self.height = height
        self.pixels = [list(fill) * width for _ in range(height)]

    def blend(self, x, y, color, coverage=1.0):
        if not (0 <= x < self.width and 0 <= y < self.height) or coverage <= 0:
            return
        row = self.pixels[y]
        i = x * 4
        alpha = color[3] / 255.0 * min(coverage, 1.0)
        dst_alpha = row[i + 3] / 255.0
        out_alpha = alpha + dst_alpha * (1 - alpha)
        if out_alpha <= 0:
            return
        for c in range(3):
            row[i + c] = int(round((color[c] * alpha + row[i + c] * dst_alpha * (1 - alpha)) / out_alpha))
        row[i + 3] = int(round(out_alpha * 255))

    def disc(self, cx, cy, radius, color, inner=0.0):
        """A filled ring (inner > 0) or disc, edges smoothed over one pixel."""
        for y in range(int(cy - radius - 1), int(cy + radius + 2)):
            for x in range(int(cx - radius - 1), int(cx + radius + 2)):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                coverage = min(radius - d + 0.5, d - inner + 0.5 if inner > 0 else 1.0)
                self.blend(x, y, color, max(0.0, min(1.0, coverage)))

    def rect(self, x0, y0, x1, y1, color):
        for y in range(max(0, y0), min(self.height, y1)):
            for x in range(max(0, x0), min(self.width, x1)):
                self.blend(x, y, color)

    def polygon(self, points, color):
        """Even-odd fill, sampled at pixel centres."""
        ys = [p[1] for p in points]
        for y in range(int(min(ys)), int(max(ys)) + 1):
            yc = y + 0.5
            crossings = []
            for (xa, ya), (xb, yb) in zip(points, points[1:] + points[:1]):
                if (ya <= yc < yb) or (yb <= yc < ya):
                    crossings.append(xa + (yc - ya) * (xb - xa) / (yb - ya))
            crossings.sort()
            for a, b in zip(crossings[0::2], crossings[1::2]):
                for x in range(int(round(a)), int(round(b))):
                    self.blend(x, y, color)

    def strokes(self, paths, half_width, color):
        """Polylines drawn with round ends, edges smoothed over one pixel;
        where strokes overlap the stronger coverage counts once."""
        coverage = {}
        for path in paths:
            for (xa, ya), (xb, yb) in zip(path, path[1:]):
                dx, dy = xb - xa, yb - ya
                length2 = dx * dx + dy * dy
                for y in range(int(min(ya, yb) - half_width - 1), int(max(ya, yb) + half_width + 2)):
                    for x in range(int(min(xa, xb) - half_width - 1), int(max(xa, xb) + half_width + 2)):
                        px, py = x + 0.5, y + 0.5
                        t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - xa) * dx + (py - ya) * dy) / length2))
                        d = math.hypot(px - (xa + t * dx), py - (ya + t * dy))
                        c = max(0.0, min(1.0, half_width - d + 0.5))
                        if c > coverage.get((x, y), 0.0):
                            coverage[(x, y)] = c
        for (x, y), c in coverage.items():
            self.blend(x, y, color, c)

    def text(self, x, y, text, height, color, weight=0.16, spacing=1.4):
        """Capitals of the stroke font, cap height `height` pixels from top y;
        returns the x after the last letter."""
        unit = height / 6.0
        paths = []
        for i, ch in enumerate(text):
            if ch == " ":
                x += (2.0 + 2 * spacing) * unit
                continue
            width, letter = STROKE_FONT[ch]
            paths += [[(x + (px + weight * 3) * unit, y + py * unit) for px, py in path] for path in letter]
            x += (width + weight * 6) * unit
            if i + 1 < len(text):
                x += spacing * unit
        self.strokes(paths, weight * 6 * unit / 2, color)
        return x

    def encode(self):
        return png(self.width, self.height, [bytes(r) for r in self.pixels])


def arc(cx, cy, rx, ry, start, end, steps=24):
    """Points of an elliptic arc, angles in degrees, y pointing down."""
    return [(cx + rx * math.cos(math.radians(start + (end - start) * i / steps)),
             cy + ry * math.sin(math.radians(start + (end - start) * i / steps))) for i in range(steps + 1)]


# A stroke font for the few capitals the artwork spells: width in units and
# polylines on a cap height of 6 units.
STROKE_FONT = {
    "A": (4.0, [[(0, 6), (2, 0), (4, 6)], [(0.75, 3.9), (3.25, 3.9)]]),
    "C": (3.8, [arc(2.1, 3, 2.0, 3, -42, -318)]),
    "D": (3.9, [[(0, 0), (0, 6), (1.6, 6)] + arc(1.6, 3, 2.3, 3, 90, -90) + [(0, 0)]]),
    "E": (3.3, [[(3.3, 0), (0, 0), (0, 6), (3.3, 6)], [(0, 3), (2.8, 3)]]),
    "I": (0.0, [[(0, 0), (0, 6)]]),
    "K": (3.7, [[(0, 0), (0, 6)], [(3.7, 0), (0, 3.6)], [(1.25, 2.5), (3.8, 6)]]),
    "L": (3.2, [[(0, 0), (0, 6), (3.2, 6)]]),
    "N": (3.9, [[(0, 6), (0, 0), (3.9, 6), (3.9, 0)]]),
    "O": (4.2, [arc(2.1, 3, 2.1, 3, 0, 360, 40)]),
    "P": (3.6, [[(0, 6), (0, 0), (2.0, 0)] + arc(2.0, 1.65, 1.6, 1.65, -90, 90) + [(0, 3.3)]]),
    "R": (3.7, [[(0, 6), (0, 0), (2.0, 0)] + arc(2.0, 1.65, 1.6, 1.65, -90, 90) + [(0, 3.3)],
                [(2.0, 3.3), (3.7, 6)]]),
    "S": (3.7, [arc(1.85, 1.55, 1.85, 1.55, -25, -270) + arc(1.85, 4.5, 1.85, 1.5, -90, 155)]),
    "T": (4.0, [[(0, 0), (4, 0)], [(2, 0), (2, 6)]]),
    "U": (3.9, [[(0, 0), (0, 4.0)] + arc(1.95, 4.0, 1.95, 2.0, 180, 0) + [(3.9, 0)]]),
    "V": (4.0, [[(0, 0), (2, 6), (4, 0)]]),
}

CYAN = (0x65, 0xD9, 0xED, 255)
WHITE = (255, 255, 255, 255)


def emblem(canvas, cx, cy, radius):
    """Two thirds of a ring closed by an arrow head: the update sign."""
    canvas.disc(cx, cy, radius, (0x0B, 0x2A, 0x4A, 200))
    ring_outer, ring_inner = radius * 0.78, radius * 0.58
    for y in range(int(cy - radius), int(cy + radius) + 1):
        for x in range(int(cx - radius), int(cx + radius) + 1):
            dx, dy = x + 0.5 - cx, y + 0.5 - cy
            d = math.hypot(dx, dy)
            angle = math.degrees(math.atan2(dy, dx)) % 360
            if angle < 300:
                coverage = max(0.0, min(1.0, ring_outer - d + 0.5, d - ring_inner + 0.5))
                canvas.blend(x, y, CYAN, coverage)
    # Arrow head at the open end (angle 300 degrees), pointing along the ring.
    a = math.radians(300)
    mid = (ring_outer + ring_inner) / 2
    tip_angle = math.radians(330)
    base_l = (cx + math.cos(a) * (ring_outer + radius * 0.14), cy + math.sin(a) * (ring_outer + radius * 0.14))
    base_r = (cx + math.cos(a) * (ring_inner - radius * 0.14), cy + math.sin(a) * (ring_inner - radius * 0.14))
    tip = (cx + math.cos(tip_angle) * mid, cy + math.sin(tip_angle) * mid)
    canvas.polygon([base_l, tip, base_r], CYAN)


def form_background():
    # The window paints its own white title strip and frame and stretches this
    # picture into the rest: a deep blue that lightens downwards, with a soft
    # glow behind the upper left, where the start page places the logo.
    width, height = 962, 702
    rows = []
    for y in range(height):
        t = y / (height - 1)
        base = (0x07 + 0x07 * t, 0x1C + 0x12 * t, 0x33 + 0x1C * t)
        row = bytearray(width * 4)
        for x in range(width):
            glow = max(0.0, 1.0 - math.hypot((x - 380) / 520, (y - 170) / 300))
            glow = glow * glow * 0.55
            r = base[0] + (0x1B - base[0]) * glow
            g = base[1] + (0x5E - base[1]) * glow
            b = base[2] + (0x8A - base[2]) * glow
            row[x * 4:x * 4 + 4] = bytes((int(r), int(g), int(b), 255))
        rows.append(bytes(row))
    return png(width, height, rows)


def large_app_logo():
    # The start page lays its welcome text over the lower half of this picture
    # and its page buttons below that: emblem and name keep to the top 106
    # pixels, the rest stays clear apart from a faint glow behind the text.
    canvas = Canvas(560, 230)
    for y in range(112, 230):
        for x in range(0, 460):
            d = math.hypot((x + 0.5 - 200) / 260, (y + 0.5 - 160) / 80)
            if d < 1:
                canvas.blend(x, y, (0x65, 0xD9, 0xED, int(18 * (1 - d))))
    emblem(canvas, 52, 54, 50)
    end = canvas.text(122, 14, "KALVORN", 48, WHITE, weight=0.17)
    canvas.rect(124, 71, int(end) - 2, 74, CYAN)
    # The line below spans the name's width: its letter spacing follows.
    plain = Canvas(1, 1).text(0, 0, "UPDATE SERVICES", 17, CYAN, weight=0.12, spacing=0)
    gaps = len("UPDATE SERVICES")  # 13 letter gaps and a space worth two
    canvas.text(123, 84, "UPDATE SERVICES", 17, CYAN, weight=0.12, spacing=(end - 125 - plain) / gaps / (17 / 6.0))
    return canvas.encode()


def install_icon():
    # A package with a down arrow above it; its bottom edge (y 171) meets the
    # top of the plate that the progress page lays below it ("Relief").
    canvas = Canvas(360, 200)
    canvas.polygon([(110, 76), (250, 76), (250, 171), (110, 171)], (0x2E, 0x7F, 0xA8, 255))
    canvas.polygon([(110, 76), (140, 48), (280, 48), (250, 76)], (0x65, 0xD9, 0xED, 255))
    canvas.polygon([(250, 76), (280, 48), (280, 143), (250, 171)], (0x1B, 0x4F, 0x7A, 255))
    canvas.rect(170, 76, 190, 171, (0xE8, 0xF6, 0xFA, 200))
    canvas.rect(170, 0, 190, 26, WHITE)
    canvas.polygon([(150, 26), (210, 26), (180, 58)], WHITE)
    return canvas.encode()


def relief():
    # The progress page stands the install picture on this plate and puts the
    # status text, the gauge and the cancel button on it: the upper part stays
    # clear for the picture, the plate below holds the controls.
    canvas = Canvas(418, 258)
    top, bottom, left, right, radius = 112, 252, 6, 412, 16.0
    for y in range(top - 2, bottom + 2):
        for x in range(left - 2, right + 2):
            px, py = x + 0.5, y + 0.5
            qx = max(left + radius - px, 0.0, px - (right - radius))
            qy = max(top + radius - py, 0.0, py - (bottom - radius))
            inside = radius - math.hypot(qx, qy) if qx > 0 and qy > 0 else min(px - left, right - px, py - top, bottom - py)
            cover = max(0.0, min(1.0, inside + 0.5))
            if cover <= 0:
                continue
            t = (py - top) / (bottom - top)
            canvas.blend(x, y, (0x03, 0x12, 0x24, int(150 + 40 * t)), cover)
            # A light rim, strongest along the top edge.
            rim = max(0.0, min(1.0, 1.5 - abs(inside - 0.8)))
            if rim > 0:
                canvas.blend(x, y, (0x65, 0xD9, 0xED, int(150 - 110 * t)), rim * cover)
    # The glow where the picture stands.
    for y in range(top - 30, top + 40):
        for x in range(80, 340):
            d = math.hypot((x + 0.5 - 209) / 130, (y + 0.5 - top) / 26)
            if d < 1:
                canvas.blend(x, y, (0x65, 0xD9, 0xED, int(60 * (1 - d) ** 2)))
    return canvas.encode()


# ---------------------------------------------------------------- sounds

RATE = 16000


def tone_sequence(notes, volume=0.45):
    """notes: (frequency in Hz, seconds) one after the other, each with a soft
    attack and a decay, two partials for a bell-like colour."""
    samples = []
    for frequency, seconds in notes:
        count = int(RATE * seconds)
        for i in range(count):
            t = i / RATE
            envelope = min(1.0, i / (RATE * 0.005)) * math.exp(-4.0 * t / seconds)
            value = math.sin(2 * math.pi * frequency * t) + 0.3 * math.sin(4 * math.pi * frequency * t)
            samples.append(volume * envelope * value / 1.3)
    out = io.BytesIO()
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples))
    return out.getvalue()


def sounds():
    return {
        "WAVE_STARTUP": tone_sequence([(523.25, 0.12), (659.25, 0.12), (783.99, 0.28)]),
        "WAVE_SELECT": tone_sequence([(1046.5, 0.05)], volume=0.3),
        "WAVE_NOTIFY": tone_sequence([(880.0, 0.12), (659.25, 0.25)]),
    }


# ---------------------------------------------------------------- output


def cpp_array(name, data):
    lines = []
    for i in range(0, len(data), 20):
        lines.append("  " + ",".join(str(b) for b in data[i:i + 20]) + ",")
    return "alignas(4) const unsigned char %s[] = {\n%s\n};\n" % (name, "\n".join(lines))


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: make_resources.py OUTPUT.cpp [PREVIEW_FOLDER]")
    images = {
        "LARGE_APPLOGO": large_app_logo(),
        "DLGICON_INSTALL": install_icon(),
        "Relief": relief(),
        "FORMBACKGROUND": form_background(),
    }
    waves = sounds()
    parts = ["// Generated by tools/qvnres/make_resources.py; do not edit.\n",
             '#include "Resources.h"\n\nnamespace qvnres {\nnamespace {\n']
    entries = []
    for kind, table in (("Kind::Image", images), ("Kind::Sound", waves)):
        for name, data in table.items():
            symbol = "k" + "".join(c for c in name.title() if c.isalnum())
            parts.append(cpp_array(symbol, data))
            entries.append('  {u"%s", %s, %s, sizeof %s},' % (name, kind, symbol, symbol))
    parts.append("}  // namespace\n\nconst Resource kResources[] = {\n%s\n};\n" % "\n".join(entries))
    parts.append("const std::size_t kResourceCount = sizeof kResources / sizeof kResources[0];\n\n"
                 "}  // namespace qvnres\n")
    with open(sys.argv[1] + ".tmp", "w") as out:
        out.write("".join(parts))
    os.replace(sys.argv[1] + ".tmp", sys.argv[1])
    if len(sys.argv) == 3:
        os.makedirs(sys.argv[2], exist_ok=True)
        for name, data in images.items():
            with open(os.path.join(sys.argv[2], name + ".png"), "wb") as f:
                f.write(data)
        for name, data in waves.items():
            with open(os.path.join(sys.argv[2], name + ".wav"), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
