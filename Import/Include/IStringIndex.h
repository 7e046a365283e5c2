// IStringIndex: the index of texts of the catalog engine. It maps the sort
// keys of texts in one language (the first 256 characters mapped through
// the language's sort map, of which the tree keeps 96 bytes) to record IDs
// in its own logical file, stored as a B-tree; the empty text has a key of
// its own that sorts after the keys of ordinary text. A text can be
// indexed whole, as every suffix, as every word or as every suffix of
// every word. Optionally it keeps, in a second logical file, the list of
// the records that have a value (the defined-values list).
//
// Results: 0, or kcomFailure with the error recorded: 8018 the index was
// removed, 8003 a damaged index (8067 in the engine's temporary file). The
// slot order below is the interface's contract.

#ifndef I_STRING_INDEX_H
#define I_STRING_INDEX_H

#include "IIndexIterator.h"
#include "dbtBTree.h"

class CXString;
class ILogicalFile;
class ILogicalFileMgr;

// {E31BB7EB-796C-4CF4-844E-849C2969AAC0}
inline constexpr _GUID IID_IStringIndex = {
    0xE31BB7EB, 0x796C, 0x4CF4, {0x84, 0x4E, 0x84, 0x9C, 0x29, 0x69, 0xAA, 0xC0}};

class IStringIndex : public IUnknown {
 public:
  virtual tResultCode open(ILogicalFileMgr* manager, int lf) = 0;
  virtual tResultCode resetFile() = 0;
  virtual tResultCode create(ILogicalFileMgr* manager, int* lf) = 0;
  // Removes the logical file and the defined-values list's.
  virtual tResultCode remove() = 0;
  virtual tResultCode getSize(u64* bytes) = 0;
  virtual tResultCode getCount(int* count) = 0;
  // As the B-tree's finds on the text's key; each out may be null.
  virtual tResultCode findGreaterEqual(const CXString& text, int* exact, int* position, tBTreeEntry* entry) = 0;
  virtual tResultCode findLessEqual(const CXString& text, int* exact, int* position, tBTreeEntry* entry) = 0;
  virtual tResultCode findEntry(const CXString& text, int recordID, int* position) = 0;
  virtual tResultCode getValues(int first, int* count, int* recordIDs) = 0;
  // Adds, or removes, the pair under the whole text's key.
  virtual tResultCode addEntry(const CXString& text, int recordID, int* existed, int* position) = 0;
  virtual tResultCode deleteEntry(const CXString& text, int recordID, int* found, int* position) = 0;
  // Adds the record to, or removes it from, the defined-values list, if
  // there is one.
  virtual tResultCode valueDefined(int recordID) = 0;
  virtual tResultCode valueUndefined(int recordID) = 0;
  // The defined-values list with a reference and *has 1, or none and 0.
  virtual tResultCode getDefinedValues(IIDList** list, int* has) = 0;
  // Appends to `target` the first entry (in key order) of every record that
  // `ids` holds and takes those records out of `ids`: afterwards it holds
  // the IDs that have no entry here.
  virtual tResultCode partialCopy(IIDList* ids, IStringIndex* target) = 0;
  // Appends entries of already mapped keys at the end of the index. They
  // must ascend, lie above the last entry and hold no repeats; `stride` is
  // the distance in bytes between the starts of consecutive records.
  virtual tResultCode appendEntries(const tBTreeEntry* entries, int stride, int count) = 0;
  // Replaces this index's pages by the source's.
  virtual tResultCode copyFrom(IStringIndex* source) = 0;
  virtual tResultCode getLogicalFile(ILogicalFile** file) = 0;
  virtual tResultCode addEntryAsSubstrings(const CXString& text, int recordID, int catalogVersion) = 0;
  virtual tResultCode addEntryAsWordSubstrings(const CXString& text, int recordID) = 0;
  virtual tResultCode addEntryAsWords(const CXString& text, int recordID) = 0;
  virtual tResultCode deleteEntryAsSubstrings(const CXString& text, int recordID, int catalogVersion) = 0;
  virtual tResultCode deleteEntryAsWordSubstrings(const CXString& text, int recordID) = 0;
  virtual tResultCode deleteEntryAsWords(const CXString& text, int recordID) = 0;
  virtual tResultCode checkConsistency() = 0;
  virtual tResultCode getLanguage(u32* language) = 0;
  // The key at `position` as the mapped characters.
  virtual tResultCode getKey(int position, CXString* key) = 0;
  // -1, 0 or 1 as the two texts' keys compare.
  virtual tResultCode compareKeys(const CXString& a, const CXString& b, signed char* result) = 0;
  // Calls `proc` for the entries from `first` to the end.
  virtual tResultCode enumerate(int first, tBTreeEntryProc proc, void* context) = 0;
  virtual tResultCode iterator(IIndexIterator** result) = 0;

 protected:
  ~IStringIndex() = default;
};

// The operations as X(name, parameters, arguments), in slot order, for
// classes that declare and forward them in one go.
// clang-format off
#define ISTRINGINDEX_OPERATIONS(X)                                                                   \
  X(open, (ILogicalFileMgr* manager, int lf), (manager, lf))                                         \
  X(resetFile, (), ())                                                                               \
  X(create, (ILogicalFileMgr* manager, int* lf), (manager, lf))                                      \
  X(remove, (), ())                                                                                  \
  X(getSize, (u64* bytes), (bytes))                                                                  \
  X(getCount, (int* count), (count))                                                                 \
  X(findGreaterEqual, (const CXString& text, int* exact, int* position, tBTreeEntry* entry),         \
    (text, exact, position, entry))                                                                  \
  X(findLessEqual, (const CXString& text, int* exact, int* position, tBTreeEntry* entry),            \
    (text, exact, position, entry))                                                                  \
  X(findEntry, (const CXString& text, int recordID, int* position), (text, recordID, position))      \
  X(getValues, (int first, int* count, int* recordIDs), (first, count, recordIDs))                   \
  X(addEntry, (const CXString& text, int recordID, int* existed, int* position),                     \
    (text, recordID, existed, position))                                                             \
  X(deleteEntry, (const CXString& text, int recordID, int* found, int* position),                    \
    (text, recordID, found, position))                                                               \
  X(valueDefined, (int recordID), (recordID))                                                        \
  X(valueUndefined, (int recordID), (recordID))                                                      \
  X(getDefinedValues, (IIDList** list, int* has), (list, has))                                       \
  X(partialCopy, (IIDList* ids, IStringIndex* target), (ids, target))                                \
  X(appendEntries, (const tBTreeEntry* entries, int stride, int count), (entries, stride, count))    \
  X(copyFrom, (IStringIndex* source), (source))                                                      \
  X(getLogicalFile, (ILogicalFile** file), (file))                                                   \
  X(addEntryAsSubstrings, (const CXString& text, int recordID, int catalogVersion),                  \
    (text, recordID, catalogVersion))                                                                \
  X(addEntryAsWordSubstrings, (const CXString& text, int recordID), (text, recordID))                \
  X(addEntryAsWords, (const CXString& text, int recordID), (text, recordID))                         \
  X(deleteEntryAsSubstrings, (const CXString& text, int recordID, int catalogVersion),               \
    (text, recordID, catalogVersion))                                                                \
  X(deleteEntryAsWordSubstrings, (const CXString& text, int recordID), (text, recordID))             \
  X(deleteEntryAsWords, (const CXString& text, int recordID), (text, recordID))                      \
  X(checkConsistency, (), ())                                                                        \
  X(getLanguage, (u32* language), (language))                                                        \
  X(getKey, (int position, CXString* key), (position, key))                                          \
  X(compareKeys, (const CXString& a, const CXString& b, signed char* result), (a, b, result))        \
  X(enumerate, (int first, tBTreeEntryProc proc, void* context), (first, proc, context))             \
  X(iterator, (IIndexIterator** result), (result))
// clang-format on

#endif  // I_STRING_INDEX_H
