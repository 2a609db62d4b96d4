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

    def text(self, x, y, text, scale, color):
        for ch in text:
            glyph = FONT.get(ch)
            if glyph is None:
                x += 4 * scale
                continue
            for gy, line in enumerate(glyph):
                for gx, bit in enumerate(line):
                    if bit == "#":
                        self.rect(x + gx * scale, y + gy * scale, x + (gx + 1) * scale, y + (gy + 1) * scale, color)
            x += (len(glyph[0]) + 1) * scale
        return x

    def encode(self):
        return png(self.width, self.height, [bytes(r) for r in self.pixels])


# A 5 x 7 block font for the few capitals the artwork spells.
FONT = {
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "C": [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    "D": ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "I": ["###", ".#.", ".#.", ".#.", ".#.", ".#.", "###"],
    "K": ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "N": ["#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "U": ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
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
    end = canvas.text(122, 14, "KALVORN", 7, WHITE)
    canvas.rect(122, 70, end - 7, 73, CYAN)
    canvas.text(123, 82, "UPDATE SERVICES", 3, CYAN)
    return canvas.encode()


def install_icon():
    canvas = Canvas(360, 200)
    # A package: front face, lid and side, with a down arrow above it.
    canvas.polygon([(110, 90), (250, 90), (250, 185), (110, 185)], (0x2E, 0x7F, 0xA8, 255))
    canvas.polygon([(110, 90), (140, 62), (280, 62), (250, 90)], (0x65, 0xD9, 0xED, 255))
    canvas.polygon([(250, 90), (280, 62), (280, 157), (250, 185)], (0x1B, 0x4F, 0x7A, 255))
    canvas.rect(170, 90, 190, 185, (0xE8, 0xF6, 0xFA, 200))
    canvas.rect(170, 8, 190, 40, WHITE)
    canvas.polygon([(150, 40), (210, 40), (180, 72)], WHITE)
    return canvas.encode()


def relief():
    canvas = Canvas(418, 258)
    cx, cy = 209, 129
    for y in range(canvas.height):
        for x in range(canvas.width):
            d = math.hypot((x + 0.5 - cx) / 205, (y + 0.5 - cy) / 125)
            if d < 1:
                light = 0.5 + 0.5 * math.cos(d * math.pi)
                canvas.blend(x, y, (0x65, 0xD9, 0xED, int(70 * light)))
    emblem(canvas, cx, cy, 60)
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
