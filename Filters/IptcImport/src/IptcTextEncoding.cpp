// IIM texts in a configured encoding (IptcTextEncoding.h). Relies on the
// base library's text converters and handles.

#include "IptcTextEncoding.h"

#include <cstring>
#include <vector>

#include "ommMemory.h"
#include "ummHandles.h"

namespace {

// The most bytes one UTF-16 unit becomes in the encodings the base library
// lists.
constexpr u32 kMaxBytesPerUnit = 4;

bool isHighSurrogate(unsigned short unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

}  // namespace

bool encodeText(const CXString& text, const char* encodingName, std::string* bytes) {
  bytes->clear();
  if (text.isEmpty()) return true;
  std::vector<char> buffer(size_t(text.length()) * kMaxBytesPerUnit + 1);
  if (!text.getChars(buffer.data(), u32(buffer.size()), encodingName)) return false;
  bytes->assign(buffer.data(), std::strlen(buffer.data()));
  return true;
}

int getEncodedStringHdl(const CXString& text, const char* encodingName, unsigned char*** handle) {
  *handle = nullptr;
  std::string bytes;
  return encodeText(text, encodingName, &bytes) && ummNewHdlFromPtr(bytes.data(), u32(bytes.size()), handle);
}

bool encodeWithin(const CXString& text, const char* encodingName, u32 maxBytes, std::string* bytes) {
  if (!encodeText(text, encodingName, bytes)) return false;
  // Characters are dropped from the end until the rest fits; a cut inside
  // a character's bytes would leave one that no reader can show.
  for (u32 count = text.length(); bytes->size() > maxBytes && count > 0;) {
    --count;
    if (count > 0 && isHighSurrogate(text.charAt(count - 1))) --count;
    if (!encodeText(text.substring(0, count), encodingName, bytes)) return false;
  }
  return true;
}

CXString decodeText(const std::string& bytes, const char* encodingName) {
  CXString text;
  text.setChars(bytes.data(), u32(bytes.size()), encodingName);
  return text;
}

CXString leadingCharacters(const CXString& text, u32 count) {
  if (text.length() <= count) return text;
  if (count > 0 && isHighSurrogate(text.charAt(count - 1))) --count;
  return text.substring(0, count);
}
