// The files of the options store. Every list it keeps (one per set-list
// type, and the recently-used lists 'MLRU' of a user or role in "LRU.xml")
// is a pair of files in one folder: the XML file, which is the file of
// record, and a binary cache of the same pack beside it ("Collections.pack"
// for "Collections.xml"), in big-endian order. A read takes the cache when
// it is not older than the XML file and decodes; a write leaves both files
// alone when the cache already holds the list's bytes, else replaces the XML
// file and then the cache, each whole or not at all, so that a failure
// leaves the files of the last good write. Every function returns 1, or 0
// with the error recorded.

#ifndef OPTIONS_FILES_H
#define OPTIONS_FILES_H

#include "CXString.h"
#include "FourCharCode.h"

class IFileRef;
class IPack;

// One row of the set-list table: the list's key, its file, whether the
// user context's set permissions apply to it, and whether a shared list of
// the type is written when it has no entries.
struct tSupportedSet {
  u32 code;
  const char* fileName;
  bool permissionChecked;
  bool writtenWhenEmpty;
};

// In the order of every walk over the set lists.
inline constexpr tSupportedSet g_supportedSets[] = {
    {"MoPr"_4cc, "ModulePreferences.xml", false, false}, {"RCVW"_4cc, "RecordViewSets.xml", true, false},
    {"CTVW"_4cc, "CategoryViewSets.xml", true, false},   {"AHST"_4cc, "AssetHandlingSets.xml", true, false},
    {"AASt"_4cc, "AssetActions.xml", true, false},       {"RQry"_4cc, "RecordQueries.xml", true, true},
    {"CQry"_4cc, "CategoryQueries.xml", true, true},     {"MDTL"_4cc, "MetadataTemplates.xml", true, false},
    {"PrtS"_4cc, "PrintSets.xml", true, false},          {"PeTL"_4cc, "PermissionTemplates.xml", true, false},
    {"Cols"_4cc, "Collections.xml", true, true},         {"Schd"_4cc, "SchedulerJobs.xml", true, true},
    {"Repo"_4cc, "ReportSets.xml", true, true},          {"RecF"_4cc, "RecordFilters.xml", true, false},
    {"WrkS"_4cc, "Workspaces.xml", false, true},         {"CaTp"_4cc, "CatalogTemplates.xml", true, false},
    {"BacJ"_4cc, "BackupJobs.xml", true, true},
};

// The row of `code`, or null.
const tSupportedSet* findSupportedSet(u32 code);

inline constexpr u32 kRecentlyUsedListsKey = "MLRU"_4cc;
inline constexpr const char* kRecentlyUsedListsFile = "LRU.xml";

// Reads the list of `xmlName` in `folder` into `parent` under `key`. A
// missing XML file reads nothing (an empty list with `createEmptyIfMissing`),
// whatever cache lies beside it. The list read is migrated to the current
// layout and, with `checkExpiry`, rid of expired sets; a list so changed is
// written back to its XML file. With `writeBinaryAfterRead` the cache is
// rewritten from the list after every read.
int readPack(IFileRef* folder, const CXString& xmlName, IPack* parent, u32 key, bool createEmptyIfMissing,
             bool writeBinaryAfterRead, bool checkExpiry);
// Every set list of `folder`, in table order; the first failure stops.
int readAnySets(IFileRef* folder, IPack* parent, bool createEmptyIfMissing, bool writeBinaryAfterRead,
                bool checkExpiry);
// "LRU.xml" into 'MLRU'.
int readLRUs(IFileRef* folder, IPack* parent);
// The shared sets of "Server" in the options folder into 'SSET' of `root`
// (an empty record without that folder).
int readServerOptions(IFileRef* optionsFolder, IPack* root);

// A new pack from the bytes of an option file of either form.
int bytesToPack(const std::string& bytes, bool isXML, IPack** out);
// Writes `pack` to `xmlFile` and its cache unless the cache holds it.
int saveToFile(IPack* pack, IFileRef* xmlFile);
// Each form alone.
int saveToXMLFile(IPack* pack, IFileRef* xmlFile);
int saveToBinFile(IPack* pack, IFileRef* binFile);

#endif  // OPTIONS_FILES_H
