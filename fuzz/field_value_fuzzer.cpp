// Feeds arbitrary core values and display texts to the field-value kinds
// of data sizes, dates and times alone, lengths, resolutions, categories
// and pictures, in an English, a German and a Japanese locale. Nothing may
// crash; a time alone and a year or month alone must read back from their
// display as the same value, category IDs and picture bytes must load back
// equal.
//
// Input: byte 0 the kind, byte 1 the locale, bytes 2 to 9 the core value
// (big-endian), the rest the text (or a picture's pack bytes, or category
// IDs as big-endian 32-bit integers). Packs are objects of OrvanComponents:
// the fuzzer registers the built module (FIELD_VALUE_FUZZER_COMPONENTS_MODULE).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CCategoriesFieldValue.h"
#include "CDataSizeFieldValue.h"
#include "CDateOnlyFieldValue.h"
#include "CInterfacePtr.h"
#include "CLengthInInchFieldValue.h"
#include "CLocaleDescriptor.h"
#include "COrvanCOM.h"
#include "CPixmapFieldValue.h"
#include "CResolutionFieldValue.h"
#include "CTimeOnlyFieldValue.h"
#include "FuzzCheck.h"
#include "IPack.h"
#include "IPixmap.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uerErrors.h"
#include "uiuDateTime.h"
#include "uthThumbnail.h"

namespace {

constexpr size_t kHeader = 10;
// Pictures larger than this are not decoded: the thumbnail fuzzer covers
// the reader, this one the value around it.
constexpr unsigned long long kMaxDecodedPixels = 1u << 20;

CLocaleDescriptor* g_locales[3] = {};

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(FIELD_VALUE_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  const char* const identifiers[] = {"en_US", "de_DE", "ja_JP"};
  for (int index = 0; index < 3; ++index)
    fuzzCheck(CLocaleDescriptor::newObject(CXString(identifiers[index]), &g_locales[index]) == 1);
  return true;
}

struct tInput {
  CLocaleDescriptor* locale;
  unsigned long long core;
  const unsigned char* rest;
  size_t restSize;
  CXString text;
};

// Every display form of the value, then the text parsed into it.
void showAndParse(CFieldValue* value, const tInput& input) {
  CXString shown;
  value->getDisplayString(&shown);
  value->getDisplayString(input.locale, &shown);
  value->setFromDisplayString(input.locale, input.text);
  value->setFromDisplayString(input.text);
  value->getDisplayString(input.locale, &shown);
}

void dataSize(const tInput& input) {
  CInterfacePtr<CDataSizeFieldValue> value;
  fuzzCheck(CDataSizeFieldValue::newObject(input.core, &value) == 1);
  CXString shown;
  value->getDisplayString(input.locale, 0, &shown);
  value->getDisplayString(input.locale, 1, &shown);
  showAndParse(value, input);
}

// A year alone, or a month of a year, reads back from its display.
void dateOnly(const tInput& input) {
  const unsigned code = unsigned(input.core);
  CInterfacePtr<CDateOnlyFieldValue> value;
  fuzzCheck(CDateOnlyFieldValue::newObject(code, &value) == 1);
  const int year = uiuGetDateOnlyYear(code);
  const unsigned month = uiuGetDateOnlyMonth(code), day = uiuGetDateOnlyDay(code);
  unsigned canonical = 0;
  CXString shown;
  if ((month == 0 || day == 0) && uiuMakeDateOnly(year, month, day, &canonical) && canonical == code &&
      value->getDisplayString(input.locale, &shown)) {
    CInterfacePtr<CDateOnlyFieldValue> parsed;
    unsigned back = 0;
    fuzzCheck(CDateOnlyFieldValue::newObject(&parsed) == 1);
    fuzzCheck(parsed->setFromDisplayString(input.locale, shown) == 1);
    fuzzCheck(parsed->getCoreValue(nullptr, &back) == 1 && back == code);
  }
  showAndParse(value, input);
}

// Every time reads back from its display.
void timeOnly(const tInput& input) {
  const unsigned code = unsigned(input.core);
  CInterfacePtr<CTimeOnlyFieldValue> value;
  fuzzCheck(CTimeOnlyFieldValue::newObject(code, &value) == 1);
  CXString shown;
  if (value->getDisplayString(&shown)) {
    CInterfacePtr<CTimeOnlyFieldValue> parsed;
    unsigned back = 0;
    fuzzCheck(CTimeOnlyFieldValue::newObject(&parsed) == 1);
    fuzzCheck(parsed->setFromDisplayString(shown) == 1);
    fuzzCheck(parsed->getCoreValue(nullptr, &back) == 1 && back == code);
  }
  showAndParse(value, input);
}

void length(const tInput& input) {
  double inches = 0;
  std::memcpy(&inches, &input.core, sizeof inches);
  CInterfacePtr<CLengthInInchFieldValue> value;
  fuzzCheck(CLengthInInchFieldValue::newObject(static_cast<CVelmoraSession*>(nullptr), &value) == 1);
  fuzzCheck(value->setCoreValue(inches) == 1);
  CXString shown;
  for (unsigned char unit = 0; unit < 7; ++unit) value->getDisplayString(input.locale, unit, &shown);
  showAndParse(value, input);
}

void resolution(const tInput& input) {
  double dpi = 0;
  std::memcpy(&dpi, &input.core, sizeof dpi);
  CInterfacePtr<CResolutionFieldValue> value;
  fuzzCheck(CResolutionFieldValue::newObject(dpi, &value) == 1);
  showAndParse(value, input);
}

// The IDs come back ascending and once each, and load back equal.
void categories(const tInput& input) {
  CStdArray<int> ids;
  fuzzCheck(ids.initialize(u32(input.restSize / 4)) == 1);
  for (u32 index = 0; index < ids.count; ++index) {
    const unsigned char* const at = input.rest + 4 * index;
    ids.elements[index] = int(u32(at[0]) << 24 | u32(at[1]) << 16 | u32(at[2]) << 8 | u32(at[3]));
  }
  CInterfacePtr<CCategoriesFieldValue> value, again;
  CStdArray<int> core;
  fuzzCheck(CCategoriesFieldValue::newObject(nullptr, ids, &value) == 1);
  fuzzCheck(value->getCoreValue(&core) == 1);
  for (u32 index = 1; index < core.count; ++index) fuzzCheck(core.elements[index - 1] < core.elements[index]);
  fuzzCheck(CCategoriesFieldValue::newObject(nullptr, core, &again) == 1);
  int equal = 0;
  fuzzCheck(value->isEqualCoreValue(again, &equal) == 1 && equal == 1);
  CXString shown;
  fuzzCheck(value->getDisplayString(&shown) == 0);
}

CInterfacePtr<CPixmapFieldValue> pictureOf(const unsigned char* bytes, size_t size) {
  CInterfacePtr<IPack> pack;
  CInterfacePtr<CPixmapFieldValue> value;
  if (createPackInstance(&pack) != kcomSuccess || pack->readFromBuffer(bytes, unsigned(size)) != kcomSuccess ||
      pack->swap(0) != kcomSuccess || !CPixmapFieldValue::newObject(pack, &value))
    return {};
  return value;
}

// The stored bytes load back into a value with the same bytes; small
// pictures decode and turn.
void picture(const tInput& input) {
  CInterfacePtr<CPixmapFieldValue> value = pictureOf(input.rest, input.restSize);
  if (!value) return;
  int has = 0;
  CStdArray<unsigned char> bytes, again;
  if (!value->getCoreValue(&has, &bytes)) return;
  fuzzCheck(has == 1);
  CInterfacePtr<CPixmapFieldValue> loaded = pictureOf(bytes.elements, bytes.count);
  fuzzCheck(loaded && loaded->getCoreValue(&has, &again) == 1 && again.count == bytes.count &&
            std::memcmp(again.elements, bytes.elements, bytes.count) == 0);
  unsigned width = 0, height = 0;
  if (!value->getWidth(&width) || !value->getHeight(&height) || (unsigned long long)width * height > kMaxDecodedPixels)
    return;
  CInterfacePtr<IPixmap> decoded;
  if (!value->getIPixmap(64, 64, int(input.core & 1), &decoded)) return;
  value->rotate(int(input.core % 5) * 90 - 180);
  value->getWidth(&width);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  if (size < kHeader || size > 1 << 20) return 0;
  tInput input{g_locales[data[1] % 3], 0, data + kHeader, size - kHeader, CXString()};
  for (size_t index = 2; index < kHeader; ++index) input.core = input.core << 8 | data[index];
  input.text = CXString(std::string(reinterpret_cast<const char*>(input.rest), input.restSize).c_str());
  switch (data[0] % 7) {
    case 0:
      dataSize(input);
      break;
    case 1:
      dateOnly(input);
      break;
    case 2:
      timeOnly(input);
      break;
    case 3:
      length(input);
      break;
    case 4:
      resolution(input);
      break;
    case 5:
      categories(input);
      break;
    default:
      picture(input);
      break;
  }
  uerResetError();
  return 0;
}
