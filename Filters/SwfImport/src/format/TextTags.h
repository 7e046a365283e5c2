// Text tags: the static texts of DefineText (11) and DefineText2 (33), runs
// of glyphs of the movie's fonts, and the edit-text fields of
// DefineEditText (37). Heights stay in twips, the scale that the drawables
// apply to the fonts' 1024-twip em squares; offsets and advances are
// converted to 1/1024 pixel.
#pragma once

#include "Reader.h"

// Each reads the tag body at the reader's position, up to the end of the
// reader's bytes, and stores the text under its ID. A font ID that names
// nothing, or another kind of character (reported), leaves the run or the
// field without a font. Colours are RGBA for DefineText2, RGB otherwise.
void readDefineText(_ddReader* reader, int code);
// The field's optional parts are read as its flags announce them, after
// the public file format.
void readTextField(_ddReader* reader);
