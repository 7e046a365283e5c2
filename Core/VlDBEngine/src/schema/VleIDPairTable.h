// CVleIDPairTable: a relation table kept in its two index files of the
// catalog file (IDPairTableFiles.h), the left-keys and the right-keys
// index, which hold every pair once each way. Every lookup is a range of
// one index; lookups on a relation without files find nothing and create
// nothing, the first change creates both files.
//
// Beside the pair operations (CommonIDPairTable.h) and those of a table
// without records (RecordlessTable.h) it answers
// IIDPairTableExtension, IIDPairTable2 and ITableMisc. Its interface map,
// in order: IIDPairTable, ITablePrivate, IUpdateSource,
// IIDPairTableExtension, ITableMisc, IIDPairTable2.
//
// Repair restores the mirror invariant ((l, r) in the left-keys index
// exactly when (r, l) is in the right-keys index), then, when the catalog
// defines the relation (IDatabasePrivate), removes the pairs of IDs that
// are no records of the relation's left or right table
// (ITableBrowsingPrivate::findAll_alreadyLocked into a list of the
// temporary file).
//
// A change that fails part-way leaves what it wrote: the files may then be
// out of step until a repair. When the entry counts of the files differ,
// countEntries reports the catalog damaged. Operations return 1 on success
// and 0 with the error raised; callers hold the catalog's lock.

#ifndef VLE_ID_PAIR_TABLE_H
#define VLE_ID_PAIR_TABLE_H

#include <memory>

#include "schema/CommonIDPairTable.h"
#include "schema/IDPairTableFiles.h"
#include "ITempFile.h"

class CVleIDPairTable : public CCommonIDPairTable {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // Takes references to the two files; the file set is made by load.
  CVleIDPairTable(CVleDatabase* database, IMasterTable* master, ILogicalFileMgr* files, ITempFile* tempFile);
  ~CVleIDPairTable() override;
  // Destroys the file set first.
  void OnFinalRelease() override;

  // Makes the file set, once; the files open on first use. 1000 when it
  // cannot be made.
  int load(int* unused) override;
  // Deletes both files, then the master-table entry, and closes.
  int remove() override;
  // Nothing to clone: succeeds.
  int cloneFrom_alreadyLocked(ITablePrivate* source) override;
  // Adds every pair of `source` (which answers IIDPairTable and
  // IIDPairTableExtension, else 8016), one progress step each, until the
  // progress object tells of a cancel.
  int copyFrom_alreadyLocked(ITablePrivate* source, IProgress* progress, int* canceled) override;

  int countEntries(int* count) override;
  int putPair(int left, int right) override;
  int removePair(int left, int right) override;
  int removeLeft(int left) override;
  int removeRight(int right) override;
  int getByLeftID(int left, IIDList** rights) override;
  int getByRightID(int right, IIDList** lefts) override;
  int putByLeftID(int left, IIDList* rights) override;
  int putByRightID(IIDList* lefts, int right) override;
  int countRecords_alreadyLocked(int hostItemID, unsigned* count) override;
  int repair_alreadyLocked(IProgress* progress, int* canceled) override;

  int mergeLeftProjection(IIDList* list);
  int subtractLeftProjection(IIDList* list);
  int getByLeftIDs(const int* lefts, int count, IIDList* rights);
  int getByRightIDs(const int* rights, int count, IIDList* lefts);
  int getIndPair(int position, int* left, int* right);
  int countByRightID(int right, unsigned* count);
  int getCopyProgressTotal_alreadyLocked(unsigned* total);

  // Test access: the file set, null before load.
  CIDPairTableFiles* peekFiles() { return m_pairFiles.get(); }

#define CVLEIDPAIRTABLE_DECLARE_PART_OPERATION(name, parameters, arguments) tResultCode name parameters override;
  ORVAN_BEGIN_INTERFACE_PART(IIDPairTableExtension, IIDPairTableExtension)
  IIDPAIRTABLEEXTENSION_OPERATIONS(CVLEIDPAIRTABLE_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(IIDPairTableExtension)
  ORVAN_BEGIN_INTERFACE_PART(ITableMisc, ITableMisc)
  ITABLEMISC_OPERATIONS(CVLEIDPAIRTABLE_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(ITableMisc)
  ORVAN_BEGIN_INTERFACE_PART(IIDPairTable2, IIDPairTable2)
  IIDPAIRTABLE2_OPERATIONS(CVLEIDPAIRTABLE_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(IIDPairTable2)
#undef CVLEIDPAIRTABLE_DECLARE_PART_OPERATION

 private:
  enum tSide { kLeftSide, kRightSide };

  // The file set of an open, loaded table (8026 closed, 8000 not loaded).
  CIDPairTableFiles* files();
  // The index of a side with one reference; see CIDPairTableFiles.
  int sideIndex(tSide side, IIntegerIndex** index, int* exists);
  int getBySide(tSide side, int id, IIDList** partners);
  int getBySideIDs(tSide side, const int* ids, int count, IIDList* partners);
  // Removes every pair of `id` on `side` from both files.
  int removeAllOf(tSide side, int id);
  // Pairs `id` on `side` with every ID of `others`.
  int putAllWith(tSide side, int id, IIDList* others);
  // Calls `chunk(ids, n)` for the distinct left IDs, up to 1024 at a time
  // in ascending key order; *exists whether there is a left-keys index.
  template <class Chunk>
  int forEachLeftChunk(int* exists, Chunk&& chunk);
  // Finds the relation that this table keeps: its end tables' names.
  int findRelation(CXString* left, CXString* right, int* found);
  // Removes the pairs whose ID on `side` is no record of `table`.
  int checkOneHalf(const CXString& table, tSide side, int pairs, IProgress* progress);
  int checkAgainst(const CXString& table, tSide side, int pairs, IProgress* progress);
  int allRecordIDs(const CXString& table, IIDList* records);

  CInterfacePtr<ITempFile> m_tempFile;
  CInterfacePtr<ILogicalFileMgr> m_files;
  std::unique_ptr<CIDPairTableFiles> m_pairFiles;
};

#endif  // VLE_ID_PAIR_TABLE_H
