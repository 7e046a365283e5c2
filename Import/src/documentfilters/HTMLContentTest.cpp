#include "HTMLContentTest.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "CInterfacePtr.h"
#include "xmlRead.h"

namespace {

constexpr size_t kTestedBytes = 128;
constexpr size_t kTestedUTF16Units = 8;

bool startsWithIgnoringCase(const std::string& text, size_t at, const char* prefix) {
  return text.size() - at >= std::strlen(prefix) && strncasecmp(text.c_str() + at, prefix, std::strlen(prefix)) == 0;
}

// The first UTF-16 units after a mark as bytes; empty when one of them is
// no Latin-1 character, so that the file is not taken for a page.
std::string narrowedUTF16(const unsigned char* bytes, size_t size, bool bigEndian) {
  std::string narrow;
  for (size_t i = 2; i + 1 < size && narrow.size() < kTestedUTF16Units; i += 2) {
    const unsigned unit = bigEndian ? bytes[i] << 8 | bytes[i + 1] : bytes[i + 1] << 8 | bytes[i];
    if (unit >= 255) return std::string();
    narrow += char(unit);
  }
  return narrow;
}

}  // namespace

bool isHTMLBuffer(const std::string& bytes) {
  const size_t at = bytes.find_first_not_of(" \t\n\r");
  if (at == std::string::npos) return false;
  for (const char* opening : {"<html", "<head", ";; <pre>", "<!"}) {
    if (startsWithIgnoringCase(bytes, at, opening)) return true;
  }
  return false;
}

bool isHTMLStream(IDataStream* stream) {
  u64 size = 0;
  if (!stream || xmlIsXMLStream(stream) || stream->getSize(&size) != kcomSuccess || size == 0) return false;
  unsigned char head[kTestedBytes] = {};
  const size_t count = size_t(std::min<u64>(size, sizeof head));
  if (stream->setPos(0) != kcomSuccess || stream->read(head, count) != kcomSuccess) return false;
  if (count >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) {
    return isHTMLBuffer(std::string(reinterpret_cast<char*>(head) + 3, count - 3));
  }
  if (count >= 2 && ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF))) {
    return isHTMLBuffer(narrowedUTF16(head, count, head[0] == 0xFE));
  }
  return isHTMLBuffer(std::string(reinterpret_cast<char*>(head), count));
}

bool isHTMLAsset(IAssetAccess* asset) {
  CInterfacePtr<IDataStream> stream;
  return asset && asset->getDataStream(0, &stream) == kcomSuccess && isHTMLStream(stream);
}
