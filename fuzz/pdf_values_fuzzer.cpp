// Feeds arbitrary bytes to the PDF object model as the PDF plug-in meets
// them in files: as a PDF date, as a text string decoded through each of
// the four code tables with and without a font's string map and custom
// map, and as a value of each text kind written into a memory stream of
// OrvanComponents. A literal or hexadecimal string's written form must
// hold no unescaped delimiter and stay within four times the value's
// length (plus its two delimiters).

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "FuzzCheck.h"
#include "IDataStream.h"
#include "PDFText.h"
#include "PDFUtils.h"
#include "StringMaps.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(PDF_VALUES_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

// A font's maps as the reader would build them: a few one-byte codes of a
// /Differences array, and a /ToUnicode range with every other code mapped.
struct FontMaps {
  CStringMap stringMap;
  CCMapCustom customMap;
  FontMaps() {
    const u16 ligature[] = {'f', 'f', 'i'};
    const u16 empty[] = {0};
    stringMap.put(0x41, ligature, 3);
    stringMap.put(0x93, ligature, 1);
    stringMap.put(0xFF, empty, 0);
    fuzzCheck(customMap.init(0x20, 0xA0) == 1);
    const u16 alpha[] = {0x03B1};
    for (u16 code = 0x20; code <= 0xA0; code += 2) customMap.set(code, alpha, 1);
  }
};

void decodeAsDate(const CPDFText& text) {
  u32 time = 1;
  if (!CPDFUtils::dateStringToDate(text, &time)) fuzzCheck(time == 0);
}

void decodeAsTextString(const CPDFText& text, const FontMaps& maps) {
  for (tFontEncoding encoding : {kPDFDocEncoding, kWinAnsiEncoding, kMacExpertEncoding, kMacRomanEncoding}) {
    CXString plain, mapped, custom;
    fuzzCheck(CPDFUtils::mapStringToUnicode(text, encoding, nullptr, nullptr, &plain) == 1);
    fuzzCheck(CPDFUtils::mapStringToUnicode(text, encoding, &maps.stringMap, nullptr, &mapped) == 1);
    fuzzCheck(CPDFUtils::mapStringToUnicode(text, encoding, &maps.stringMap, &maps.customMap, &custom) == 1);
    // Every code gives at least one unit ("." when nothing else).
    fuzzCheck(plain.length() >= text.getLength() && plain.length() <= 4 * u64(text.getLength()));
    fuzzCheck(custom.length() >= text.getLength());
  }
}

std::string written(IDataStream* stream) {
  u64 size = 0;
  fuzzCheck(stream->getSize(&size) == 0);
  std::string bytes(size, '\0');
  fuzzCheck(stream->setPos(0) == 0 && (size == 0 || stream->read(bytes.data(), size) == 0));
  return bytes;
}

// Inside a literal string: every parenthesis and backslash is escaped, and
// only printable ASCII appears.
void checkLiteral(const std::string& form, u32 length) {
  fuzzCheck(form.size() >= 2 && form.front() == '(' && form.back() == ')');
  fuzzCheck(form.size() <= 4 * u64(length) + 2);
  for (size_t i = 1; i + 1 < form.size(); ++i) {
    const unsigned char c = form[i];
    fuzzCheck(c >= 0x20 && c <= 0x7E);
    if (c == '\\') {
      ++i;
      fuzzCheck(i + 1 < form.size());
    } else {
      fuzzCheck(c != '(' && c != ')');
    }
  }
}

void checkHex(const std::string& form, u32 length) {
  fuzzCheck(form.size() == 2 * u64(length) + 2 && form.front() == '<' && form.back() == '>');
  for (size_t i = 1; i + 1 < form.size(); ++i)
    fuzzCheck((form[i] >= '0' && form[i] <= '9') || (form[i] >= 'A' && form[i] <= 'F'));
}

// A name escapes white space, the delimiters and "#" as "#" and two
// hexadecimal digits.
void checkName(const std::string& form, u32 length) {
  fuzzCheck(!form.empty() && form[0] == '/' && form.size() <= 3 * u64(length) + 1);
  for (size_t i = 1; i < form.size(); ++i) {
    const unsigned char c = form[i];
    if (c == '#') {
      fuzzCheck(i + 2 < form.size() && std::isxdigit(form[i + 1]) && std::isxdigit(form[i + 2]));
      i += 2;
      continue;
    }
    fuzzCheck(c != 0 && !std::strchr("%()/<>[]{} \t\n\v\f\r", c));
  }
}

void writeEachKind(CPDFText& text) {
  for (tPDFTextType type : {kPDFTextRaw, kPDFTextLiteral, kPDFTextHex, kPDFTextComment, kPDFTextName}) {
    CInterfacePtr<IDataStream> stream;
    fuzzCheck(createMemoryStreamInstance(&stream) == 0);
    text.setType(type);
    fuzzCheck(text.writeObjectData(stream) == 1);
    const std::string form = written(stream);
    if (type == kPDFTextLiteral) checkLiteral(form, text.getLength());
    if (type == kPDFTextHex) checkHex(form, text.getLength());
    if (type == kPDFTextName) checkName(form, text.getLength());
    if (type == kPDFTextRaw) fuzzCheck(form.size() == text.getLength());
    if (type == kPDFTextComment) fuzzCheck(form.size() == text.getLength() + 2u);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  static const FontMaps maps;
  (void)started;
  if (size > 1 << 16) return 0;
  CPDFText text;
  fuzzCheck(text.setData(data ? data : reinterpret_cast<const uint8_t*>(""), u32(size)) == 1);
  decodeAsDate(text);
  decodeAsTextString(text, maps);
  writeEachKind(text);
  uerResetError();
  return 0;
}
