// CVelmora6DB: the reader of catalog files of the older single-file format,
// version 11, and their conversion into a catalog of the current engine.
// It works as the version-12 reader (CVelmora7DB.h) does, except that its
// page maps hold 17-bit page numbers split into a high-bit array and an
// array of low halves, its record files are byte-addressed with 32-bit
// positions, its category assignments are kept in a relation file, its
// dates are local times, and only "Categories" and "AssetRecords" are
// converted. Client applications call these; no deliverable does.

#ifndef C_VELMORA_6DB_H
#define C_VELMORA_6DB_H

#include <utility>
#include <vector>

#include "COldCatalogFile.h"

class IDatabase;
class IProgress;

// A version-11 record entry: `start` is the byte position of the entry in
// its record file.
using rf6EntryRec = tOldCatalogEntry;
using db6SuperPageRec = db7SuperPageRec;

class CVelmora6DB : public COldCatalogFile {
 public:
  // Entries (key, value) ordered by key, then value; several entries may
  // share a key.
  class CIDMap {
   public:
    virtual ~CIDMap() = default;
    // Inserts the entry at its sorted place.
    int add(unsigned int key, unsigned int value);
    // One value stored under the key; 0 when there is none.
    int find(unsigned int key, unsigned int* value) const;
    // Every value stored under the key, ascending; empty when none is.
    int find(unsigned int key, std::vector<unsigned int>* values) const;
    unsigned countEntries() const { return unsigned(m_entries.size()); }
    // The entry at `index`; 0 when out of range.
    int getIndEntry(unsigned int index, unsigned int* key, unsigned int* value) const;

   private:
    std::vector<std::pair<unsigned int, unsigned int>> m_entries;
  };

  // As CVelmora7DB::newObject and isDatabaseFileSupported, for version 11.
  static int newObject(osFileSpec* path, CVelmora6DB** reader);
  static int isDatabaseFileSupported(osFileSpec* path);

  int initialize(osFileSpec* path);
  // Opens the file and loads its page maps; error 116 for another kind of
  // file or a version below 11, 117 for a version above, 36 for page maps
  // that break the format's rules. On failure nothing stays held.
  int openDatabaseFile(osFileSpec* path);
  int readPageMaps(db6SuperPageRec* super);
  int lFileRead(int lfile, unsigned int position, unsigned int length, void* buffer);
  int findNextRecord(int lfile, rf6EntryRec* entry);
  int getRecordData(int lfile, rf6EntryRec* entry, unsigned char*** pack, unsigned char* checksumBad);

  // Copies the settings, the catalog's name, "Categories" with the category
  // tree and "AssetRecords" with its category assignments from the
  // relation file into `database`; `progress` may be null. Records that
  // cannot be read are passed over. The old file is read and checked
  // before the first write, as by CVelmora7DB::convertToDatabase.
  int convertToDatabase(IDatabase* database, IProgress* progress);
  // Loads the relation file: record ID -> category ID.
  int buildAssignedCategoriesMap(CIDMap* assignments);

  int findNextEntry(int lfile, tOldCatalogEntry* entry) override;

 protected:
  u64 dataPosition(const tOldCatalogEntry& entry) const override;
  int loadPageMaps(const db7SuperPageRec& super) override;

 private:
  // Made by newObject (COldCatalogFile::newReader).
  friend class COldCatalogFile;
  CVelmora6DB();
  ~CVelmora6DB() override;
};

#endif  // C_VELMORA_6DB_H
