// CTableRecIndices: the index definitions inside one table entry of the
// master table (DBMasterTable.h): which kinds of index each field has
// (its simple-indexing flags: 1 sort, 2 content, 4 word, 8 no word break,
// 0x400 custom), which logical files hold those indexes and the have-value
// lists, and the languages of its sort indexes and their files. The master
// table makes one around a copy of the entry for each index operation and
// writes the entry back when the operation changed it.
//
// The entry keeps them as 'Ilis', a list with at most one index pack per
// field, in the order of the last change (a changed pack moves to the
// end): 'FiID' the field, 'IxKd' its flags, the kind k as key for the file
// of its simple index, k | 'HVF0' for the file of its have-value list,
// (language << 16) | 1 for the file of a language's sort index (language 0
// shares the key of kind 1) and 'SorL' the sort languages.
//
// Operations return 1 on success and 0 with the error raised: 8030 a file
// set for a field without an index pack, 1000 out of memory.

#ifndef TABLE_REC_INDICES_H
#define TABLE_REC_INDICES_H

#include "CInterfacePtr.h"
#include "FourCharCode.h"
#include "IPack.h"

class CTableRecIndices {
 public:
  // Or'ed into a kind, the key of its have-value file.
  static constexpr u32 kHaveValueKey = "HVF0"_4cc;

  explicit CTableRecIndices(IPack* entry);
  virtual ~CTableRecIndices();
  CTableRecIndices(const CTableRecIndices&) = delete;
  CTableRecIndices& operator=(const CTableRecIndices&) = delete;

  int countSimpleIndices(int* count);
  // Each out-parameter may be null.
  int getIndSimpleIndex(int index, unsigned* id, unsigned* flags);
  // 0 for a field without an index pack.
  int getSimpleIndexing(unsigned id, unsigned* flags);
  // Flags 0 remove the field's index pack with its files and languages.
  int setSimpleIndexing(unsigned id, unsigned flags);
  // *found 0 (and success) without the file or without an index pack.
  int getSimpleIndexFile(unsigned id, unsigned kind, int* file, int* found);
  int setSimpleIndexFile(unsigned id, unsigned kind, int file);
  int removeSimpleIndexFile(unsigned id, unsigned kind, int* removed);
  int getHaveValueFile(unsigned id, unsigned kind, int* file, int* found);
  int setHaveValueFile(unsigned id, unsigned kind, int file);
  int getSortIndexFile(unsigned id, unsigned language, int* file, int* found);
  // Makes the field's index pack when missing and adds the sort bit.
  int setSortIndexFile(unsigned id, unsigned language, int file);
  // A new memory handle (the caller's) of 32-bit language IDs, empty when
  // the field has none.
  int getSortIndexLanguages(unsigned id, unsigned*** languages);
  int setSortIndexLanguages(unsigned id, unsigned* languages, unsigned count);

 private:
  int assureIndexList();
  // The position of the field's index pack, -1 when none (then 8030 when
  // `report`); *pack the pack when asked for and found.
  int findIndex(unsigned id, int* index, IPack** pack, bool report);
  int appendIndexPack(IPack* pack);
  int deleteIndexPack(int index);
  // Takes the field's index pack out of the list, or makes a new one with
  // `flags`, for a change that appends it again.
  int takeIndexPack(unsigned id, unsigned flags, IPack** pack);
  int getFile(unsigned id, unsigned key, int* file, int* found);
  int setFile(unsigned id, unsigned key, int file);

  CInterfacePtr<IPack> m_entry;
  CInterfacePtr<IPack> m_indices;
};

#endif  // TABLE_REC_INDICES_H
