// The Zeiss image file reader's tag streams and fields (ZeissReader.h).

#include "ZeissReader.h"

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "CByteReader.h"
#include "CInterfacePtr.h"
#include "FieldIdentifiers.h"
#include "IAssetInformation.h"
#include "IDataStream.h"
#include "IFieldSupport.h"
#include "IStructStorage.h"
#include "ModuleIdentity.h"
#include "StreamBytes.h"
#include "ZeissImagePixmap.h"
#include "uerErrors.h"

namespace {

// Reads the tag streams, asset fields, image headers and stored thumbnail of a Zeiss file.
// parseTagStream loads a whole stream, checks its version and hands the entries one by one to a
// callback; for readAssetInformation that is setFieldOfTag, which finds the field of a tag, asks
// whether it may be set and converts the value by the field's type. readImageHeader is separate:
// it walks a fixed sequence of typed values and checks them against raw words that follow.
// getPixmap chooses between the paged image and the thumbnail stream.
constexpr u64 kTagsPrefix = 16;
constexpr int kColorModeOfImages = 2;
constexpr double kPointsPerInch = 72.0;
const char16_t kThumbnailStream[] = u"Thumbnail";
constexpr int kImageSource = 0;
constexpr int kStoredThumbnail = 1;
constexpr int kStoredThumbnailOfSize = 2;
constexpr u32 kRawHeaderMark = 0x10002000;
constexpr unsigned kValuesBeforeSize = 2;
constexpr unsigned kValuesAfterKeys = 5;
constexpr u64 kPageKeyOffset = 8;

// These numbers are compared with what IFieldSupport::getFieldType returns, so their order must
// not change. Binary fields have no case in setTypedField and are left unset.
enum tFieldType { kStringField = 0, kBoolField, kIntegerField, kRealField, kDateField, kBinaryField, kPictureField };

struct tCodeString {
  int code;
  u32 string;
};
// Unit codes of the scale types and the module strings that name them.
const tCodeString kUnitStrings[] = {{0, 503},  {67, 504}, {68, 505}, {69, 506}, {70, 507}, {71, 508}, {72, 509},
                                    {73, 510}, {74, 511}, {75, 512}, {76, 513}, {77, 514}, {81, 515}, {84, 516}};
constexpr int kFirstPixelFormat = 1;
constexpr int kLastPixelFormat = 9;
// The strings of formats 1 to 9 are numbered in a row from here, so format 3 is string 521.
constexpr u32 kFirstPixelFormatString = 519;

// Passed through parseTagStream as the untyped context. The pointers are borrowed for the length
// of that call.
struct tFieldContext {
  IFieldSupport* fields;
  IAssetInformation* info;
};

CXString moduleString(u32 id) {
  CXString text;
  text.loadRsrc(getModuleRsrcFile(), id, 0);
  return text;
}

CXString decimal(int value) {
  // The longest int, -2147483648, takes 11 characters and the terminator, so 16 are enough.
  char text[16];
  std::snprintf(text, sizeof(text), "%d", value);
  return CXString(text);
}

void setString(IAssetInformation* info, const _GUID& field, const CXString& text) {
  // The setter takes a non-const pointer, hence the cast.
  info->setFieldStringValue(field, const_cast<unsigned short*>(text.getUCharPtrReadOnlyTerminated()));
}

// "a, b,c": the non-empty keywords between commas, blanks after a comma
// dropped, joined by CR.
CXString keywordLines(const CXString& value) {
  u32 count = 0;
  const unsigned short* units = value.getUCharPtrReadOnly(&count);
  std::vector<unsigned short> lines, keyword;
  // Closes the keyword collected so far. Empty ones are passed over, so "a,,b" gives two lines,
  // and CR goes only between keywords, not after the last.
  auto flush = [&]() {
    if (keyword.empty()) return;
    if (!lines.empty()) lines.push_back('\r');
    lines.insert(lines.end(), keyword.begin(), keyword.end());
    keyword.clear();
  };
  for (u32 i = 0; units && i < count; ++i) {
    if (units[i] != ',') {
      keyword.push_back(units[i]);
      continue;
    }
    // Only blanks right after a comma are dropped: "a b ,c" keeps the inner blank and the one
    // before the comma.
    flush();
    while (i + 1 < count && units[i + 1] == ' ') ++i;
  }
  // The last keyword has no comma after it to close it.
  flush();
  CXString text;
  if (!lines.empty()) text.append(lines.data(), u32(lines.size()));
  return text;
}

// A code without a row is shown as its number, so 78 becomes "78".
CXString unitName(int code) {
  for (const tCodeString& row : kUnitStrings) {
    if (row.code == code) return moduleString(row.string);
  }
  return decimal(code);
}

CXString pixelFormatName(int format) {
  if (format < kFirstPixelFormat || format > kLastPixelFormat) return decimal(format);
  return moduleString(kFirstPixelFormatString + u32(format - kFirstPixelFormat));
}

bool isScaleType(const _GUID& field) {
  return field == g_fidScaleTypeWidth || field == g_fidScaleTypeHeight || field == g_fidScaleTypeDepth;
}

void setStringField(const CTagEntry& tag, const _GUID& field, IAssetInformation* info) {
  CXString text;
  int code = 0;
  // Scale types and the pixel format are usually numbers to be shown as names. If the tag does not
  // give an integer, its text is used as it is, even when empty; for ordinary fields an empty text
  // sets nothing.
  const bool coded = isScaleType(field) || field == g_fidPixelFormat;
  if (field == g_fidKeywords && tag.getStringValue(&text)) {
    setString(info, field, keywordLines(text));
  } else if (coded && tag.getInt32Value(&code)) {
    setString(info, field, isScaleType(field) ? unitName(code) : pixelFormatName(code));
  } else if (tag.getStringValue(&text) && (!text.isEmpty() || coded || field == g_fidKeywords)) {
    setString(info, field, text);
  }
}

void setRealField(const CTagEntry& tag, const _GUID& field, IAssetInformation* info) {
  double value = 0;
  if (!tag.getFloat64Value(&value)) return;
  const bool width = field == g_fidWidth, height = field == g_fidHeight;
  // Width and height are stored divided by 72 together with a resolution of 72, so that the
  // product gives the tag's value back: 720 becomes 10 at 72.
  if (width || height) {
    info->setFieldRealValue(width ? g_fidHorizontalResolution : g_fidVerticalResolution, kPointsPerInch);
    value /= kPointsPerInch;
  }
  info->setFieldRealValue(field, value);
}

void setTypedField(const CTagEntry& tag, const _GUID& field, unsigned type, IAssetInformation* info) {
  int integer = 0;
  unsigned date = 0;
  CInterfacePtr<IPixmap> picture;
  // A value that cannot be had in the field's type leaves the field as it was; it does not stop
  // the parsing.
  switch (type) {
    case kStringField:
      return setStringField(tag, field, info);
    case kBoolField:
      if (tag.getBoolValue(&integer)) info->setFieldBooleanValue(field, integer);
      return;
    case kIntegerField:
      if (tag.getInt32Value(&integer)) info->setFieldIntegerValue(field, integer);
      return;
    case kRealField:
      return setRealField(tag, field, info);
    case kDateField:
      if (tag.getDateValue(&date)) info->setFieldDateValue(field, date);
      return;
    case kPictureField:
      if (tag.getPixmapValue(&picture)) info->setFieldPixmapValue(field, picture);
      return;
    default:
      return;
  }
}

// Returning true goes on to the next tag, also for tags without a field and fields that may not be
// set. False, when a field query fails, ends the parse.
bool setFieldOfTag(const CTagEntry& tag, void* context, int*) {
  const tFieldContext* target = static_cast<const tFieldContext*>(context);
  const _GUID* field = zeissFieldOfTag(tag.getTagId());
  if (!field) return true;
  int canSet = 0;
  unsigned type = 0;
  if (target->info->canSetFieldValue(*field, &canSet) != kcomSuccess) return false;
  if (!canSet) return true;
  if (target->fields->getFieldType(*field, &type) != kcomSuccess) return false;
  setTypedField(tag, *field, type, target->info);
  return true;
}

// Reads the values one after another and drops their data, as the reader must pass each to reach
// the next.
bool skipValues(CByteReader& reader, unsigned count) {
  u16 type = 0;
  for (unsigned i = 0; i < count; ++i) {
    if (!readValue(reader, &type, nullptr, nullptr)) return false;
  }
  return true;
}

// Fills the targets in list order and stops at the first value that fails, leaving the earlier
// ones written.
bool readInt32Values(CByteReader& reader, std::initializer_list<u32*> values) {
  for (u32* value : values) {
    if (!readNextValue(reader, kZeissInt32, value, sizeof(*value))) return false;
  }
  return true;
}

// The page and channel keys: 32 bits at offsets 8 and 12 of a value's
// data, each 0 when the data is too short for it.
bool readKeys(CByteReader& reader, tZVIImageHeader* header) {
  u16 type = 0;
  std::vector<u8> data;
  if (!readValue(reader, &type, &data, nullptr)) return false;
  CByteReader keys(data.data(), data.size());
  // Data of 12 bytes holds just the page key, and the channel key becomes 0.
  keys.seek(kPageKeyOffset);
  header->pageKey = keys.left() >= 4 ? keys.readLE32() : 0;
  header->channelKey = keys.left() >= 4 ? keys.readLE32() : 0;
  return true;
}

// The raw words after the values, which must repeat what they said.
bool readRawWords(CByteReader& reader, const tZVIImageHeader& header) {
  // The declarators are evaluated from left to right, so the reads follow the stream's order. In
  // all 28 bytes are passed; the two skipped words are not compared.
  const u32 mark = reader.readLE32(), width = reader.readLE32(), height = reader.readLE32(),
            depth = reader.readLE32();
  reader.skip(4);
  const u32 format = reader.readLE32();
  reader.skip(4);
  return !reader.failed() && mark == kRawHeaderMark && width == header.width && height == header.height &&
         depth == header.depth && format == header.pixelFormat;
}

}  // namespace

bool CZeissReader::readImageHeader(CByteReader& reader, tZVIImageHeader* header) {
  // Filled as a local, so the caller's header changes only when every value and the raw words have
  // been read and agree. The || chain also fixes the reading order, and moving a step would
  // misread all that follow.
  tZVIImageHeader read;
  if (!readInt32Values(reader, {&read.version, &read.type}) || !skipValues(reader, kValuesBeforeSize) ||
      !readInt32Values(reader, {&read.width, &read.height, &read.depth, &read.pixelFormat, &read.count,
                                &read.bitsPerPixel}) ||
      !skipValues(reader, 1) || !readKeys(reader, &read) || !skipValues(reader, kValuesAfterKeys) ||
      !readRawWords(reader, read)) {
    return false;
  }
  *header = read;
  return true;
}

bool CZeissReader::parseTagStream(IStructStorage* storage, const char* streamName, tZeissTagProc proc, void* context) {
  CInterfacePtr<IDataStream> stream;
  std::vector<u8> bytes;
  if (!storage || !streamName || !proc) return false;
  const std::string name(streamName);
  // Widens the name character by character, which suits plain ASCII stream names.
  const std::u16string wide(name.begin(), name.end());
  if (storage->openStream(reinterpret_cast<const unsigned short*>(wide.c_str()), nullptr, 0, 0, &stream) !=
          kcomSuccess ||
      !readStreamBytes(stream, &bytes)) {
    return false;
  }
  CByteReader reader(bytes.data(), bytes.size());
  // Only the stream named "Tags" has 16 bytes ahead of the version value; others begin with it
  // directly.
  if (name == "Tags") reader.skip(kTagsPrefix);
  u32 version = 0, count = 0;
  if (!readNextValue(reader, kZeissInt32, &version, sizeof(version)) || version != kZeissTagsVersion ||
      !readNextValue(reader, kZeissInt32, &count, sizeof(count))) {
    return false;
  }
  int goOn = 1;
  // A procedure that clears goOn ends the loop early and still counts as success. On false, the
  // entries before the failing one have already been handled.
  for (u32 i = 0; i < count && goOn; ++i) {
    CTagEntry tag;
    if (!tag.readNextTagEntry(reader) || !proc(tag, context, &goOn)) return false;
  }
  return true;
}

void CZeissReader::readAssetInformation(IStructStorage* root, IFieldSupport* fields, IAssetInformation* info) {
  if (!root || !fields || !info) return;
  info->setFieldEnumValue(g_fidColorMode, kColorModeOfImages);
  tFieldContext context = {fields, info};
  // The result is not used: the fields set before a failure stay, and the colour mode is set even
  // without a "Tags" stream.
  parseTagStream(root, "Tags", setFieldOfTag, &context);
}

bool CZeissReader::getPixmap(IFilterMgr* filters, IStructStorage* root, int source, int size, IPixmap** pixmap) {
  // The image does not need the "Thumbnail" stream, so it is dealt with before that is opened.
  if (source == kImageSource) return root && pixmap && CZeissVisionImagePixmap::newObject(filters, root, pixmap);
  CInterfacePtr<IDataStream> stream;
  std::vector<u8> bytes;
  if (!root || !pixmap || (source != kStoredThumbnail && source != kStoredThumbnailOfSize) ||
      root->openStream(reinterpret_cast<const unsigned short*>(kThumbnailStream), nullptr, 0, 0, &stream) !=
          kcomSuccess ||
      !readStreamBytes(stream, &bytes)) {
    return false;
  }
  CByteReader reader(bytes.data(), bytes.size());
  // `size` counts only for source 2; source 1 passes 0 in its place.
  return getPixmapFromStream(reader, source == kStoredThumbnailOfSize ? size : 0, pixmap);
}
