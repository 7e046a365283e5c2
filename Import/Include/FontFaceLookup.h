// The font file of a family name, as fontconfig matches it: the face that
// text drawn through CFreeTypeUtilities (which opens faces by file path)
// uses when it is asked for by name ("Helvetica" gives Nimbus Sans of
// fonts-urw-base35, which has its metrics). Page-number overlays and the
// watermark text share this one lookup.
//
// fontconfig substitutes: a family that no installed font has gives the
// closest match, never nothing, as long as any font is installed.

#ifndef FONT_FACE_LOOKUP_H
#define FONT_FACE_LOOKUP_H

#include <string>

// The path of the font file that fontconfig matches for `family` (not
// empty), or "" when fontconfig cannot be started or matches no file.
// Each call reads the font folders with a configuration of its own, freed
// again: callers that draw often keep the answer.
std::string fontFileForFamily(const std::string& family);
// The same for the family's bold and/or italic face; fontconfig gives the
// nearest face of the family (or of its substitute) when it has no such
// face.
std::string fontFileForFace(const std::string& family, bool bold, bool italic);

#endif  // FONT_FACE_LOOKUP_H
