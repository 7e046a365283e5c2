// CVelmora7DB: the exchange with catalogs of the older single-file format,
// version 12: the reader of such a file, its conversion into a catalog of
// the current engine, and the permission names, which differ from today's.
//
// A reader (COldCatalogFile.h) is created open by newObject or not at all;
// convertToDatabase copies the old catalog into a catalog that the caller
// opened. Client applications call these; no deliverable does.
//
// Two vocabularies of permission names exist side by side. The old one names
// the table in every permission ("$CreateRecords", "$CreateCategories"); the
// new one uses one name for every table ("$CreateItem") and, where the table
// matters, writes the table in front of it (a table permission string, see
// CAuthenticationManager::buildTablePermission). The asset permissions
// ("$CheckoutAssets" and six more) keep their names and belong to the
// "AssetRecords" table.
//
// The `categories` flag of the operations below selects the names of the
// "Categories" table when nonzero, those of the records tables when zero.
// The maps and sets handed out are process-wide and belong to the library:
// callers read them and neither change nor free them. They are built on
// first use, from any thread, and stay until exitModule.
//
// Operations return 1 on success and 0 on failure. `changed` (may be null)
// is set to 1 when anything changed, else 0.

#ifndef C_VELMORA_7DB_H
#define C_VELMORA_7DB_H

#include "COldCatalogFile.h"
#include "CStdMap.h"
#include "CStdSet.h"
#include "CXString.h"

class CPermissions;
class IDatabase;
class IPack;
class IProgress;

// A version-12 record entry: `start` is the block (256 bytes) where the
// entry stands.
using rf7EntryRec = tOldCatalogEntry;

class CVelmora7DB : public COldCatalogFile {
 public:
  // ---- The reader

  // A reader over the file at `path`, opened, with one reference that the
  // caller releases; on failure nothing is handed out and the error stays
  // recorded (1000 when the object cannot be made).
  static int newObject(osFileSpec* path, CVelmora7DB** reader);
  // 1 when the file begins with a super page of version 12 in either byte
  // order; 0 otherwise, without an error.
  static int isDatabaseFileSupported(osFileSpec* path);

  // Clears the state and opens the file, as openDatabaseFile.
  int initialize(osFileSpec* path);
  // Opens the file and loads its page maps; error 116 for another kind of
  // file or a version below 12, 117 for a version above, 36 for page maps
  // that break the format's rules. On failure nothing stays held.
  int openDatabaseFile(osFileSpec* path);
  // Loads and checks the length table and the page maps of the open file.
  int readPageMaps(db7SuperPageRec* super);
  int lFileRead(int lfile, unsigned long long position, unsigned int length, void* buffer);
  // Scans a record file: an entry whose start is 0 begins the scan, and the
  // next valid entry (start 0 at the end) replaces it.
  int findNextRecord(int lfile, rf7EntryRec* entry);
  int getRecordData(int lfile, rf7EntryRec* entry, unsigned char*** pack, unsigned char* checksumBad);
  // Whether the old catalog wrote through a redo journal.
  int usesJournal() const { return m_journal; }

  // ---- The conversion

  // Copies the catalog settings, every record table with its fields,
  // string lists, indexes and live records, the category tree and the
  // category assignments and permission sets of the records into
  // `database`; `progress` may be null. The whole old file is read and
  // checked before the first write, so a broken file leaves `database`
  // unchanged; a failure of the catalog itself leaves what was written.
  int convertToDatabase(IDatabase* database, IProgress* progress);

  // ---- Permission names
  // Old name -> new name, and new name -> old name.
  static int getPermissionStringUpgradeMap(int categories, CStdMap<CXString, CXString>** map);
  static int getPermissionStringDowngradeMap(int categories, CStdMap<CXString, CXString>** map);
  // The new names, and the old names, of the table kind.
  static int getFuturePermissionStrings(int categories, CStdSet<CXString>** names);
  static int getDeprecatedPermissionStrings(int categories, CStdSet<CXString>** names);
  // The seven asset permission names.
  static int getDeprecatedAssetPermissionStrings(CStdSet<CXString>** names);
  // Every old name of both table kinds and the asset names.
  static int getDeprecatedPermissionStrings(CStdSet<CXString>** names);

  // Old names of the set become new names, or new names old ones; both name
  // lists of the set (its own and its child categories') are changed.
  static int upgradePermissionStrings(int categories, CPermissions& permissions, int* changed = nullptr);
  static int downgradePermissionStrings(int categories, CPermissions& permissions, int* changed = nullptr);
  // Each assigned old (new) name gets its new (old) name beside it, with the
  // same users and roles.
  static int addUpgradedPermissionStrings(int categories, CPermissions& permissions, int* changed = nullptr);
  static int addDowngradedPermissionStrings(int categories, CPermissions& permissions, int* changed = nullptr);
  // Removes the new (old) names of the table kind with their assignments.
  static int removeFuturePermissionStrings(int categories, CPermissions& permissions, int* changed = nullptr);
  static int removeDeprecatedPermissionStrings(int categories, CPermissions& permissions, int* changed = nullptr);

  // The table permission string of an old or asset name ("$ViewCategories"
  // gives "Categories/{4d6f5f20-...}$ViewItem"); any other name, compared
  // exactly, comes back unchanged.
  static int addTableNameToPermissionString(const CXString& name, CXString* result);
  // Gives the permission part of a user context (a record pack: 'Name', ID ->
  // 'UChr' name; 'Cata', a list of records whose 'CObj' lists the IDs
  // granted in one catalog) the old names of the table permissions it
  // grants: both the bare and the table-prefixed old name get a new ID,
  // granted wherever the new name is. Nothing is written back on failure or
  // when no catalog grants a matching name.
  static int addDowngradedTablePermissionStrings(IPack* permissions, int* changed = nullptr);

  // Empties the process-wide tables; the next call builds them again. For
  // the library's stop, when no other thread reads them.
  static void exitModule();

  int findNextEntry(int lfile, tOldCatalogEntry* entry) override;
  void reset() override;

 protected:
  u64 dataPosition(const tOldCatalogEntry& entry) const override;
  int loadPageMaps(const db7SuperPageRec& super) override;

 private:
  // Made by newObject (COldCatalogFile::newReader).
  friend class COldCatalogFile;
  CVelmora7DB();
  ~CVelmora7DB() override;

  int m_journal = 0;
};

#endif  // C_VELMORA_7DB_H
