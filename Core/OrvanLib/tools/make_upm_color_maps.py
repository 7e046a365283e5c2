#!/usr/bin/env python3
"""Generates Core/OrvanLib/imaging/upmColorMaps.cpp, the two 17 x 17 x 17 lookup
tables of colorConvertPixelToRGB (upmColorConversion.h):

  cmy_Map  [cyan][magenta][yellow] -> red, green, blue
  lab_Map  [L][a][b] (a and b offset by 128) -> red, green, blue

Node n of an axis stands for the input value 16 n; node 16 stands for 256,
the end of the scale. Every CMYK and Lab image the system shows goes through
these tables, so they are generated once and committed: a change shows in
every rendering and must be made on purpose. Standard library only.

Usage:
  make_upm_color_maps.py            rewrite imaging/upmColorMaps.cpp
  make_upm_color_maps.py --check    fail unless the committed file is what
                                    this script generates

THE MODELS

CMY: a Neugebauer mixture of the eight printed primaries (paper, the three
inks, their three overprints and all three inks). An ink at node n covers
g(n / 16) of the paper, with the coverage curve g(t) = t ** COVERAGE; each
output channel is the mixture of the primaries' channels weighted by the
coverage of every ink combination.

Lab: CIE L*a*b* with L* = 100 L / 255, a* = a - 128, b* = b - 128, relative to
a D50 white, converted to XYZ, then to linear RGB through the primaries of
RGB_PRIMARIES adapted to D50, clipped to 0..1 and encoded with a plain power
curve of GAMMA.

ANCHORS

A few nodes are reference colours that the conversion must give exactly
(CMY_ANCHORS, LAB_ANCHORS). Where a model misses one, a smooth correction is
added per channel: a sum of Gaussian bumps centred on the anchors (width
ANCHOR_SPREAD nodes), whose heights are solved so that every anchor lands on
its value. Anchors the model already gives contribute nothing; far from the
anchors the correction fades out. Results are clamped to 0..255 and rounded
half up.
"""

import math
import os
import sys
import tempfile

NODES = 17

# Exponent of the ink coverage curve: halftone ink at 50 % prints lighter
# than half the solid ink.
COVERAGE = 1.2

# Paper, inks and overprints: red, green, blue.
CMY_PRIMARIES = {
    (0, 0, 0): (255, 255, 255),
    (1, 0, 0): (0, 160, 221),
    (0, 1, 0): (198, 0, 104),
    (0, 0, 1): (255, 236, 0),
    (1, 1, 0): (44, 46, 131),
    (1, 0, 1): (0, 142, 72),
    (0, 1, 1): (200, 24, 34),
    (1, 1, 1): (33, 24, 32),
}

CMY_ANCHORS = {
    (0, 0, 0): (255, 255, 255),
    (16, 0, 0): (0, 160, 221),
    (0, 16, 0): (198, 0, 104),
    (0, 0, 16): (255, 236, 0),
    (16, 16, 16): (33, 24, 32),
    (8, 8, 8): (145, 125, 117),
}

LAB_ANCHORS = {
    (16, 8, 8): (255, 255, 255),
    (8, 8, 8): (93, 93, 93),
    (0, 8, 8): (0, 0, 0),
    (8, 16, 8): (255, 0, 128),
    (8, 8, 16): (118, 94, 0),
}

# Chromaticities (x, y) of red, green and blue, and the D50 white.
RGB_PRIMARIES = ((0.64, 0.33), (0.30, 0.60), (0.15, 0.06))
D50_WHITE = (0.96422, 1.0, 0.82521)

# Chosen so that the middle gray node (L 128) gives 93.
GAMMA = 1.667

ANCHOR_SPREAD = 3.0


def node_value(n):
    return 16 * n


# --- CMY -------------------------------------------------------------------


def ink_coverage(t):
    return t ** COVERAGE


def cmy_model(c, m, y):
    coverage = [ink_coverage(node_value(n) / 256.0) for n in (c, m, y)]
    rgb = [0.0, 0.0, 0.0]
    for corner, colour in CMY_PRIMARIES.items():
        weight = 1.0
        for on, a in zip(corner, coverage):
            weight *= a if on else 1.0 - a
        for k in range(3):
            rgb[k] += weight * colour[k]
    return rgb


# --- Lab -------------------------------------------------------------------


def solve(matrix, vector):
    """Gaussian elimination with partial pivoting; small dense systems."""
    n = len(vector)
    rows = [list(matrix[i]) + [vector[i]] for i in range(n)]
    for col in range(n):
        pivot = max(range(col, n), key=lambda r: abs(rows[r][col]))
        rows[col], rows[pivot] = rows[pivot], rows[col]
        for r in range(n):
            if r != col:
                f = rows[r][col] / rows[col][col]
                rows[r] = [a - f * b for a, b in zip(rows[r], rows[col])]
    return [rows[i][n] / rows[i][i] for i in range(n)]


def xyz_to_rgb_matrix():
    """Linear RGB from XYZ for RGB_PRIMARIES with the D50 white."""
    columns = [(x / y, 1.0, (1.0 - x - y) / y) for x, y in RGB_PRIMARIES]
    primaries = [[columns[j][i] for j in range(3)] for i in range(3)]
    scale = solve(primaries, list(D50_WHITE))
    rgb_to_xyz = [[primaries[i][j] * scale[j] for j in range(3)] for i in range(3)]
    inverse_columns = [solve(rgb_to_xyz, [1.0 if i == j else 0.0 for i in range(3)]) for j in range(3)]
    return [[inverse_columns[j][i] for j in range(3)] for i in range(3)]


XYZ_TO_RGB = xyz_to_rgb_matrix()


def lab_f_inverse(f):
    delta = 6.0 / 29.0
    return f ** 3 if f > delta else 3.0 * delta * delta * (f - 4.0 / 29.0)


def lab_model(l, a, b):
    lstar = 100.0 * node_value(l) / 255.0
    astar = node_value(a) - 128.0
    bstar = node_value(b) - 128.0
    fy = (lstar + 16.0) / 116.0
    xyz = (
        D50_WHITE[0] * lab_f_inverse(fy + astar / 500.0),
        D50_WHITE[1] * lab_f_inverse(fy),
        D50_WHITE[2] * lab_f_inverse(fy - bstar / 200.0),
    )
    rgb = []
    for row in XYZ_TO_RGB:
        linear = min(1.0, max(0.0, sum(r * v for r, v in zip(row, xyz))))
        rgb.append(255.0 * linear ** (1.0 / GAMMA))
    return rgb


# --- Tables ----------------------------------------------------------------


def nodes():
    for i in range(NODES):
        for j in range(NODES):
            for k in range(NODES):
                yield (i, j, k)


def bump(p, q):
    d2 = sum((a - b) ** 2 for a, b in zip(p, q))
    return math.exp(-d2 / (2.0 * ANCHOR_SPREAD * ANCHOR_SPREAD))


def build_table(model, anchors):
    values = {p: [min(255.0, max(0.0, v)) for v in model(*p)] for p in nodes()}
    points = sorted(anchors)
    gram = [[bump(p, q) for q in points] for p in points]
    heights = []
    for channel in range(3):
        misses = [anchors[p][channel] - values[p][channel] for p in points]
        heights.append(solve(gram, misses))
    table = {}
    for p in nodes():
        entry = []
        for channel in range(3):
            v = values[p][channel] + sum(h * bump(p, q) for h, q in zip(heights[channel], points))
            entry.append(int(math.floor(min(255.0, max(0.0, v)) + 0.5)))
        table[p] = entry
    for p, expected in anchors.items():
        assert table[p] == list(expected), (p, table[p], expected)
    return table


def format_table(name, table, axes):
    lines = [f"// [{axes}]", f"const unsigned char {name}[17][17][17][3] = {{"]
    for i in range(NODES):
        lines.append("  {")
        for j in range(NODES):
            row = ",".join("{%d,%d,%d}" % tuple(table[(i, j, k)]) for k in range(NODES))
            lines.append(f"    {{{row}}},")
        lines.append("  },")
    lines.append("};")
    return "\n".join(lines)


def generate():
    header = """// Generated by tools/make_upm_color_maps.py; edit the script, not this file.
//
// The 17 x 17 x 17 conversion tables of colorConvertPixelToRGB
// (upmColorConversion.h): node n stands for the input value 16 n, node 16
// for 256; entries are red, green, blue.

#include "upmColorConversion.h"

// clang-format off
"""
    body = "\n\n".join([
        format_table("cmy_Map", build_table(cmy_model, CMY_ANCHORS), "cyan / 16][magenta / 16][yellow / 16"),
        format_table("lab_Map", build_table(lab_model, LAB_ANCHORS), "L / 16][(a + 128) / 16][(b + 128) / 16"),
    ])
    return header + body + "\n// clang-format on\n"


def main():
    target = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "imaging", "upmColorMaps.cpp")
    text = generate()
    if sys.argv[1:] == ["--check"]:
        with open(target, encoding="utf-8") as f:
            if f.read() != text:
                sys.exit("upmColorMaps.cpp differs from what make_upm_color_maps.py generates")
        return
    if sys.argv[1:]:
        sys.exit(__doc__)
    with tempfile.NamedTemporaryFile("w", encoding="utf-8", dir=os.path.dirname(target), delete=False) as f:
        f.write(text)
    os.replace(f.name, target)


if __name__ == "__main__":
    main()
