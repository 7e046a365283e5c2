// The thumbnails' font (TextThumbnailFont.h). fontconfig is asked once per
// process, with a configuration of its own that is freed again, since the
// lookup reads every font folder of the system.

#include "TextThumbnailFont.h"

#include <fontconfig/fontconfig.h>

#include <string>

#include "CFreeTypeUtilities.h"
#include "CXString.h"
#include "uerErrors.h"

namespace {

const char* const kSystemFontFiles[] = {"/System/Library/Fonts/LucidaGrande.ttc",
                                        "/System/Library/Fonts/LucidaGrande.dfont"};
constexpr char kFontFamily[] = "DejaVu Sans";
constexpr char kPackagedFontFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string matchedFontFile() {
  FcConfig* const config = FcInitLoadConfigAndFonts();
  if (!config) return std::string();
  std::string path;
  if (FcPattern* const pattern = FcNameParse(reinterpret_cast<const FcChar8*>(kFontFamily))) {
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* const match = FcFontMatch(config, pattern, &result)) {
      FcChar8* file = nullptr;
      if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
        path = reinterpret_cast<const char*>(file);
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
  }
  FcConfigDestroy(config);
  return path;
}

const std::string& fontconfigFontFile() {
  static const std::string path = matchedFontFile();
  return path;
}

}  // namespace

int loadThumbnailFace(CFreeTypeUtilities* face) {
  CuerSilentScope silent;
  for (const char* path : kSystemFontFiles)
    if (face->initialize(CXString(path))) return 1;
  const std::string& matched = fontconfigFontFile();
  if (!matched.empty() && face->initialize(CXString(matched.c_str()))) return 1;
  return face->initialize(CXString(kPackagedFontFile));
}
