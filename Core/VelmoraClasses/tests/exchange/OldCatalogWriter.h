// A test fixture: writes small catalog files of the older single-file
// formats (versions 12 and 11, see Core/VelmoraClasses/doc/
// old_catalog_format.md) for the readers' and converters' tests and the
// fuzz targets' seeds. It lays out what it is given and checks nothing, so
// that tests can break the files on purpose.

#ifndef VELMORA_CLASSES_TESTS_OLD_CATALOG_WRITER_H
#define VELMORA_CLASSES_TESTS_OLD_CATALOG_WRITER_H

#include <map>
#include <string>
#include <vector>

#include "OrvanGUID.h"
#include "OrvanTypes.h"

// One record of a record file: its ID, its record pack's bytes in host
// order (converted to the file's order by the writer), its entry flags and
// whether its checksum is to be wrong.
struct tOldRecord {
  u32 id = 0;
  std::vector<u8> pack;
  u32 flags = 0;
  bool badChecksum = false;
};

class OldCatalogWriter {
 public:
  // A file of `version` (12 or 11) in big- or little-endian order.
  OldCatalogWriter(u16 version, bool bigEndian) : m_version(version), m_bigEndian(bigEndian) {}

  // The content of a logical file.
  void setFile(int lfile, std::vector<u8> bytes) { m_files[lfile] = std::move(bytes); }
  // A record file of the writer's version holding `records`.
  std::vector<u8> recordFile(const std::vector<tOldRecord>& records) const;
  // The pages of `lfile` are laid out last to first.
  void reversePages(int lfile) { m_reversed[lfile] = true; }
  // Bit 4 of the super page's flags.
  void setJournal(bool journal) { m_journal = journal; }

  // The whole file.
  std::vector<u8> build() const;
  // Where the super page's version and the page map entry `index` (counted
  // across all maps; version 12) are in a built file.
  static constexpr size_t kVersionOffset = 4;
  static constexpr size_t kPageCountOffset = 16;
  static size_t pageMapOffset(size_t index) { return 16384 + 4 * index; }

  // A number in the writer's byte order.
  void put32(std::vector<u8>* bytes, size_t at, u32 value) const;
  void put16(std::vector<u8>* bytes, size_t at, u16 value) const;

 private:
  std::vector<u8> recordFile12(const std::vector<tOldRecord>& records) const;
  std::vector<u8> recordFile11(const std::vector<tOldRecord>& records) const;
  // The pack's bytes in the file's order.
  std::vector<u8> filePack(const std::vector<u8>& pack) const;
  void putEntry(std::vector<u8>* bytes, size_t at, u32 start, const tOldRecord& record,
                const std::vector<u8>& data) const;

  u16 m_version;
  bool m_bigEndian;
  bool m_journal = false;
  std::map<int, std::vector<u8>> m_files;
  std::map<int, bool> m_reversed;
};

// Record packs of the old catalogs, made with the pack functions, as host
// order bytes.
namespace oldpacks {

// A field of an old table.
struct tField {
  u32 id = 0;
  _GUID guid = {};
  bool hasGuid = true;
  u32 type = 0;
  std::string name;
  // The string list of a type-7 field, the table of a type-10 one.
  std::string list;
  std::map<u32, std::string> externalNames;
};

// A field with a global ID, and one without.
tField field(u32 id, const _GUID& guid, u32 type, const std::string& name, const std::string& list = "",
             const std::map<u32, std::string>& externalNames = {});
tField fieldWithoutGuid(u32 id, u32 type, const std::string& name);

struct tIndex {
  u32 field = 0;
  u32 kind = 0;
};

// The master-table record of a table whose records are in `lfile`.
std::vector<u8> tableRecord(const std::string& name, int lfile, const std::vector<tField>& fields,
                            const std::vector<tIndex>& indexes, bool withGlobalProperties = true);
// The master-table record of a string list: value ID -> language -> text.
std::vector<u8> stringListRecord(const std::string& name, const std::map<u32, std::map<u32, std::string>>& values);
// The "Prefs" record, with a 'CtPp' pack of the given items when `settings`.
struct tSettings {
  bool present = true;
  bool format = true;
  bool formatUser = true;
  bool uniqueKeywords = true;
};
std::vector<u8> prefsRecord(const tSettings& settings);
// The version-11 master-table record naming the relation file.
std::vector<u8> relationsRecord(int lfile);
// The relation file of (record ID, category ID) pairs.
std::vector<u8> relationFile(const OldCatalogWriter& writer, const std::vector<std::pair<u32, u32>>& pairs);

// A small catalog of `version` with a category tree, records in
// "AssetRecords" assigned to categories (in the records for version 12, in
// the relation file for version 11), a string list and "Prefs": the fuzz
// targets' seeds.
std::vector<u8> sampleCatalog(u16 version, bool bigEndian);

// A record pack built from typed items.
class Record {
 public:
  Record();
  ~Record();
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;
  Record& text(u32 key, const std::string& value);
  Record& number(u32 key, int32 value);
  // A 'Byte' item of big-endian 32-bit IDs.
  Record& ids(u32 key, const std::vector<u32>& values);
  Record& bytes(u32 key, const std::vector<u8>& value);
  Record& flag(u32 key, bool value);
  Record& guid(u32 key, const _GUID& value);
  // A nested pack, and a list pack of nested packs.
  Record& nested(u32 key, const std::vector<u8>& pack);
  Record& list(u32 key, const std::vector<std::vector<u8>>& items);
  std::vector<u8> take() const;

 private:
  unsigned char** m_pack = nullptr;
};

}  // namespace oldpacks

#endif  // VELMORA_CLASSES_TESTS_OLD_CATALOG_WRITER_H
