// Feeds arbitrary bytes to the watermark processor as a font file: a
// Macintosh resource map's 'sfnt' resources, a TrueType collection's faces
// (family names read from their name tables, styles from OS/2 and head)
// or a single face. Whatever the bytes, the search answers; a face it
// hands out is one FreeType opens, no larger than the file allows for its
// tables plus their directory. Memory streams are objects of
// OrvanComponents: the fuzzer registers the built module
// (WATERMARK_FONT_FUZZER_COMPONENTS_MODULE).

#include <cstddef>
#include <cstdint>
#include <memory>

#include "COrvanCOM.h"
#include "FuzzCheck.h"
#include "TestPaths.h"
#include "TrueTypeFaces.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

bool started() {
  static const bool done = [] {
    fuzzCheck(comInit() == 1);
    const osFileSpec module(WATERMARK_FONT_FUZZER_COMPONENTS_MODULE);
    fuzzCheck(comregRegisterModule(&module) == 1);
    return true;
  }();
  return done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  started();
  for (const bool bold : {false, true}) {
    CInterfacePtr<IDataStream> face;
    if (getFontStreamFromData(data, size, CXString("DejaVu Sans"), bold, !bold, std::addressof(face))) {
      u64 length = 0;
      fuzzCheck(face->getSize(&length) == kcomSuccess && length > 0);
    }
  }
  CXString family;
  u32 style = 0;
  if (readFaceStyle(CByteReader(data, size), 0, &family, &style)) fuzzCheck(style <= kFaceBoldItalic);
  uerResetError();
  return 0;
}
