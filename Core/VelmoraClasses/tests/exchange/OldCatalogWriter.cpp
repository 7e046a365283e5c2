// The old catalog file writer of the tests (OldCatalogWriter.h).

// Beside this file, so that the seed writer of the fuzz targets finds it too.
#include "OldCatalogWriter.h"

#include <algorithm>
#include <numeric>

#include "CXString.h"
#include "FourCharCode.h"
#include "ommMemory.h"
#include "ummBytes.h"
#include "upkPack.h"

namespace {

// The offsets in this file build on these sizes. The page count table of build() starts at 24 and
// has 4090 four-byte entries, so it ends at 24 + 16360 = 16384, exactly where the page map begins.
constexpr size_t kPage = 32768;
constexpr size_t kBlock = 256;
constexpr size_t kEntry = 20;
constexpr size_t kLogicalFiles = 4090;

std::vector<u8> packBytes(unsigned char** pack) { return std::vector<u8>(*pack, *pack + ommGetHdlSize(pack)); }

// The caller owns the new handle and has to dispose of it, as filePack does.
unsigned char** packOf(const std::vector<u8>& bytes) {
  unsigned char** pack = nullptr;
  ommNewHdl(u32(bytes.size()), 0, &pack);
  std::copy(bytes.begin(), bytes.end(), *pack);
  return pack;
}

// Rounds up: 1 and 32768 bytes take one page, 32769 take two, and an empty file takes none.
size_t pagesFor(size_t bytes) { return (bytes + kPage - 1) / kPage; }

}  // namespace

// Overwrites four bytes in place and never grows the vector, so the caller has to size it to at
// least at + 4 first.
void OldCatalogWriter::put32(std::vector<u8>* bytes, size_t at, u32 value) const {
  if (m_bigEndian) {
    ummWriteBE32(bytes->data() + at, value);
  } else {
    ummWriteLE32(bytes->data() + at, value);
  }
}

void OldCatalogWriter::put16(std::vector<u8>* bytes, size_t at, u16 value) const {
  if (m_bigEndian) {
    ummWriteBE16(bytes->data() + at, value);
  } else {
    ummWriteLE16(bytes->data() + at, value);
  }
}

// Host order is taken to be little-endian, so only a big-endian file needs the swap. It runs on a
// copy in a handle, which leaves the caller's pack in host order for further use. Packs too short
// for one 32-bit number skip upkSwap and go out as they are.
std::vector<u8> OldCatalogWriter::filePack(const std::vector<u8>& pack) const {
  if (!m_bigEndian || pack.size() < 4) return pack;
  unsigned char** swapped = packOf(pack);
  upkSwap(swapped, 0);
  std::vector<u8> bytes = packBytes(swapped);
  upkDispose(swapped);
  return bytes;
}

// Writes five 32-bit numbers and then the data right behind them. The copy does not grow the
// vector, so both callers resize it to at + 20 + data size or more beforehand. The unit of `start`
// is the caller's: a block number in version 12, a byte offset in version 11.
void OldCatalogWriter::putEntry(std::vector<u8>* bytes, size_t at, u32 start, const tOldRecord& record,
                                const std::vector<u8>& data) const {
  // The checksum is the plain sum of the data bytes as they stand in the file, after any swap,
  // wrapping at 32 bits. Bytes 1, 2, 3 give 6, and 7 when the record asks for a bad checksum.
  const u32 sum = std::accumulate(data.begin(), data.end(), u32(0));
  put32(bytes, at, start);
  put32(bytes, at + 4, record.flags);
  put32(bytes, at + 8, record.badChecksum ? sum + 1 : sum);
  put32(bytes, at + 12, record.id);
  put32(bytes, at + 16, u32(data.size()));
  std::copy(data.begin(), data.end(), bytes->begin() + std::ptrdiff_t(at + kEntry));
}

// Block 0 is the header with the record count, so the first record is in block 1. The size stays a
// multiple of 256 after each record, which makes the division below exact. With its 20-byte entry,
// a record of 236 data bytes fills one block and one of 237 takes two.
std::vector<u8> OldCatalogWriter::recordFile12(const std::vector<tOldRecord>& records) const {
  std::vector<u8> bytes(kBlock, 0);
  put32(&bytes, 8, u32(records.size()));
  for (const tOldRecord& record : records) {
    const std::vector<u8> data = filePack(record.pack);
    const size_t block = bytes.size() / kBlock;
    bytes.resize((block + (kEntry + data.size() + kBlock - 1) / kBlock) * kBlock, 0);
    putEntry(&bytes, block * kBlock, u32(block), record, data);
  }
  return bytes;
}

// The header is as long as an entry, so the first record starts at byte 20. With 30 data bytes it
// ends at 70, and the next record starts there.
std::vector<u8> OldCatalogWriter::recordFile11(const std::vector<tOldRecord>& records) const {
  std::vector<u8> bytes(kEntry, 0);
  put32(&bytes, 8, u32(records.size()));
  for (const tOldRecord& record : records) {
    const std::vector<u8> data = filePack(record.pack);
    const size_t at = bytes.size();
    bytes.resize(at + kEntry + data.size(), 0);
    putEntry(&bytes, at, u32(at), record, data);
  }
  return bytes;
}

std::vector<u8> OldCatalogWriter::recordFile(const std::vector<tOldRecord>& records) const {
  // Any version other than 11 gets the version 12 layout, here and in build().
  return m_version == 11 ? recordFile11(records) : recordFile12(records);
}

std::vector<u8> OldCatalogWriter::build() const {
  size_t total = 0;
  for (const auto& [lfile, content] : m_files) total += pagesFor(content.size());
  // Version 11 has a fixed header: page 0 with the high bits in its second half, then eight pages
  // of 16-bit low halves. That is room for 131072 entries, just what 17-bit page numbers can name.
  // The version 12 map has four bytes per entry and grows with the content: up to 4096 pages fit
  // in a one-page header, the 4097th adds a second.
  const size_t header = m_version == 11 ? 9 : pagesFor(16384 + 4 * total);
  const size_t pageCount = header + total;
  std::vector<u8> file(pageCount * kPage, 0);
  put32(&file, 0, ".vkf"_4cc);
  put16(&file, kVersionOffset, m_version);
  put32(&file, 8, u32(header * kPage));
  put32(&file, 12, u32(kPage));
  put32(&file, kPageCountOffset, u32(pageCount));
  file[20] = m_journal ? 0x10 : 0;
  put16(&file, 22, u16(m_files.size()));
  for (size_t i = 0; i < kLogicalFiles; ++i) {
    const auto found = m_files.find(int(i));
    // A file that was never set is marked 0xFFFFFFFF, while one set to empty content counts 0
    // pages.
    put32(&file, 24 + 4 * i, found == m_files.end() ? 0xFFFFFFFF : u32(pagesFor(found->second.size())));
  }
  // `entry` runs on across all files and the map marks no boundaries, so a file's entries start
  // after the page counts of all lower-numbered files. This relies on m_files iterating in
  // ascending order, the order of the count table. If file 1 has two pages and file 4 one, they
  // get entries 0, 1 and 2.
  size_t next = header, entry = 0;
  for (const auto& [lfile, content] : m_files) {
    const size_t count = pagesFor(content.size());
    std::vector<size_t> pages(count);
    std::iota(pages.begin(), pages.end(), next);
    next += count;
    // Only the placement changes: a file on pages 9, 10, 11 is mapped as 11, 10, 9 and its first
    // bytes go to page 11, so reading through the map gives the same content.
    if (m_reversed.count(lfile)) std::reverse(pages.begin(), pages.end());
    for (size_t i = 0; i < count; ++i, ++entry) {
      const u32 page = u32(pages[i]);
      if (m_version == 11) {
        // Bit 16 of the page number goes into a bit array, highest bit first; the low 16 bits
        // follow in the table at 32768. Entry 10 uses bit 0x20 of byte 16385, and page 65545 is
        // stored as that bit plus a low half of 9.
        if (page >> 16) file[16384 + entry / 8] |= u8(0x80 >> (entry % 8));
        put16(&file, 32768 + 2 * entry, u16(page));
      } else {
        put32(&file, pageMapOffset(entry), page);
      }
      // The last page is usually partly filled: 40000 bytes are copied as 32768 and 7232. The rest
      // of the page keeps the zeros the file was created with.
      const size_t from = i * kPage, length = std::min(kPage, content.size() - from);
      std::copy_n(content.begin() + std::ptrdiff_t(from), length, file.begin() + std::ptrdiff_t(page * kPage));
    }
  }
  return file;
}

namespace oldpacks {

Record::Record() { upkNewRec(&m_pack); }

Record::~Record() { upkDispose(m_pack); }

Record& Record::text(u32 key, const std::string& value) {
  upkRecPutCXString(m_pack, key, CXString(value.c_str()));
  return *this;
}

Record& Record::number(u32 key, int32 value) {
  upkRecPutLong(m_pack, key, value);
  return *this;
}

Record& Record::ids(u32 key, const std::vector<u32>& values) {
  std::vector<u8> bytes(values.size() * 4);
  for (size_t i = 0; i < values.size(); ++i) ummWriteBE32(&bytes[i * 4], values[i]);
  // The local vector hides the method of the same name, hence this->.
  return this->bytes(key, bytes);
}

Record& Record::bytes(u32 key, const std::vector<u8>& value) {
  upkRecPutPtr(m_pack, key, "Byte"_4cc, value.data(), u32(value.size()));
  return *this;
}

// Returns a copy, so it stays valid after a temporary Record at the end of a call chain has
// disposed of its pack.
std::vector<u8> Record::take() const { return packBytes(m_pack); }

Record& Record::flag(u32 key, bool value) {
  upkRecPutBool(m_pack, key, value);
  return *this;
}

Record& Record::guid(u32 key, const _GUID& value) {
  upkRecPutGUID(m_pack, key, value);
  return *this;
}

Record& Record::nested(u32 key, const std::vector<u8>& pack) {
  upkRecPutPackPtr(m_pack, key, pack.data(), u32(pack.size()));
  return *this;
}

// The list is built in a handle of its own, which stays this method's to free once the list is in
// the pack.
Record& Record::list(u32 key, const std::vector<std::vector<u8>>& items) {
  unsigned char** list = nullptr;
  upkNewList(&list);
  for (const std::vector<u8>& item : items) upkListAppendPackPtr(list, item.data(), u32(item.size()));
  upkRecPutPack(m_pack, key, list);
  upkDispose(list);
  return *this;
}

tField field(u32 id, const _GUID& guid, u32 type, const std::string& name, const std::string& list,
             const std::map<u32, std::string>& externalNames) {
  tField made;
  made.id = id;
  made.guid = guid;
  made.type = type;
  made.name = name;
  made.list = list;
  made.externalNames = externalNames;
  return made;
}

// Without the flag fieldPack leaves 'GlID' out altogether, whereas field() given an empty GUID
// still writes the item.
tField fieldWithoutGuid(u32 id, u32 type, const std::string& name) {
  tField made = field(id, {}, type, name);
  made.hasGuid = false;
  return made;
}

namespace {

// 'GlID' and 'SENm' are optional, but 'FENm' is written even when there are no external names,
// then as an empty list.
std::vector<u8> fieldPack(const tField& field) {
  Record pack;
  if (field.hasGuid) pack.guid("GlID"_4cc, field.guid);
  pack.number("FiID"_4cc, int32(field.id)).number("BasT"_4cc, int32(field.type)).text("FINm"_4cc, field.name);
  if (!field.list.empty()) pack.text("SENm"_4cc, field.list);
  std::vector<std::vector<u8>> names;
  for (const auto& [language, name] : field.externalNames)
    names.push_back(Record().number("LaID"_4cc, int32(language)).text("ExNm"_4cc, name).take());
  return pack.list("FENm"_4cc, names).take();
}

}  // namespace

std::vector<u8> tableRecord(const std::string& name, int lfile, const std::vector<tField>& fields,
                            const std::vector<tIndex>& indexes, bool withGlobalProperties) {
  Record record, fieldList;
  record.text("RcNm"_4cc, name).number("TbTp"_4cc, 1).nested("RcFl"_4cc, Record().number("StdR"_4cc, lfile).take());
  // The field's ID is both the key of its pack in 'Flis' and the 'FiID' item inside it.
  for (const tField& field : fields) fieldList.nested(field.id, fieldPack(field));
  record.nested("Flis"_4cc, fieldList.take());
  if (withGlobalProperties) record.nested("GPro"_4cc, Record().number("Glob"_4cc, 7).take());
  std::vector<std::vector<u8>> list;
  for (const tIndex& index : indexes)
    list.push_back(Record().number("FiID"_4cc, int32(index.field)).number("IxKd"_4cc, int32(index.kind)).take());
  return record.list("Ilis"_4cc, list).take();
}

// Each value becomes one list item, with its texts in a nested pack keyed by language number.
// Value 2 with texts for languages 0 and 1 gives one item with 'SLID' 2 and two texts in 'SLVl'.
std::vector<u8> stringListRecord(const std::string& name, const std::map<u32, std::map<u32, std::string>>& values) {
  std::vector<std::vector<u8>> list;
  for (const auto& [id, texts] : values) {
    Record languages;
    for (const auto& [language, text] : texts) languages.text(language, text);
    list.push_back(Record().number("SLID"_4cc, int32(id)).nested("SLVl"_4cc, languages.take()).take());
  }
  return Record().text("RcNm"_4cc, name).number("TbTp"_4cc, 2).list("StrL"_4cc, list).take();
}

// Without `present` there is no 'CtPp' item at all; with it but all other settings off, 'CtPp' is
// there and empty.
std::vector<u8> prefsRecord(const tSettings& settings) {
  Record record, values;
  record.text("RcNm"_4cc, "Prefs");
  if (!settings.present) return record.take();
  if (settings.format) values.bytes("COFO"_4cc, {1, 2, 3, 4, 5});
  if (settings.formatUser) values.number("COUS"_4cc, 0x12345678);
  if (settings.uniqueKeywords) values.flag("UKWN"_4cc, true);
  return record.nested("CtPp"_4cc, values.take()).take();
}

std::vector<u8> relationsRecord(int lfile) {
  return Record()
      .text("RcNm"_4cc, "RecordCategoryRelations")
      .number("TbTp"_4cc, 3)
      .nested("RcFl"_4cc, Record().number("LefF"_4cc, lfile).take())
      .take();
}

// Not a record file: there are no entries or checksums, just the count, four zero bytes and eight
// bytes per pair, so two pairs take 24 bytes. Pairs keep the order given.
std::vector<u8> relationFile(const OldCatalogWriter& writer, const std::vector<std::pair<u32, u32>>& pairs) {
  std::vector<u8> bytes(8 + 8 * pairs.size(), 0);
  writer.put32(&bytes, 0, u32(pairs.size()));
  for (size_t i = 0; i < pairs.size(); ++i) {
    writer.put32(&bytes, 8 + 8 * i, pairs[i].first);
    writer.put32(&bytes, 12 + 8 * i, pairs[i].second);
  }
  return bytes;
}

std::vector<u8> sampleCatalog(u16 version, bool bigEndian) {
  // Logical file numbers, which the table records below have to name as well. They must differ
  // from 1 and 4, which hold the master table and "Prefs".
  constexpr int kCategories = 10, kRecords = 11, kRelations = 12;
  // {6a0d4f1e-3c55-4b9e-9a41-2f7d0c6e8b13}
  constexpr _GUID kMood = {0x6a0d4f1e, 0x3c55, 0x4b9e, {0x9a, 0x41, 0x2f, 0x7d, 0x0c, 0x6e, 0x8b, 0x13}};
  OldCatalogWriter writer(version, bigEndian);
  const std::vector<tField> categoryFields = {field("Name"_4cc, {}, 0, "Name"), field("PrID"_4cc, {}, 2, "ParentID")};
  const std::vector<tField> recordFields = {field("Desc"_4cc, {}, 0, "Description", "", {{1, "Notes"}}),
                                            field("Mood"_4cc, kMood, 7, "Mood", "Moods")};
  // The names and IDs tie together: the "Mood" field names the list "Moods", and record 100 below
  // holds its value 2, "wild".
  std::vector<tOldRecord> master = {
      {1, tableRecord("Categories", kCategories, categoryFields, {})},
      {2, tableRecord("AssetRecords", kRecords, recordFields, {{"Mood"_4cc, 1}})},
      {3, stringListRecord("Moods", {{1, {{0, "calm"}}}, {2, {{0, "wild"}, {1, "wild (en)"}}}})},
  };
  if (version == 11) master.push_back({4, relationsRecord(kRelations)});
  writer.setFile(1, writer.recordFile(master));
  writer.setFile(4, writer.recordFile({{1, prefsRecord({})}}));
  writer.setFile(kCategories, writer.recordFile({{5, Record().text("Name"_4cc, "Animals").number("PrID"_4cc, 0).take()},
                                                 {6, Record().text("Name"_4cc, "Cats").number("PrID"_4cc, 5).take()}}));
  // Record 100 has its category item in both versions, and record 101 has entry flags of 1. Record
  // 102 gets a category only in version 11, through the relation file, whose three pairs the test
  // SampleCatalogsOpen counts.
  writer.setFile(kRecords,
                 writer.recordFile({{100, Record().text("Desc"_4cc, "first").number("Mood"_4cc, 2).ids(0xFFFFFFFF, {5, 6}).take()},
                                    {101, Record().text("Desc"_4cc, "dead").take(), 1},
                                    {102, Record().text("Desc"_4cc, "second").take()}}));
  if (version == 11) writer.setFile(kRelations, relationFile(writer, {{100, 5}, {100, 6}, {102, 6}}));
  return writer.build();
}

}  // namespace oldpacks
