// CStringListTable: the values of a string-enumeration field, as the
// master table's table of type 2 (IStringListTable.h). The entries live in
// the table's master-table entry, read and written back whole:
//
//   'StrL'  list pack of the entries in display order, each a record pack:
//           'SLID' (Long) its ID, 'SLVl' (record pack) its texts, a String
//           per language keyed by the language ID, key 0 the default text
//   'SLMx'  the highest ID handed out (-1 when missing)
//
// New IDs come from the stored highest ID, which only grows: an ID is
// never handed out twice while the list lives, deleted or not. A given ID
// must be new to the list (8056) and raises the highest ID above it. A
// text asked in a language the entry lacks falls back to the default text;
// without one it is "???" and 8008.
//
// Every change runs under the table's write lock, reads under its read
// lock, so that changes from several threads see each other's IDs; the
// lock is the table's own and re-entrant for its holder. After the lock is
// released, changes are told to the IStringListTableListener listeners
// (added, updated, deleted), unless a bulk update runs: then its end sends
// one entries-changed notice. The closing listeners hear of the close.
//
// Operations return 1 on success and 0 with the error raised; on a closed
// table they raise 8026.

#ifndef STRING_LIST_TABLE_H
#define STRING_LIST_TABLE_H

#include <atomic>
#include <vector>

#include "CStdSet.h"
#include "storage/CommonLocks.h"
#include "IStringListTable.h"
#include "schema/RecordlessTable.h"
#include "StringListTableListener.h"

class CStringListTable : public CRecordlessTable {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // Keeps the database without a reference.
  CStringListTable(CVleDatabase* database, IMasterTable* master);
  ~CStringListTable() override;

  // The list is read at each operation: nothing to load.
  int load(int* unused) override;
  // Under the write lock, so that no operation is left half done with the
  // master table gone.
  int close() override;
  // Under a table lock of its own.
  int readLock() override;
  int readUnlock() override;
  int writeLock() override;
  int writeUnlock(int success, const char* sourceFile, int line) override;
  // Replaces the list by the entries of `source` (IStringListTable, else
  // 8016) with their IDs and the texts they have in the installed languages
  // and as default (the text the source falls back to when it has none of
  // its own); the highest ID becomes the highest copied one.
  int cloneFrom_alreadyLocked(ITablePrivate* source) override;
  // The entries come with the clone: only the progress is told of them.
  int copyFrom_alreadyLocked(ITablePrivate* source, IProgress* progress, int* canceled) override;

  // ---- IStringListTable
  int isValid(int* valid);
  int countEntries(int* count);
  int getIndEntry(int position, unsigned language, int* id, CXString* text, int* inLanguage);
  int getEntryByID(int id, unsigned language, CXString* text, int* inLanguage);
  // A record pack of every entry's texts keyed by the entry's ID.
  int getEntriesPack(IPack** entries);
  // An entry matches when its first text equal to `text` (exactly) is in a
  // language; a match in the thread's language wins over an earlier one,
  // any match over an earlier one in the default text's key, else the
  // first match stands. *id is left alone when nothing matches.
  int findEntryByName(const CXString& text, int* id, int* found);
  int appendEntry(unsigned language, const CXString* text, int* newID);
  int appendEntryGivenID(unsigned language, const CXString* text, int id);
  int insertEntry(unsigned language, const CXString* text, int position, int* newID);
  int insertEntryGivenID(unsigned language, const CXString* text, int position, int id);
  // A direction other than before (0) and after (1) is 8010.
  int insertEntryAtEntry(unsigned language, const CXString* text, int referenceID, tDirection direction,
                         int* newID);
  int insertEntryAtEntryGivenID(unsigned language, const CXString* text, int referenceID, tDirection direction,
                                int id);
  int updateEntry(int id, unsigned language, const CXString* text);
  int deleteEntry(int position);
  int deleteEntryByID(int id);
  int startBulkUpdate();
  int endBulkUpdate();

  // ---- ITablePrivate
  // The number of entries; `hostItemID` is not used.
  int countRecords_alreadyLocked(int hostItemID, unsigned* count) override;
  // Drops every entry whose ID a later entry has, and raises the highest
  // ID to the highest ID in the list.
  int repair_alreadyLocked(IProgress* progress, int* canceled) override;

  // ---- IUpdateSource: IClosingListener and IStringListTableListener.
  int registerUpdateInterface(const _GUID& iid, IUnknown* listener) override;
  int unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) override;

#define CSTRINGLISTTABLE_DECLARE_PART_OPERATION(name, parameters, arguments) tResultCode name parameters override;
  ORVAN_BEGIN_INTERFACE_PART(IStringListTable, IStringListTable)
  ISTRINGLISTTABLE_OPERATIONS(CSTRINGLISTTABLE_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(IStringListTable)
#undef CSTRINGLISTTABLE_DECLARE_PART_OPERATION

 private:
  // Where an addition puts its entry.
  struct tPlacement;

  // Runs `work` under the read or write lock of an open table.
  template <class Work>
  int underReadLock(Work&& work);
  template <class Work>
  int underWriteLock(Work&& work);
  int readList(IPack** list);
  int writeList(IPack* list);
  // The highest ID handed out plus one, stored as the new highest.
  int makeNewID(int* id);
  // A given ID not in `list`: the highest ID becomes max(id, highest) + 1.
  int checkIDUnique(IPack* list, int id);
  // Places a new entry with the text under the language and as default,
  // under a new ID (`id` negative) or the given one; tells the listeners.
  int addEntry(unsigned language, const CXString* text, const tPlacement& placement, int id, int* newID);
  int addEntryAtEntry(unsigned language, const CXString* text, int referenceID, tDirection direction, int id,
                      int* newID);
  // Deletes the entry at `position` and writes the list back.
  int removeEntry(IPack* list, int position);
  int keepHighestIDAbove(const std::vector<int>& ids);
  static int cloneTexts(IStringListTable* source, int position, CStdSet<unsigned>& languages, IPack* texts, int* id);
  void notifyAdded(int id, int position);
  void notifyUpdated(int id);
  void notifyDeleted(int id);

  CUpdateSourceStringListTable<CStringListTable> m_entries;
  std::atomic<int> m_bulkUpdate{0};
  CCommonRecursiveLock m_lock;

  static long long g_UpdateSourceList[];
};

#endif  // STRING_LIST_TABLE_H
