// CPropVariant: one value of a property set as this library holds it, and
// CPropSpec, which names a property by id or by dictionary name; with the
// accessors the Office readers take values through and the routines that
// map a set's Windows code page to the base library's encodings.
//
// Integers are held widened: every signed type as type 20 (64-bit
// signed), every unsigned type as 21, single floats as doubles (5). A value
// owns its buffers; clear() and the destructor free them and leave it
// empty (type 0). The accessors answer 1 when the value has a fitting type
// and 0 otherwise, leaving their output untouched on 0.

#ifndef PROP_VARIANT_H
#define PROP_VARIANT_H

#include <memory>

#include "CXString.h"
#include "OrvanTypes.h"

class CByteReader;
class IStructPropertyStorage;

// Variant type codes, as the stream holds them.
constexpr u32 kSSTVariantEmpty = 0;
constexpr u32 kSSTVariantNull = 1;
constexpr u32 kSSTVariantDouble = 5;
constexpr u32 kSSTVariantBool = 11;
constexpr u32 kSSTVariantInt64 = 20;
constexpr u32 kSSTVariantUInt64 = 21;
constexpr u32 kSSTVariantString = 30;
constexpr u32 kSSTVariantUnicodeString = 31;
constexpr u32 kSSTVariantFiletime = 64;
constexpr u32 kSSTVariantBlob = 65;
constexpr u32 kSSTVariantClipboard = 71;
constexpr u32 kSSTVariantVector = 0x1000;
constexpr u32 kSSTVariantVectorOfVariants = 0x100C;
constexpr u32 kSSTVariantVectorOfStrings = 0x101E;

// Clipboard format tags of thumbnails: a Windows clipboard format, then a
// Macintosh one.
constexpr u32 kSSTClipboardWindows = 0xFFFFFFFF;
constexpr u32 kSSTClipboardMacintosh = 0xFFFFFFFE;

class CPropVariant {
 public:
  CPropVariant() = default;
  CPropVariant(const CPropVariant&) = delete;
  CPropVariant& operator=(const CPropVariant&) = delete;
  virtual ~CPropVariant() = default;

  // Frees every buffer and makes the value empty.
  void clear();

  // Reads one typed value at the reader's position: the 32-bit type field,
  // then its data. Answers 1, or 0 for a type this library does not read, a
  // length that the bytes left cannot hold, a vector of variants inside a
  // vector of variants, or short bytes; on 0 the value is empty. A string
  // of count 0 reads as an empty value.
  int setPropVariant(CByteReader& reader);

  // The code page a set reports for its id 1.
  void setCodePage(u16 codePage);

  u32 getType() const { return m_type; }

  // Type 30 converted with `encoding`'s converter (CXString encodings), or
  // type 31 as it is; fails for an encoding the base library does not list.
  int getPropertyStringValue(tMultiByteEncoding encoding, CXString* text) const;
  // Type 20 within the 32-bit signed range, or 21 at most 0xFFFFFFFF; the
  // low 32 bits.
  int getPropertyInt32Value(int* value) const;
  int getPropertyUInt32Value(unsigned* value) const;
  int getPropertyInt64Value(long long* value) const;
  int getPropertyUInt64Value(unsigned long long* value) const;
  // Type 5, or 20 and 21 converted from their 64 bits read as signed.
  int getPropertyFloatValue(double* value) const;
  // Type 11 stored as -1, 0 or 1; 1 for non-zero.
  int getPropertyBoolValue(int* value) const;
  int getPropertyFiletimeValue(unsigned long long* value) const;
  // Type 65; the bytes stay owned by the value.
  int getPropertyBlobValue(const u8** data, u32* size) const;

  // Thumbnails (type 71) by clipboard format: a device-independent bitmap,
  // a metafile picture or an enhanced metafile under the Windows tag, a
  // PICT under the Macintosh tag.
  int containsDIBPreview() const;
  int containsWMFPreview() const;
  int containsEMFPreview() const;
  int containsPICTPreview() const;
  // The bitmap or picture after the data's 4-byte clipboard format.
  int getDIBPreviewData(const u8** data, u32* size) const;
  int getPICTPreviewData(const u8** data, u32* size) const;
  // Metafile thumbnails are recognised but never handed out: always 0.
  int getWMFPreviewData(const u8** data, u32* size) const;
  int getEMFPreviewData(const u8** data, u32* size) const;

  // Type 0x100C: its elements.
  u32 getVectorCount() const { return m_type == kSSTVariantVectorOfVariants ? m_vectorCount : 0; }
  const CPropVariant* getVectorElement(u32 index) const;
  // Type 0x101E: element `index`'s bytes up to its terminator, which are
  // followed by a zero byte; null past the end.
  u32 getStringVectorCount() const { return m_type == kSSTVariantVectorOfStrings ? m_stringCount : 0; }
  const char* getStringVectorElement(u32 index, u32* length) const;

 private:
  // A string's bytes and their length up to the first zero; the buffer has
  // one zero byte more than the stream gave.
  struct tBytes {
    std::unique_ptr<char[]> data;
    u32 length = 0;
  };

  // The type field and its data; an element of a vector (`inVector`) may
  // not be a vector of variants itself.
  int readTyped(CByteReader& reader, bool inVector);
  int readValue(CByteReader& reader, u32 type, bool inVector);
  int readString(CByteReader& reader);
  int readUnicodeString(CByteReader& reader);
  int readBlob(CByteReader& reader);
  int readClipboard(CByteReader& reader);
  int readVariantVector(CByteReader& reader);
  int readStringVector(CByteReader& reader);
  // Whether the value is clipboard data under `tag` whose first four bytes
  // (inside the data) equal `format`.
  int clipboardStartsWith(u32 tag, const u8* format) const;
  // The data after its clipboard format, when `contained`.
  int previewData(int contained, const u8** data, u32* size) const;

  u32 m_type = kSSTVariantEmpty;
  int16_t m_bool = 0;
  int64 m_int64 = 0;
  u64 m_uint64 = 0;
  double m_double = 0;
  u32 m_filetimeLow = 0;
  u32 m_filetimeHigh = 0;
  u32 m_blobSize = 0;
  std::unique_ptr<u8[]> m_blob;
  // Counts the format tag, as the stream does.
  u32 m_clipboardSize = 0;
  u32 m_clipboardTag = 0;
  std::unique_ptr<u8[]> m_clipboard;
  tBytes m_string;
  std::unique_ptr<unsigned short[]> m_unicode;
  u32 m_unicodeLength = 0;
  u32 m_stringCount = 0;
  std::unique_ptr<tBytes[]> m_strings;
  u32 m_vectorCount = 0;
  std::unique_ptr<CPropVariant[]> m_vector;
};

// Names a property: by id (kind 1) or by its dictionary name (kind 0).
class CPropSpec {
 public:
  static constexpr u32 kByName = 0;
  static constexpr u32 kById = 1;

  CPropSpec() = default;
  explicit CPropSpec(u32 id) { setPropSpecID(id); }
  explicit CPropSpec(const CXString& name) { setPropSpecName(name); }

  void setPropSpecID(u32 id);
  void setPropSpecName(const CXString& name);

  u32 kind = kById;
  u32 propid = 0;
  CXString name;
};

// Fills `count` specifiers by the ids of `ids`; returns `count`.
u32 initPropSpecsFromIDs(u32 count, const u32* ids, CPropSpec* specs);

// The base library's encoding of a Windows code page, for the ten code
// pages property sets are read in: 1, or 0 for any other.
int mapCodePage(u32 codePage, tMultiByteEncoding* encoding);
// The encoding of `set`'s code page (its property 1): 0 when it cannot be
// read, is 0, does not fit 32 bits or is not among the ten.
int getCodePage(IStructPropertyStorage* set, tMultiByteEncoding* encoding);
// `bytes` up to their zero terminator in `encoding`: 0 for null or empty
// bytes and for an encoding the base library does not list.
int getUnicode(tMultiByteEncoding encoding, const char* bytes, CXString* text);

#endif  // PROP_VARIANT_H
