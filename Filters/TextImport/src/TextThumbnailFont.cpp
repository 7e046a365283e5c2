// The thumbnails' font (TextThumbnailFont.h). fontconfig is asked once per
// process (FontFaceLookup.h), since the lookup reads every font folder of
// the system; the faces lent out are kept until the plug-in is unloaded.

#include "TextThumbnailFont.h"

#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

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

// The loaded faces that no lease holds.
struct tKeptFaces {
  std::mutex lock;
  std::vector<std::unique_ptr<CFreeTypeUtilities>> faces;
};

tKeptFaces& keptFaces() {
  static tKeptFaces kept;
  return kept;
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

CThumbnailFaceLease::CThumbnailFaceLease() {
  tKeptFaces& kept = keptFaces();
  {
    const std::lock_guard<std::mutex> held(kept.lock);
    if (!kept.faces.empty()) {
      m_face = std::move(kept.faces.back());
      kept.faces.pop_back();
      return;
    }
  }
  m_face.reset(new (std::nothrow) CFreeTypeUtilities);
  if (m_face && !loadThumbnailFace(m_face.get())) m_face.reset();
}

CThumbnailFaceLease::~CThumbnailFaceLease() {
  if (!m_face) return;
  tKeptFaces& kept = keptFaces();
  const std::lock_guard<std::mutex> held(kept.lock);
  try {
    kept.faces.push_back(std::move(m_face));
  } catch (const std::bad_alloc&) {
    // Not kept: the face closes with the lease.
  }
}
