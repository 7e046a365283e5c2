// Values of property sets, read from their bytes, and their accessors
// (PropVariant.h). Every count and length from the stream is compared with
// the bytes left before it sizes anything, so a short stream cannot ask
// for more memory than it holds.

#include "PropVariant.h"

#include <bit>
#include <cstring>
#include <new>

#include "CByteReader.h"
#include "IStructPropertyStorage.h"
#include "uerErrors.h"

namespace {

// Turns the bytes of a property value into one typed CPropVariant and hands it out through
// accessors. readTyped() empties the value, reads the type field and lets readValue() choose a
// reader, which records the type after taking the data; a failure clears everything again. The
// accessors test the recorded type before they use a buffer, so type and data must change
// together. The free functions at the end fill property specifiers and turn a set's code page into
// the encoding that the string accessors need.
constexpr u32 kOutOfMemory = 1000;
// Stored type codes that are read into a wider held type.
constexpr u32 kStoredInt16 = 2;
constexpr u32 kStoredInt32 = 3;
constexpr u32 kStoredFloat = 4;
constexpr u32 kStoredInt8 = 16;
constexpr u32 kStoredUInt8 = 17;
constexpr u32 kStoredUInt16 = 18;
constexpr u32 kStoredUInt32 = 19;
// Types 22 and 23 are read exactly like 3 and 19, as 32 bits signed and unsigned.
constexpr u32 kStoredInt = 22;
constexpr u32 kStoredUInt = 23;
// Windows clipboard formats of thumbnails.
constexpr u32 kClipboardDIB = 8;
constexpr u32 kClipboardMetafile = 3;
constexpr u32 kClipboardEnhancedMetafile = 14;
// The smallest element of a vector: its 32-bit type field or length.
constexpr u64 kVectorElementMinimum = 4;

// The trailing () value-initialises the block, so characters and units start as zero; the string
// readers rely on this for their terminator. Failure gives null instead of an exception, after
// kOutOfMemory has been passed to uerNoError().
template <class T>
std::unique_ptr<T[]> allocate(u64 count) {
  std::unique_ptr<T[]> block(new (std::nothrow) T[size_t(count)]());
  if (!block) uerNoError(kOutOfMemory);
  return block;
}

// The next `count` bytes as a zero-terminated buffer; the reader has
// been checked to hold them.
int readBytes(CByteReader& reader, u32 count, std::unique_ptr<char[]>* bytes, u32* length) {
  *bytes = allocate<char>(u64(count) + 1);
  // A count of 0 still allocates one zero byte, so an empty element of a string vector has a
  // non-null buffer.
  if (!*bytes) return 0;
  reader.copyBytes(bytes->get(), count);
  *length = u32(strnlen(bytes->get(), count));
  return 1;
}

// The name is taken by reference to its array so that sizeof gives 64 here and not the size of a
// pointer.
int encodingName(tMultiByteEncoding encoding, char (&name)[64]) {
  return CXString::getEncodingAlias(encoding, name, sizeof name);
}

}  // namespace

// Resets every field, not just those of the current type, because readTyped() depends on a blank
// value: readUnicodeString(), for one, counts m_unicodeLength up from 0. A field added to the
// class needs its reset here too. Dropping m_vector destroys its elements and with them their
// buffers.
void CPropVariant::clear() {
  m_type = kSSTVariantEmpty;
  m_bool = 0;
  m_int64 = 0;
  m_uint64 = 0;
  m_double = 0;
  m_filetimeLow = m_filetimeHigh = 0;
  m_blobSize = 0;
  m_blob.reset();
  m_clipboardSize = m_clipboardTag = 0;
  m_clipboard.reset();
  m_string = tBytes();
  m_unicode.reset();
  m_unicodeLength = 0;
  m_stringCount = 0;
  m_strings.reset();
  m_vectorCount = 0;
  m_vector.reset();
}

int CPropVariant::setPropVariant(CByteReader& reader) { return readTyped(reader, false); }

int CPropVariant::readTyped(CByteReader& reader, bool inVector) {
  clear();
  const u32 type = reader.readLE32();
  // The first ok() keeps a type field that was cut short from being interpreted. The second
  // catches short data in the fixed-size cases of readValue(), which do not check the reader
  // themselves.
  if (reader.ok() && readValue(reader, type, inVector) && reader.ok()) return 1;
  // A reader may have filled a buffer or set a count before it failed, so the partial value is
  // dropped.
  clear();
  return 0;
}

// Held as type 21, the form an unsigned integer from the stream takes, so that
// getPropertyUInt32Value() accepts it in getCodePage().
void CPropVariant::setCodePage(u16 codePage) {
  clear();
  m_type = kSSTVariantUInt64;
  m_uint64 = codePage;
}

// The signed integer cases break to the shared end, which records type 20; the other cases record
// their own type or leave that to the reader they call. The value must be blank on entry, as
// readTyped() leaves it.
int CPropVariant::readValue(CByteReader& reader, u32 type, bool inVector) {
  switch (type) {
    case kSSTVariantEmpty:
    case kSSTVariantNull:
      m_type = type;
      return 1;
    case kStoredInt8:
      // The cast to the narrow signed type comes before the widening, so that the sign is kept:
      // byte 0xFF becomes -1, not 255.
      m_int64 = int8_t(reader.readU8());
      break;
    case kStoredInt16:
      m_int64 = int16_t(reader.readLE16());
      break;
    case kStoredInt32:
    case kStoredInt:
      m_int64 = int32(reader.readLE32());
      break;
    case kSSTVariantInt64:
      m_int64 = int64(reader.readLE64());
      break;
    case kStoredUInt8:
      m_uint64 = reader.readU8();
      m_type = kSSTVariantUInt64;
      return 1;
    case kStoredUInt16:
      m_uint64 = reader.readLE16();
      m_type = kSSTVariantUInt64;
      return 1;
    case kStoredUInt32:
    case kStoredUInt:
      m_uint64 = reader.readLE32();
      m_type = kSSTVariantUInt64;
      return 1;
    case kSSTVariantUInt64:
      m_uint64 = reader.readLE64();
      m_type = kSSTVariantUInt64;
      return 1;
    case kStoredFloat:
      m_double = std::bit_cast<float>(reader.readLE32());
      m_type = kSSTVariantDouble;
      return 1;
    case kSSTVariantDouble:
      m_double = std::bit_cast<double>(reader.readLE64());
      m_type = kSSTVariantDouble;
      return 1;
    case kSSTVariantBool:
      m_bool = int16_t(reader.readLE16());
      m_type = kSSTVariantBool;
      return 1;
    case kSSTVariantFiletime:
      m_filetimeLow = reader.readLE32();
      m_filetimeHigh = reader.readLE32();
      m_type = kSSTVariantFiletime;
      return 1;
    case kSSTVariantString:
      return readString(reader);
    case kSSTVariantUnicodeString:
      return readUnicodeString(reader);
    case kSSTVariantBlob:
      return readBlob(reader);
    case kSSTVariantClipboard:
      return readClipboard(reader);
    case kSSTVariantVectorOfVariants:
      // Documents use one level of vector; deeper nesting would let a
      // small stream recurse without bound.
      return inVector ? 0 : readVariantVector(reader);
    case kSSTVariantVectorOfStrings:
      return readStringVector(reader);
    default:
      return 0;
  }
  m_type = kSSTVariantInt64;
  return 1;
}

int CPropVariant::readString(CByteReader& reader) {
  const u32 count = reader.readLE32();
  if (reader.failed() || count > reader.left()) return 0;
  // Succeeds with the type still empty, so the string accessor answers 0 for such a value.
  if (count == 0) return 1;
  if (!readBytes(reader, count, &m_string.data, &m_string.length)) return 0;
  m_type = kSSTVariantString;
  return 1;
}

int CPropVariant::readUnicodeString(CByteReader& reader) {
  const u32 count = reader.readLE32();
  // Widened before doubling: a count of 0x80000000 would wrap to 0 in 32 bits and pass the check.
  if (reader.failed() || u64(count) * 2 > reader.left()) return 0;
  if (count == 0) return 1;
  // The extra unit stays zero and ends the text even when the stream stores no terminator.
  m_unicode = allocate<unsigned short>(u64(count) + 1);
  if (!m_unicode) return 0;
  for (u32 i = 0; i < count; ++i) m_unicode[i] = reader.readLE16();
  while (m_unicodeLength < count && m_unicode[m_unicodeLength]) ++m_unicodeLength;
  m_type = kSSTVariantUnicodeString;
  return 1;
}

int CPropVariant::readBlob(CByteReader& reader) {
  const u32 size = reader.readLE32();
  if (reader.failed() || size > reader.left()) return 0;
  // Unlike a string of count 0, an empty blob keeps its type: getPropertyBlobValue() then answers
  // 1 with a null pointer and size 0.
  if (size) {
    m_blob = allocate<u8>(size);
    if (!m_blob) return 0;
    reader.copyBytes(m_blob.get(), size);
  }
  m_blobSize = size;
  m_type = kSSTVariantBlob;
  return 1;
}

int CPropVariant::readClipboard(CByteReader& reader) {
  const u32 size = reader.readLE32();
  // The size counts the format tag.
  if (reader.failed() || size < 4) return 0;
  const u32 tag = reader.readLE32();
  // Cannot wrap, since size is at least 4 here. A size of exactly 4 is a tag without data and
  // leaves m_clipboard null.
  const u32 dataSize = size - 4;
  if (reader.failed() || dataSize > reader.left()) return 0;
  if (dataSize) {
    m_clipboard = allocate<u8>(dataSize);
    if (!m_clipboard) return 0;
    reader.copyBytes(m_clipboard.get(), dataSize);
  }
  m_clipboardSize = size;
  m_clipboardTag = tag;
  m_type = kSSTVariantClipboard;
  return 1;
}

int CPropVariant::readVariantVector(CByteReader& reader) {
  const u32 count = reader.readLE32();
  // Dividing the bytes left avoids overflow in a product: with 100 bytes left, at most 25 elements
  // are accepted.
  if (reader.failed() || count > reader.left() / kVectorElementMinimum) return 0;
  if (count) {
    m_vector = allocate<CPropVariant>(count);
    if (!m_vector) return 0;
  }
  m_vectorCount = count;
  for (u32 i = 0; i < count; ++i) {
    // Each element reads its own type field from the shared reader, so one bad element leaves the
    // position of the next unknown and fails the whole vector.
    if (!m_vector[i].readTyped(reader, true)) return 0;
  }
  // Recorded last: until then getVectorCount() answers 0, whatever m_vectorCount holds.
  m_type = kSSTVariantVectorOfVariants;
  return 1;
}

int CPropVariant::readStringVector(CByteReader& reader) {
  const u32 count = reader.readLE32();
  if (reader.failed() || count > reader.left() / kVectorElementMinimum) return 0;
  if (count) {
    m_strings = allocate<tBytes>(count);
    if (!m_strings) return 0;
  }
  m_stringCount = count;
  for (u32 i = 0; i < count; ++i) {
    const u32 size = reader.readLE32();
    // The count was checked against the smallest possible elements only, so each length needs its
    // own check against what is left by now.
    if (reader.failed() || size > reader.left()) return 0;
    if (!readBytes(reader, size, &m_strings[i].data, &m_strings[i].length)) return 0;
  }
  m_type = kSSTVariantVectorOfStrings;
  return 1;
}

// ---- Accessors

int CPropVariant::getPropertyStringValue(tMultiByteEncoding encoding, CXString* text) const {
  // Unicode text needs no converter, so the encoding is not looked at and an unlisted one does no
  // harm here.
  if (m_type == kSSTVariantUnicodeString) {
    text->setUChars(m_unicode.get(), m_unicodeLength, 0);
    return 1;
  }
  char name[64];
  if (m_type != kSSTVariantString || !encodingName(encoding, name)) return 0;
  text->setChars(m_string.data.get(), m_string.length, name);
  return 1;
}

// Shares the range test of the unsigned accessor and reinterprets its bits: a stored -1 passes
// through as 0xFFFFFFFF and comes back as -1, and so does an unsigned 0xFFFFFFFF.
int CPropVariant::getPropertyInt32Value(int* value) const {
  unsigned bits = 0;
  if (!getPropertyUInt32Value(&bits)) return 0;
  *value = int(bits);
  return 1;
}

int CPropVariant::getPropertyUInt32Value(unsigned* value) const {
  // The range depends on the held type: 3000000000 fits when held as type 21 but not as type 20,
  // whose limit is 2147483647.
  const bool fits = (m_type == kSSTVariantInt64 && m_int64 >= INT32_MIN && m_int64 <= INT32_MAX) ||
                    (m_type == kSSTVariantUInt64 && m_uint64 <= UINT32_MAX);
  if (!fits) return 0;
  *value = m_type == kSSTVariantInt64 ? unsigned(m_int64) : unsigned(m_uint64);
  return 1;
}

int CPropVariant::getPropertyInt64Value(long long* value) const {
  unsigned long long bits = 0;
  if (!getPropertyUInt64Value(&bits)) return 0;
  *value = static_cast<long long>(bits);
  return 1;
}

// A signed value passes with its bits unchanged, so -1 gives 0xFFFFFFFFFFFFFFFF;
// getPropertyInt64Value() relies on this to get the sign back.
int CPropVariant::getPropertyUInt64Value(unsigned long long* value) const {
  if (m_type == kSSTVariantInt64) {
    *value = static_cast<unsigned long long>(m_int64);
  } else if (m_type == kSSTVariantUInt64) {
    *value = m_uint64;
  } else {
    return 0;
  }
  return 1;
}

int CPropVariant::getPropertyFloatValue(double* value) const {
  if (m_type == kSSTVariantDouble) {
    *value = m_double;
    return 1;
  }
  long long bits = 0;
  if (!getPropertyInt64Value(&bits)) return 0;
  *value = double(bits);
  return 1;
}

int CPropVariant::getPropertyBoolValue(int* value) const {
  // A stored 0xFFFF was read as -1 and counts as true; a value such as 2 is refused rather than
  // taken as true.
  if (m_type != kSSTVariantBool || m_bool < -1 || m_bool > 1) return 0;
  *value = m_bool != 0;
  return 1;
}

int CPropVariant::getPropertyFiletimeValue(unsigned long long* value) const {
  if (m_type != kSSTVariantFiletime) return 0;
  *value = u64(m_filetimeHigh) << 32 | m_filetimeLow;
  return 1;
}

int CPropVariant::getPropertyBlobValue(const u8** data, u32* size) const {
  if (m_type != kSSTVariantBlob) return 0;
  *data = m_blob.get();
  *size = m_blobSize;
  return 1;
}

int CPropVariant::clipboardStartsWith(u32 tag, const u8* format) const {
  // The format is the data's first four bytes, so the data (the size less
  // the tag) must hold them.
  return m_type == kSSTVariantClipboard && m_clipboardSize >= 8 && m_clipboard && m_clipboardTag == tag &&
         std::memcmp(m_clipboard.get(), format, 4) == 0;
}

namespace {

// Wraps the four bytes in a struct because a function cannot return a bare array.
struct tClipboardFormat {
  u8 bytes[4];
};

// Spells the format in the stream's little-endian order, so memcmp() works on any host: 8 becomes
// 08 00 00 00.
constexpr tClipboardFormat windowsFormat(u32 format) {
  return {{u8(format), u8(format >> 8), u8(format >> 16), u8(format >> 24)}};
}

constexpr tClipboardFormat kDIB = windowsFormat(kClipboardDIB);
constexpr tClipboardFormat kMetafile = windowsFormat(kClipboardMetafile);
constexpr tClipboardFormat kEnhancedMetafile = windowsFormat(kClipboardEnhancedMetafile);
constexpr tClipboardFormat kPICT = {{'P', 'I', 'C', 'T'}};

}  // namespace

int CPropVariant::containsDIBPreview() const { return clipboardStartsWith(kSSTClipboardWindows, kDIB.bytes); }

int CPropVariant::containsWMFPreview() const { return clipboardStartsWith(kSSTClipboardWindows, kMetafile.bytes); }

int CPropVariant::containsEMFPreview() const {
  return clipboardStartsWith(kSSTClipboardWindows, kEnhancedMetafile.bytes);
}

int CPropVariant::containsPICTPreview() const { return clipboardStartsWith(kSSTClipboardMacintosh, kPICT.bytes); }

// `contained` must come from a contains test on this same value. That test guarantees a buffer and
// a size of at least 8, without which the subtraction would wrap. A size of 48 covers 4 bytes of
// tag, 4 of format and 40 of picture.
int CPropVariant::previewData(int contained, const u8** data, u32* size) const {
  if (!contained) return 0;
  *data = m_clipboard.get() + 4;
  *size = m_clipboardSize - 8;
  return 1;
}

int CPropVariant::getDIBPreviewData(const u8** data, u32* size) const {
  return previewData(containsDIBPreview(), data, size);
}

int CPropVariant::getPICTPreviewData(const u8** data, u32* size) const {
  return previewData(containsPICTPreview(), data, size);
}

int CPropVariant::getWMFPreviewData(const u8**, u32*) const { return 0; }

int CPropVariant::getEMFPreviewData(const u8**, u32*) const { return 0; }

const CPropVariant* CPropVariant::getVectorElement(u32 index) const {
  // The count is 0 for any other type, so this one comparison checks both the type and the index.
  return index < getVectorCount() ? &m_vector[index] : nullptr;
}

const char* CPropVariant::getStringVectorElement(u32 index, u32* length) const {
  // On null the length is left unset, so callers must test the pointer first.
  if (index >= getStringVectorCount()) return nullptr;
  *length = m_strings[index].length;
  return m_strings[index].data.get();
}

// ---- Specifiers

void CPropSpec::setPropSpecID(u32 id) {
  // Each setter also resets the field of the other kind, so a reused specifier keeps no stale id
  // or name.
  kind = kById;
  propid = id;
  name = CXString();
}

void CPropSpec::setPropSpecName(const CXString& text) {
  kind = kByName;
  propid = 0;
  name = text;
}

u32 initPropSpecsFromIDs(u32 count, const u32* ids, CPropSpec* specs) {
  for (u32 i = 0; i < count; ++i) specs[i].setPropSpecID(ids[i]);
  return count;
}

// ---- Code pages

int mapCodePage(u32 codePage, tMultiByteEncoding* encoding) {
  static constexpr struct {
    u32 codePage;
    tMultiByteEncoding encoding;
  } kCodePages[] = {{437, 10437}, {850, 10850}, {852, 10852}, {932, 10932}, {1252, 11252},
                    {10000, 0},   {10001, 1},   {10007, 7},   {10029, 29},  {65001, 20100}};
  for (const auto& row : kCodePages) {
    if (row.codePage == codePage) {
      *encoding = row.encoding;
      return 1;
    }
  }
  return 0;
}

int getCodePage(IStructPropertyStorage* set, tMultiByteEncoding* encoding) {
  const CPropSpec codePageProperty(1u);
  CPropVariant value;
  unsigned codePage = 0;
  // The order matters: the value is examined only after a successful read, and codePage only after
  // the accessor has filled it.
  if (set->readMultiple(1, &codePageProperty, &value) != kcomSuccess || !value.getPropertyUInt32Value(&codePage) ||
      !codePage)
    return 0;
  return mapCodePage(codePage, encoding);
}

int getUnicode(tMultiByteEncoding encoding, const char* bytes, CXString* text) {
  char name[64];
  // The null test must precede the look at the first byte; `text` is not touched when any of the
  // three fails.
  if (!bytes || !*bytes || !encodingName(encoding, name)) return 0;
  text->setChars(bytes, u32(std::strlen(bytes)), name);
  return 1;
}
