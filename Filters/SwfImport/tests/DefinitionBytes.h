// Definition tags written byte by byte for the reader's and the player's
// tests and the fuzz seeds, after the public file format: glyph outlines
// and font offset tables, DefineFont2, static texts and button records.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "SwfBytes.h"

using GlyphLines = std::vector<std::pair<int, int>>;

// A glyph outline in twips: index widths 1 and 0; with a move, a move to
// (x, y) that also sets fill 0; general lines by each (dx, dy); the end
// record.
Bytes glyph(bool move, int x, int y, const GlyphLines& lines);

// An offset table of 16- or 32-bit entries from its own start for the
// glyphs after it, with one more entry (DefineFont2's code table offset)
// when asked.
Bytes offsetTable(const std::vector<Bytes>& glyphs, int width, bool codeTableEntry);

// DefineFont2 of the glyphs, flags as given (0x08 wide offsets, 0x04 wide
// codes, 0x80 layout, whose bytes follow the codes), named "Sans".
Bytes defineFont2(int id, uint8_t flags, const std::vector<Bytes>& glyphs, const std::vector<int>& codes,
                  const Bytes& layout = {});

// A DefineText (11) or DefineText2 (33) with glyph-index width 4 and
// advance width 10, bounds 2000 x 400 twips and the identity matrix; the
// end record is added.
Bytes defineText(int code, int id, const std::vector<Bytes>& records);
// A text record's glyph count and its (index, advance) entries.
Bytes glyphEntries(const std::vector<std::pair<int, int>>& entries);

// A button record: flags, character, depth, a translation in twips, and
// for DefineButton2 a colour transform whose alpha multiplier is 128.
Bytes buttonRecord(uint8_t flags, int id, int depth, int tx, bool withCXform);
