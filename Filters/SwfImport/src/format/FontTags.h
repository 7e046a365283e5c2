// Font tags: DefineFont (10) with its glyph outlines, DefineFont2 (48) with
// outlines, code table and layout, and the code tables of DefineFontInfo
// (13) and DefineFontInfo2 (62), which map code i to glyph i of a font
// defined before. Glyph outlines are shapes in the font's own 1024-twip em
// square, their insides filled with the glyph fill that the drawables
// colour; each glyph starts with the pen at the origin.
#pragma once

#include "Reader.h"

struct _ddFont;

// Each reads the tag body at the reader's position, up to the end of the
// reader's bytes. A font whose offset table cannot fit in its tag is not
// defined.
void readDefineFont(_ddReader* reader);
void readDefineFont2(_ddReader* reader);
// Nothing when the ID names no font.
void readFontInfo(_ddReader* reader);
void readFontInfo2(_ddReader* reader);

// A 16-bit character ID at the reader's position, as texts name their
// fonts: the font, or null when it names a character of another kind
// (reported through errorFunc) or nothing (reported when reportMissing).
_ddFont* readFontReference(_ddReader* reader, bool reportMissing);
