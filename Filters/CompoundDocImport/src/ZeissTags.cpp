// The tag values and tag map of Zeiss microscope images (ZeissTags.h).

#include "ZeissTags.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "BMPUtils.h"
#include "CBMPPixmap.h"
#include "CByteReader.h"
#include "FieldIdentifiers.h"
#include "IDataStream.h"
#include "comsComponentsFactory.h"
#include "oiuTime.h"

namespace {

// {0BE35204-8F91-11CE-9DE3-00AA004BB851} as stored.
const u8 kPictureClass[16] = {0x04, 0x52, 0xE3, 0x0B, 0x91, 0x8F, 0xCE, 0x11,
                              0x9D, 0xE3, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51};
constexpr u64 kClassIdSize = 16;
const u8 kBitmapMark[2] = {'B', 'M'};
// A compressed bitmap expands its data at most this much.
constexpr u64 kMostBitmapExpansion = 256;
constexpr double kSecondsPerDay = 86400.0;
// Days from 1899-12-30 to 1970-01-01.
constexpr long long kDaysTo1970 = 25569;

// The payload size of a fixed-size type, 0 for a type without payload, -1
// for a type whose payload is counted, -2 for an object, -3 unknown.
int payloadSize(u16 type) {
  // The code drives both readers: readValue takes a separate path for each negative code, while
  // readNextValue accepts sizes 1 to 8 and handles type 65 itself. A type moved to another group
  // changes how many bytes are consumed, and so where the next value of the stream starts.
  switch (type) {
    case 0:
    case 1:
      return 0;
    case 16:
    case 17:
      return 1;
    case 2:
    case 11:
    case 18:
      return 2;
    case 3:
    case 4:
    case 10:
    case 19:
    case 22:
    case 23:
      return 4;
    case 5:
    case 6:
    case 7:
      return 8;
    case 14:
      return 16;
    case 8:
    case 65:
    case 69:
    case 8192:
      return -1;
    case 9:
    case 13:
      return -2;
    default:
      return -3;
  }
}

bool readCounted(CByteReader& reader, std::vector<u8>* data) {
  // The count is in bytes, for UTF-16 texts too. A count of 0 succeeds and gives empty data.
  const u32 count = reader.readLE32();
  // A count beyond the stream fails before anything is allocated.
  if (reader.failed() || count > reader.left()) return false;
  const u8* bytes = reader.readBytes(count);
  if (data) data->assign(bytes, bytes + count);
  return true;
}

// Whether the pixels after the headers can hold the rows the bitmap
// declares, so that a few bytes cannot demand a picture of gigabytes.
bool fitsItsData(const tBitmapInfo& info, u64 size) {
  // An offset past the end counts as no pixels; the plain unsigned difference would wrap to a huge
  // number and let the bitmap through.
  const u64 pixels = info.dataOffset <= size ? size - info.dataOffset : 0;
  // A bitmap may store a negative height for rows that run from the top down, so the sign is
  // dropped and the rows are counted.
  const u64 rows = u64(std::llabs(info.height));
  const u64 stored = bitmapStride(info.bitsPerPixel, u64(info.width > 0 ? info.width : 0)) * rows;
  // Compression 0 and 3 store their rows in full. At 160 x 120 and 24 bits a row takes 480 bytes,
  // so 57600 bytes must follow the headers; under another compression 225 would do, since 225 *
  // 256 = 57600.
  return stored <= (info.compression == 0 || info.compression == 3 ? pixels : pixels * kMostBitmapExpansion);
}

bool decodeBitmap(const u8* bytes, u64 size, int minSize, IPixmap** pixmap) {
  CInterfacePtr<IDataStream> stream;
  tBitmapInfo info{};
  // The bytes are copied into a memory stream, and the header is judged before createPixmap is
  // asked for a picture. The steps short-circuit, so `info` is not used unless its read succeeded.
  if (createMemoryStreamInstance(&stream) != kcomSuccess || stream->write(bytes, size) != kcomSuccess ||
      stream->setPos(0) != kcomSuccess || !getBitmapInformation(stream, 0, &info) || !fitsItsData(info, size)) {
    return false;
  }
  const long long larger = std::max(std::llabs(info.width), std::llabs(info.height));
  // A side equal to the minimum passes: 160 x 120 is taken at 160 and refused at 161. A minimum of
  // 0 or less turns the test off.
  if (minSize > 0 && larger < minSize) return false;
  return stream->setPos(0) == kcomSuccess && CBMPPixmap::createPixmap(stream, &info, pixmap) == kcomSuccess;
}

// The civil date of `days` since 1970-01-01 (proleptic Gregorian).
void civilDate(long long days, struct tm* out) {
  // Moves the origin to 0000-03-01. Years then start in March and the leap day is the last day of
  // a year, so the month arithmetic needs no leap-year case. Day 0 becomes 719468, which is era 4,
  // year 369 of it and day 306.
  days += 719468;
  // Division truncates towards zero; the 146096 taken off first makes negative days round down,
  // which keeps dayOfEra within 0 to 146096.
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long dayOfEra = days - era * 146097;
  const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // From March on, five months take 153 days in a repeating pattern, so a linear formula gives the
  // month: 0 is March, 11 is February. Day 306 gives (5 * 306 + 2) / 153 = 10, January.
  const long long monthIndex = (5 * dayOfYear + 2) / 153;
  const long long month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
  out->tm_mday = int(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  out->tm_mon = int(month - 1);
  // January and February close a year that began the March before, so they belong to the next
  // civil year: 369 + 4 * 400 + 1 = 1970, stored as 70.
  out->tm_year = int(yearOfEra + era * 400 + (month <= 2 ? 1 : 0) - 1900);
}

template <typename T>
T dataAs(const std::vector<u8>& data) {
  // Starting from zero, a payload shorter than T leaves the remaining bytes 0. The bytes are taken
  // in the order they are stored, which relies on a little-endian host.
  T value{};
  std::memcpy(&value, data.data(), std::min(sizeof(T), data.size()));
  return value;
}

}  // namespace

bool readValue(CByteReader& reader, u16* type, std::vector<u8>* data, IPixmap** picture) {
  *type = reader.readLE16();
  if (reader.failed()) return false;
  // A picture value stores no bytes, so without this the caller would still see those of an
  // earlier value.
  if (data) data->clear();
  const int size = payloadSize(*type);
  // Without a payload length the start of the next value is unknown, so an unknown type cannot be
  // skipped and ends the read.
  if (size == -3) return false;
  if (size == -1) return readCounted(reader, data);
  if (size == -2) {
    if (reader.left() < kClassIdSize) return false;
    if (reader.startsWith(kPictureClass, kClassIdSize)) {
      // The value holds no data; a bitmap that does not decode leaves no
      // picture.
      CInterfacePtr<IPixmap> made;
      // The result does not decide the return value, so a damaged picture still counts as a value
      // read. detach hands the reference to the caller; when no `picture` was given, `made`
      // releases it.
      if (getPixmapFromStream(reader, 0, &made) && picture) *picture = made.detach();
      return true;
    }
  }
  // An object of another class is represented by its 16-byte class id alone; whatever follows is
  // left for the next read.
  const u64 count = size == -2 ? kClassIdSize : u64(size);
  const u8* bytes = reader.readBytes(count);
  if (!bytes) return false;
  if (data) data->assign(bytes, bytes + count);
  return true;
}

bool readNextValue(CByteReader& reader, u16 type, void* out, unsigned capacity) {
  // The type is consumed even when it differs, so a caller cannot try again with another type from
  // the same position.
  if (reader.readLE16() != type || reader.failed()) return false;
  const int size = payloadSize(type);
  if (type == kZeissBlob) {
    const u32 count = reader.readLE32();
    // The count is held against both the room in `out` and the bytes left before anything is
    // copied. It is not reported back, so bytes of `out` beyond it keep their former values.
    if (reader.failed() || count > capacity || count > reader.left()) return false;
    reader.copyBytes(out, count);
    return true;
  }
  // Texts, objects, types without payload and the 16-byte type 14 are refused here, with their
  // type already read.
  if (size <= 0 || size > 8 || unsigned(size) > capacity) return false;
  const u8* bytes = reader.readBytes(u64(size));
  if (!bytes) return false;
  std::memcpy(out, bytes, size_t(size));
  return true;
}

bool getPixmapFromStream(CByteReader& reader, int minSize, IPixmap** pixmap) {
  // startsWith does not consume, so on a different class the reader stays where it was.
  if (!pixmap || !reader.startsWith(kPictureClass, kClassIdSize)) return false;
  // What stands between the class id and the bitmap has no known length, so the mark is searched
  // byte by byte. With five bytes in between, the loop skips five times.
  reader.skip(kClassIdSize);
  while (reader.left() >= sizeof(kBitmapMark) && !reader.startsWith(kBitmapMark, sizeof(kBitmapMark))) reader.skip(1);
  if (reader.left() < sizeof(kBitmapMark)) {
    reader.skip(reader.left());
    return false;
  }
  // Position and size are taken before the skip: the decoder gets the bitmap file with its mark,
  // while the caller's reader moves on by two bytes.
  const u8* bitmap = reader.current();
  const u64 size = reader.left();
  reader.skip(sizeof(kBitmapMark));
  return decodeBitmap(bitmap, size, minSize, pixmap);
}

// The stream holds the value first, then id and attribute. They are read into locals, so a failure
// leaves the entry as it was, though the reader has moved.
bool CTagEntry::readNextTagEntry(CByteReader& reader) {
  std::vector<u8> data;
  CInterfacePtr<IPixmap> picture;
  u16 type = 1;
  u32 tagId = 0, attribute = 0;
  if (!readValue(reader, &type, &data, &picture) || !readNextValue(reader, kZeissInt32, &tagId, sizeof(tagId)) ||
      !readNextValue(reader, kZeissInt32, &attribute, sizeof(attribute))) {
    return false;
  }
  m_type = type;
  m_data.swap(data);
  // Assigned even when null, so that an entry reused for several tags does not keep the picture of
  // an earlier one.
  m_picture = picture;
  m_tagId = tagId;
  m_attribute = attribute;
  return true;
}

bool CTagEntry::getInt32Value(int* value) const {
  // Unsigned types go through the same signed casts: 40000 stored as type 18 comes out as -25536,
  // and the byte 0xFF as -1.
  switch (m_type) {
    case kZeissInt32:
    case kZeissUInt32:
    case kZeissInt:
    case kZeissUInt:
      *value = int(dataAs<u32>(m_data));
      return true;
    case kZeissInt16:
    case kZeissUInt16:
      *value = int16_t(dataAs<u16>(m_data));
      return true;
    case kZeissInt8:
    case kZeissUInt8:
      *value = int8_t(dataAs<u8>(m_data));
      return true;
    default:
      return false;
  }
}

bool CTagEntry::getFloat64Value(double* value) const {
  int integer = 0;
  // Reals are tested first, as getInt32Value refuses them. A date is 64-bit too but is not taken
  // as a number here.
  if (m_type == kZeissReal32) {
    *value = dataAs<float>(m_data);
  } else if (m_type == kZeissReal64) {
    *value = dataAs<double>(m_data);
  } else if (getInt32Value(&integer)) {
    *value = integer;
  } else {
    return false;
  }
  return true;
}

bool CTagEntry::getBoolValue(int* value) const {
  // Integers are passed on as they are, not reduced to 0 or 1: a stored 5 gives 5.
  if (m_type != kZeissBool) return getInt32Value(value);
  *value = dataAs<u16>(m_data) != 0;
  return true;
}

bool CTagEntry::getDateValue(unsigned* value) const {
  if (m_type != kZeissDate) return false;
  const double date = dataAs<double>(m_data);
  // Beyond this many days either way no date fits 32-bit seconds.
  if (!std::isfinite(date) || std::fabs(date) > 1e6) return false;
  // Half a second is added away from zero, because the truncation below would turn a time just
  // short of a full second into the second before.
  const double moved = date + (date < 0 ? -0.5 : 0.5) / kSecondsPerDay;
  // The whole part counts days, and the fraction runs forward from midnight even for negative
  // dates: -1.25 is 1899-12-29 at 06:00, as 0.25 * 86400 = 21600 seconds.
  const double days = std::trunc(moved);
  const long long seconds = (long long)(std::fabs(moved - days) * kSecondsPerDay);
  struct tm local {};
  civilDate((long long)days - kDaysTo1970, &local);
  local.tm_hour = int(seconds / 3600);
  local.tm_min = int(seconds / 60 % 60);
  local.tm_sec = int(seconds % 60);
  local.tm_isdst = -1;
  const unsigned converted = oiuTMToTime(&local);
  // The base library wraps what does not fit: only a date that comes back
  // as itself is set.
  struct tm back {};
  if (!oiuTimeToTM(converted, &back) || back.tm_year != local.tm_year || back.tm_mon != local.tm_mon ||
      back.tm_mday != local.tm_mday || back.tm_hour != local.tm_hour || back.tm_min != local.tm_min) {
    return false;
  }
  *value = converted;
  return true;
}

bool CTagEntry::getStringValue(CXString* value) const {
  int integer = 0;
  double real = 0;
  char number[64];
  if (m_type == kZeissText || m_type == kZeissText16) {
    std::vector<unsigned short> units;
    CByteReader reader(m_data.data(), m_data.size());
    // Ends at the zero unit or when fewer than two bytes remain, so a text without a terminator is
    // kept whole and an odd last byte is dropped.
    for (u16 unit = reader.readLE16(); reader.ok() && unit; unit = reader.readLE16()) units.push_back(unit);
    *value = CXString();
    if (!units.empty()) value->append(units.data(), u32(units.size()));
  } else if (m_type == kZeissText8) {
    *value = CXString();
    value->setChars(reinterpret_cast<const char*>(m_data.data()), u32(m_data.size()), "UTF-8");
  } else if (getInt32Value(&integer)) {
    // Integers are tried before reals because getFloat64Value accepts them too; the other order
    // would print 5 as "5.000000".
    std::snprintf(number, sizeof(number), "%d", integer);
    *value = CXString(number);
  } else if (getFloat64Value(&real)) {
    std::snprintf(number, sizeof(number), "%.6f", real);
    *value = CXString(number);
  } else {
    // Dates, type 11 and objects have no text form here, and `value` is left untouched.
    return false;
  }
  return true;
}

bool CTagEntry::getPixmapValue(IPixmap** pixmap) const {
  if (!pixmap || !m_picture) return false;
  // This reference belongs to the caller; the entry keeps its own, so the picture can be asked for
  // again.
  m_picture->AddRef();
  *pixmap = m_picture;
  return true;
}

namespace {

struct tZeissTagRow {
  u32 tagId;
  const _GUID* field;
};

// {8118AC16-AB62-11D6-B68E-0050BAEBA6C7}: the eighth user field, which has
// no name of its own.
constexpr _GUID kUserField8 = {0x8118AC16, 0xAB62, 0x11D6, {0xB6, 0x8E, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

// The array size is fixed by kZeissTagRowCount, so a new row needs that constant raised. Left too
// high, it would add rows of id 0 with a null field.
const tZeissTagRow g_TagIDMap[kZeissTagRowCount] = {
    {0x0202, &g_fidTypeDescription},
    {0x0203, &g_fidWidth},
    {0x0204, &g_fidHeight},
    {0x0205, &g_fidDepth},
    {0x0206, &g_fidPixelFormat},
    {0x0208, &g_fidSize},
    {0x0301, &g_fidScaleFactorWidth},
    {0x0302, &g_fidScaleTypeWidth},
    {0x0304, &g_fidScaleFactorHeight},
    {0x0305, &g_fidScaleTypeHeight},
    {0x0307, &g_fidScaleFactorDepth},
    {0x0308, &g_fidScaleTypeDepth},
    {0x0401, &g_fidAquisitionTime},
    {0x0411, &g_fidGrabberName},
    {0x0412, &g_fidCameraName},
    {0x0601, &g_fidTitle},
    {0x0602, &g_fidAuthor},
    {0x0603, &g_fidKeywords},
    {0x0604, &g_fidComments},
    {0x0605, &g_fidSampleID},
    {0x0606, &g_fidSubject},
    {0x0607, &g_fidRevisionInformation},
    {0x060B, &g_fidFileMedium},
    {0x060D, &g_fidFileReference},
    {0x060E, &g_fidFileDate},
    {0x060F, &g_fidFileSize},
    {0x0702, &g_fidLastAuthor},
    {0x0703, &g_fidCompany},
    {0x0708, &g_fidUserID},
    {0x0709, &g_fidUserName},
    {0x070A, &g_fidUserCity},
    {0x070B, &g_fidAddress},
    {0x070C, &g_fidState},
    {0x070D, &g_fidPhone},
    {0x070E, &g_fidFax},
    {0x0801, &g_fidObjective},
    {0x0802, &g_fidOptovar},
    {0x0803, &g_fidReflector},
    {0x0804, &g_fidCondensorContrast},
    {0x0805, &g_fidFilterWheel1},
    {0x0806, &g_fidFilterWheel2},
    {0x0807, &g_fidShutterIncidentLight},
    {0x0808, &g_fidCondensorFrontLens},
    {0x0809, &g_fidExcitationFilter},
    {0x080A, &g_fidEmissionFilter},
    {0x080B, &g_fidLampMirror},
    {0x080C, &g_fidFieldStop},
    {0x080E, &g_fidCondensorAperture},
    {0x0811, &g_fidLampModeHal},
    {0x0812, &g_fidLampVoltageHal},
    {0x0814, &g_fidLampModeFl},
    {0x0815, &g_fidLampIntensityFl},
    {0x0818, &g_fidFocusPosition},
    {0x0819, &g_fidStagePositionX},
    {0x081A, &g_fidStagePositionY},
    {0x081B, &g_fidMicroscopeName},
    {0x081F, &g_fidExtraShutter1},
    {0x0820, &g_fidExtraShutter2},
    {0x0821, &g_fidExtraShutter3},
    {0x0822, &g_fidExtraFilterWheel1},
    {0x0823, &g_fidExtraFilterWheel2},
    {0x0826, &g_fidExtraShutter4},
    {0x0827, &g_fidExtraShutter5},
    {0x0828, &g_fidExtraShutter6},
    {0x0829, &g_fidExtraFilterWheel3},
    {0x082A, &g_fidExtraFilterWheel4},
    {0x0901, &g_fidGrabberDriverName},
    {0x0A01, &g_fidGrabberCameraName},
    {0x0A04, &g_fidExposureTime},
    {0x0B0D, &g_fidAquisitionDeltaT},
    {0x0B10, &g_fidCountZ},
    {0x0B11, &g_fidCountC},
    {0x0B12, &g_fidCountT},
    {0x0E01, &g_fidUser1},
    {0x0E02, &g_fidUser2},
    {0x0E03, &g_fidUser3},
    {0x0E04, &g_fidUser4},
    {0x0E05, &g_fidUser5},
    {0x0E06, &g_fidUser6},
    {0x0E07, &g_fidUser7},
    {0x0E08, &kUserField8},
    {0x0E09, &g_fidUser9},
    {0x0E0A, &g_fidUser10},
};

}  // namespace

const _GUID* zeissFieldOfTag(u32 tagId) {
  // The first row with the id wins, so ids must be unique; the order of the rows does not matter.
  for (const tZeissTagRow& row : g_TagIDMap) {
    if (row.tagId == tagId) return row.field;
  }
  return nullptr;
}
