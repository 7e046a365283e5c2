// Loads arbitrary bytes as a web page into both page readers and runs every
// search, copy and clean-up form on them, at positions taken from the
// input's first bytes, then lists the page's pictures as a page at a path,
// at a URL and as an MHT archive. Whatever the bytes, each operation
// answers a result or a failure and touches nothing outside the held text
// (the sanitizers see to that).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FileReader.h"
#include "TestStreams.h"
#include "ommMemory.h"

namespace {

template <typename Unit>
std::vector<Unit> patternOf(const char* ascii) {
  return std::vector<Unit>(ascii, ascii + std::strlen(ascii));
}

// Every search, copy and clean-up of `reader` between `from` and `to`.
template <typename Unit, typename Reader>
void exercise(Reader& reader, u32 from, u32 to) {
  u32 size = 0;
  if (!reader.getSize(&size)) return;
  int found = 0;
  u32 position = 0, count = 0;
  for (const char* text : {"<img", "charset", ">", "</font>"}) {
    const std::vector<Unit> p = patternOf<Unit>(text);
    const u32 n = u32(p.size());
    reader.findStringInArea(p.data(), n, from, to, &found, &position);
    reader.findString(p.data(), n, &found, &position);
    reader.findStringFromPos(p.data(), n, from, &found, &position);
    reader.findStringUntilPos(p.data(), n, to, &found, &position);
    reader.findStringBackwardInArea(p.data(), n, from, to, &found, &position);
    reader.findStringBackward(p.data(), n, &found, &position);
    reader.findStringBackwardFromPos(p.data(), n, from, &found, &position);
    reader.findStringBackwardUntilPos(p.data(), n, to, &found, &position);
  }
  std::vector<Unit> out(size_t(size) + 2);
  reader.writeContentInArea(out.data(), from, to, &count);
  reader.writeContent(out.data(), &count);
  reader.writeContentFromPos(out.data(), from, &count);
  reader.writeContentUntilPos(out.data(), to, &count);
  reader.getCharsFromPosUntilChar(out.data(), from, to > from ? to - from : 0, Unit('<'), &count);
  const std::vector<Unit> nbsp = patternOf<Unit>("&nbsp;"), font = patternOf<Unit>("<font");
  reader.findAllAndReplaceWithChar(nbsp.data(), u32(nbsp.size()), Unit(' '));
  reader.eraseHTMLTag(font.data(), u32(font.size()), &size);
}

void listPictures(CFileReader& reader, const char* location, int isMHT, int isURL) {
  void* block = nullptr;
  if (!ommNewPtr(65536, &block)) return;
  char* list = static_cast<char*>(block);
  u32 capacity = 65536;
  reader.getRefPictAssets(location, isMHT, isURL, &list, &capacity);
  ommDisposePtr(list);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const u32 from = data[0] | u32(data[1]) << 8, to = data[2] | u32(data[3]) << 8;
  MemoryStream stream;
  stream.bytes.assign(reinterpret_cast<const char*>(data) + 4, size - 4);
  CFileReader bytes(&stream);
  exercise<u8>(bytes, from, to);
  u16 units[9] = {};
  u32 converted = 0;
  bytes.setCharset(65001);
  bytes.charsToUnicodeFromPos(nullptr, units, 8, from, '<', 0, &converted);
  CFileReader pictures(&stream);
  listPictures(pictures, "/srv/site/a/page.html", 0, 0);
  listPictures(pictures, "http://host:81/dir/sub/page.html", 0, 1);
  listPictures(pictures, "", 1, 0);
  CUnicodeFileReader text(&stream);
  exercise<u16>(text, from, to);
  return 0;
}
