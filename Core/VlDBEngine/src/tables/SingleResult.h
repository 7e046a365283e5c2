// CSingleResult: what one query condition finds in a record table, folded
// into the running list of record IDs of a search.
//
// The record table binds a result to the index files that fit its
// condition (CVleTable::createResult); doFind then finds the records,
// either as a run of positions of the bound index (entries are ordered by
// key, so a key range is a run) or as an ID list of its own (the found
// list), and addToIDList joins them with the running list by AND or OR,
// directly or, for a negated condition, inverted. A negated condition on
// an indexed field takes its complement from the records that have a
// value in that field; without a bound index from all records.
//
// A per-thread deadline (setSearchTimeLimit, from the preference
// "MaxSearchTime") is tested between steps and after every record read;
// past it a step fails with kdbeErrSearchNotCompleted. A damaged index
// (kdbeErrDamaged of this module) found by a lookup is reported to the
// system log, and the error stays the thread's current one.
//
// A result lives on its caller's stack for one condition; the caller holds
// the table's lock. Operations return 1 on success and 0 with the error
// raised.

#ifndef SINGLE_RESULT_H
#define SINGLE_RESULT_H

#include <memory>
#include <set>
#include <vector>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "tables/CustomIndexer.h"
#include "IDatabase.h"
#include "IIDList.h"
#include "IIntegerIndex.h"
#include "ILongIntegerIndex.h"
#include "IQuery.h"
#include "IRealIndex.h"
#include "IStringIndex.h"
#include "ITable.h"
#include "ITempFile.h"

class CSearchStatisticsLogger;
class CSingleCondition;
class IIDPairTable;

class CSingleResult {
 public:
  // Index kinds a result is bound to; their names appear in the reports of
  // damaged indexes.
  static constexpr unsigned kSortIndex = 1;
  static constexpr unsigned kContainIndex = 2;
  static constexpr unsigned kWordIndex = 4;
  static constexpr unsigned kContainNoBreakIndex = 10;
  // The longest text (in characters) that an index key holds whole.
  static constexpr int kMaxKeyLength = 48;

  CSingleResult() = default;
  CSingleResult(const CSingleResult&) = delete;
  CSingleResult& operator=(const CSingleResult&) = delete;

  // The table's records (`allRecords`), the catalog's name (kept, not
  // owned), the table and the file of temporary ID lists; resets the
  // condition, the bound indexes, the run and the flags.
  int initialize(IIDList* allRecords, const CXString* catalogName, ITableBrowsing* table, ITempFile* tempFile);

  void setCondition(CSingleCondition& condition) { m_condition = &condition; }
  void setIndexKind(unsigned kind) { m_indexKind = kind; }
  void setIntegerIndexFile(IIntegerIndex* index) { m_integerIndex = index; }
  void setLongIntegerIndexFile(ILongIntegerIndex* index) { m_longIntegerIndex = index; }
  void setStringIndexFile(IStringIndex* index) { m_stringIndex = index; }
  void setRealIndexFile(IRealIndex* index) { m_realIndex = index; }
  // Thumbnail conditions: the mean field's sort index is the integer index
  // file, the deviation field's this one.
  void setDeviationIndexFile(IIntegerIndex* index) { m_deviationIndex = index; }
  // The catalog the table belongs to: the search statistics ask it whether
  // they are on and read enumeration texts from its string lists. Without
  // one no search term is added.
  void setCatalog(IDatabase* catalog) { m_catalog = catalog; }
  // The field's custom indexer, which finds similar values; the result
  // deletes it.
  void setCustomIndexer(CCustomIndexer* indexer) { m_customIndexer.reset(indexer); }
  // Category conditions: the relation of records and categories (catalogs
  // below format version 12; from 12 the categories field's integer index
  // serves), the category table for conditions on category names, and the
  // category tree.
  void setCategoryRelationTable(IIDPairTable* relation);
  void setCategoryTable(ITableBrowsing* table) { m_categoryTable = table; }
  void setDatabaseCategories(IDBCategoriesPrivate* categories) { m_categories = categories; }
  // 1 when the view-permission index still files user and role IDs under
  // themselves, so that a lookup tries that key as well.
  void setUsesUserAndRoleKeys(int uses) { m_usesUserAndRoleKeys = uses; }

  // Finds the condition's records (a run of the bound index or the found
  // list); a damaged index is reported afterwards.
  int doFind();
  // Finds and joins with `running`: AND keeps the records found in both,
  // OR adds the found ones; a negated condition joins the complement. AND
  // with an empty list does not evaluate the condition.
  int addToIDList(tQueryBoolOperation operation, IIDList* running);

  // With a deadline: reads "MaxSearchTime" (seconds; 0 and the maximum
  // mean no limit) and, for a limit, stores now plus it into *deadline and
  // makes it the thread's deadline. Null, or no limit, clears the thread's
  // deadline. Always 1.
  static int setSearchTimeLimit(double* deadline);
  // Fails with kdbeErrSearchNotCompleted once the thread's deadline has
  // passed.
  static int checkTimeLimit();

  // Whether `record` (upper-cased) matches `search` (upper-cased) as an
  // index of `kind` finds texts with `operation`: contain indexes anywhere,
  // the sort index as its begins-with or equal, the word index as a run of
  // whole words.
  static int stringsMatch(const CXString& search, const CXString& record, unsigned kind,
                          tQueryFindOperation operation);

  // The view-permission index key of a user or role ID "kind:first:second":
  // "kind:second:first", so that the entries of one kind sort by the second
  // part. An ID with fewer than two colons is its own key. Always 1.
  static int buildUserOrRoleIndexKey(const CXString& id, CXString* key);

 private:
  int doFind_Plain();
  int doFindDefined_Plain();
  int doFindUndefined_Plain();
  // Whether every record has a value, as the count of the defined-values
  // list (`defined`, when the index keeps one) or of the bound sort index's
  // entries (`indexCount`) shows; *every 0 when the counts cannot tell.
  int definesEveryRecord(IIDList* defined, int indexCount, int* every);
  // A binary value's similar records, as the custom indexer finds them.
  int doFindSimilar_Plain();
  // The records whose mean and deviation both lie in the ranges around the
  // reference values.
  int doFind_Thumbnail();
  // The run of `index` from max(0, value - range / 2) to value + range / 2.
  int thumbnailRun(IIntegerIndex* index, int value, int range, int* first, int* last);
  // Keeps in `list` the records of positions first ... last of `index`.
  int intersectIntegerRun(IIntegerIndex* index, int first, int last, IIDList* list);
  int doFind_RecordID();
  int doFind_CatalogName();
  int doFind_ViewPermissions();
  // Categories: with flag 16 the records of any category, without it
  // (through the relation) those of all categories.
  int doFind_Categories();
  int doFindDefined_Categories();
  int doFindUndefined_Categories();
  int getCategoryIDsFromQuery(std::vector<int>* ids);
  // The category (or the one an alias stands for) with those above and
  // below it as the condition's flags ask.
  int categorySet(int id, std::set<int>* set);
  // The records of the categories' runs of consecutive IDs in the
  // categories index, merged into `list`.
  int mergeCategoryRecords(const std::set<int>& categories, IIDList* list);
  // The record IDs of every entry of the categories index, sorted once.
  int categoryIndexRecords(std::vector<int>* ids);
  // The run from the first key not below `lower` (from 0 for
  // less-or-equal) to the last not above `upper` (to the end for
  // greater-or-equal).
  template <class Index, class Key>
  int findKeyRun(Index* index, const Key& lower, const Key& upper, int count);
  // The run of the integer, text, real, 64-bit and GUID lookups.
  int findIntegerRun(int count);
  int findTextRun(int count);
  int findRealRun(int count);
  int findInt64Run(int count);
  int findGUIDRun(int count);
  int longStringSearch();
  int multiWordSearch();
  // Drops from the found list the records whose field text does not match
  // the whole value (read from the last ID to the first).
  int keepWholeValueMatches();
  // The field's text of record `id`, upper-cased.
  int recordText(int id, CXString* text);

  // The number of entries of the bound index; -1 without one.
  int countIndexIDs(int* count);
  // The record IDs of at most *count positions from `first` (one only for
  // the run's last position, whose ID its look-up kept).
  int getIndexIDs(int first, int* count, int* ids);
  // `visit(ids, count)` for the record IDs of positions first ... last, in
  // chunks of at most `chunk`.
  template <class Visit>
  int forEachChunk(int first, int last, int chunk, Visit&& visit);
  // As forEachChunk, with the record IDs read by `read(first, count, ids)`.
  template <class Read, class Visit>
  static int forEachChunkOf(Read&& read, int first, int last, int chunk, Visit&& visit);
  // Every record ID of positions first ... last into `list` (merged, in
  // chunks of `chunk`), with the deadline checked after each chunk.
  int mergeRun(int first, int last, int chunk, int sortState, IIDList* list);
  int subtractRun(int first, int last, int chunk, IIDList* list);
  int newList(IIDList** list);
  // A new list of every record the condition can see: with an index, the
  // records that have an entry; otherwise all records.
  int getAllRecordIDs(IIDList** list);
  // The string index's list of records with a value; *has 0 without one.
  int getHaveValueIDList(IIDList** list, int* has);
  // A new list of all the table's records, or all of them into `list`.
  int findAllRecords(IIDList** list);
  int findAllInto(IIDList* list);
  // Merges record IDs in ascending order into `list`.
  int mergeSorted(const std::vector<int>& ids, IIDList* list);
  // All the condition can see minus the found records.
  int complement(IIDList** list);

  int sectFound(IIDList* running);
  int sectInverted(IIDList* running);
  int unionFound(IIDList* running);
  int unionInverted(IIDList* running);
  // Whether run buffers are in record-ID order: exact matches on a sort
  // index, and any run of one key, such as a word's (equal keys lie in
  // record-ID order).
  int runIsSorted() const;
  int hasRun() const { return m_last >= m_first; }
  void setFoundList(IIDList* list);

  void logDBDamagedError();

  // Search statistics: the thread's search logger when the statistics
  // manager is active and the catalog's statistics are on; null otherwise.
  int statisticsLogger(CSearchStatisticsLogger** logger);
  // Adds `term` to the thread's search; a failure fails the condition.
  int addSearchTerm(const CXString& term);
  // Adds the text of the integer value's enumeration entry, for a
  // string-enumeration field; silent, never fails.
  void addEnumerationSearchTerm();
  int enumerationText(CXString* text);

  int m_usesUserAndRoleKeys = 1;
  CInterfacePtr<ITempFile> m_tempFile;
  CSingleCondition* m_condition = nullptr;
  CInterfacePtr<IIntegerIndex> m_integerIndex;
  CInterfacePtr<ILongIntegerIndex> m_longIntegerIndex;
  CInterfacePtr<IStringIndex> m_stringIndex;
  CInterfacePtr<IRealIndex> m_realIndex;
  CInterfacePtr<IIntegerIndex> m_deviationIndex;
  unsigned m_indexKind = 0;
  int m_first = 0;
  int m_last = -1;
  // The record ID at position m_last, when the run's look-up read it.
  int m_lastID = 0;
  int m_lastIDKnown = 0;
  // The run holds the entries of one key.
  int m_oneKeyRun = 0;
  int m_foundAsList = 0;
  CInterfacePtr<IIDList> m_foundList;
  CInterfacePtr<IIDList> m_allRecords;
  const CXString* m_catalogName = nullptr;
  CInterfacePtr<ITableBrowsing> m_table;
  CInterfacePtr<IIDPairTable> m_categoryRelation;
  CInterfacePtr<ITableBrowsing> m_categoryTable;
  CInterfacePtr<IDBCategoriesPrivate> m_categories;
  CInterfacePtr<IDatabase> m_catalog;
  std::unique_ptr<CCustomIndexer> m_customIndexer;
};

#endif  // SINGLE_RESULT_H
