// The packer's parameter text (ZipPackerParams.h).

#include "ZipPackerParams.h"

#include <strings.h>

#include <cstdlib>
#include <string>

#include "ModuleIdentity.h"
#include "uerErrors.h"

namespace {

// Turns the parameter text of a packing run into settings and back again. parseParameterString
// starts from the defaults, pulls one item at a time from a reader that keeps its place in the
// text, and stores each value in the field its key names; two rules that join several fields run
// after the last item. A refused value is recorded and clears the result flag, but reading goes
// on. createParametersString writes the same keys, so a key, an escape or an encoding name changed
// on one side must change on the other.
constexpr unsigned kDefaultNameString = 500;

struct tEncodingName {
  const char* name;
  tMultiByteEncoding code;
};

const tEncodingName kEncodingNames[] = {
    {"DOSLatinUS", 10437}, {"DOSLatin1", 10850},  {"DOSLatin2", 10852}, {"ISOLatin1", 20001},
    {"ISOLatin2", 20002},  {"ISOLatin9", 20015},  {"MacRoman", 0},      {"MacJapanese", 1},
    {"MacRussian", 7},     {"MacCentralEuroRoman", 29}, {"UTF8", 20100}, {"WinLatin1", 11252},
    {"WinLatin2", 11250},  {"WinJapanese", 10932}};

// Null for a code without a row, such as the default 20200; the Encoding item is then left out,
// and the parser's reset brings the default back.
const char* encodingName(tMultiByteEncoding code) {
  for (const tEncodingName& entry : kEncodingNames) {
    if (entry.code == code) return entry.name;
  }
  return nullptr;
}

bool isWord(const std::string& value, const char* word) { return strcasecmp(value.c_str(), word) == 0; }

// A decimal integer; anything else reads as 0, which changes nothing.
long integerOf(const std::string& value) { return std::strtol(value.c_str(), nullptr, 10); }

int badValue(const std::string& key) {
  CXString text(key.c_str());
  uerNoErrorParam(kzipErrBadParameter, &text);
  return 0;
}

// Walks "Key=value" items; stops at the first item without "=".
class CItemReader {
 public:
  explicit CItemReader(const std::string& text) : m_text(text) {}

  bool next(std::string* key, std::string* value) {
    while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\t')) ++m_at;
    // The search passes over blanks, so a word without "=" joins the key behind it: "stray
    // CompressionRate=1" gives the key "stray CompressionRate", which matches nothing and is
    // skipped.
    const size_t equals = m_text.find('=', m_at);
    if (equals == std::string::npos) return false;
    *key = m_text.substr(m_at, equals - m_at);
    m_at = equals + 1;
    *value = m_at < m_text.size() && m_text[m_at] == '"' ? quoted() : plain();
    return true;
  }

 private:
  std::string quoted() {
    std::string value;
    for (++m_at; m_at < m_text.size() && m_text[m_at] != '"'; ++m_at) {
      if (m_text[m_at] == '\\' && m_at + 1 < m_text.size() && (m_text[m_at + 1] == '"' || m_text[m_at + 1] == '\\')) {
        ++m_at;
      }
      value += m_text[m_at];
    }
    // Steps over the closing quote. A value that is never closed runs to the end of the text,
    // where the test keeps m_at from passing the size.
    if (m_at < m_text.size()) ++m_at;
    return value;
  }
  std::string plain() {
    const size_t end = m_text.find_first_of(" \t", m_at);
    std::string value = m_text.substr(m_at, end == std::string::npos ? std::string::npos : end - m_at);
    m_at = end == std::string::npos ? m_text.size() : end + 1;
    return value;
  }

  // A reference, not a copy: the text has to outlive the reader.
  const std::string& m_text;
  size_t m_at = 0;
};

// "MacBinary" and "MacOSXCompatible": TRUE or a positive number selects
// the format, 0 leaves it, a negative number is refused.
int applyFormat(const std::string& key, const std::string& value, int32 format, int32* out) {
  const long number = isWord(value, "TRUE") ? 1 : integerOf(value);
  if (number < 0) return badValue(key);
  // Zero leaves a format chosen earlier alone, so "MacBinary=1 MacOSXCompatible=0", as
  // createParametersString writes it, still means MacBinary.
  if (number > 0) *out = format;
  return 1;
}

int applyResourceSupport(const std::string& key, const std::string& value, int32* out) {
  if (isWord(value, "TRUE") || isWord(value, "FALSE")) {
    *out = isWord(value, "TRUE") ? 1 : 0;
    return 1;
  }
  const long number = integerOf(value);
  if (number < 0) return badValue(key);
  *out = number > 0 ? 1 : 0;
  return 1;
}

}  // namespace

void CZipPackerParams::reset(int fromResources) {
  macResourceSupport = 0;
  macFormat = kzipMacNone;
  encoding = kzipDefaultEncoding;
  compressionRate = kzipDefaultRate;
  zipFileName = CXString();
  if (fromResources) zipFileName.loadRsrc(getModuleRsrcFile(), kDefaultNameString, 0);
}

int CZipPackerParams::parseParameterString(const CXString& text) {
  reset(1);
  const std::string items = text.getUTF8String();
  if (items.empty()) return 1;
  CItemReader reader(items);
  std::string key;
  std::string value;
  int valid = 1;
  bool resourceItem = false;
  while (reader.next(&key, &value)) {
    if (isWord(key, "ZipFile")) {
      if (!value.empty()) zipFileName = zipArchiveName(CXString(value.c_str()), 1);
    } else if (isWord(key, "MacBinary")) {
      valid &= applyFormat(key, value, kzipMacBinary, &macFormat);
    } else if (isWord(key, "MacOSXCompatible")) {
      valid &= applyFormat(key, value, kzipMacAppleDouble, &macFormat);
    } else if (isWord(key, "MacResourceSupport")) {
      resourceItem = true;
      valid &= applyResourceSupport(key, value, &macResourceSupport);
    } else if (isWord(key, "Encoding")) {
      for (const tEncodingName& entry : kEncodingNames) {
        if (isWord(value, entry.name)) encoding = entry.code;
      }
    } else if (isWord(key, "CompressionRate")) {
      const long rate = integerOf(value);
      // An empty value must be caught here, as it reads as 0 and would pass for the valid rate 0.
      if (rate < 0 || rate > 9 || value.empty()) {
        valid &= badValue(key);
      } else {
        compressionRate = static_cast<int32>(rate);
      }
    }
  }
  // Waits for the last item because items come in any order. An explicit MacResourceSupport wins,
  // even when it is 0.
  if (!resourceItem && macFormat != kzipMacNone) macResourceSupport = 1;
  // Must follow the line above, which may have just turned support on. It overrides an Encoding
  // item.
  if (macResourceSupport && macFormat == kzipMacAppleDouble) encoding = kzipUTF8Encoding;
  return valid;
}

void CZipPackerParams::createParametersString(CXString* out) const {
  std::string text;
  if (!zipFileName.isEmpty()) {
    std::string name;
    for (char c : zipFileName.getUTF8String()) {
      if (c == '"' || c == '\\') name += '\\';
      name += c;
    }
    text = "ZipFile=\"" + name + "\" ";
  }
  text += "MacResourceSupport=" + std::to_string(macResourceSupport ? 1 : 0);
  text += " MacBinary=" + std::to_string(macFormat == kzipMacBinary ? 1 : 0);
  text += " MacOSXCompatible=" + std::to_string(macFormat == kzipMacAppleDouble ? 1 : 0);
  text += " CompressionRate=" + std::to_string(compressionRate);
  const char* name = encodingName(encoding);
  // With AppleDouble and support on, the parser forces UTF-8 anyway, so no Encoding item is
  // written.
  if (name && !(macResourceSupport && macFormat == kzipMacAppleDouble)) text += std::string(" Encoding=") + name;
  *out = CXString(text.c_str());
}

CXString zipArchiveName(const CXString& name, int anyCase) {
  std::string text = name.getUTF8String();
  const size_t dot = text.rfind('.');
  // Four characters from the last dot to the end: in "My Files.ZIP" the dot is at 8 and the size
  // is 12. One ending is cut, so "plain.zip.zip" comes back unchanged.
  if (dot != std::string::npos && dot + 4 == text.size()) {
    const std::string tail = text.substr(dot);
    if (anyCase ? isWord(tail, ".zip") : tail == ".zip") text.resize(dot);
  }
  return CXString((text + ".zip").c_str());
}
