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

// The caption of a record file's compaction.
constexpr unsigned kdbeStrCompactingRecords = 9013;
// The caption of a catalog's full backup.
constexpr unsigned kdbeStrBackingUpCatalog = 9021;
// The title and the message of the progress of a field's index rebuild.
constexpr unsigned kdbeStrRebuildingFieldIndex = 9024;
constexpr unsigned kdbeStrIndexingRecords = 9025;

#endif  // ENGINE_STRINGS_H
