// The ICC profile reader (ICCProfile.h): the header, the tag table and the
// text tags that name a profile.

#include "ICCProfile.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>

#include "FourCharCode.h"
#include "ValueHelpers.h"
#include "oiuTime.h"
#include "uerErrors.h"

namespace {

static_assert(std::endian::native == std::endian::little, "profile numbers are swapped from big-endian");
static_assert(sizeof(tICCProfileHeader) == 128 && offsetof(tICCProfileHeader, attributes) == 56 &&
              offsetof(tICCProfileHeader, creator) == 80);
static_assert(sizeof(tICCTagEntry) == 12);

constexpr u32 kProfileSignature = "acsp"_4cc;
constexpr u32 kDescriptionTag = "desc"_4cc;
constexpr u32 kTextDescriptionType = "desc"_4cc;
constexpr u32 kMultiLocalizedType = "mluc"_4cc;
constexpr unsigned kBufferSize = 32768;
constexpr u64 kHeaderSize = 128;
constexpr u64 kTagEntrySize = 12;
constexpr int kSwap = 1;

void swapHeader(tICCProfileHeader* header) {
  for (u32* field : {&header->size, &header->cmmType, &header->deviceClass, &header->colorSpace,
                     &header->connectionSpace, &header->signature, &header->platform, &header->flags,
                     &header->manufacturer, &header->model, &header->renderingIntent, &header->illuminant[0],
                     &header->illuminant[1], &header->illuminant[2], &header->creator}) {
    *field = swap32(*field);
  }
  swap16Array(header->dateTime, 6);
  header->attributes = swap64(header->attributes);
}

// The text of `count` big-endian UTF-16 units at the reader's position, a
// leading byte-order mark (either way round) dropped.
bool readUnicode(CBaseDL* reader, u64 count, CXString* text) {
  if (count == 0) return true;
  const std::unique_ptr<u16[]> units(new (std::nothrow) u16[count]);
  if (!units || !reader->read(units.get(), count * 2)) return false;
  for (u64 i = 0; i < count; ++i) units[i] = swap16(units[i]);
  const u64 skip = units[0] == 0xFEFF || units[0] == 0xFFFE ? 1 : 0;
  text->setUChars(units.get() + skip, u32(count - skip), 0);
  return true;
}

// The ASCII part of a 'desc' tag: `count` bytes, ending at the first zero;
// UTF-8 behind a UTF-8 byte-order mark, else the system's multibyte text.
bool readASCII(CBaseDL* reader, u64 count, CXString* text) {
  const std::unique_ptr<char[]> bytes(new (std::nothrow) char[count + 1]);
  if (!bytes || !reader->read(bytes.get(), count)) return false;
  bytes[count] = 0;
  const bool marked = count >= 4 && std::memcmp(bytes.get(), "\xEF\xBB\xBF", 3) == 0;
  text->setChars(bytes.get() + (marked ? 3 : 0));
  return true;
}

// A 'desc' tag after its type: 4 reserved bytes, the ASCII count and
// bytes, a 4-byte Unicode language code, the Unicode count and units (which
// replace the ASCII text when there are any). Every part must lie within
// the `size` bytes of the tag.
bool readTextDescription(CBaseDL* reader, u64 size, CXString* text) {
  u32 asciiCount = 0, unicodeCount = 0;
  if (size < 12 || !reader->skipBytes(4) || !reader->readUInt32(&asciiCount, kSwap)) return false;
  if (u64(asciiCount) + 20 > size) return false;
  if (asciiCount > 0 && !readASCII(reader, asciiCount, text)) return false;
  if (!reader->skipBytes(4) || !reader->readUInt32(&unicodeCount, kSwap)) return false;
  if (u64(asciiCount) + 20 + 2 * u64(unicodeCount) > size) return false;
  return readUnicode(reader, unicodeCount, text);
}

// An 'mluc' tag after its type: 4 reserved bytes, the record count and
// size, then the records; the first record's text is taken whatever its
// language. Its length and offset (from the tag's start) must keep it
// within the `size` bytes of the tag.
bool readMultiLocalized(CBaseDL* reader, u64 tagStart, u64 size, CXString* text) {
  u32 records = 0, recordSize = 0, length = 0, offset = 0;
  if (size < 28 || !reader->skipBytes(4) || !reader->readUInt32(&records, kSwap) ||
      !reader->readUInt32(&recordSize, kSwap) || !reader->skipBytes(4) || !reader->readUInt32(&length, kSwap) ||
      !reader->readUInt32(&offset, kSwap)) {
    return false;
  }
  if (records == 0 || u64(offset) + length > size) return false;
  const u64 resume = reader->getPos();
  const bool read = reader->setPos(tagStart + offset) && readUnicode(reader, length / 2, text);
  return reader->setPos(resume) && read;
}

}  // namespace

CICCProfile::~CICCProfile() { close(); }

template <class Open>
int CICCProfile::openWith(u64 offset, Open open) {
  CuerSilentScope silent;
  close();
  if (!open()) return 0;
  m_open = true;
  m_baseOffset = offset;
  if (readProfileHeader()) return 1;
  close();
  return 0;
}

int CICCProfile::initialize(IAssetAccess* access) {
  return openWith(0, [&] { return access && openStream(access, 0, kBufferSize); });
}

int CICCProfile::initialize(IDataStream* stream, u64 offset) {
  return openWith(offset, [&] { return stream && setStream(stream, 0, kBufferSize); });
}

int CICCProfile::initialize(void* data, u32 size, int flag) {
  return openWith(0, [&] { return (data || size == 0) && setData(static_cast<u8*>(data), size, flag); });
}

void CICCProfile::close() {
  if (m_open) closeStream();
  m_open = false;
  m_baseOffset = 0;
  m_header = tICCProfileHeader{};
}

int CICCProfile::readProfileHeader() {
  if (!m_open || !setPos(m_baseOffset) || !read(&m_header, kHeaderSize)) return 0;
  if (m_swap) swapHeader(&m_header);
  return m_header.signature == kProfileSignature && m_header.version[0] > 1;
}

int CICCProfile::getNumTagEntries(u32* count) {
  CuerSilentScope silent;
  return m_open && setPos(m_baseOffset + kHeaderSize) && readUInt32(count, m_swap);
}

int CICCProfile::readTagEntry(tICCTagEntry* entry) {
  CuerSilentScope silent;
  return m_open && readUInt32(&entry->signature, m_swap) && readUInt32(&entry->offset, m_swap) &&
         readUInt32(&entry->size, m_swap);
}

u64 CICCProfile::bytesFrom(u64 offset) {
  unsigned long long dataSize = 0;
  if (!getSize(&dataSize) || dataSize < m_baseOffset) return 0;
  const u64 profileSize = std::min<u64>(m_header.size, dataSize - m_baseOffset);
  return offset < profileSize ? profileSize - offset : 0;
}

int CICCProfile::getProfileName(CXString* name) {
  CuerSilentScope silent;
  u32 count = 0;
  if (!getNumTagEntries(&count)) return 0;
  // A count beyond what the profile holds would walk on into whatever
  // follows an embedded profile.
  const u64 entries = std::min<u64>(count, bytesFrom(kHeaderSize + 4) / kTagEntrySize);
  for (u64 i = 0; i < entries; ++i) {
    tICCTagEntry entry;
    if (!readTagEntry(&entry)) return 0;
    if (entry.signature != kDescriptionTag) continue;
    const u64 size = std::min<u64>(entry.size, bytesFrom(entry.offset));
    return setPos(m_baseOffset + entry.offset) && getStringValueFromEntryData(this, size, name);
  }
  return 1;
}

int CICCProfile::getProfileCreationDate(u32* time) {
  if (!m_open) return 0;
  const u16* const parts = m_header.dateTime;
  struct tm local = {};
  local.tm_year = parts[0] - 1900;
  local.tm_mon = parts[1] - 1;
  local.tm_mday = parts[2];
  local.tm_hour = parts[3];
  local.tm_min = parts[4];
  local.tm_sec = parts[5];
  local.tm_wday = local.tm_yday = local.tm_isdst = -1;
  *time = oiuTMToTime(&local);
  return 1;
}

int CICCProfile::getColorSyncProfile(void** profile) {
  *profile = nullptr;
  return 0;
}

void CICCProfile::releaseColorSyncProfile() {}

int CICCProfile::getStringValueFromEntryData(CBaseDL* reader, u64 size, CXString* out) {
  CuerSilentScope silent;
  const u64 tagStart = reader->getPos();
  u32 type = 0;
  if (size < 4 || !reader->readUInt32(&type, kSwap)) return 0;
  CXString text;
  bool read = false;
  if (type == kTextDescriptionType) {
    read = readTextDescription(reader, size, &text);
  } else if (type == kMultiLocalizedType) {
    read = readMultiLocalized(reader, tagStart, size, &text);
  }
  if (!read || text.isEmpty()) return 0;
  *out = text;
  return 1;
}

int CICCProfile::getStringValueFromEntryData(const u8* data, u32 size, CXString* out) {
  CBaseDL* const reader = new (std::nothrow) CBaseDL;
  if (!reader) return 0;
  // Not owned and never written: the reader only reads the block.
  const int decoded = reader->setData(const_cast<u8*>(data), size, 0) && getStringValueFromEntryData(reader, size, out);
  reader->ExternalRelease();
  return decoded;
}

int CICCProfile::getCMColorSpace(tICCColorSpace space, u32* out) {
  switch (space) {
    case 2:
    case 17:
      *out = 8456;
      break;
    case 6:
      *out = 8449;
      break;
    case 7:
      *out = 10250;
      break;
    case 10:
      *out = 2050;
      break;
    default:
      *out = 0;
  }
  return 1;
}

CXString iccProfileNameOf(const void* data, u32 size) {
  CXString name;
  CICCProfile* const reader = new (std::nothrow) CICCProfile;
  if (!reader) return name;
  // The memory form reads the caller's block in place and never writes it.
  if (reader->initialize(const_cast<void*>(data), size, 0)) reader->getProfileName(&name);
  reader->ExternalRelease();
  return name;
}
