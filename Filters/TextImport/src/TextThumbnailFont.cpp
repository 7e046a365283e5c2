// The thumbnails' font (TextThumbnailFont.h). fontconfig is asked once per
// process (FontFaceLookup.h), since the lookup reads every font folder of
// the system.

#include "TextThumbnailFont.h"

#include <string>

#include "CFreeTypeUtilities.h"
#include "CXString.h"
#include "FontFaceLookup.h"
#include "uerErrors.h"

namespace {

const char* const kSystemFontFiles[] = {"/System/Library/Fonts/LucidaGrande.ttc",
                                        "/System/Library/Fonts/LucidaGrande.dfont"};
constexpr char kFontFamily[] = "DejaVu Sans";
constexpr char kPackagedFontFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

const std::string& fontconfigFontFile() {
  static const std::string path = fontFileForFamily(kFontFamily);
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
