// The numbers of the engine's own texts among the module's string resources
// (resources/VlDBEngine.lproj/<locale>/Strings.xml), loaded with
// CXString::loadRsrc or dbeModuleString.

#ifndef ENGINE_STRINGS_H
#define ENGINE_STRINGS_H

#include "CXString.h"
#include "ModuleIdentity.h"

// The engine's text `id` (empty when the resources lack it).
inline CXString dbeModuleString(unsigned id) {
  CXString text;
  text.loadRsrc(getModuleRsrcFile(), id, 0);
  return text;
}

// The journal could not be copied into its catalog file (no file name or no
// error known).
constexpr unsigned kdbeStrJournalFailure = 7020;
// The same for a named catalog file: "%s" stands for the file's name; the
// failure's error message follows.
constexpr unsigned kdbeStrJournalFailureOfFile = 7021;

// The message of a record that a catalog copy could not add (the table
// and the record follow), and what is appended when the copy gives up
// (not 14: error texts share these numbers, and 14 is the sort time limit).
constexpr unsigned kdbeStrRecordNotCopied = 13;
constexpr unsigned kdbeStrCopyStopped = 15;

// The catalog's log messages when it opens with mirroring settings: the
// mirror never got its initial mirroring, so mirroring is switched off;
// mirroring could not be started. The caption of a rebuild from a mirror.
constexpr unsigned kdbeStrMirroringNeverActive = 17;
constexpr unsigned kdbeStrMirroringNotStarted = 18;
constexpr unsigned kdbeStrRebuildingFromMirror = 20;

// The captions of a catalog rebuilt table by table: its table entries and
// miscellaneous records, the records of a table, those of "AssetRecords".
constexpr unsigned kdbeStrRebuildingTables = 21;
constexpr unsigned kdbeStrRebuildingRecords = 22;
constexpr unsigned kdbeStrRebuildingAssetRecords = 23;

// The title of the database selector's choice of a new catalog's place.
constexpr unsigned kdbeStrNewCatalogTitle = 9008;

// The captions of a catalog's repair, of its tables' repair and of its
// compression.
constexpr unsigned kdbeStrRepairingCatalog = 9009;
constexpr unsigned kdbeStrRepairingTables = 9010;
constexpr unsigned kdbeStrCompressingCatalog = 9012;
// The caption of a table's conversion to its catalog's format version, also
// shown while a repair rebuilds the indexes.
constexpr unsigned kdbeStrConvertingRecords = 9011;
// The caption of a record file's compaction.
constexpr unsigned kdbeStrCompactingRecords = 9013;
// The captions of a catalog copy: its records, a restore from a backup, a
// copy as a whole, its tables; and of a catalog's backup.
constexpr unsigned kdbeStrCopyingRecords = 9015;
constexpr unsigned kdbeStrRestoringBackup = 9016;
constexpr unsigned kdbeStrCopyingCatalog = 9017;
constexpr unsigned kdbeStrCopyingTables = 9018;
constexpr unsigned kdbeStrBackingUp = 9019;
// The caption of a catalog's full backup.
constexpr unsigned kdbeStrBackingUpCatalog = 9021;
// The title and the message of the progress of a field's index rebuild.
constexpr unsigned kdbeStrRebuildingFieldIndex = 9024;
constexpr unsigned kdbeStrIndexingRecords = 9025;
// The captions of the category tree's rebuild and of the two passes over
// the parents of the categories that come before it.
constexpr unsigned kdbeStrRebuildingCategoryTree = 9026;
constexpr unsigned kdbeStrReadingCategoryParents = 9027;
constexpr unsigned kdbeStrMendingCategoryParents = 9028;
// The caption of a catalog's settings written as a whole.
constexpr unsigned kdbeStrChangingCatalogSettings = 9029;
// The captions of a layout applied to a record table and to the categories
// table.
constexpr unsigned kdbeStrChangingRecordFields = 9032;
constexpr unsigned kdbeStrChangingCategoryFields = 9033;
// The captions of the initial mirroring of a record table and of the
// categories table.
constexpr unsigned kdbeStrMirroringRecords = 9030;
constexpr unsigned kdbeStrMirroringCategories = 9031;

// The captions of many records or categories added to a collection.
constexpr unsigned kdbeStrAddingRecords = 9103;
constexpr unsigned kdbeStrAddingCategories = 9104;

// What a catalog copy's name starts with.
constexpr unsigned kdbeStrCopyNamePrefix = 9200;
// The display name of the engine's database selector.
constexpr unsigned kdbeStrSelectorName = 9300;

#endif  // ENGINE_STRINGS_H
