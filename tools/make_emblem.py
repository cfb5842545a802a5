#!/usr/bin/env python3
"""Draws the emblem of the absence statement's header and writes it as an X bitmap.

A shield with a double border holding an atom (three orbits round a nucleus) over
the initial K: 219 x 242 pixels, one bit each. The printed forms compile the
bitmap in (src/print/emblem.xbm), so run this only to change the picture:

    tools/make_emblem.py > src/print/emblem.xbm
"""
import math
import sys

W, H = 219, 242


def shield_half_width(y, inset):
    """Half the shield's width at row y, shrunk by inset; 0 outside it."""
    top, bottom = inset, H - 1 - inset * 1.6
    if y < top or y > bottom:
        return 0.0
    full = W / 2 - inset
    knee = top + (bottom - top) * 0.5
    if y <= knee:
        return full
    t = (y - knee) / (bottom - knee)
    return full * math.sqrt(max(0.0, 1 - t ** 1.6))


def inside_shield(x, y, inset):
    half = shield_half_width(y + 0.5, inset)
    return half > 0 and abs(x + 0.5 - W / 2) <= half


def on_orbit(x, y, cx, cy, a, b, angle, thickness):
    c, s = math.cos(angle), math.sin(angle)
    dx, dy = x - cx, y - cy
    u, v = dx * c + dy * s, -dx * s + dy * c
    r = math.hypot(u / a, v / b)
    return abs(r - 1) * min(a, b) < thickness / 2


def on_k(x, y):
    """A bold K in the lower part of the shield."""
    left, top, height, stem = 84, 156, 52, 12
    if not (top <= y <= top + height):
        return False
    if left <= x <= left + stem:
        return True
    mid = top + height / 2
    arm = abs(y - mid) * 0.95  # the arms open from the middle of the stem
    xa = left + stem + arm
    return xa - 7 <= x <= xa + 7 and x <= left + stem + height / 2 + 8


def pixel(x, y):
    outer = inside_shield(x, y, 0) and not inside_shield(x, y, 7)
    inner = inside_shield(x, y, 11) and not inside_shield(x, y, 14)
    if outer or inner:
        return True
    if not inside_shield(x, y, 14):
        return False
    cx, cy = W / 2, 92
    if math.hypot(x - cx, y - cy) <= 11:
        return True
    for k in range(3):
        if on_orbit(x, y, cx, cy, 72, 24, math.pi / 3 * k, 6):
            return True
    return on_k(x, y)


def main():
    out = sys.stdout
    out.write("#define emblem_width %d\n#define emblem_height %d\n" % (W, H))
    out.write("static const unsigned char emblem_bits[] = {\n")
    data = []
    for y in range(H):
        for xb in range(0, W, 8):
            byte = 0
            for bit in range(8):
                x = xb + bit
                if x < W and pixel(x, y):
                    byte |= 1 << bit
            data.append(byte)
    for i in range(0, len(data), 12):
        out.write("  " + ", ".join("0x%02x" % b for b in data[i:i + 12]) + ",\n")
    out.write("};\n")


if __name__ == "__main__":
    main()
