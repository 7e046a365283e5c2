// The tag-to-field map of the TIFF and EXIF filters over Exiv2's decoding
// and encoding of bare TIFF structures (ExifFields.h). Each row knows how
// to read its tags, to compare them with an information's value and to
// write them; a write re-encodes the structure only when some row's value
// differs, so that a block read and written back comes out byte for byte.

#include "exif/ExifFields.h"

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <variant>

#include "CByteReader.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IAssetInformation.h"
#include "oiuTime.h"
#include "reader/TiffImageFields.h"
#include "uerErrors.h"
#include "uStringUtils.h"

namespace {

enum class tExifKind {
  kText,        // ASCII
  kDate,        // ASCII "YYYY:MM:DD HH:MM:SS"
  kRational,    // RATIONAL over 1,000
  kSRational,   // SRATIONAL over 1,000
  kExposure,    // RATIONAL as 1/n or over 1,000,000
  kShort,       // SHORT as a real
  kISO,         // SHORT as decimal text
  kComment,     // UNDEFINED with a character-code prefix
  kLatitude,    // three RATIONALs and 'N' or 'S'
  kLongitude,   // three RATIONALs and 'E' or 'W'
  kAltitude,    // RATIONAL and a reference byte
  kFlash,       // SHORT whose bit 0 tells that the flash fired
};

struct tExifField {
  const _GUID* field;
  tExifKind kind;
  const char* key;
  // The key of the reference tag of a GPS value, or null.
  const char* referenceKey;
  // Whether a write puts the information's value into the tag. The
  // software and the lens are read only: their fields are filled from XMP
  // first, whose CreatorTool (an editor) and aux:Lens name other things
  // than the camera's own Software and LensModel, which a write would lose.
  bool written = true;
};

const tExifField kExifFields[] = {
    {&g_fidCameraManufacturer, tExifKind::kText, "Exif.Image.Make", nullptr},
    {&g_fidCameraModel, tExifKind::kText, "Exif.Image.Model", nullptr},
    {&g_fidCreatingSoftware, tExifKind::kText, "Exif.Image.Software", nullptr, false},
    {&g_fidImageOrientation, tExifKind::kShort, "Exif.Image.Orientation", nullptr},
    {&g_fidLensModel, tExifKind::kText, "Exif.Photo.LensModel", nullptr, false},
    {&g_fidFlashFired, tExifKind::kFlash, "Exif.Photo.Flash", nullptr},
    {&g_fidDateCaptured, tExifKind::kDate, "Exif.Image.DateTime", nullptr},
    {&g_fidDateTimeOriginal, tExifKind::kDate, "Exif.Photo.DateTimeOriginal", nullptr},
    {&g_fidDateTimeDigitized, tExifKind::kDate, "Exif.Photo.DateTimeDigitized", nullptr},
    {&g_fidExposureTime, tExifKind::kExposure, "Exif.Photo.ExposureTime", nullptr},
    {&g_fidFNumber, tExifKind::kRational, "Exif.Photo.FNumber", nullptr},
    {&g_fidExposureBias, tExifKind::kSRational, "Exif.Photo.ExposureBiasValue", nullptr},
    {&g_fidFocalLength, tExifKind::kRational, "Exif.Photo.FocalLength", nullptr},
    {&g_fidFocalLength35mmFilm, tExifKind::kShort, "Exif.Photo.FocalLengthIn35mmFilm", nullptr},
    {&g_fidISOSpeed, tExifKind::kISO, "Exif.Photo.ISOSpeedRatings", nullptr},
    {&g_fidUserComment, tExifKind::kComment, "Exif.Photo.UserComment", nullptr},
    {&g_fidGPSLatitude, tExifKind::kLatitude, "Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLatitudeRef"},
    {&g_fidGPSLongitude, tExifKind::kLongitude, "Exif.GPSInfo.GPSLongitude", "Exif.GPSInfo.GPSLongitudeRef"},
    {&g_fidGPSAltitude, tExifKind::kAltitude, "Exif.GPSInfo.GPSAltitude", "Exif.GPSInfo.GPSAltitudeRef"},
};

// IFD0 tags that locate image data. Exiv2's EXIF encoder drops them, which
// would cut a TIFF image off from its pixels.
const char* const kImageDataKeys[] = {"Exif.Image.StripOffsets", "Exif.Image.TileOffsets"};

const char kASCIIComment[8] = {'A', 'S', 'C', 'I', 'I', 0, 0, 0};
const char kUnicodeComment[8] = {'U', 'N', 'I', 'C', 'O', 'D', 'E', 0};

// A value as the information holds it: text, date, real or boolean.
typedef std::variant<std::string, unsigned, double, bool> tFieldValue;

enum class tFieldType { kString, kDate, kReal, kBoolean };

tFieldType fieldTypeOf(tExifKind kind) {
  switch (kind) {
    case tExifKind::kText:
    case tExifKind::kISO:
    case tExifKind::kComment:
      return tFieldType::kString;
    case tExifKind::kDate:
      return tFieldType::kDate;
    case tExifKind::kFlash:
      return tFieldType::kBoolean;
    default:
      return tFieldType::kReal;
  }
}

// Exiv2 reports damage it can step over on its log; the filters answer
// with what they could read instead.
void muteExiv2Log() {
  static std::once_flag once;
  std::call_once(once, [] { Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute); });
}

// ---- Values of the structure

const Exiv2::Exifdatum* findDatum(const Exiv2::ExifData& data, const char* key) {
  const auto found = data.findKey(Exiv2::ExifKey(key));
  return found == data.end() ? nullptr : &*found;
}

std::optional<double> rationalAt(const Exiv2::Exifdatum& datum, long index) {
  const Exiv2::Rational value = datum.toRational(index);
  if (value.second == 0 || !datum.value().ok()) return std::nullopt;
  return double(value.first) / double(value.second);
}

std::optional<unsigned> parseDate(const std::string& text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%4d:%2d:%2d %2d:%2d:%2d%c", &year, &month, &day, &hour, &minute, &second, &tail) !=
      6)
    return std::nullopt;
  if (year < 1970 || year > 2105 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 ||
      second > 60 || hour < 0 || minute < 0 || second < 0)
    return std::nullopt;
  struct tm local = {};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  return oiuTMToTime(&local);
}

std::optional<std::string> formatDate(unsigned seconds) {
  struct tm local = {};
  if (!oiuTimeToTM(seconds, &local)) return std::nullopt;
  char text[32];
  const int length = std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d", local.tm_year + 1900,
                                   local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  if (length < 0 || size_t(length) >= sizeof text) return std::nullopt;
  return std::string(text, size_t(length));
}

// The comment's text as UTF-8, from its ASCII or UTF-16 form in the
// structure's byte order.
std::optional<std::string> decodeComment(const Exiv2::Exifdatum& datum, Exiv2::ByteOrder order) {
  std::vector<Exiv2::byte> bytes(datum.size());
  if (bytes.size() < sizeof kASCIIComment || datum.copy(bytes.data(), order) != long(bytes.size()))
    return std::nullopt;
  const char* const prefix = reinterpret_cast<const char*>(bytes.data());
  const u8* const body = bytes.data() + sizeof kASCIIComment;
  const size_t bodySize = bytes.size() - sizeof kASCIIComment;
  if (std::memcmp(prefix, kASCIIComment, sizeof kASCIIComment) == 0)
    return tiffStoredText(std::string_view(reinterpret_cast<const char*>(body), bodySize));
  if (std::memcmp(prefix, kUnicodeComment, sizeof kUnicodeComment) != 0) return std::nullopt;
  std::vector<unsigned short> units;
  for (CByteReader reader(body, bodySize & ~size_t(1)); !reader.atEnd();) {
    const unsigned short unit = reader.read16(order == Exiv2::bigEndian);
    if (unit == 0) break;
    units.push_back(unit);
  }
  CXString text;
  text.append(units.data(), u32(units.size()));
  return text.getUTF8String();
}

// Degrees, minutes and seconds as degrees, negative for the reference
// letter `negative`.
std::optional<double> readPosition(const Exiv2::Exifdatum& datum, const Exiv2::Exifdatum* reference, char negative) {
  double degrees = 0, unit = 1;
  const long count = std::min(datum.count(), 3L);
  if (count < 1) return std::nullopt;
  for (long i = 0; i < count; ++i, unit *= 60) {
    const std::optional<double> part = rationalAt(datum, i);
    if (!part) return std::nullopt;
    degrees += *part / unit;
  }
  const bool isNegative = reference && reference->toString().find(negative) == 0;
  return isNegative ? -degrees : degrees;
}

std::optional<tFieldValue> readTags(const tExifField& row, const Exiv2::ExifData& data, Exiv2::ByteOrder order) {
  const Exiv2::Exifdatum* const datum = findDatum(data, row.key);
  if (!datum || datum->count() < 1) return std::nullopt;
  const Exiv2::Exifdatum* const reference = row.referenceKey ? findDatum(data, row.referenceKey) : nullptr;
  switch (row.kind) {
    case tExifKind::kText: {
      const std::string text = tiffStoredText(datum->toString());
      if (text.empty()) return std::nullopt;
      return text;
    }
    case tExifKind::kDate:
      if (const std::optional<unsigned> date = parseDate(datum->toString())) return *date;
      return std::nullopt;
    case tExifKind::kRational:
    case tExifKind::kSRational:
    case tExifKind::kExposure:
      if (const std::optional<double> real = rationalAt(*datum, 0)) return *real;
      return std::nullopt;
    case tExifKind::kShort:
      return double(datum->toLong(0));
    case tExifKind::kISO:
      return std::to_string(datum->toLong(0));
    case tExifKind::kComment:
      if (std::optional<std::string> text = decodeComment(*datum, order); text && !text->empty()) return *text;
      return std::nullopt;
    case tExifKind::kLatitude:
      if (const std::optional<double> position = readPosition(*datum, reference, 'S')) return *position;
      return std::nullopt;
    case tExifKind::kLongitude:
      if (const std::optional<double> position = readPosition(*datum, reference, 'W')) return *position;
      return std::nullopt;
    case tExifKind::kAltitude:
      if (const std::optional<double> altitude = rationalAt(*datum, 0))
        return reference && reference->toLong(0) == 1 ? -*altitude : *altitude;
      return std::nullopt;
    case tExifKind::kFlash:
      return (datum->toLong(0) & 1) != 0;
  }
  return std::nullopt;
}

// The row's value; nothing when its tags are missing or damaged (Exiv2
// throws for values shorter than their tag needs), so that one damaged tag
// costs only its own field.
std::optional<tFieldValue> readValue(const tExifField& row, const Exiv2::ExifData& data, Exiv2::ByteOrder order) {
  try {
    return readTags(row, data, order);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// ---- Values of the information

// A field without a value answers with a failed read, which is no error of
// the write: left on the thread, it would stand for the next real failure.
std::optional<tFieldValue> informationValue(const tExifField& row, IAssetInformation* info) {
  CuerSilentScope absentIsNoError;
  switch (fieldTypeOf(row.kind)) {
    case tFieldType::kString: {
      unsigned short* units = nullptr;
      if (info->getFieldStringValue(*row.field, &units) != kcomSuccess || !units) return std::nullopt;
      const std::string text = CXString(units).getUTF8String();
      uStringDispose(units);
      if (text.empty()) return std::nullopt;
      return text;
    }
    case tFieldType::kDate: {
      unsigned date = 0;
      if (info->getFieldDateValue(*row.field, &date) != kcomSuccess) return std::nullopt;
      return date;
    }
    case tFieldType::kReal: {
      double real = 0;
      if (info->getFieldRealValue(*row.field, &real) != kcomSuccess || !std::isfinite(real)) return std::nullopt;
      return real;
    }
    case tFieldType::kBoolean: {
      int value = 0;
      if (info->getFieldBooleanValue(*row.field, &value) != kcomSuccess) return std::nullopt;
      return value != 0;
    }
  }
  return std::nullopt;
}

bool canSet(IAssetInformation* info, const _GUID& field) {
  int accepted = 0;
  return info->canSetFieldValue(field, &accepted) == kcomSuccess && accepted;
}

void setInformationValue(const tExifField& row, const tFieldValue& value, IAssetInformation* info) {
  if (!canSet(info, *row.field)) return;
  if (const std::string* text = std::get_if<std::string>(&value)) {
    const CXString converted(text->c_str());
    info->setFieldStringValue(*row.field, const_cast<unsigned short*>(converted.getUCharPtrReadOnlyTerminated()));
  } else if (const unsigned* date = std::get_if<unsigned>(&value)) {
    info->setFieldDateValue(*row.field, *date);
  } else if (const bool* fired = std::get_if<bool>(&value)) {
    info->setFieldBooleanValue(*row.field, *fired);
  } else {
    info->setFieldRealValue(*row.field, std::get<double>(value));
  }
}

// ---- Writing

std::optional<Exiv2::URational> overThousand(double value) {
  if (!(value >= 0) || value * 1000 > double(std::numeric_limits<u32>::max())) return std::nullopt;
  return Exiv2::URational(u32(std::lround(value * 1000)), 1000);
}

std::optional<Exiv2::Rational> signedOverThousand(double value) {
  if (std::fabs(value) * 1000 > double(std::numeric_limits<int32>::max())) return std::nullopt;
  return Exiv2::Rational(int32(std::lround(value * 1000)), 1000);
}

std::optional<Exiv2::URational> exposureRational(double seconds) {
  if (!(seconds > 0)) return std::nullopt;
  if (seconds >= 1) return overThousand(seconds);
  const double denominator = std::round(1 / seconds);
  if (denominator <= double(std::numeric_limits<u32>::max()) &&
      std::fabs(1 / denominator - seconds) <= 0.005 * seconds)
    return Exiv2::URational(1, u32(denominator));
  return Exiv2::URational(u32(std::lround(seconds * 1e6)), 1000000);
}

// Degrees/1, minutes/1 and seconds x 1000/1000 of a position's magnitude.
std::optional<Exiv2::URationalValue> positionRationals(double degrees, double limit) {
  double magnitude = std::fabs(degrees);
  if (magnitude > limit) return std::nullopt;
  u32 whole = u32(magnitude);
  magnitude = (magnitude - whole) * 60;
  u32 minutes = u32(magnitude);
  u32 milliseconds = u32(std::lround((magnitude - minutes) * 60000));
  if (milliseconds >= 60000) milliseconds -= 60000, ++minutes;
  if (minutes >= 60) minutes -= 60, ++whole;
  Exiv2::URationalValue value;
  value.value_ = {{whole, 1}, {minutes, 1}, {milliseconds, 1000}};
  return value;
}

void setASCII(Exiv2::ExifData& data, const char* key, const std::string& text) {
  const Exiv2::AsciiValue value(text);
  data[key].setValue(&value);
}

template <class Value, class Element>
void setOne(Exiv2::ExifData& data, const char* key, const Element& element) {
  Value value;
  value.value_.push_back(element);
  data[key].setValue(&value);
}

void setUndefined(Exiv2::ExifData& data, const char* key, Exiv2::TypeId type, const std::string& bytes) {
  Exiv2::DataValue value(type);
  value.read(reinterpret_cast<const Exiv2::byte*>(bytes.data()), long(bytes.size()), Exiv2::invalidByteOrder);
  data[key].setValue(&value);
}

// The comment with the ASCII prefix when it is ASCII, else as UTF-16 in
// the structure's byte order.
std::string encodeComment(const std::string& utf8, Exiv2::ByteOrder order) {
  if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return u8(c) < 0x80; }))
    return std::string(kASCIIComment, sizeof kASCIIComment) + utf8;
  const CXString text(utf8.c_str());
  u32 count = 0;
  const unsigned short* const units = text.getUCharPtrReadOnly(&count);
  std::string bytes(kUnicodeComment, sizeof kUnicodeComment);
  for (u32 i = 0; i < count; ++i) {
    const char high = char(units[i] >> 8), low = char(units[i] & 0xFF);
    bytes += order == Exiv2::bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

bool writePosition(const tExifField& row, double degrees, double limit, const char* letters,
                   Exiv2::ExifData& data) {
  const std::optional<Exiv2::URationalValue> rationals = positionRationals(degrees, limit);
  if (!rationals) return false;
  data[row.key].setValue(&*rationals);
  setASCII(data, row.referenceKey, std::string(1, letters[degrees < 0]));
  return true;
}

// Writes the row's tags; false when the value has no form in them.
bool writeValue(const tExifField& row, const tFieldValue& value, Exiv2::ExifData& data, Exiv2::ByteOrder order) {
  switch (row.kind) {
    case tExifKind::kText:
      setASCII(data, row.key, std::get<std::string>(value));
      return true;
    case tExifKind::kDate:
      if (const std::optional<std::string> text = formatDate(std::get<unsigned>(value))) {
        setASCII(data, row.key, *text);
        return true;
      }
      return false;
    case tExifKind::kRational:
    case tExifKind::kExposure: {
      const double real = std::get<double>(value);
      const auto rational = row.kind == tExifKind::kExposure ? exposureRational(real) : overThousand(real);
      if (rational) setOne<Exiv2::URationalValue>(data, row.key, *rational);
      return rational.has_value();
    }
    case tExifKind::kSRational:
      if (const std::optional<Exiv2::Rational> rational = signedOverThousand(std::get<double>(value))) {
        setOne<Exiv2::RationalValue>(data, row.key, *rational);
        return true;
      }
      return false;
    case tExifKind::kShort: {
      const double real = std::round(std::get<double>(value));
      if (!(real >= 0 && real <= 65535)) return false;
      setOne<Exiv2::UShortValue>(data, row.key, u16(real));
      return true;
    }
    case tExifKind::kISO: {
      const std::string& text = std::get<std::string>(value);
      char* end = nullptr;
      const unsigned long speed = std::strtoul(text.c_str(), &end, 10);
      if (text.empty() || *end || speed > 65535 || !std::isdigit(u8(text[0]))) return false;
      setOne<Exiv2::UShortValue>(data, row.key, u16(speed));
      return true;
    }
    case tExifKind::kComment:
      setUndefined(data, row.key, Exiv2::undefined, encodeComment(std::get<std::string>(value), order));
      return true;
    case tExifKind::kLatitude:
      return writePosition(row, std::get<double>(value), 90, "NS", data);
    case tExifKind::kLongitude:
      return writePosition(row, std::get<double>(value), 180, "EW", data);
    case tExifKind::kFlash: {
      // Only whether it fired: the tag's other bits (mode, return light,
      // red-eye) stay as the camera wrote them.
      const Exiv2::Exifdatum* const datum = findDatum(data, row.key);
      const long others = datum && datum->count() > 0 ? datum->toLong(0) & ~1L & 0xFFFF : 0;
      setOne<Exiv2::UShortValue>(data, row.key, u16(others | (std::get<bool>(value) ? 1 : 0)));
      return true;
    }
    case tExifKind::kAltitude: {
      const double altitude = std::get<double>(value);
      const std::optional<Exiv2::URational> rational = overThousand(std::fabs(altitude));
      if (!rational) return false;
      setOne<Exiv2::URationalValue>(data, row.key, *rational);
      setUndefined(data, row.referenceKey, Exiv2::unsignedByte, std::string(1, altitude < 0 ? '\1' : '\0'));
      return true;
    }
  }
  return false;
}

bool holdsImageData(const Exiv2::ExifData& data) {
  return std::any_of(std::begin(kImageDataKeys), std::end(kImageDataKeys),
                     [&](const char* key) { return findDatum(data, key) != nullptr; });
}

Exiv2::ByteOrder decode(const u8* structure, size_t size, Exiv2::ExifData* data) {
  muteExiv2Log();
  return Exiv2::ExifParser::decode(*data, structure, u32(size));
}

typedef std::vector<const tExifField*> tWrittenRows;

// Whether an encoded structure reads as `data` in every written row.
bool holdsWrittenRows(const std::vector<u8>& encoded, const Exiv2::ExifData& data, Exiv2::ByteOrder order,
                      const tWrittenRows& written) {
  Exiv2::ExifData decoded;
  if (encoded.empty() || decode(encoded.data(), encoded.size(), &decoded) != order) return false;
  return std::all_of(written.begin(), written.end(), [&](const tExifField* row) {
    return readValue(*row, decoded, order) == readValue(*row, data, order);
  });
}

// The structure encoded with `data`: Exiv2 updates a copy in place where
// the layout allows and lays it out anew elsewhere, from the structure and
// the tags. On some damaged structures it reports success and leaves
// values where they were; the structure is then laid out from the tags
// alone, which still hold everything Exiv2 read. False when neither form
// holds the written values.
bool encode(const std::vector<u8>& structure, Exiv2::ByteOrder order, const Exiv2::ExifData& data,
            const tWrittenRows& written, std::vector<u8>* out) {
  *out = structure;
  Exiv2::Blob rewritten;
  if (Exiv2::ExifParser::encode(rewritten, out->data(), u32(out->size()), order, data) != Exiv2::wmNonIntrusive)
    out->assign(rewritten.begin(), rewritten.end());
  if (holdsWrittenRows(*out, data, order, written)) return true;
  rewritten.clear();
  Exiv2::ExifParser::encode(rewritten, order, data);
  out->assign(rewritten.begin(), rewritten.end());
  return holdsWrittenRows(*out, data, order, written);
}

// What `body` answers; kcomFailure for what Exiv2 throws at damage it
// cannot step over, with error 1000 when memory ran out.
template <class Body>
tResultCode guarded(Body body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    uerNoError(1000);
    return kcomFailure;
  } catch (const std::exception&) {
    return kcomFailure;
  }
}

}  // namespace

const tFieldEntry3 g_exfFieldEntries[] = {
    {g_fidCameraManufacturer, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCameraModel, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCreatingSoftware, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidImageOrientation, 3, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidLensModel, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFlashFired, 1, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDateCaptured, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDateTimeOriginal, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDateTimeDigitized, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidExposureTime, 3, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFNumber, 3, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidExposureBias, 3, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFocalLength, 3, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFocalLength35mmFilm, 3, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidISOSpeed, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidUserComment, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidGPSLatitude, 3, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidGPSLongitude, 3, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidGPSAltitude, 3, 0x28, 0, 0, 0, nullptr, 0, nullptr},
};
const unsigned long g_exfFieldEntryCount = std::size(g_exfFieldEntries);

bool exfIsTIFFHeader(const u8* bytes, size_t size) {
  return size >= 4 && (std::memcmp(bytes, "II*\0", 4) == 0 || std::memcmp(bytes, "MM\0*", 4) == 0);
}

tResultCode exfReadFields(const u8* structure, size_t size, IAssetInformation* info) {
  if (!exfIsTIFFHeader(structure, size) || size > std::numeric_limits<u32>::max()) return kcomFailure;
  return guarded([&] {
    Exiv2::ExifData data;
    const Exiv2::ByteOrder order = decode(structure, size, &data);
    for (const tExifField& row : kExifFields) {
      if (const std::optional<tFieldValue> value = readValue(row, data, order)) setInformationValue(row, *value, info);
    }
    return kcomSuccess;
  });
}

tResultCode exfWriteFields(IAssetInformation* info, std::vector<u8>* structure, bool* changed) {
  *changed = false;
  if (!exfIsTIFFHeader(structure->data(), structure->size()) || structure->size() > std::numeric_limits<u32>::max())
    return kcomFailure;
  return guarded([&] {
    Exiv2::ExifData data;
    const Exiv2::ByteOrder order = decode(structure->data(), structure->size(), &data);
    tWrittenRows written;
    for (const tExifField& row : kExifFields) {
      if (!row.written) continue;
      const std::optional<tFieldValue> value = informationValue(row, info);
      if (value && *value != readValue(row, data, order) && writeValue(row, *value, data, order))
        written.push_back(&row);
    }
    if (written.empty()) return kcomSuccess;
    std::vector<u8> encoded;
    if (holdsImageData(data) || !encode(*structure, order, data, written, &encoded)) return kcomFailure;
    structure->swap(encoded);
    *changed = true;
    return kcomSuccess;
  });
}
