// CSfntReader: reads TrueType and OpenType fonts (the sfnt container, and
// the first font of a TrueType collection), in the data stream or, when it
// holds none, in 'sfnt' resources (FontResources.h, the first font read):
// their kind by the first four bytes, their table directory, and the texts
// of their `name` table. Integers are big-endian.

#ifndef C_SFNT_READER_H
#define C_SFNT_READER_H

#include "CFontReader.h"

class CXString;

// The kind of an sfnt file.
enum tSfntType : u32 { kSfntNone = 0, kSfntTrueType = 1, kSfntOpenType = 2 };

// One record of a `name` table, in file order.
struct SfntNameRecord {
  u16 platformID;
  u16 encodingID;
  u16 languageID;
  u16 nameID;
  u16 length;
  u16 offset;
};

class CSfntReader : public CFontReader {
 public:
  // The kind of a file of at least 5 bytes by its first four: TrueType for
  // 0x00010000, 'true', 'ttcf', 'typ1' and 0x00020000, OpenType for
  // 'OTTO'; kSfntNone otherwise.
  static tSfntType kindOf(const u8* bytes, u64 size);
  // Whether the asset holds an sfnt font of the kind: its data stream, or
  // else its 'sfnt' resources, as *fromResources tells (written only on
  // success).
  static int isTrueTypeFont(IAssetAccess* asset, int* fromResources);
  static int isOpenTypeFont(IAssetAccess* asset, int* fromResources);

  // Reads the table directory (of the first font of a collection) and
  // notes where the `name` table lies: 1, or 0 for a file that is no sfnt
  // font or whose directory runs past its end.
  int initialize(IAssetAccess* asset) override;
  // The texts of the `name` table: 1, or 0 when there is no such table or
  // it runs past the file's end (what was read before stays in `out`).
  int getFontProperties(CFontProperties* out) override;

  tSfntType kind() const { return m_kind; }
  u16 tableCount() const { return m_tableCount; }

  // Decodes one name record's bytes into `target` as its platform and
  // encoding say. A record of language 0 always replaces the target; one
  // of another language only fills a target that is still empty. Bytes
  // that the named encoding cannot decode leave the target as it was.
  static void convertString(const u8* bytes, u32 length, u16 platform, u16 encoding, u16 language, CXString* target);

 private:
  static int isSfntOfKind(IAssetAccess* asset, tSfntType wanted, int* fromResources);
  int readDirectory(CByteReader in);

  tSfntType m_kind = kSfntNone;
  u16 m_tableCount = 0;
  u32 m_nameOffset = 0;
};

#endif  // C_SFNT_READER_H
