// The font file of a family name through fontconfig (FontFaceLookup.h).
// A configuration of its own is made and freed per call, so that the
// process-wide one is never started behind the caller's back.

#include "FontFaceLookup.h"

#include <fontconfig/fontconfig.h>

namespace {

std::string matchedFile(FcConfig* config, FcPattern* pattern) {
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* const match = FcFontMatch(config, pattern, &result);
  if (!match) return std::string();
  std::string path;
  FcChar8* file = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
    path = reinterpret_cast<const char*>(file);
  FcPatternDestroy(match);
  return path;
}

}  // namespace

std::string fontFileForFamily(const std::string& family) { return fontFileForFace(family, false, false); }

std::string fontFileForFace(const std::string& family, bool bold, bool italic) {
  if (family.empty()) return std::string();
  FcConfig* const config = FcInitLoadConfigAndFonts();
  if (!config) return std::string();
  std::string path;
  // The family is added as a value, not parsed as a pattern, so that a
  // name holding ':' or '-' stays one name. Only a style asked for is
  // added: fontconfig's defaults then give the family's regular face.
  if (FcPattern* const pattern = FcPatternCreate()) {
    if (FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str())) &&
        (!bold || FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD)) &&
        (!italic || FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ITALIC)))
      path = matchedFile(config, pattern);
    FcPatternDestroy(pattern);
  }
  FcConfigDestroy(config);
  return path;
}
