// The numbers of the engine's own texts among the module's string resources
// (resources/VlDBEngine.lproj/<locale>/Strings.xml), loaded with
// CXString::loadRsrc.

#ifndef ENGINE_STRINGS_H
#define ENGINE_STRINGS_H

// The journal could not be copied into its catalog file (no file name or no
// error known).
constexpr unsigned kdbeStrJournalFailure = 7020;
// The same for a named catalog file: "%s" stands for the file's name; the
// failure's error message follows.
constexpr unsigned kdbeStrJournalFailureOfFile = 7021;

// The message of a record that a catalog copy could not add (the table
// and the record follow), and what is appended when the copy gives up.
constexpr unsigned kdbeStrRecordNotCopied = 13;
constexpr unsigned kdbeStrCopyStopped = 14;

// The caption of a table's conversion to its catalog's format version.
constexpr unsigned kdbeStrConvertingRecords = 9011;
// The caption of a record file's compaction.
constexpr unsigned kdbeStrCompactingRecords = 9013;
// The caption of a catalog's full backup.
constexpr unsigned kdbeStrBackingUpCatalog = 9021;
// The title and the message of the progress of a field's index rebuild.
constexpr unsigned kdbeStrRebuildingFieldIndex = 9024;
constexpr unsigned kdbeStrIndexingRecords = 9025;
// The captions of the initial mirroring of a record table and of the
// categories table.
constexpr unsigned kdbeStrMirroringRecords = 9030;
constexpr unsigned kdbeStrMirroringCategories = 9031;

#endif  // ENGINE_STRINGS_H
