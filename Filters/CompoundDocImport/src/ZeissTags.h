// The tag streams of Zeiss microscope images: typed values (a 16-bit type,
// then its payload), tag entries (a value, its tag id and attribute), the
// map of tag ids to the fields they fill, and the image header at the
// start of an image item's "Contents". All numbers are little-endian, and
// every value is read through one bounded reader over the stream's bytes.

#ifndef ZEISS_TAGS_H
#define ZEISS_TAGS_H

#include <vector>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "IPixmap.h"
#include "OrvanTypes.h"

class CByteReader;
struct _GUID;

// Value types.
constexpr u16 kZeissEmpty = 0;
constexpr u16 kZeissInt16 = 2;
constexpr u16 kZeissInt32 = 3;
constexpr u16 kZeissReal32 = 4;
constexpr u16 kZeissReal64 = 5;
constexpr u16 kZeissDate = 7;
constexpr u16 kZeissText = 8;
constexpr u16 kZeissObject = 9;
constexpr u16 kZeissBool = 11;
constexpr u16 kZeissInt8 = 16;
constexpr u16 kZeissUInt8 = 17;
constexpr u16 kZeissUInt16 = 18;
constexpr u16 kZeissUInt32 = 19;
constexpr u16 kZeissInt = 22;
constexpr u16 kZeissUInt = 23;
constexpr u16 kZeissText8 = 30;
constexpr u16 kZeissText16 = 31;
constexpr u16 kZeissBlob = 65;

// The version value that opens every tag stream.
constexpr u32 kZeissTagsVersion = 0x20001000;

class CTagEntry {
 public:
  CTagEntry() = default;
  CTagEntry(const CTagEntry&) = default;
  CTagEntry& operator=(const CTagEntry&) = default;
  virtual ~CTagEntry() = default;

  // Reads the value, the tag id and the attribute; false when any of them
  // cannot be read. A picture value leaves the reader just after the
  // bitmap's first two bytes, so that it normally ends its stream.
  bool readNextTagEntry(CByteReader& reader);

  u32 getTagId() const { return m_tagId; }
  u32 getAttribute() const { return m_attribute; }
  u16 getValueType() const { return m_type; }

  // Integers of 8 to 32 bits, taken as signed.
  bool getInt32Value(int* value) const;
  // Reals of 32 and 64 bits, and the integers.
  bool getFloat64Value(double* value) const;
  // Type 11 (non-zero is true) and the integers.
  bool getBoolValue(int* value) const;
  // An automation date (days since 1899-12-30) as local seconds since
  // 1970; false, leaving `value`, when it does not fit 32 bits.
  bool getDateValue(unsigned* value) const;
  // UTF-16 texts up to their terminating zero, 8-bit texts as UTF-8, else
  // an integer as "%d", else a real as "%.6f".
  bool getStringValue(CXString* value) const;
  // The picture of an object value of the picture class, with a reference.
  bool getPixmapValue(IPixmap** pixmap) const;

 private:
  u32 m_tagId = 0xFFFFFFFF;
  u32 m_attribute = 0;
  std::vector<u8> m_data;
  CInterfacePtr<IPixmap> m_picture;
  u16 m_type = 1;
};

// Reads one value of any type: its type, and its payload into `data` (when
// not null) or past it. An object value of the picture class decodes its
// bitmap into `picture` (when not null, a new reference) and keeps no data. False for an
// unknown type, a payload the bytes do not hold, or a class id cut short.
bool readValue(CByteReader& reader, u16* type, std::vector<u8>* data, IPixmap** picture);

// Reads a value that must be of `type` into `out`: 1, 2, 4 or 8 bytes by
// the type, for type 65 a 32-bit count and that many bytes (at most
// `capacity`). False for another type, a capacity too small or bytes too few.
bool readNextValue(CByteReader& reader, u16 type, void* out, unsigned capacity);

// The picture of a stored picture: the picture class id, then a bitmap
// file somewhere after it (from the first bytes "BM"). No picture when the
// class differs, no bitmap is found, it cannot be read, or its larger side
// is below `minSize` (when above 0). The reader stops after "BM".
bool getPixmapFromStream(CByteReader& reader, int minSize, IPixmap** pixmap);

// The field a tag fills, or null for a tag of no row.
const _GUID* zeissFieldOfTag(u32 tagId);
constexpr unsigned kZeissTagRowCount = 83;

#endif  // ZEISS_TAGS_H
