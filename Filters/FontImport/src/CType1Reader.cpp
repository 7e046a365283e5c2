// The Type 1 font reader (CType1Reader.h). The clear text is read as lines
// of a key and a value: "/FullName (Nimbus Roman) readonly def" gives the
// key FullName and the value Nimbus Roman, and a comment line gives its
// first word as key and the rest of the line as value.

#include "CType1Reader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "CFontProperties.h"
#include "FontResources.h"
#include "IAssetAccess.h"

namespace {

constexpr u64 kMinimumBytes = 15;
constexpr u8 kSegmentMarker = 0x80;
constexpr u8 kTextSegment = 1;
constexpr u64 kSegmentHeader = 6;
constexpr char kAdobeFont[] = "%!PS-AdobeFont";
constexpr char kFontType1[] = "%!FontType1";

bool isLineBreak(int c) { return c == '\n' || c == '\r'; }
bool isOpening(int c) { return c == '(' || c == '[' || c == '{'; }
bool isClosing(int c) { return c == ')' || c == ']' || c == '}'; }
bool endsWord(int c) { return c == '/' || isOpening(c) || isClosing(c) || isLineBreak(c); }

CXString latin1(const std::string& bytes) {
  CXString text;
  text.setChars(bytes.data(), u32(bytes.size()), "ISO-8859-1");
  return text;
}

// The value as a number, when all of it is one.
bool numberOf(const CXString& value, double* number) {
  const std::string text = value.getUTF8String();
  char* end = nullptr;
  *number = std::strtod(text.c_str(), &end);
  return !text.empty() && end && *end == '\0';
}

// A whole number within int's range; one past it has no int to convert to.
bool integerOf(const CXString& value, int* integer) {
  double number = 0;
  if (!numberOf(value, &number) || number != std::trunc(number) ||
      number < double(std::numeric_limits<int>::min()) || number > double(std::numeric_limits<int>::max())) {
    return false;
  }
  *integer = int(number);
  return true;
}

}  // namespace

int CType1Reader::isType1Bytes(const u8* bytes, u64 size, int* pfb) {
  if (size < kMinimumBytes) return 0;
  CByteReader in(bytes, size);
  const bool segmented = in.readU8() == kSegmentMarker;
  if (segmented) {
    if (in.readU8() != kTextSegment) return 0;
    in.skip(4);  // the segment's length
  } else {
    in.seek(0);
  }
  if (!in.startsWith(kAdobeFont, std::strlen(kAdobeFont)) && !in.startsWith(kFontType1, std::strlen(kFontType1)))
    return 0;
  if (pfb) *pfb = segmented;
  return 1;
}

int CType1Reader::isType1(IAssetAccess* asset, int* fromResources, int* pfb) {
  if (dataForkSize(asset) == 0) {
    if (postResourceCount(asset) < 1) return 0;
    if (fromResources) *fromResources = 1;
    if (pfb) *pfb = 0;
    return 1;
  }
  std::vector<u8> head;
  u64 size = 0;
  if (!readHead(asset, kSegmentHeader + std::strlen(kAdobeFont), &head, &size) ||
      !isType1Bytes(head.data(), size, pfb))
    return 0;
  if (fromResources) *fromResources = 0;
  return 1;
}

int CType1Reader::initialize(IAssetAccess* asset) {
  int pfb = 0;
  if (dataForkSize(asset) == 0) {
    std::vector<u8> font;
    if (!postResourceBytes(asset, kMaxFontBytes, &font) || !keepBytes(std::move(font))) return 0;
  } else if (!loadBytes(asset) || !isType1Bytes(bytes().current(), bytes().size(), &pfb)) {
    close();
    return 0;
  }
  CByteReader in = bytes();
  m_textStart = 0;
  m_textLength = in.size();
  if (pfb) {
    // The clear text is the first segment; the binary one after it is
    // never scanned as text, whatever its bytes.
    in.skip(2);
    const u64 stated = in.readLE32();
    m_textStart = kSegmentHeader;
    m_textLength = std::min(stated, in.left());
  }
  return 1;
}

void CType1Reader::next() {
  m_char = m_text.left() ? m_text.readU8() : -1;
}

// Skips '%' (a comment) and spaces, then takes a token. In word mode a
// leading '/' is dropped and a leading '(', '[' or '{' opens a bracketed
// token, which spaces do not end and whose closing bracket is consumed;
// the token ends at a line break or any of / ( ) [ ] { }, and at a space
// unless bracketed. Parentheses nested in a parenthesised string are part
// of it, as PostScript has them. In line mode the token is the rest of
// the line as it stands.
void CType1Reader::readString(CXString* target, bool lineMode, bool* comment) {
  *target = CXString();
  while (m_char == '%') {
    *comment = true;
    next();
  }
  while (m_char == ' ') next();
  int opening = 0;
  if (!lineMode && m_char == '/') {
    next();
  } else if (!lineMode && isOpening(m_char)) {
    opening = m_char;
    next();
  }
  std::string token;
  int depth = 0;
  while (!atEnd() && !isLineBreak(m_char)) {
    if (!lineMode) {
      if (opening == '(' && m_char == '(') {
        ++depth;
      } else if (opening == '(' && m_char == ')' && depth > 0) {
        --depth;
      } else if (endsWord(m_char) || (m_char == ' ' && !opening)) {
        break;
      }
    }
    token += char(m_char);
    next();
  }
  if (!lineMode && isClosing(m_char)) next();
  *target = latin1(token);
}

bool CType1Reader::readLine(CXString* key, CXString* value, bool* comment) {
  *key = CXString();
  *value = CXString();
  while (isLineBreak(m_char)) next();
  bool keyIsComment = false, valueIsComment = false;
  readString(key, false, &keyIsComment);
  readString(value, keyIsComment, &valueIsComment);
  while (!atEnd() && !isLineBreak(m_char)) next();
  if (atEnd()) return false;
  if (*key == CXString("currentfile") && *value == CXString("eexec")) return false;
  *comment = keyIsComment;
  return true;
}

int CType1Reader::getFontProperties(CFontProperties* out) {
  CByteReader in = bytes();
  in.seek(m_textStart);
  m_text = in.subReader(m_textLength);
  next();
  if (!out || atEnd()) return 0;
  CXString key, value;
  bool comment = false;
  while (readLine(&key, &value, &comment)) {
    double number = 0;
    int integer = 0;
    if (key == CXString("Copyright")) {
      out->copyright = value;
    } else if (key == CXString("FullName")) {
      out->fullName = value;
    } else if (key == CXString("FamilyName")) {
      out->family = value;
    } else if (key == CXString("Weight")) {
      out->weight = value;
    } else if (key == CXString("ItalicAngle")) {
      // "0.0" is as upright as "0".
      out->italic = numberOf(value, &number) ? number != 0 : value != CXString("0");
    } else if (key == CXString("isFixedPitch")) {
      out->fixedPitch = value == CXString("true");
    } else if (key == CXString("Notice")) {
      out->notice = value;
    } else if ((key == CXString("ascent") || key == CXString("descent")) && integerOf(value, &integer)) {
      (key == CXString("ascent") ? out->ascent : out->descent) = integer;
    } else if (key == CXString("FontName")) {
      out->fontName = value;
    } else if (key == CXString("UniqueID")) {
      out->uniqueIdentifier = value;
    } else if (key == CXString("version")) {
      out->version = value;
    }
  }
  return 1;
}
