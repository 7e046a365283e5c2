// The Adobe Font Metrics reader (CAfmReader.h).

#include "CAfmReader.h"

#include <cstring>
#include <string>
#include <vector>

#include "CFontProperties.h"
#include "CXString.h"

namespace {

constexpr char kStart[] = "StartFontMetrics";
constexpr char kEndOfGlobals[] = "StartCharMetrics";
// The first line, and so the whole test, fits in this much.
constexpr u64 kHeadBytes = 64;

bool isBlank(u8 c) { return c == ' ' || c == '\t'; }
bool isLineBreak(u8 c) { return c == '\n' || c == '\r'; }

// The values of metrics files are ASCII by the format; other bytes are
// taken as Latin-1, as Type 1 fonts' are.
CXString latin1(const u8* bytes, u64 length) {
  CXString text;
  text.setChars(reinterpret_cast<const char*>(bytes), u32(length), "ISO-8859-1");
  return text;
}

// One line's key and the rest of it without its outer blanks; false at
// the end of the bytes.
bool nextLine(CByteReader* in, std::string* key, CXString* value) {
  while (!in->atEnd() && isLineBreak(*in->current())) in->skip(1);
  if (in->atEnd()) return false;
  const u8* const start = in->current();
  u64 length = 0;
  while (length < in->left() && !isLineBreak(start[length])) ++length;
  in->skip(length);
  u64 keyEnd = 0;
  while (keyEnd < length && !isBlank(start[keyEnd])) ++keyEnd;
  u64 valueStart = keyEnd, valueEnd = length;
  while (valueStart < valueEnd && isBlank(start[valueStart])) ++valueStart;
  while (valueEnd > valueStart && isBlank(start[valueEnd - 1])) --valueEnd;
  key->assign(reinterpret_cast<const char*>(start), size_t(keyEnd));
  *value = latin1(start + valueStart, valueEnd - valueStart);
  return true;
}

// An angle of 0, however it is written ("0", "0.0", "-0").
bool isUpright(const CXString& angle) {
  const std::string text = angle.getUTF8String();
  return text.find_first_not_of("+-.0") == std::string::npos;
}

}  // namespace

int CAfmReader::isAfmBytes(const u8* bytes, u64 size) {
  const u64 length = std::strlen(kStart);
  return size > length && std::memcmp(bytes, kStart, length) == 0 &&
         (isBlank(bytes[length]) || isLineBreak(bytes[length]));
}

int CAfmReader::isAfm(IAssetAccess* asset) {
  std::vector<u8> head;
  u64 size = 0;
  return readHead(asset, kHeadBytes, &head, &size) && isAfmBytes(head.data(), head.size());
}

int CAfmReader::initialize(IAssetAccess* asset) {
  if (!loadBytes(asset)) return 0;
  if (isAfmBytes(bytes().current(), bytes().size())) return 1;
  close();
  return 0;
}

int CAfmReader::getFontProperties(CFontProperties* out) {
  if (!out) return 0;
  CByteReader in = bytes();
  std::string key;
  CXString value;
  bool named = false;
  const struct {
    const char* key;
    CXString CFontProperties::*member;
  } kTexts[] = {{"FontName", &CFontProperties::postScriptName}, {"FullName", &CFontProperties::fullName},
                {"FamilyName", &CFontProperties::family},       {"Weight", &CFontProperties::weight},
                {"Version", &CFontProperties::version},         {"Notice", &CFontProperties::notice}};
  while (nextLine(&in, &key, &value) && key != kEndOfGlobals) {
    for (const auto& text : kTexts) {
      if (key != text.key) continue;
      out->*text.member = value;
      named = true;
    }
    if (key == "ItalicAngle") out->italic = !isUpright(value);
    if (key == "IsFixedPitch") out->fixedPitch = value == CXString("true");
  }
  if (named) out->fontName = out->postScriptName;
  return named;
}
