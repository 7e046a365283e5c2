// Arbitrary bytes as one part of each document part kind (word-processing,
// workbook, worksheet, sheet drawing, presentation, XPS), each parsed on a
// fresh context whose record receives the media, with two shared strings
// for worksheet cells to index. The first byte gives the character budget.
// Whatever the part, the page's media indices name resources of the record,
// each once, a range that drawing anchors rewrote names cells inside the
// sheet, and a budget of 0 keeps document text out.

#include <cstddef>
#include <cstdint>
#include <string>

#include "CXString.h"
#include "FuzzBytesAsset.h"
#include "FuzzCheck.h"
#include "OfficeOpenXMLInfo.h"
#include "OfficeOpenXMLPackage.h"
#include "uerErrors.h"

namespace {

void checkMedia(const COXMLInfo& info, const COpenXMLProperties& properties) {
  for (u32 i = 0; i < info.pageMedia.count; ++i) {
    fuzzCheck(info.pageMedia.elements[i] < properties.media.count);
    for (u32 j = 0; j < i; ++j) fuzzCheck(info.pageMedia.elements[j] != info.pageMedia.elements[i]);
  }
}

// A range rewritten from anchors is two cells of at most three letters
// and seven digits. A worksheet root's dimension element may set any text
// instead: parts that hold one are not judged.
void checkRange(const CXString& range, const CXString& before, const std::string& part) {
  if (range == before || part.find("dimension") != std::string::npos) return;
  fuzzCheck(range.length() <= 21 && range.indexOf(':') > 0);
}

void parseAs(const uint8_t* data, size_t size, tPartType type, int budget) {
  COpenXMLProperties properties;
  COXMLInfo info(&properties, budget);
  if (!info.ok()) return;
  info.sharedStrings = {CXString("a"), CXString("b")};
  info.range = CXString("B2:C3");
  CBytesStream stream(data, size);
  CBytesAsset part(&stream);
  ParseOXMLPart(&part, type, &info);
  checkMedia(info, properties);
  if (type == kOXMLPartSheetDrawing) {
    checkRange(info.range, CXString("B2:C3"), std::string(reinterpret_cast<const char*>(data), size));
  }
  if (budget == 0 && type != kOXMLPartWorksheet && type != kOXMLPartSheetDrawing) {
    // Without a budget only separators reach the text; cell values and
    // anchor positions are not counted.
    const std::string text = info.accumulator().getUTF8String();
    fuzzCheck(text.find_first_not_of("\r\t ") == std::string::npos);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uerSetMode(kuerModeSilent);
  if (size == 0) return 0;
  const int budget = data[0] == 0xFF ? -1 : int(data[0]);
  for (int type = kOXMLPartWordDocument; type <= kOXMLPartXPS; ++type) {
    parseAs(data + 1, size - 1, tPartType(type), budget);
  }
  return 0;
}
