// Font faces out of font files (TrueTypeFaces.h).

#include "TrueTypeFaces.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "CFreeTypeUtilities.h"
#include "FourCharCode.h"
#include "MacResMgr.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"
#include "ummBytes.h"

namespace {

constexpr u16 kFamilyNameID = 1;
// The offset table is a 4-byte version, a 2-byte table count and 6 bytes of search fields; a table
// record is tag, checksum, offset and length, 4 bytes each.
constexpr u32 kOffsetTableSize = 12;
constexpr u32 kTableRecordSize = 16;

// The styles tried, in order, when a family lacks the one wanted.
constexpr u32 kNearestStyles[4][3] = {
    {kFaceItalic, kFaceBold, kFaceBoldItalic},    // regular wanted
    {kFaceRegular, kFaceBoldItalic, kFaceBold},   // italic wanted
    {kFaceRegular, kFaceBoldItalic, kFaceItalic}, // bold wanted
    {kFaceItalic, kFaceBold, kFaceRegular},       // bold italic wanted
};

// The result, 0 to 3, also indexes kNearestStyles and the arrays of tFaceChoice, so its values
// must stay dense.
u32 styleCode(bool bold, bool italic) { return (italic ? kFaceItalic : 0) + (bold ? kFaceBold : 0); }

// The reader positioned at `offset`; failed when it lies past the end.
CByteReader at(const CByteReader& font, u64 offset) {
  CByteReader reader = font;
  reader.seek(offset);
  return reader;
}

bool toStream(const std::vector<u8>& bytes, CInterfacePtr<IDataStream>* out) {
  CInterfacePtr<IDataStream> stream;
  // The write leaves the position at the end, so the stream is rewound for its reader to start at
  // the first byte. *out is set only when every step succeeded.
  if (createMemoryStreamInstance(&stream) != kcomSuccess || stream->write(bytes.data(), bytes.size()) != kcomSuccess ||
      stream->setPos(0) != kcomSuccess)
    return false;
  *out = stream;
  return true;
}

// Whether FreeType opens the bytes as a face.
bool opensAsFace(const CInterfacePtr<IDataStream>& stream) {
  // The engine is local and the face it opens is dropped at return: this is a trial only, and the
  // rewind gives the caller the stream from its start again.
  CFreeTypeUtilities engine;
  return engine.initialize(stream) && stream->setPos(0) == kcomSuccess;
}

// The faces found of one family, by style code.
struct tFaceChoice {
  bool found[4] = {};
  // A file offset for a collection, a resource index for a resource map; only the code that filled
  // it knows which.
  u64 position[4] = {};

  // A later face of the same style replaces the earlier one. The callers stop at the wanted style,
  // so for that one the first face wins.
  void remember(u32 style, u64 at) {
    found[style] = true;
    position[style] = at;
  }
  // The wanted style, else the nearest one found.
  bool choose(u32 wanted, u64* at) const {
    if (found[wanted]) return *at = position[wanted], true;
    // With bold wanted and only italic and bold italic found, the row for bold is regular, bold
    // italic, italic, so bold italic is taken.
    for (const u32 style : kNearestStyles[wanted])
      if (found[style]) return *at = position[style], true;
    return false;
  }
};

// The 'sfnt' resources of a resource map in `data`, each a face on its own.
bool faceFromResourceMap(const u8* data, u64 size, const CXString& family, u32 wanted,
                         CInterfacePtr<IDataStream>* out) {
  // Most font files are no resource map, so failing here is ordinary and must not leave an error
  // behind: the caller goes on to the other forms.
  CuerSilentScope silent;
  CInterfacePtr<IDataStream> stream;
  std::vector<u8> bytes(data, data + size);
  if (!toStream(bytes, std::addressof(stream))) return false;
  CMacResFile map;
  int16_t count = 0;
  if (!map.use(stream, 0) || !map.count1Resources("sfnt"_4cc, &count) || count <= 0) return false;
  tFaceChoice choice;
  for (int16_t i = 0; i < count; ++i) {
    unsigned char** resource = nullptr;
    u32 length = 0;
    // A resource that cannot be read is passed over, so one bad face does not hide the others.
    if (!map.get1IndResource("sfnt"_4cc, i, &resource) || !map.sizeResource(resource, &length)) continue;
    CXString name;
    u32 style = 0;
    if (readFaceStyle(CByteReader(*resource, length), 0, &name, &style) && name.equals(family, kStringCompareIgnoreCase)) {
      choice.remember(style, u64(i));
      if (style == wanted) break;
    }
  }
  u64 chosen = 0;
  // Without a face of the family the first resource is used, whatever its name. A collection gives
  // no face in that case.
  if (!choice.choose(wanted, &chosen)) chosen = 0;
  unsigned char** resource = nullptr;
  u32 length = 0;
  if (!map.get1IndResource("sfnt"_4cc, int16_t(chosen), &resource) || !map.sizeResource(resource, &length))
    return false;
  // The face is copied into a stream of its own, so the result does not depend on the map, which
  // ends with this function.
  std::vector<u8> face(*resource, *resource + length);
  return toStream(face, out) && opensAsFace(*out);
}

}  // namespace

bool CNameTable::readNameTable(const CByteReader& font, u64 position, CNameTable* out) {
  CByteReader reader = at(font, position);
  const u16 format = reader.readBE16();
  const u16 count = reader.readBE16();
  const u16 strings = reader.readBE16();
  out->m_font = font;
  // The header gives the string storage relative to the table, while record offsets are relative
  // to that storage. The sum makes it a file position.
  out->m_strings = position + strings;
  out->m_records.clear();
  // The count comes from the file; stopping at the first failed read keeps a false count from
  // filling the list with empty records.
  for (u16 i = 0; i < count && reader.ok(); ++i) {
    tRecord record = {};
    record.platform = reader.readBE16();
    record.encoding = reader.readBE16();
    record.language = reader.readBE16();
    record.nameID = reader.readBE16();
    record.length = reader.readBE16();
    record.offset = reader.readBE16();
    out->m_records.push_back(record);
  }
  // Language tags of format 1 come after the records; names need none.
  if (format == 1) reader.skip(u64(reader.readBE16()) * 4);
  return reader.ok();
}

bool CNameTable::getNameForID(u16 nameID, CXString* out) const {
  *out = CXString();
  for (const tRecord& record : m_records) {
    // Empty records are passed over, so a later record of the same ID can still give the name.
    if (record.nameID != nameID || record.length == 0) continue;
    CByteReader reader = at(m_font, m_strings + record.offset);
    const u8* bytes = reader.readBytes(record.length);
    if (!bytes) continue;
    const char* text = reinterpret_cast<const char*>(bytes);
    // For Macintosh records, encoding 0 is Roman and 1 is Japanese, and language 0 is English. In
    // the Windows branch 1033 is US English.
    if (record.platform == 1 && record.language == 0 && record.encoding <= 1)
      out->setChars(text, record.length, record.encoding == 0 ? "macintosh" : "Shift_JIS");
    else if ((record.platform == 0 && record.language == 0) ||
             (record.platform == 3 && record.encoding == 1 && (record.language == 0 || record.language == 1033)))
      out->setChars(text, record.length, "UTF-16BE");
    // The search ends here even when neither branch decoded the text: the caller then gets true
    // with an empty name.
    return true;
  }
  return false;
}

bool readFaceStyle(const CByteReader& font, u64 position, CXString* family, u32* style) {
  CByteReader reader = at(font, position);
  reader.skip(4);  // the sfnt version
  const u16 tables = reader.readBE16();
  // The three search fields serve binary lookup of a table; the directory is walked in full here.
  reader.skip(6);
  bool outlines = false, haveOS2 = false;
  u16 selection = 0, macStyle = 0;
  *family = CXString();
  for (u16 i = 0; i < tables; ++i) {
    const u32 tag = reader.readBE32();
    reader.skip(4);
    // Table offsets count from the start of the file, not from `position`, which is how the faces
    // of a collection can share tables.
    const u32 offset = reader.readBE32();
    const u32 length = reader.readBE32();
    if (reader.failed()) return false;
    if (tag == "glyf"_4cc || tag == "CFF "_4cc) outlines = true;
    if (tag == "OS/2"_4cc && length >= 65) {
      // The selection flags are at byte 62 of the table. If they cannot be read, haveOS2 stays
      // false and the 'head' style decides.
      CByteReader os2 = at(font, offset + u64(62));
      selection = os2.readBE16();
      haveOS2 = os2.ok();
    } else if (tag == "head"_4cc && length >= 47) {
      CByteReader head = at(font, offset + u64(44));
      macStyle = head.readBE16();
      if (head.failed()) return false;
    } else if (tag == "name"_4cc) {
      CNameTable names;
      if (!CNameTable::readNameTable(font, offset, &names)) return false;
      // A face without a readable family name is no error: the name stays empty and the style is
      // still reported.
      names.getNameForID(kFamilyNameID, family);
    }
  }
  // Decided after the loop, as tables may come in any order. In the OS/2 flags bit 0 is italic,
  // bit 9 oblique and bit 5 bold; in macStyle bit 0 is bold and bit 1 italic. Selection 0x0220
  // thus gives bold and italic, code 3. Faces without outlines use macStyle.
  const bool italic = outlines && haveOS2 ? (selection & 0x0201) != 0 : (macStyle & 2) != 0;
  const bool bold = outlines && haveOS2 ? (selection & 0x20) != 0 : (macStyle & 1) != 0;
  *style = styleCode(bold, italic);
  return true;
}

bool getFontStreamFromTrueTypeCollection(const CByteReader& font, const CXString& family, bool bold, bool italic,
                                         CInterfacePtr<IDataStream>* out) {
  CByteReader reader = font;
  if (reader.readBE32() != "ttcf"_4cc) return false;
  reader.skip(4);
  const u32 count = reader.readBE32();
  const u32 wanted = styleCode(bold, italic);
  tFaceChoice choice;
  for (u32 i = 0; i < count; ++i) {
    const u32 position = reader.readBE32();
    CXString name;
    u32 style = 0;
    // A damaged face ends the search even if an earlier one matched. It also ends the loop when
    // the count promises more offsets than the file holds.
    if (reader.failed() || !readFaceStyle(font, position, &name, &style)) return false;
    if (name != family) continue;
    choice.remember(style, position);
    // An exact match needs no further faces, and stopping keeps a later one of the same style from
    // replacing it.
    if (style == wanted) break;
  }
  u64 chosen = 0;
  return choice.choose(wanted, &chosen) && writeTrueTypeStream(font, chosen, out);
}

bool writeTrueTypeStream(const CByteReader& font, u64 position, CInterfacePtr<IDataStream>* out) {
  CByteReader reader = at(font, position);
  const u8* header = reader.readBytes(kOffsetTableSize);
  if (!header) return false;
  const u16 tables = ummReadBE16(header + 4);
  const u8* directory = reader.readBytes(u64(tables) * kTableRecordSize);
  if (!directory) return false;
  // The copied directory is patched in place below. With 10 tables it ends at 12 + 160 = 172,
  // where the first table goes; if that is 54 bytes long, the next starts at 226.
  std::vector<u8> face(header, header + kOffsetTableSize);
  face.insert(face.end(), directory, directory + u64(tables) * kTableRecordSize);
  for (u16 i = 0; i < tables; ++i) {
    // Taken anew in each pass, because the insert at the end of the loop may move the buffer.
    u8* record = face.data() + kOffsetTableSize + u64(i) * kTableRecordSize;
    const u32 length = ummReadBE32(record + 12);
    // The old offset must be read before the new one is written over it.
    CByteReader table = at(font, ummReadBE32(record + 8));
    const u8* bytes = table.readBytes(length);
    // Offsets in the directory have 32 bits, so the face may not grow beyond what they can
    // express.
    if (!bytes || face.size() + length > 0xFFFFFFFFu) return false;
    // Back to back, unpadded, in directory order.
    ummWriteBE32(record + 8, u32(face.size()));
    face.insert(face.end(), bytes, bytes + length);
  }
  return toStream(face, out);
}

bool getFontStreamFromData(const u8* data, u64 size, const CXString& family, bool bold, bool italic,
                           CInterfacePtr<IDataStream>* out) {
  *out = nullptr;
  if (size == 0 || size > kLargestFontFile) return false;
  if (faceFromResourceMap(data, size, family, styleCode(bold, italic), out)) return true;
  const CByteReader font(data, size);
  // A collection without the family fails here; it is not handed on whole, as FreeType would then
  // open its first face.
  if (size >= 4 && std::memcmp(data, "ttcf", 4) == 0)
    return getFontStreamFromTrueTypeCollection(font, family, bold, italic, out) && opensAsFace(*out);
  // A file with one face is accepted as it is: its family and style are not compared with those
  // asked for.
  const std::vector<u8> whole(data, data + size);
  return toStream(whole, out) && opensAsFace(*out);
}

bool getFontStreamFromPath(const CXString& path, const CXString& family, bool bold, bool italic,
                           CInterfacePtr<IDataStream>* out) {
  *out = nullptr;
  std::ifstream file(path.getUTF8String(), std::ios::binary | std::ios::ate);
  if (!file) return false;
  // The file was opened at its end, so the position is its size. It is checked before the buffer
  // is allocated.
  const std::streamoff size = file.tellg();
  if (size <= 0 || u64(size) > kLargestFontFile) return false;
  std::vector<u8> bytes(static_cast<size_t>(size));
  file.seekg(0);
  if (!file.read(reinterpret_cast<char*>(bytes.data()), size)) return false;
  return getFontStreamFromData(bytes.data(), bytes.size(), family, bold, italic, out);
}
