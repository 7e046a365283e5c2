// The index files of one record table.
//
// CIndexFile is the index of one field and one index kind in one logical
// file, with the object that works on it by the index type: an integer
// index (sorted array below catalog version 12, B-tree from 12), a 64-bit
// index (alike), a real index (always a sorted array) or a string index.
// Text indexes other than sort indexes own a second logical file, the list
// of the records that have a value (the have-value file). Kinds: 1 the sort
// index, (L << 16) | 1 the sort index of a text field in sort language L,
// 2 the content index, 10 the content index without word breaks, 4 the
// word index, 1024 x (j + 1) the j-th index of a custom indexer
// (CustomIndexer.h). The master table records each file's logical files
// (DBMasterTable.h); the index type of a kind comes from the database
// (IMasterTable::getIndexType, IndexTypes.h) or the custom indexer.
//
// CTableIndexFiles is the set of a table's index files by the key
// (field << 32) | kind: it drops the files whose definition is gone, adds
// the missing ones (correcting definitions that ask for an index the field
// type cannot have), opens or creates them, empties them for a rebuild,
// converts them on migration and removes them with the table. CTempIndex
// holds the new index files of one field, built aside while the table
// stays in use, until they are committed into the set or discarded.
//
// Callers hold the record table's lock; only the reference count of an
// index file is changed atomically, since searches keep files they were
// handed. Operations return 1 on success and 0 with the error raised.

#ifndef TABLE_INDEX_FILES_H
#define TABLE_INDEX_FILES_H

#include <atomic>
#include <functional>
#include <new>
#include <vector>

#include "CInterfacePtr.h"
#include "CStdPtrMap.h"
#include "CStdPtrVector.h"
#include "CStdSet.h"
#include "CXString.h"
#include "IIntegerIndex.h"
#include "ILFileBase.h"
#include "ILongIntegerIndex.h"
#include "IMasterTable.h"
#include "IPhysicalFile.h"
#include "IRealIndex.h"
#include "IRecord.h"
#include "IStringIndex.h"
#include "common/VlDBEngineErrors.h"
#include "uerErrors.h"

class CCustomIndexer;

class CIndexFile {
 public:
  // A new index file with one reference for the caller: no logical file,
  // type 0, language 0. 1000 when memory runs out.
  static int createIndexFile(IMasterTable* master, const CXString& table, ILogicalFileMgr* files, unsigned field,
                             unsigned kind, CIndexFile** out);

  u32 AddRef();
  u32 Release();

  // Makes the index object of the type over the logical file (a present
  // object is kept). Types 0 and above 6 have none.
  int open();
  // New logical files (and a have-value file for a text index that is no
  // sort index) with their index object; with `withEntry` recorded in the
  // master table. On failure what was made is removed.
  int create(int withEntry);
  int create_noEntry() { return create(0); }
  // Opens the file, or creates it with its entries when it has no logical
  // file (unless `noCreate`).
  int load(int noCreate);
  // Frees the logical files; with `withEntry` also the master-table entry.
  // The file always ends without logical files and with type 0.
  int remove(int withEntry);
  int remove_noEntry() { return remove(0); }
  // Records the logical files in the master table again.
  int updateMasterTable();
  // Empties the index (open first).
  int resetIndex();

  // The index object with one reference; 8010 for another type or no
  // object.
  int getIntegerIndex(IIntegerIndex** index);
  int getLongIntegerIndex(ILongIntegerIndex** index);
  int getStringIndex(IStringIndex** index);
  int getRealIndex(IRealIndex** index);
  // The index object of the file's type (IIntegerIndex, ILongIntegerIndex,
  // IStringIndex or IRealIndex) handed to `visit`, whose answer is the
  // result; 8030 for a file of no index type.
  template <class Visit>
  int withTypedIndex(Visit&& visit);

  unsigned getFieldID() const { return m_field; }
  unsigned getIndexKind() const { return m_kind; }
  tSortIndexType getIndexType() const { return m_type; }
  // Also sets the compare mode of an open integer object.
  int setIndexType(tSortIndexType type);
  const _GUID& getFieldUID() const { return m_fieldGUID; }
  void setLanguage(unsigned language) { m_language = language; }
  int getLogicalFileNumber() const { return m_logicalFile; }
  void setLogicalFileNumber(int file) { m_logicalFile = file; }
  int getHaveValueFileNumber() const { return m_haveValueFile; }

 private:
  CIndexFile(IMasterTable* master, const CXString& table, ILogicalFileMgr* files, unsigned field, unsigned kind);
  virtual ~CIndexFile();
  CIndexFile(const CIndexFile&) = delete;
  CIndexFile& operator=(const CIndexFile&) = delete;

  int readVersionAndGUID();
  bool hasObject() const;
  void dropObject();
  // A new index object of the type (not opened or created); a string
  // index in `language` over the have-value file `haveValueFile`.
  int makeObject(unsigned language, int haveValueFile);
  int setCompareMode();
  // Calls `call` with the index object of the type.
  template <class Call>
  int withObject(Call&& call);
  bool isSortKind() const { return (m_kind & 0xFFFF) == 1; }
  int createWithHaveValueFile(int withEntry);

  std::atomic<u32> m_references{1};
  CInterfacePtr<ILogicalFileMgr> m_files;
  CInterfacePtr<IMasterTable> m_master;
  CXString m_table;
  unsigned m_field;
  unsigned m_kind;
  tSortIndexType m_type = kSortIndexNone;
  unsigned m_language = 0;
  _GUID m_fieldGUID;
  CInterfacePtr<IIntegerIndex> m_integerIndex;
  CInterfacePtr<ILongIntegerIndex> m_longIntegerIndex;
  CInterfacePtr<IStringIndex> m_stringIndex;
  CInterfacePtr<IRealIndex> m_realIndex;
  int m_logicalFile = -1;
  int m_haveValueFile = -1;
  unsigned m_version = 0;
};

template <class Visit>
int CIndexFile::withTypedIndex(Visit&& visit) {
  switch (m_type) {
    case kSortIndexUnsigned32:
    case kSortIndexSigned32: {
      CInterfacePtr<IIntegerIndex> index;
      return getIntegerIndex(&index) && visit(index.operator->());
    }
    case kSortIndexString: {
      CInterfacePtr<IStringIndex> index;
      return getStringIndex(&index) && visit(index.operator->());
    }
    case kSortIndexReal: {
      CInterfacePtr<IRealIndex> index;
      return getRealIndex(&index) && visit(index.operator->());
    }
    case kSortIndexUnsigned64:
    case kSortIndexSigned64: {
      CInterfacePtr<ILongIntegerIndex> index;
      return getLongIntegerIndex(&index) && visit(index.operator->());
    }
    default:
      return uerNoError(kdbeErrNoIndexDefinition);
  }
}

typedef CStdPtrMap<unsigned long long, CIndexFile*> tIndexFileMap;

// The key of an index file: the files of a field lie together, by kind.
inline unsigned long long indexFileKey(unsigned field, unsigned kind) {
  return (static_cast<unsigned long long>(field) << 32) | kind;
}

// After a failed index operation: when the thread's current error is this
// module's kdbeErrDamaged, event 286 "Index damaged: ..." with the catalog
// and field names that `names` reads (the catalog preset to "???") and the
// name of the index kind. The thread's error stays as it was.
void logDamagedIndex(const std::function<void(CXString* catalog, CXString* field)>& names, unsigned kind);

class CTempIndex {
 public:
  CTempIndex(ILogicalFileMgr* files, IMasterTable* master, const CXString& table);
  // Removes the data of every file still held (their master-table entries
  // stay) and releases them.
  ~CTempIndex();
  CTempIndex(const CTempIndex&) = delete;
  CTempIndex& operator=(const CTempIndex&) = delete;

  void setFieldID(unsigned field) { m_field = field; }
  unsigned getFieldID() const { return m_field; }
  tIndexFileMap& files() { return m_files; }

 private:
  CXString m_table;
  CInterfacePtr<ILogicalFileMgr> m_fileManager;
  CInterfacePtr<IMasterTable> m_master;
  unsigned m_field = 0;
  tIndexFileMap m_files;
};

class CTableIndexFiles {
 public:
  // Reads the catalog's format version.
  CTableIndexFiles(IMasterTable* master, const CXString& table, ILogicalFileMgr* files);
  virtual ~CTableIndexFiles();
  CTableIndexFiles(const CTableIndexFiles&) = delete;
  CTableIndexFiles& operator=(const CTableIndexFiles&) = delete;

  // Drops the obsolete files, then adds the missing ones; *changed (may be
  // null) is 1 when index definitions had to be corrected.
  virtual int load(int* changed);
  // Loads every file; the files-open flag becomes the result.
  virtual int openAllFiles(int noCreate);
  // Removes every file and every index definition but that of the
  // categories field.
  virtual int deleteAllFiles();
  // Empties every index before a rebuild; integer files take their index
  // type again.
  virtual int resetAllIndices();
  // 1 when `load` accepts `flags` as the stored definition of `field`:
  // each kind they give has an index type (type 0 included, which the
  // load corrects); otherwise 0 with the index type's error, 8010 for a
  // kind the field type cannot have. Nothing is changed.
  int checkIndexing(unsigned field, unsigned flags);
  // Converts the files to the set's catalog version and hands out every
  // file it emptied, to be filled again.
  virtual int migrate(CStdPtrVector<CIndexFile*>* toFill);
  // A file is obsolete when its field's flags lack its kind (the low 16
  // bits; the custom bit for custom kinds), or when it is a sort index of a
  // language that left the field's sort-language list.
  int removeObsoleteIndexFiles();
  // The field's missing index files, made aside (and created at once).
  virtual int getTempIndex(unsigned field, CTempIndex** out);
  // Moves every file of `temp` into the set, replacing the files of the
  // same keys with their entries.
  virtual int commitTempIndex(CTempIndex* temp);

  // *found 0 (and success) when the set has no such file.
  int getIndexFile(unsigned field, unsigned kind, CIndexFile** file, int* found);
  int getIntegerIndexFile(unsigned field, unsigned kind, IIntegerIndex** index, int* found);
  int getIntegerIndexFile(unsigned field, IIntegerIndex** index, int* found);
  int getLongIntegerIndexFile(unsigned field, unsigned kind, ILongIntegerIndex** index, int* found);
  int getLongIntegerIndexFile(unsigned field, ILongIntegerIndex** index, int* found);
  int getRealIndexFile(unsigned field, unsigned kind, IRealIndex** index, int* found);
  int getRealIndexFile(unsigned field, IRealIndex** index, int* found);
  // A null `index` only reports *found.
  int getStringIndexFile(unsigned field, unsigned kind, IStringIndex** index, int* found);
  // The field's custom indexer with the indexes of `files`; fails without
  // an error when no factory knows the field. The caller deletes it.
  int getCustomIndexer(tIndexFileMap& files, unsigned field, CCustomIndexer** out);
  // As above, with the indexes of this set.
  int getCustomIndexer(unsigned field, CCustomIndexer** out) { return getCustomIndexer(m_files, field, out); }

  // ---- Record upkeep (TableIndexFilesRecords.cpp)

  // The record's entries into every file of the set (with the positions
  // of its values in the sort indexes into *info, made on first use; info
  // may be null), of the temporary index, or one file of either.
  virtual int addRecord(IRecord* record, IPack** info);
  virtual int addRecord(IRecord* record, CTempIndex* temp);
  virtual int addRecord(IRecord* record, CIndexFile* file, IPack** info);
  virtual int addRecord(IRecord* record, CIndexFile* file, CTempIndex* temp);
  virtual int removeRecord(IRecord* record, IPack** info);
  virtual int removeRecord(IRecord* record, CTempIndex* temp);
  // The fields the new record has an entry for or marks undefined change
  // from the old record's values to its own; others stay.
  virtual int updateRecord(IRecord* oldRecord, IRecord* newRecord, IPack** info);
  virtual int updateRecord(IRecord* oldRecord, IRecord* newRecord, CTempIndex* temp);
  // The relation kinds of an asset cross-reference value (either may be
  // null: no value) as whole keys of a content index.
  int addAssetRelationsToContentIndex(unsigned char* bytes, int recordID, IStringIndex* index);
  int removeAssetRelationsFromContentIndex(unsigned char* bytes, int recordID, IStringIndex* index);
  int updateAssetRelationsInContentIndex(unsigned char* oldBytes, unsigned char* newBytes, int recordID,
                                         IStringIndex* index);
  // info[field][key] = position, unless the position is negative or info
  // null.
  int putIndexInfo(IPack** info, unsigned field, unsigned key, int position);

  // After a failed index operation: event 286 naming the damaged index,
  // when the current error is this module's 8003; the error stays.
  void logDBDamagedError(unsigned field, unsigned kind);
  // 'fVlI' of the field's additional properties; 0 when absent.
  int getValueInterpretation(unsigned field);
  int haveMasterTableEntry(unsigned field, unsigned kind, int* has);
  int deleteIndexFile(unsigned long long key, CIndexFile* file);

 private:
  int addMissingIndexFiles(int* changed);
  // The file (field, kind) into `map` unless the set has it, of the kind's
  // index type; type 0 takes `clearBits` out of *flags and the definition
  // unless `temporary`.
  int loadKind(tIndexFileMap& map, unsigned field, unsigned kind, unsigned* flags, unsigned clearBits, bool temporary,
               bool* corrected);
  int loadIndexFile(tIndexFileMap& map, unsigned field, unsigned kind, tSortIndexType type);
  int loadSortIndexFile(tIndexFileMap& map, unsigned field, unsigned language);
  // The kinds of `flags` for `field` into `map`, as load and getTempIndex
  // walk them.
  int loadKinds(tIndexFileMap& map, unsigned field, unsigned flags, bool temporary, bool* corrected);
  int loadCustomKinds(tIndexFileMap& map, unsigned field, bool onlyMissing);
  int isTextField(unsigned field, bool* text);
  int sortLanguages(unsigned field, std::vector<unsigned>* languages);
  // A logical file recorded for (field, kind) that is still in use.
  int takeLogicalFile(int file, int found, CIndexFile* indexFile);
  template <class Visit>
  int forEachFile(Visit&& visit);
  template <class Visit>
  static int forEachFileOf(tIndexFileMap& map, Visit&& visit);
  int addToFile(IRecord* record, tIndexFileMap& map, CIndexFile* file, IPack** info);
  int removeFromFile(IRecord* record, int id, tIndexFileMap& map, CIndexFile* file, IPack** info);
  int updateInFile(IRecord* oldRecord, IRecord* newRecord, int id, const CStdSet<unsigned>& undefined,
                   tIndexFileMap& map, CIndexFile* file, IPack** info);
  int updateText(IRecord* oldRecord, IRecord* newRecord, int id, bool hasOld, bool hasNew, CIndexFile* file,
                 int* oldPosition, int* newPosition);
  // Reports a sort kind's position: a text sort index only when none was
  // reported for the field or it is in the module's default language.
  int reportPosition(IPack** info, CIndexFile* file, unsigned key, int position);
  int withCustomIndexer(tIndexFileMap& map, unsigned field, const std::function<int(CCustomIndexer*)>& use);

  tIndexFileMap m_files;
  CInterfacePtr<IMasterTable> m_master;
  CXString m_table;
  CInterfacePtr<ILogicalFileMgr> m_fileManager;
  int m_filesOpen = 0;
  unsigned m_version = 0;
};

template <class Visit>
int CTableIndexFiles::forEachFileOf(tIndexFileMap& map, Visit&& visit) {
  // The keys are taken first, as a visit may change the map: in key order,
  // into one array, since every record's add and delete visits them; a
  // table's usual few files need no allocation for it.
  constexpr size_t kKeysOnStack = 16;
  unsigned long long onStack[kKeysOnStack];
  std::vector<unsigned long long> onHeap;
  unsigned long long* keys = onStack;
  if (map.size() > kKeysOnStack) {
    try {
      onHeap.resize(map.size());
    } catch (const std::bad_alloc&) {
      return uerNoError(kdbeErrOutOfMemory);
    }
    keys = onHeap.data();
  }
  unsigned count = unsigned(map.size());
  if (!map.getKeys(keys, &count)) return 0;
  for (unsigned i = 0; i < count; ++i) {
    const unsigned long long visiting = keys[i];
    CIndexFile* file = nullptr;
    if (!map.get(visiting, &file)) continue;
    const int visited = visit(visiting, file);
    file->Release();
    if (!visited) return 0;
  }
  return 1;
}

// The bytes of a binary entry in a new pointer block (ommNewPtr), which the
// caller disposes of; nothing is allocated on failure.
int getBinaryFieldValue(IRecord* record, unsigned field, unsigned char** bytes);

#endif  // TABLE_INDEX_FILES_H
