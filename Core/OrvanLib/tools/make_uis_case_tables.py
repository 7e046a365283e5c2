#!/usr/bin/env python3
"""Generates Core/OrvanLib/runtime/uisCaseTables.cpp, the two character tables of the
counted-string functions:

  g_uisUpperTable       lower-case unit -> upper-case unit (uisUpper, uisLower,
                        uisCompareUpper)
  g_uisStripUpperTable  unit -> capital of its base letter (uisStripUpper, the
                        case- and accent-blind matching of category names and
                        catalog strings)

Stored catalog data is ordered through these tables, so they must never drift
with the Unicode version of a library: they are generated once by the rules
below and committed. Change a rule only on purpose, knowing that stored data
sorted by the old tables then needs rebuilding.

Source: the Unicode Character Database files UnicodeData.txt (categories,
decompositions, simple upper-case mappings) and DerivedAge.txt (the version
that assigned each character), as Debian's unicode-data package installs them
in /usr/share/unicode (Debian 12: Unicode 15.0). Only characters of Unicode
1.1 are read; --check tells whether another database would change anything.
Standard library only.

Usage:
  make_uis_case_tables.py            rewrite uisCaseTables.cpp
  make_uis_case_tables.py --check    regenerate into a temporary folder and
                                     fail unless the committed file is identical

THE RULES

Repertoire: the characters that Unicode 1.1 assigned in these blocks (BLOCKS):
Basic Latin to Latin Extended-B, IPA Extensions, Greek (with its Coptic
letters), Cyrillic, Armenian, Latin Extended Additional, Greek Extended, Number
Forms, Enclosed Alphanumerics, Alphabetic Presentation Forms and Halfwidth and
Fullwidth Forms. Georgian (no case pairs in 1.1) and the letter-like symbols
(Kelvin, Angstrom) are outside it.

Upper-case table: one pair (c, U) for each character c of the repertoire whose
simple upper-case mapping U (UnicodeData field 12) is also in the repertoire.
This gives the Greek letters with ypogegrammeni their title-case forms
(U+1F80 -> U+1F88) and long s its S. Left out:
  - title-case letters (the Latin digraphs U+01C5, U+01C8, U+01CB, U+01F2):
    they are neither small nor capital;
  - letters that keep their identity in matching (UPPER_EXCLUDED): the micro
    sign (a symbol; its capital would be Greek), Turkish dotless i (upper-casing
    it would merge it with i), Greek final sigma (kept apart from medial
    sigma), and Greek prosgegrammeni U+1FBE (a spacing iota adscript, not a
    letter of the alphabet).
Added (UPPER_ADDED): U+0258 LATIN SMALL LETTER REVERSED E -> U+018E LATIN
CAPITAL LETTER REVERSED E, the pair their names make; Unicode's own mapping
gives U+018E to turned e (U+01DD) only, and keeps that pair too.
Result: Latin 313, Greek 135, Cyrillic 110, Armenian 38, Coptic 7, small Roman
numerals 16, circled small letters 26, fullwidth small letters 26; 671 pairs.
The sharp s, the final sigma, dotless i and the micro sign stay unchanged.

Strip-upper table: one pair (c, T) for each unit c that is a first unit of the
upper-case table or a cased letter of the repertoire (small, capital, or
title-case with a canonical decomposition), where T differs from c:
  1. The base letter of c: follow the first character of the canonical
     decomposition until there is none. Ligatures (a compatibility
     decomposition into two or more cased letters: ij, dz, lj, nj, ff to st,
     the Armenian ligatures) and fullwidth letters follow their compatibility
     decomposition too. Letters of their own (OWN_LETTERS: a with ring) stop
     the descent, so that Swedish and Danish text keeps them apart from a.
  2. The capital of the base letter: its upper-case table mapping, or the base
     letter itself when it has none.
  3. Capitals with a stroke, bar or hook lose it, and the Cyrillic ae, schwa
     and barred o go to the Latin letters matched with them (CAPITAL_BASE).
     O with stroke, ae, eth, oe, thorn, schwa and barred o (Latin) stay
     letters of their own.
  4. Units with no capital in the repertoire, or that go elsewhere than rules
     1 to 3 say, have their target given (EXPLICIT_TARGETS).
  5. Greek prosgegrammeni U+1FBE is left out, as in the upper-case table.
So e with acute -> E, io -> IE, short i -> I, alpha with tonos -> ALPHA,
fullwidth a and A -> A, while A with ring, AE, O with stroke, sharp s and
dotless i do not appear as first units (they map to themselves). Result:
the 671 first units of the upper-case table, 364 precomposed capitals, 32
precomposed small letters without a capital (j with caron, h with line below,
iota with dialytika and tonos, ...), 26 fullwidth capitals and 36 special
letters (stroke, bar and hook letters, ligatures, n preceded by apostrophe and
the Cyrillic ae, schwa and barred o); 1129 pairs.
"""

import argparse
import os
import sys
import tempfile
from pathlib import Path

UCD_DIR = "/usr/share/unicode"
OUTPUT = Path(__file__).resolve().parent.parent / "runtime" / "uisCaseTables.cpp"
SCRIPT_PATH = "Core/OrvanLib/tools/make_uis_case_tables.py"

REPERTOIRE_VERSION = "1.1"
BLOCKS = [
    (0x0000, 0x024F),  # Basic Latin, Latin-1 Supplement, Latin Extended-A and -B
    (0x0250, 0x02AF),  # IPA Extensions
    (0x0370, 0x03FF),  # Greek, with its Coptic letters
    (0x0400, 0x04FF),  # Cyrillic
    (0x0530, 0x058F),  # Armenian
    (0x1E00, 0x1EFF),  # Latin Extended Additional
    (0x1F00, 0x1FFF),  # Greek Extended
    (0x2150, 0x218F),  # Number Forms
    (0x2460, 0x24FF),  # Enclosed Alphanumerics
    (0xFB00, 0xFB4F),  # Alphabetic Presentation Forms
    (0xFF00, 0xFFEF),  # Halfwidth and Fullwidth Forms
]

UPPER_EXCLUDED = {
    0x00B5,  # MICRO SIGN
    0x0131,  # LATIN SMALL LETTER DOTLESS I
    0x03C2,  # GREEK SMALL LETTER FINAL SIGMA
    0x1FBE,  # GREEK PROSGEGRAMMENI
}
UPPER_ADDED = {
    0x0258: 0x018E,  # LATIN SMALL LETTER REVERSED E -> LATIN CAPITAL LETTER REVERSED E
}

STRIP_EXCLUDED = {
    0x1FBE,  # GREEK PROSGEGRAMMENI
}
OWN_LETTERS = {
    0x00C5,  # LATIN CAPITAL LETTER A WITH RING ABOVE
    0x00E5,  # LATIN SMALL LETTER A WITH RING ABOVE
}
CAPITAL_BASE = {
    0x0110: 0x0044,  # D WITH STROKE -> D
    0x0126: 0x0048,  # H WITH STROKE -> H
    0x013F: 0x004C,  # L WITH MIDDLE DOT -> L
    0x0141: 0x004C,  # L WITH STROKE -> L
    0x0166: 0x0054,  # T WITH STROKE -> T
    0x0197: 0x0049,  # I WITH STROKE -> I
    0x01AE: 0x0054,  # T WITH RETROFLEX HOOK -> T
    0x01B5: 0x005A,  # Z WITH STROKE -> Z
    0x01E4: 0x0047,  # G WITH STROKE -> G
    0x04D4: 0x00C6,  # CYRILLIC CAPITAL LIGATURE A IE -> LATIN CAPITAL LETTER AE
    0x04D8: 0x018F,  # CYRILLIC CAPITAL LETTER SCHWA -> LATIN CAPITAL LETTER SCHWA
    0x04E8: 0x019F,  # CYRILLIC CAPITAL LETTER BARRED O -> LATIN CAPITAL LETTER O WITH MIDDLE TILDE
}
EXPLICIT_TARGETS = {
    0x0149: 0x0027,  # N PRECEDED BY APOSTROPHE -> APOSTROPHE
    0x0180: 0x0042,  # SMALL B WITH STROKE -> B
    0x019A: 0x004C,  # SMALL L WITH BAR -> L
    0x019B: 0x039B,  # SMALL LAMBDA WITH STROKE -> GREEK CAPITAL LAMDA
    0x01AB: 0x0054,  # SMALL T WITH PALATAL HOOK -> T
    0x01FE: 0x004F,  # CAPITAL O WITH STROKE AND ACUTE -> O
    0x01FF: 0x004F,  # SMALL O WITH STROKE AND ACUTE -> O
    0x0289: 0x0055,  # SMALL U BAR -> U
    0x04E9: 0x0275,  # CYRILLIC SMALL LETTER BARRED O -> LATIN SMALL LETTER BARRED O
    0x04EB: 0x0275,  # CYRILLIC SMALL LETTER BARRED O WITH DIAERESIS -> LATIN SMALL LETTER BARRED O
}

UPPER_COUNT = 671
STRIP_COUNT = 1129
CASED = ("Lu", "Ll", "Lt")


class Char:
    def __init__(self, fields):
        self.name = fields[1]
        self.category = fields[2]
        tag, _, rest = fields[5].rpartition(">")
        self.decomposition_tag = tag + ">" if tag else ""
        self.decomposition = [int(cp, 16) for cp in rest.split()]
        self.upper = int(fields[12], 16) if fields[12] else None


def load_ucd(ucd_dir):
    """Returns {code point: Char} for every character (decompositions of early
    letters may go through later ones) and the set of the repertoire's code points."""
    assigned_early = set()
    with open(os.path.join(ucd_dir, "DerivedAge.txt"), encoding="utf-8") as ages:
        for line in ages:
            data = line.split("#", 1)[0].strip()
            if not data:
                continue
            cps, version = (field.strip() for field in data.split(";"))
            if version != REPERTOIRE_VERSION:
                continue
            first, _, last = cps.partition("..")
            assigned_early.update(range(int(first, 16), int(last or first, 16) + 1))
    repertoire = {cp for cp in assigned_early if any(lo <= cp <= hi for lo, hi in BLOCKS)}
    chars = {}
    with open(os.path.join(ucd_dir, "UnicodeData.txt"), encoding="utf-8") as data:
        for line in data:
            fields = line.rstrip("\n").split(";")
            chars[int(fields[0], 16)] = Char(fields)
    return chars, repertoire


def build_upper_table(chars, repertoire):
    table = {
        cp: c.upper
        for cp, c in chars.items()
        if cp in repertoire and c.upper in repertoire and c.category != "Lt" and cp not in UPPER_EXCLUDED
    }
    table.update(UPPER_ADDED)
    return table


def is_ligature(c, chars):
    return (
        c.category in CASED
        and c.decomposition_tag == "<compat>"
        and len(c.decomposition) >= 2
        and all(chars[cp].category in CASED for cp in c.decomposition)
    )


def base_letter(cp, chars):
    while cp not in OWN_LETTERS:
        c = chars[cp]
        follows = not c.decomposition_tag or c.decomposition_tag == "<wide>" or is_ligature(c, chars)
        if not c.decomposition or not follows:
            break
        cp = c.decomposition[0]
    return cp


def is_cased_letter(c):
    precomposed = bool(c.decomposition) and not c.decomposition_tag
    return c.category in ("Lu", "Ll") or (c.category == "Lt" and precomposed)


def build_strip_table(chars, repertoire, upper):
    table = {}
    for cp in repertoire:
        c = chars[cp]
        if cp in STRIP_EXCLUDED or not (cp in upper or is_cased_letter(c)):
            continue
        if cp in EXPLICIT_TARGETS:
            target = EXPLICIT_TARGETS[cp]
        else:
            base = base_letter(cp, chars)
            capital = upper.get(base, base)
            target = CAPITAL_BASE.get(capital, capital)
        if target != cp:
            table[cp] = target
    return table


def render_table(name, table, chars):
    rows = "".join(f"    {{0x{cp:04X}, 0x{table[cp]:04X}}},  // {chars[cp].name}\n" for cp in sorted(table))
    return f"const uisCharPair {name}[{len(table)}] = {{\n{rows}}};\n"


def render(chars, upper, strip):
    return (
        "// Character tables of the counted-string functions (uisCaseTables.h).\n"
        "//\n"
        f"// Generated by {SCRIPT_PATH} from the Unicode\n"
        "// Character Database. Do not edit by hand: the script states the rules that\n"
        "// choose every row, and it is the only way these tables change. Stored catalog\n"
        "// data is ordered through them.\n"
        "\n"
        '#include "uisCaseTables.h"\n'
        "\n"
        "// Lower-case unit -> upper-case unit.\n"
        + render_table("g_uisUpperTable", upper, chars)
        + "\n// Unit -> capital of its base letter.\n"
        + render_table("g_uisStripUpperTable", strip, chars)
    )


def generate(ucd_dir):
    chars, repertoire = load_ucd(ucd_dir)
    upper = build_upper_table(chars, repertoire)
    strip = build_strip_table(chars, repertoire, upper)
    if len(upper) != UPPER_COUNT or len(strip) != STRIP_COUNT:
        sys.exit(
            f"make_uis_case_tables: the rules gave {len(upper)} upper-case and {len(strip)} strip-upper pairs, "
            f"not {UPPER_COUNT} and {STRIP_COUNT}; is {ucd_dir} a complete Unicode Character Database?"
        )
    return render(chars, upper, strip)


def main():
    parser = argparse.ArgumentParser(description="Generates the character tables of the counted-string functions.")
    parser.add_argument("--ucd", default=UCD_DIR, help="folder holding UnicodeData.txt and DerivedAge.txt")
    parser.add_argument("--output", type=Path, default=OUTPUT, help="the generated C++ file")
    parser.add_argument(
        "--check", action="store_true", help="regenerate into a temporary folder and compare with --output"
    )
    args = parser.parse_args()
    for name in ("UnicodeData.txt", "DerivedAge.txt"):
        if not os.path.isfile(os.path.join(args.ucd, name)):
            sys.exit(f"make_uis_case_tables: {args.ucd}/{name} is missing (Debian package unicode-data)")

    text = generate(args.ucd)
    if not args.check:
        args.output.write_text(text, encoding="utf-8")
        return 0
    with tempfile.TemporaryDirectory() as folder:
        fresh = Path(folder) / args.output.name
        fresh.write_text(text, encoding="utf-8")
        committed = args.output.read_bytes() if args.output.is_file() else b""
        if fresh.read_bytes() != committed:
            print(f"{args.output} differs from what {SCRIPT_PATH} generates; rerun the script", file=sys.stderr)
            return 1
    print(f"{args.output.name} matches its generator")
    return 0


if __name__ == "__main__":
    sys.exit(main())
