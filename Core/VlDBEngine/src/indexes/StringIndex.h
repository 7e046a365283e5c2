// CStringIndex: the index of texts (IStringIndex.h) in one logical file,
// a B-tree (BTree.h) of the texts' sort keys (StringIndexKeys.h) in the
// order of one language. A text may be indexed whole, as every suffix, as
// every word or as every suffix of every word; the empty text has a key of
// its own (512 bytes of 0xFF) that sorts after ordinary text. Node
// references are node numbers in catalogs from format version 12 on and
// byte offsets below. Optionally it keeps, in a second logical file, the
// stored ID list of the records that have a value (FileIDList.h).
//
// The words, substrings and word substrings of texts that the physical
// file's writer adds, and the whole texts it adds without asking whether
// they existed or where they stand, are held back in memory until its
// write lock goes (IHeldBackWrites.h) and then added in key order, each
// key's new records as one run: a commit of many records walks the tree
// once a run where one add a key walked it for each, and the suffixes of a
// long text, spread over the tree, go in leaf by leaf. Every other entry
// operation adds them first, and so does the writer's opening of another
// object on the logical file (CAbstractFile::open), so what it finds is as
// if they had been added one by one; a failure to add them shows at the
// unlock.
// The writer's records with a value are held the same way, while no one
// but the index holds the defined-values list, and go into the list
// together before the index reads or changes it or hands it out.
//
// The entry operations take the index's own lock and fail with 8018 on a
// removed index; the defined-values operations take the lock around the
// records held back; getKey, compareKeys and the file operations (open,
// create, reset, copyFrom) take none, their caller serialises them with
// other use. Class operations return 1, or 0
// with the error raised; the interface parts turn that into result codes.
// The class is creatable (Orvan.vle.StringIndex.1) and also answers
// IAdvancedIndex, IStringEqualRun (IEqualRunIndex.h) and IIndexRecordIDs
// (IIndexRecordIDs.h).

#ifndef STRING_INDEX_H
#define STRING_INDEX_H

#include <vector>

#include "indexes/BTree.h"
#include "storage/CAbstractFile.h"
#include "COrvanObjectFactory.h"
#include "COrvanTarget.h"
#include "CStdSet.h"
#include "storage/CommonLocks.h"
#include "IStringIndex.h"
#include "indexes/IEqualRunIndex.h"
#include "indexes/IIndexRecordIDs.h"
#include "indexes/StringIndexHeldEntries.h"
#include "indexes/StringIndexKeys.h"
#include "storage/IHeldBackWrites.h"

class CXString;

// {BE8A3439-3900-11D2-8CB1-0000C000CDD3}
inline constexpr _GUID CLSID_CStringIndex = {
    0xBE8A3439, 0x3900, 0x11D2, {0x8C, 0xB1, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};

class CStringIndex : public COrvanTarget, public CAbstractFile, public CStringIndexKeys, public CHeldBackWrite {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CStringIndex)
 public:
  // Each with one reference for the caller. `definedValuesFile` above 0 is
  // the logical file of the defined-values list, opened with the index.
  CStringIndex();
  explicit CStringIndex(u32 language, int definedValuesFile = -1);
  ~CStringIndex() override;
  void OnFinalRelease() override;

  // ---- The logical file (CAbstractFile)

  int initialWrite() override;
  int initialRead() override;
  int onRemove() override;
  using CAbstractFile::copyFrom;
  using CAbstractFile::create;
  using CAbstractFile::open;
  using CAbstractFile::remove;
  using CAbstractFile::resetFile;
  // The logical file goes when the index is released for the last time.
  int removeOnRelease();
  int getSize(u64* bytes);
  int getLogicalFile(ILogicalFile** file) { return getILogicalFile(file); }

  // ---- Entries

  int getCount(int* count);
  int findGreaterEqual(const CXString& text, int* exact, int* position, tBTreeEntry* entry);
  int findLessEqual(const CXString& text, int* exact, int* position, tBTreeEntry* entry);
  int findEntry(const CXString& text, int recordID, int* position);
  // As IStringEqualRun (IEqualRunIndex.h).
  int findEqualRun(const CXString& text, int* first, int* last, int* lastID);
  // As IIndexRecordIDs (IIndexRecordIDs.h).
  int getRecordIDsUnordered(std::vector<int>* ids, int* complete);
  int getValues(int first, int* count, int* recordIDs);
  int addEntry(const CXString& text, int recordID, int* existed, int* position);
  int deleteEntry(const CXString& text, int recordID, int* found, int* position);
  // Every suffix of the text: of its first 256 characters, or of all of
  // them for a longer text in a catalog above format version 15.
  int addEntryAsSubstrings(const CXString& text, int recordID, int catalogVersion);
  int deleteEntryAsSubstrings(const CXString& text, int recordID, int catalogVersion);
  // Every distinct suffix of every word.
  int addEntryAsWordSubstrings(const CXString& text, int recordID);
  int deleteEntryAsWordSubstrings(const CXString& text, int recordID);
  // Every distinct word, break characters included.
  int addEntryAsWords(const CXString& text, int recordID);
  int deleteEntryAsWords(const CXString& text, int recordID);
  int appendEntries(const tBTreeEntry* entries, int stride, int count);
  int partialCopy(IIDList* ids, IStringIndex* target);
  int enumerate(int first, tBTreeEntryProc proc, void* context);
  int iterator(IIndexIterator** result);
  // Removes every entry whose record ID the set holds, or that `ids` does
  // not hold.
  int removeAll(const CStdSet<int>& recordIDs);
  int retainAll(IIDList* ids);
  // Replaces the pages and the language by the source's; drops the
  // defined-values list.
  int copyFrom(IStringIndex* source);

  // ---- Keys and state

  int getKey(int position, CXString* key);
  int compareKeys(const CXString& a, const CXString& b, signed char* result);
  int getLanguage(u32* language);
  int checkConsistency();

  // Adds the words held back (IHeldBackWrites.h).
  int writeHeldBack() override;
  int holdsFor(int lf) override { return lf == m_number; }

  // ---- The defined-values list

  int valueDefined(int recordID);
  int valueUndefined(int recordID);
  int getDefinedValues(IIDList** list, int* has);

#define CSTRINGINDEX_DECLARE_OPERATION(name, parameters, arguments) tResultCode name parameters override;
  ORVAN_BEGIN_INTERFACE_PART(IStringIndex, IStringIndex)
  ISTRINGINDEX_OPERATIONS(CSTRINGINDEX_DECLARE_OPERATION)
  ORVAN_END_INTERFACE_PART(IStringIndex)
  ORVAN_BEGIN_INTERFACE_PART(IAdvancedIndex, IAdvancedIndex)
  IADVANCEDINDEX_OPERATIONS(CSTRINGINDEX_DECLARE_OPERATION)
  ORVAN_END_INTERFACE_PART(IAdvancedIndex)
  ORVAN_BEGIN_INTERFACE_PART(IStringEqualRun, IStringEqualRun)
  tResultCode findEqualRun(const CXString& text, int* first, int* last, int* lastID) override;
  ORVAN_END_INTERFACE_PART(IStringEqualRun)
  ORVAN_BEGIN_INTERFACE_PART(IIndexRecordIDs, IIndexRecordIDs)
  tResultCode getRecordIDsUnordered(std::vector<int>* ids, int* complete) override;
  ORVAN_END_INTERFACE_PART(IIndexRecordIDs)
#undef CSTRINGINDEX_DECLARE_OPERATION

 private:
  int bindTree();
  int nodeNumbers() const;
  int loadSortMap();
  // 8018 on a removed index, 8020 on one not yet opened or created.
  int requireTree();
  // Runs `operation` under the lock on an index that requireTree accepts,
  // with the words held back added first.
  template <class Operation>
  int locked(Operation operation);
  // As locked, leaving the entries held back as they are: an add only joins
  // them.
  template <class Operation>
  int lockedForAdding(Operation operation);
  // The key of the first 256 characters; the empty text's is 512 bytes of
  // 0xFF when `emptyHasOwnKey`, else empty. `key` holds 512 bytes.
  u32 keyOf(const CXString& text, unsigned char* key, int emptyHasOwnKey) const;
  // Adds or deletes (key, recordID); a delete passes over a missing pair.
  int changeEntry(const unsigned char* key, u32 length, int recordID, int add);
  // An add held back as holdWord holds it, or a delete made at once.
  int holdOrDelete(const unsigned char* key, u32 length, int recordID, int add);
  int changeSubstrings(const CXString& text, int recordID, int catalogVersion, int add);
  int changeWordSubstrings(const CXString& text, int recordID, int add);
  // Calls `visit` (units, length: 1 to go on) once for each distinct word.
  template <class Visit>
  int eachDistinctWord(const CXString& text, Visit visit);
  // Deletes the entries whose record ID the set holds (`inSet` 1) or does
  // not hold (0), from the highest position down.
  int deleteWhere(const CStdSet<int>& recordIDs, int inSet);
  int removeAllOf(int recordID);
  int openDefinedValues();
  // Removes the defined-values list's logical file and lets the list go.
  int dropDefinedValues();
  int copyPages(ILogicalFile* source, int sourceSwapped, unsigned sourceVersion);

  // 1 when the physical file holds this index until its writer's unlock,
  // asking it to on the first call of a write session.
  int heldByFile();
  // Holds (key, recordID) back when the caller is the file's writer, else
  // adds it (lock held).
  int holdWord(const unsigned char* key, u32 length, int recordID);
  // Adds the records held back for the defined-values list (lock held).
  int addHeldDefined();
  // 1 when the index holds the only reference to its defined-values list,
  // so that no one reads the list while records wait to go into it.
  int holdsDefinedValuesAlone() const;
  // Adds the words held back (lock held); lets them go unadded when the
  // tree is about to be laid out anew, replaced or removed.
  int addHeldWords();
  void dropHeldWords();

  // Holds every suffix of `key` (a text's whole key) back as holdWord
  // holds a word. REQUIRES: heldByFile() (lock held).
  int holdSuffixes(const unsigned char* key, u32 length, int recordID);

  // A commit's words and substrings, up to CStringIndexHeldEntries::
  // kMostHeld of them, then added.
  CStringIndexHeldEntries m_held;
  // The writer's records with a value, in the order they came, up to
  // CStringIndexHeldEntries::kMostHeld of them.
  std::vector<int> m_heldDefined;
  // The physical file holds this index until its writer's unlock.
  int m_heldByFile = 0;
  CCommonSimpleLock m_lock;
  dbtBTree5Rec m_tree = {};
  u32 m_language = 0;
  int m_definedValuesFile = -1;
  CInterfacePtr<IIDList> m_definedValues;
  int m_removeOnRelease = 0;
};

#endif  // STRING_INDEX_H
