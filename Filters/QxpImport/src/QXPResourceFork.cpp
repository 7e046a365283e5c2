// CQxpImport and the resource fork (QxpImport.h): the keywords, text, page
// size and preview pictures that QuarkXPress keeps in a document's
// resources. Resource data are untrusted and read through the bounded
// reader.

#include <algorithm>
#include <iterator>
#include <string>

#include "CByteReader.h"
#include "CStringUtils.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAssetInformation.h"
#include "IPixmap.h"
#include "MacPictPixmap.h"
#include "MacResMgr.h"
#include "QXPUtils.h"
#include "QxpImport.h"
#include "ommMemory.h"

namespace {

constexpr u32 kPictType = "PICT"_4cc;
constexpr u32 kTextType = "TEXT"_4cc;
constexpr u32 kStringType = "STR "_4cc;
constexpr u32 kStringListType = "STR#"_4cc;
constexpr int16_t kKeywordsList = 20000;
constexpr int16_t kPageWidth = 10000;
constexpr int16_t kPageHeight = 10001;
const int16_t kTextResources[] = {1000, 20000};
// The preview pictures in order of preference; after them the fork's
// first picture of any number.
const int16_t kPreviewPictures[] = {4000, 20000, 21001, 29841, 256, 10000};
constexpr double kResourceResolution = 72;

// Length units of CStringUtils::parseLengthInInch.
enum : unsigned char { kUnitInch = 0, kUnitCentimetre = 1, kUnitMillimetre = 2 };

CByteReader readerOf(unsigned char** data) {
  return data && *data ? CByteReader(*data, ommGetHdlSize(data)) : CByteReader(nullptr, u64(0));
}

CXString utf8Text(const u8* bytes, u64 count) {
  CXString text;
  if (bytes && count > 0) text.setChars(reinterpret_cast<const char*>(bytes), u32(count), "UTF-8");
  return text;
}

// A Pascal string: a length byte and that many bytes, in UTF-8.
CXString pascalString(CByteReader* reader) {
  const u8 length = reader->readU8();
  const u8* bytes = reader->readBytes(length);
  return reader->ok() ? utf8Text(bytes, length) : CXString();
}

// The non-empty strings of the list, joined with "\r"; the strings read
// before a cut stay.
CXString keywordsOf(unsigned char** list) {
  CByteReader reader = readerOf(list);
  const u16 count = reader.readBE16();
  CXString keywords;
  for (u16 index = 0; index < count && reader.ok(); ++index) {
    const CXString keyword = pascalString(&reader);
    if (keyword.isEmpty()) continue;
    if (!keywords.isEmpty()) keywords += CXString("\r");
    keywords += keyword;
  }
  return keywords;
}

unsigned char** firstResource(CMacResFile* fork, u32 type, const int16_t* ids, size_t count) {
  unsigned char** data = nullptr;
  for (size_t i = 0; i < count; ++i) {
    if (fork->get1Resource(type, ids[i], &data) && data) return data;
  }
  return fork->get1IndResource(type, 0, &data) && data ? data : nullptr;
}

void setText(CMacResFile* fork, const CQXPSetupValues& settings, IAssetInformation* info) {
  CByteReader reader = readerOf(firstResource(fork, kTextType, kTextResources, std::size(kTextResources)));
  const unsigned limit = settings.textLimit();
  const u64 count = limit == 0 ? reader.left() : std::min<u64>(reader.left(), limit);
  CXString text = utf8Text(reader.readBytes(count), count);
  if (limit != 0 && text.length() > limit) text = text.substring(0, limit);
  setFieldString(info, g_fidDocumentText, text);
}

CXString stringResource(CMacResFile* fork, int16_t id) {
  unsigned char** data = nullptr;
  if (!fork->get1Resource(kStringType, id, &data) || !data) return CXString();
  CByteReader reader = readerOf(data);
  return pascalString(&reader);
}

bool setPageSize(CMacResFile* fork, IAssetInformation* info) {
  const CXString width = stringResource(fork, kPageWidth), height = stringResource(fork, kPageHeight);
  double widthInches = 0, heightInches = 0;
  if (width.isEmpty() || height.isEmpty() || !CQxpImport::convertStringIntoInches(width, &widthInches) ||
      !CQxpImport::convertStringIntoInches(height, &heightInches))
    return false;
  info->setFieldRealValue(g_fidWidth, widthInches);
  info->setFieldRealValue(g_fidHorizontalResolution, kResourceResolution);
  info->setFieldRealValue(g_fidHeight, heightInches);
  info->setFieldRealValue(g_fidVerticalResolution, kResourceResolution);
  return true;
}

bool ifAllDigits(const CXString& text) {
  if (text.isEmpty()) return false;
  for (u32 i = 0; i < text.length(); ++i) {
    const unsigned short unit = text.charAt(i);
    if ((unit < '0' || unit > '9') && unit != '.') return false;
  }
  return true;
}

bool endsWithIgnoringCase(const CXString& text, const char* suffix) {
  const CXString ending(suffix);
  return text.length() >= ending.length() &&
         text.substring(text.length() - ending.length(), ending.length()).equals(ending, kStringCompareIgnoreCase);
}

// The larger side of the picture frame (top, left, bottom, right after the
// picture's size word).
int frameSide(unsigned char** picture) {
  CByteReader reader = readerOf(picture);
  reader.skip(2);
  const int top = int16_t(reader.readBE16()), left = int16_t(reader.readBE16());
  const int bottom = int16_t(reader.readBE16()), right = int16_t(reader.readBE16());
  return reader.ok() ? std::max(bottom - top, right - left) : 0;
}

}  // namespace

int CQxpImport::convertStringIntoInches(const CXString& text, double* inches) {
  struct tUnit {
    const char* suffix;
    u32 cut;
    unsigned char unit;
  };
  // The unit follows the number after a blank; the inch mark directly.
  const tUnit kUnits[] = {{"cm", 3, kUnitCentimetre}, {"mm", 3, kUnitMillimetre}, {"\"", 1, kUnitInch}};
  for (const tUnit& unit : kUnits) {
    if (!endsWithIgnoringCase(text, unit.suffix) || text.length() < unit.cut) continue;
    const CXString number = text.substring(0, text.length() - unit.cut);
    return ifAllDigits(number) && CStringUtils::parseLengthInInch(nullptr, number, unit.unit, 0, inches);
  }
  return 0;
}

bool CQxpImport::getInformationFromRsrc(IAssetAccess* asset, const CQXPSetupValues& settings,
                                        IAssetInformation* info) {
  CMacResFile fork;
  if (!fork.open(asset, 0)) return false;
  unsigned char** keywords = nullptr;
  if (canSetField(info, g_fidKeywords) && fork.get1Resource(kStringListType, kKeywordsList, &keywords) && keywords)
    ::setFieldString(info, g_fidKeywords, keywordsOf(keywords));
  if (settings.takesText() && canSetField(info, g_fidDocumentText)) setText(&fork, settings, info);
  bool sized = false;
  if (canSetField(info, g_fidWidth) || canSetField(info, g_fidHeight) || canSetField(info, g_fidHorizontalResolution) ||
      canSetField(info, g_fidVerticalResolution))
    sized = setPageSize(&fork, info);
  fork.close();
  return sized;
}

tResultCode CQxpImport::getPixmapFromPICTResource(IAssetAccess* asset, int minimum, IPixmap** out) {
  *out = nullptr;
  CMacResFile fork;
  if (!fork.open(asset, 0)) return kcomFailure;
  unsigned char** picture = firstResource(&fork, kPictType, kPreviewPictures, std::size(kPreviewPictures));
  tResultCode made = kcomFailure;
  if (picture && ommGetHdlSize(picture) > 0 && (minimum <= 0 || frameSide(picture) >= minimum))
    made = CMacPictPixmap::createPixmapFromResource(picture, out);
  fork.close();
  return made;
}
