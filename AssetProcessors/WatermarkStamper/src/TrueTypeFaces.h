// One stand-alone font out of a font file: the face of a family and style
// from a TrueType collection ('ttcf') or from the 'sfnt' resources of a
// Macintosh resource map, or the file itself when it holds one face. The
// result is what FreeType opens from memory, as the text watermark's font
// data.
//
// TrueType structures are big-endian and come from font files, which are
// outside bytes: every table and record is read through the bounded
// reader, and a structure that does not fit the file gives no face.

#ifndef WATERMARKSTAMPER_TRUE_TYPE_FACES_H
#define WATERMARKSTAMPER_TRUE_TYPE_FACES_H

#include <vector>

#include "CByteReader.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "IDataStream.h"
#include "OrvanTypes.h"

// Style codes of a face: italic + 2 x bold.
constexpr u32 kFaceRegular = 0, kFaceItalic = 1, kFaceBold = 2, kFaceBoldItalic = 3;

// The largest font file read: font files are megabytes, not gigabytes.
constexpr u64 kLargestFontFile = u64(256) << 20;

// The 'name' table of a face.
class CNameTable {
 public:
  struct tRecord {
    u16 platform, encoding, language, nameID, length, offset;
  };

  // The table at `position` of `font`; false when its header or records
  // do not fit.
  static bool readNameTable(const CByteReader& font, u64 position, CNameTable* out);
  // The text of the first record of `nameID` whose bytes are in the file:
  // Macintosh (language 0; MacRoman or Shift_JIS), Unicode (language 0)
  // or Windows Unicode (language 0 or 1033) records are decoded, others
  // give an empty text. False when no record of the ID can be read.
  bool getNameForID(u16 nameID, CXString* out) const;

 private:
  CByteReader m_font;
  u64 m_strings = 0;  // where the string storage starts in the file
  std::vector<tRecord> m_records;
};

// The family name and style code of the face whose offset table is at
// `position` of `font`; false when its table directory does not fit.
bool readFaceStyle(const CByteReader& font, u64 position, CXString* family, u32* style);

// The face of `family` (case counts) whose style is `bold` and `italic`,
// else the nearest style of that family, extracted from a collection in
// `font`; false when the family has no face or the collection is damaged.
bool getFontStreamFromTrueTypeCollection(const CByteReader& font, const CXString& family, bool bold, bool italic,
                                         CInterfacePtr<IDataStream>* out);
// The face whose offset table is at `position`, its tables packed after
// its directory in a new memory stream; checksums are kept.
bool writeTrueTypeStream(const CByteReader& font, u64 position, CInterfacePtr<IDataStream>* out);
// The best face of the font file at `path` (a resource map's 'sfnt'
// resources compared ignoring case, a collection's faces, or the file
// itself) as a stream FreeType opens; false when there is none.
bool getFontStreamFromPath(const CXString& path, const CXString& family, bool bold, bool italic,
                           CInterfacePtr<IDataStream>* out);
// The same over the bytes of a font file.
bool getFontStreamFromData(const u8* data, u64 size, const CXString& family, bool bold, bool italic,
                           CInterfacePtr<IDataStream>* out);

#endif  // WATERMARKSTAMPER_TRUE_TYPE_FACES_H
