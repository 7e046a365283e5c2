// Field statistics of a record table (VleTable.h): the range of a field's
// values, the records in value buckets, the most frequent words, the
// records added per day and the records per category. Counts come from the
// indexes alone, as differences of index positions, narrowed to a
// selection of records where one is given; no record is read.

#include "tables/VleTable.h"

#include <algorithm>
#include <cstring>

#include "common/ResultFlags.h"
#include "CPrefs.h"
#include "schema/FieldTypeCodes.h"
#include "FourCharCode.h"
#include "ItemFieldStatistics.h"
#include "tables/SingleCondition.h"
#include "indexes/StringIndexKeys.h"
#include "comsComponentsFactory.h"
#include "oiuTime.h"

namespace {

// Turns key bounds into index positions and counts the entries between them. The public calls hold
// the read lock around workers ending in _alreadyLocked; the range, bucket and top-value calls get
// their selection through overSelection, the category counts through searchQueries. Workers pick
// an index file by kind, find a first and a last position, and let getIntersectCount narrow that
// span to the selection. Positions start at 0 and both ends are included, so a last position below
// the first means an empty span. A null selection stands for all records. Bucket calls add to the
// counts already in the entries, so the caller sets their starting values.
constexpr unsigned kRecordIDField = 0xFFFFFFFE;
constexpr unsigned kCatalogNameField = 0xFFFFFFFB;
// The kinds are passed as whole values when an index file is looked up, but
// dailyStatistics_alreadyLocked also tests kSortKind as a bit of the indexing flags, so its value
// serves both uses.
constexpr unsigned kSortKind = 1;
constexpr unsigned kContainKind = 2;
constexpr unsigned kWordKind = 4;
constexpr unsigned kWholeContainKind = 10;
// The value interpretation of a string-enumeration field whose values are
// counted through its content index.
constexpr int kCountedEnumInterpretation = 7;
constexpr u64 kDaySeconds = 86400;
constexpr unsigned kAllCategories = 0;
// The option bits of a category count that call for the category
// condition (else the stored assignments are counted).
constexpr unsigned kConditionOptions = 0x2 | 0x4 | 0x8;
// Whether category counts intersect the selections of two queries (else
// they merge them).
constexpr char kIntersectSelectionsKey[] = "{F341BC21-C1E4-40a3-A957-63D7052A779B}";
const CXString kCategoriesTable("Categories");
const CXString kCategoryRelation("RecordCategoryRelations");

// ---- The first and last keys of an index as a range entry.

template <class Index, class Key>
int keysAt(Index* index, int last, Key* first, Key* final) {
  // getKeys takes the number of keys by pointer and may write to it, so it is set to 1 again
  // before the second call.
  int one = 1;
  if (!ok(index->getKeys(0, &one, first))) return 0;
  one = 1;
  return ok(index->getKeys(last, &one, final));
}

// Requires a non-empty index, as `last` is the position of its final entry. The same holds for the
// other overloads.
int readRange(IIntegerIndex* index, tSortIndexType type, int last, tItemFieldStatisticsEntry* range) {
  u32 first = 0, final = 0;
  if (!keysAt(index, last, &first, &final)) return 0;
  // Keys arrive as unsigned 32-bit values. 0xFFFFFFFF becomes -1 for a signed index and 4294967295
  // for any other type; widening without the int32 step would lose the sign.
  const bool isSigned = type == kSortIndexSigned32;
  range->numericMinimum.integer = isSigned ? int64(int32(first)) : int64(first);
  range->numericMaximum.integer = isSigned ? int64(int32(final)) : int64(final);
  return 1;
}

// The 64-bit keys are stored as they are, whatever the index type, so the reader of the range must
// know whether they are signed.
int readRange(ILongIntegerIndex* index, tSortIndexType, int last, tItemFieldStatisticsEntry* range) {
  return keysAt(index, last, &range->numericMinimum.unsignedInteger, &range->numericMaximum.unsignedInteger);
}

int readRange(IRealIndex* index, tSortIndexType, int last, tItemFieldStatisticsEntry* range) {
  return keysAt(index, last, &range->numericMinimum.real, &range->numericMaximum.real);
}

int readRange(IStringIndex* index, tSortIndexType, int last, tItemFieldStatisticsEntry* range) {
  return ok(index->getKey(0, &range->textMinimum)) && ok(index->getKey(last, &range->textMaximum));
}

// ---- The positions p1 .. p2 of a bucket's values in an index.

int bucketPositions(IIntegerIndex* index, tItemFieldStatisticsEntry* entry, int* p1, int* p2) {
  // The cast keeps the low 32 bits of a bound. A bound of 64 one bits, which is -1 when signed,
  // becomes 0xFFFFFFFF, the same form in which readRange receives a signed key of -1.
  return ok(index->findGreaterEqual(u32(entry->numericMinimum.unsignedInteger), nullptr, p1, nullptr)) &&
         ok(index->findLessEqual(u32(entry->numericMaximum.unsignedInteger), nullptr, p2, nullptr));
}

int bucketPositions(ILongIntegerIndex* index, tItemFieldStatisticsEntry* entry, int* p1, int* p2) {
  return ok(index->findGreaterEqual(entry->numericMinimum.unsignedInteger, nullptr, p1, nullptr)) &&
         ok(index->findLessEqual(entry->numericMaximum.unsignedInteger, nullptr, p2, nullptr));
}

int bucketPositions(IRealIndex* index, tItemFieldStatisticsEntry* entry, int* p1, int* p2) {
  return ok(index->findGreaterEqual(entry->numericMinimum.real, nullptr, p1, nullptr)) &&
         ok(index->findLessEqual(entry->numericMaximum.real, nullptr, p2, nullptr));
}

// A text bucket holds the keys from its minimum to its maximum, provided the
// first of them begins with the minimum; it notes the smallest and largest
// keys it met.
int bucketPositions(IStringIndex* index, tItemFieldStatisticsEntry* entry, int* p1, int* p2) {
  // The bounds need not be keys of the index: the first search moves up to the next key and the
  // second moves down to the previous one.
  if (!ok(index->findGreaterEqual(entry->textMinimum, nullptr, p1, nullptr)) ||
      !ok(index->findLessEqual(entry->textMaximum, nullptr, p2, nullptr))) {
    return 0;
  }
  // No key lies between the bounds, so there is none to read and the entry's found texts stay as
  // they were.
  if (*p1 > *p2) return 1;
  CXString first, last;
  if (!ok(index->getKey(*p1, &first)) || !ok(index->getKey(*p2, &last))) return 0;
  // With the keys "a" and "c" and a bucket from "b" to "d", both positions are 1, but "c" does not
  // begin with "b". The last position is then set to 0, which makes the span empty.
  if (!first.startsWith(entry->textMinimum, kStringCompareExact)) {
    *p2 = *p1 - 1;
    return 1;
  }
  signed char order = 0;
  // An empty text means that no key has been noted yet. Later calls with the same entry only widen
  // the noted range, and compareKeys is used so that the order is the index's own.
  if (entry->firstTextFound.length() == 0) {
    entry->firstTextFound = first;
  } else if (!ok(index->compareKeys(first, entry->firstTextFound, &order))) {
    return 0;
  } else if (order < 0) {
    entry->firstTextFound = first;
  }
  if (entry->lastTextFound.length() == 0) {
    entry->lastTextFound = last;
  } else if (!ok(index->compareKeys(last, entry->lastTextFound, &order))) {
    return 0;
  } else if (order > 0) {
    entry->lastTextFound = last;
  }
  return 1;
}

// ---- Record IDs by position: of the record file or of a list.

template <class Source>
int idAt(Source* source, int position, int* id) {
  // The position must be below the count the caller obtained, so getting no ID there is reported
  // as damage and not as an empty answer.
  int got = 0;
  if (!ok(source->getIDs(position, 1, id, &got))) return 0;
  return got == 1 ? 1 : uerNoError(kdbeErrDamaged);
}

// The number of IDs of `source` (n of them) from `low` to `high`.
template <class Source>
int countIDsBetween(Source* source, int n, int64 low, int64 high, unsigned* counted) {
  *counted = 0;
  // Needs a source whose IDs are in ascending order, as its first and last IDs are taken as the
  // limits.
  int first = 0, last = 0;
  if (n <= 0) return 1;
  if (!idAt(source, 0, &first) || !idAt(source, n - 1, &last)) return 0;
  // Clamping to the IDs present also brings 64-bit bounds into the range of an int before the
  // casts below. A range that misses the source entirely ends up with low above high and counts 0.
  low = std::max<int64>(low, first);
  high = std::min<int64>(high, last);
  if (low > high) return 1;
  // The positions of the first IDs not below `low` and above `high`.
  int present = 0, lowPosition = 0, highPosition = 0;
  // Both calls write `present`, and only the answer for `high` is used afterwards. With the IDs 3,
  // 5 and 9 and a range of 4 to 100, the bounds become 4 and 9, at positions 1 and 2.
  if (!ok(source->hasID(int(low), &present, &lowPosition)) ||
      !ok(source->hasID(int(high), &present, &highPosition))) {
    return 0;
  }
  // A present upper ID must be counted itself, so the end moves one further: in that example 3 - 1
  // = 2. For the range 3 to 7 the ID 7 is absent, its position 2 is already the end, and the count
  // is 2 - 0 = 2.
  const int endPosition = highPosition + (present ? 1 : 0);
  *counted = endPosition > lowPosition ? unsigned(endPosition - lowPosition) : 0;
  return 1;
}

// ---- The best texts of the top values.

// The texts with the highest counts, at most `top` of them, by text; among
// equal counts the texts met first stay.
class CTopTexts {
 public:
  explicit CTopTexts(unsigned top) : m_top(top) {}

  // Keeps m_smallest equal to the lowest count held, with 0 meaning that nothing is held yet. With
  // `top` 2 and the offers a:5, b:3 and c:4, c exceeds the smallest count 3, is stored as a third
  // text, and b is dropped, after which m_smallest is 4.
  int offer(const CXString& text, unsigned count) {
    // Once the map is full, a count equal to the smallest is turned away too, so a later text
    // cannot displace an earlier one by a tie.
    if (count == 0 || m_top == 0 || (m_counts.size() >= m_top && count <= m_smallest)) return 1;
    if (!m_counts.put(text, count)) return 0;
    if (m_counts.size() <= m_top) {
      if (m_smallest == 0 || count < m_smallest) m_smallest = count;
      return 1;
    }
    // The map now holds one text more than `top`, and removing one restores the limit.
    return dropFirstSmallest();
  }

  // Entries come out in the order of the text set, not by count, and only their text minimum and
  // item count are filled in.
  int output(CStdVector<tItemFieldStatisticsEntry>* entries) const {
    CStdSet<CXString> texts;
    CStdSet<CXString>::CIterator it;
    CXString text;
    if (!m_counts.getKeys(&texts) || !texts.iterator(&it)) return 0;
    while (it.next(&text)) {
      tItemFieldStatisticsEntry entry;
      entry.textMinimum = text;
      if (!m_counts.get(text, &entry.itemCount) || !entries->add(entry)) return 0;
    }
    return 1;
  }

 private:
  // One pass finds both the text to drop and the smallest count among the rest.
  int dropFirstSmallest() {
    CStdSet<CXString> texts;
    CStdSet<CXString>::CIterator it;
    CXString text, dropped;
    unsigned count = 0, smallest = 0;
    int found = 0;
    if (!m_counts.getKeys(&texts) || !texts.iterator(&it)) return 0;
    while (it.next(&text)) {
      if (!m_counts.get(text, &count)) return 0;
      // Only the first text with the smallest count is chosen. Another with the same count goes to
      // the other branch, so m_smallest correctly keeps that value.
      if (!found && count == m_smallest) {
        dropped = text;
        found = 1;
      } else if (smallest == 0 || count < smallest) {
        smallest = count;
      }
    }
    m_smallest = smallest;
    return !found || m_counts.remove(dropped, nullptr);
  }

  unsigned m_top;
  unsigned m_smallest = 0;
  CStdMap<CXString, unsigned> m_counts;
};

// Counts the entries from the first on whose key equals the first's.
struct tRun {
  tBTreeEntry first;
  int count = 0;

  // Callback for IStringIndex::enumerate, with the tRun as its context. The first differing key
  // stops the walk and is not counted, so the next run can start at exactly that entry.
  static int add(void* context, const tBTreeEntry* entry, int* goOn) {
    tRun* const run = static_cast<tRun*>(context);
    if (run->count == 0) {
      // The first entry sets the key to compare with; comparing lengths first keeps memcmp to keys
      // of equal length.
      run->first = *entry;
    } else if (entry->keyLength != run->first.keyLength ||
               std::memcmp(entry->key, run->first.key, entry->keyLength) != 0) {
      *goOn = 0;
      return 1;
    }
    ++run->count;
    return 1;
  }
};

}  // namespace

// ---- Selections

int CVleTable::searchQueries(IQuery* query1, IQuery* query2, int intersect, IIDList** selection) {
  // A missing query adds no restriction: with one query, the result is just what it finds. With
  // neither, the result is an empty list, not all records, so callers that want all records must
  // not call this.
  CInterfacePtr<IIDList> first, second;
  if (!newTempList(&first) || (query1 && !search_alreadyLocked(query1, first))) return 0;
  if (!query1 || !query2) {
    if (query2 && !search_alreadyLocked(query2, first)) return 0;
    *selection = first.detach();
    return 1;
  }
  // Both queries are run separately and in full; `intersect` decides only how their lists are
  // combined.
  if (!newTempList(&second) || !search_alreadyLocked(query2, second) ||
      !ok(intersect ? first->intersect(second) : first->merge(second))) {
    return 0;
  }
  *selection = first.detach();
  return 1;
}

// Runs `statistics` on the selected IDs under the read lock. For a table that does not hold asset
// records it returns success without calling it, so the caller's outputs keep their values.
template <class Statistics>
int CVleTable::overSelection(unsigned fieldID, IQuery* query1, IQuery* query2, IIDList* ids, Statistics&& statistics) {
  if (!readLock()) return 0;
  CInterfacePtr<IIDList> selection;
  // Only the records of assets have statistics; other tables answer
  // nothing.
  const int done = !isAssetRecords() || (checkState() && logicalFilesOpen() &&
                                         getRecordsWithFieldValue_alreadyLocked(fieldID, query1, query2, ids, &selection) &&
                                         statistics(static_cast<IIDList*>(selection)));
  // The unlock comes first in the expression so that it also runs after a failure; the other way
  // round, a failure would leave the lock held.
  return readUnlock() && done;
}

// ---- Value range

int CVleTable::getRecordFieldValueRange(unsigned fieldID, IQuery* query1, IQuery* query2, IIDList* ids,
                                        unsigned* count, tItemFieldStatisticsEntry* range) {
  return overSelection(fieldID, query1, query2, ids, [&](IIDList* selection) {
    return getRecordFieldValueRange_alreadyLocked(fieldID, selection, count, range);
  });
}

// Tries an index first, then the record ID field, then a counted enumeration. A field that fits
// none of these succeeds with a count of 0 and leaves the range untouched.
int CVleTable::getRecordFieldValueRange_alreadyLocked(unsigned fieldID, IIDList* ids, unsigned* count,
                                                      tItemFieldStatisticsEntry* range) {
  *count = 0;
  CIndexFile* file = nullptr;
  if (!firstIndexFile(fieldID, {kWordKind, kSortKind}, &file)) return 0;
  if (file) {
    const tSortIndexType type = file->getIndexType();
    const int done = file->withTypedIndex([&](auto* index) {
      int n = 0;
      // The range covers the whole index; only the count is narrowed to `ids`. An empty index
      // skips readRange, which would otherwise ask for position -1.
      return ok(index->getCount(&n)) && (n == 0 || !range || readRange(index, type, n - 1, range)) &&
             getIntersectCount(file, 0, unsigned(n), ids, count);
    });
    // firstIndexFile hands over a reference, so the file is released whether or not the count
    // succeeded.
    file->Release();
    return done;
  }
  if (fieldID == kRecordIDField) return recordIDRange(ids, count, range);
  tFieldType type;
  if (!ok(masterTable()->getField(tableName(), fieldID, nullptr, &type))) return 0;
  // m_indexFiles cannot be null at this point, because firstIndexFile fails without it.
  if (type.type == kFieldCodeStringEnum &&
      m_indexFiles->getValueInterpretation(fieldID) == kCountedEnumInterpretation) {
    return stringEnumRange(fieldID, ids, count, range);
  }
  return 1;
}

int CVleTable::recordIDRange(IIDList* ids, unsigned* count, tItemFieldStatisticsEntry* range) {
  CInterfacePtr<IRecordFile> records;
  int n = 0, first = 0, last = 0;
  if (!standardRecordFile(&records) || !ok(ids ? ids->countIDs(&n) : records->countRecords(&n))) return 0;
  if (n > 0 && range) {
    // Unlike an indexed field, the range here follows the selection: it is the first and last ID
    // of the list, or of the record file when no list is given. This relies on both being in
    // ascending order.
    if (ids ? !idAt(ids, 0, &first) || !idAt(ids, n - 1, &last)
            : !idAt(records.operator->(), 0, &first) || !idAt(records.operator->(), n - 1, &last)) {
      return 0;
    }
    range->numericMinimum.integer = first;
    range->numericMaximum.integer = last;
  }
  *count = unsigned(n);
  return 1;
}

// The count is the size of the largest group of equal values, walked one
// group after the other from the first key to the last.
int CVleTable::stringEnumRange(unsigned fieldID, IIDList* ids, unsigned* count, tItemFieldStatisticsEntry* range) {
  CIndexFile* file = nullptr;
  if (!firstIndexFile(fieldID, {kContainKind}, &file)) return 0;
  // Without a content index the call succeeds and the count stays at the 0 set by the caller.
  if (!file) return 1;
  CInterfacePtr<IIntegerIndex> index;
  const int done = file->getIntegerIndex(&index) && largestGroup(file, index, ids, count, range);
  file->Release();
  return done;
}

int CVleTable::largestGroup(CIndexFile* file, IIntegerIndex* index, IIDList* ids, unsigned* count,
                            tItemFieldStatisticsEntry* range) {
  int n = 0;
  if (!ok(index->getCount(&n))) return 0;
  if (n == 0) return 1;
  if (range && !readRange(index, kSortIndexSigned32, n - 1, range)) return 0;
  unsigned largest = 0;
  // `end` is the last position already handled. For the keys 2, 2, 5, 5, 5, 7 it moves from -1 to
  // 1, 4 and 5, giving groups of 2, 3 and 1, so without a selection the count is 3.
  for (int end = -1; end < n - 1;) {
    u32 key = 0;
    int one = 1, last = 0;
    unsigned size = 0;
    if (!ok(index->getKeys(end + 1, &one, &key)) || !ok(index->findLessEqual(key, nullptr, &last, nullptr))) {
      return 0;
    }
    // Guarantees that each step moves forward by at least one entry, so the loop ends whatever
    // position the search returns.
    last = std::max(last, end + 1);
    // Each group is narrowed to the selection before it is compared, so the largest group of the
    // selection may differ from the largest of the index.
    if (!getIntersectCount(file, unsigned(end + 1), unsigned(last - end), ids, &size)) return 0;
    largest = std::max(largest, size);
    end = last;
  }
  *count = largest;
  return 1;
}

// Finding no index is a success with *file null, so callers must test both the return value and
// the pointer. A file that is returned must be released by the caller.
int CVleTable::firstIndexFile(unsigned fieldID, std::initializer_list<unsigned> kinds, CIndexFile** file) {
  *file = nullptr;
  if (!m_indexFiles) return uerNoError(kdbeErrOutOfRange);
  for (const unsigned kind : kinds) {
    int found = 0;
    if (!m_indexFiles->getIndexFile(fieldID, kind, file, &found)) return 0;
    if (found) return 1;
  }
  return 1;
}

// ---- Buckets

int CVleTable::addRecordFieldStatistics(unsigned fieldID, IQuery* query1, IQuery* query2, IIDList* ids,
                                        tItemFieldStatisticsEntry* entries, unsigned count) {
  return overSelection(fieldID, query1, query2, ids, [&](IIDList* selection) {
    return addRecordFieldStatistics_alreadyLocked(fieldID, selection, entries, count);
  });
}

int CVleTable::addRecordFieldStatistics_alreadyLocked(unsigned fieldID, IIDList* ids,
                                                      tItemFieldStatisticsEntry* entries, unsigned count) {
  if (fieldID == kCatalogNameField) {
    CXString name;
    unsigned records = 0;
    if (!catalogName(&name) || !selectedCount(ids, &records)) return 0;
    // All records of the table share one catalog name, so each bucket whose minimum is that name
    // receives the full selected count.
    for (unsigned i = 0; i < count; ++i) {
      if (entries[i].textMinimum == name) entries[i].itemCount += records;
    }
    return 1;
  }
  if (fieldID == kRecordIDField) return addRecordIDBuckets(ids, entries, count);
  CIndexFile* file = nullptr;
  // Word and sort indexes are preferred; the two content kinds serve only fields that have
  // neither.
  if (!firstIndexFile(fieldID, {kWordKind, kSortKind, kWholeContainKind, kContainKind}, &file)) return 0;
  if (!file) return 1;
  const int done = file->withTypedIndex([&](auto* index) {
    int n = 0;
    if (!ok(index->getCount(&n))) return 0;
    for (unsigned i = 0; n > 0 && i < count; ++i) {
      // These starting values describe an empty span. With p1 = 3 and p2 = 7 the span holds 7 - 3
      // + 1 = 5 entries, of which getIntersectCount counts those in the selection.
      int p1 = 0, p2 = -1;
      unsigned counted = 0;
      if (!bucketPositions(index, &entries[i], &p1, &p2) ||
          (p2 >= p1 && !getIntersectCount(file, unsigned(p1), unsigned(p2 - p1 + 1), ids, &counted))) {
        return 0;
      }
      // Counts are added bucket by bucket, so after a failure the earlier entries already include
      // theirs.
      entries[i].itemCount += counted;
    }
    return 1;
  });
  file->Release();
  return done;
}

// The IDs are themselves the values, so the buckets are counted straight from the list or the
// record file, with no index.
int CVleTable::addRecordIDBuckets(IIDList* ids, tItemFieldStatisticsEntry* entries, unsigned count) {
  CInterfacePtr<IRecordFile> records;
  int n = 0;
  if (!standardRecordFile(&records) || !ok(ids ? ids->countIDs(&n) : records->countRecords(&n))) return 0;
  for (unsigned i = 0; i < count; ++i) {
    const int64 low = entries[i].numericMinimum.integer, high = entries[i].numericMaximum.integer;
    unsigned counted = 0;
    if (ids ? !countIDsBetween(ids, n, low, high, &counted)
            : !countIDsBetween(records.operator->(), n, low, high, &counted)) {
      return 0;
    }
    entries[i].itemCount += counted;
  }
  return 1;
}

// A null list and an empty one differ: null counts the whole table, an empty list gives 0.
int CVleTable::selectedCount(IIDList* ids, unsigned* count) {
  if (!ids) return countRecords_alreadyLocked(-2, count);
  int n = 0;
  if (!ok(ids->countIDs(&n))) return 0;
  *count = unsigned(n);
  return 1;
}

// ---- Top values

int CVleTable::addTopRecordFieldStatistics(unsigned fieldID, IQuery* query1, IQuery* query2, IIDList* ids,
                                           unsigned top, tItemFieldStatisticsEntry* range,
                                           CStdVector<tItemFieldStatisticsEntry>* entries) {
  return overSelection(fieldID, query1, query2, ids, [&](IIDList* selection) {
    return addTopRecordFieldStatistics_alreadyLocked(fieldID, selection, top, range, entries);
  });
}

// The words are counted over all records: the selection does not narrow
// them.
int CVleTable::addTopRecordFieldStatistics_alreadyLocked(unsigned fieldID, IIDList* ids, unsigned top,
                                                         tItemFieldStatisticsEntry* range,
                                                         CStdVector<tItemFieldStatisticsEntry>* entries) {
  // The vector is emptied first, so its previous entries are replaced, unlike the counts of the
  // bucket calls, which are added to.
  if (!entries->clear()) return 0;
  if (fieldID == kCatalogNameField) {
    tItemFieldStatisticsEntry entry;
    return catalogName(&entry.textMinimum) && selectedCount(ids, &entry.itemCount) && entries->add(entry);
  }
  CInterfacePtr<IStringIndex> words;
  int found = 0, n = 0, p1 = 0, p2 = -1;
  if (!m_indexFiles || !m_indexFiles->getStringIndexFile(fieldID, kWordKind, &words, &found)) return 0;
  // A missing word index is an error here, whereas the bucket calls accept a field without an
  // index and add nothing.
  if (!found) return uerNoError(kdbeErrNoIndexDefinition);
  if (!ok(words->getCount(&n))) return 0;
  if (n == 0) return 1;
  // `range` must be given from here on; only the catalog name branch above does without it.
  if (!ok(words->findGreaterEqual(range->textMinimum, nullptr, &p1, nullptr)) ||
      !ok(words->findLessEqual(range->textMaximum, nullptr, &p2, nullptr))) {
    return 0;
  }
  CTopTexts best(top);
  // Moves one run of equal keys at a time: a run of 4 entries at position 10 continues at 14.
  for (int position = p1; position <= p2;) {
    tRun run;
    CXString text;
    if (!ok(words->enumerate(position, &tRun::add, &run))) return 0;
    // A position inside the range must yield at least one entry. Without this check a run of 0
    // would never advance the loop.
    if (run.count == 0) return uerNoError(kdbeErrDamaged);
    // The run holds an index key, which must be mapped back to text before it can be offered.
    CStringIndexKeys::mapKeyToIsoStr(run.first.key, run.first.keyLength, &text);
    if (!best.offer(text, unsigned(run.count))) return 0;
    position += run.count;
  }
  return best.output(entries);
}

// ---- Daily counts

int CVleTable::getDailyStatistics(unsigned fieldID, unsigned startDate, unsigned* counts, unsigned days) {
  if (!readLock()) return 0;
  const int done = dailyStatistics_alreadyLocked(fieldID, startDate, counts, days);
  return readUnlock() && done;
}

int CVleTable::dailyStatistics_alreadyLocked(unsigned fieldID, unsigned startDate, unsigned* counts, unsigned days) {
  // The catalog's version must be readable; the table's own decides how
  // its dates are stored.
  unsigned version = 0, flags = 0;
  if (!m_database || !m_database->getDBVersion(&version, nullptr)) return 0;
  // For table versions below 12 only the start is converted to local time; the days after it
  // follow in steps of 86400 seconds.
  if (m_version < 12) {
    int local = 0;
    if (!oiuConvertDateToLocal(startDate, &local)) return 0;
    startDate = unsigned(local);
  }
  // Clearing comes before the checks below, so a return from there on leaves 0 for the days not
  // yet counted.
  std::fill(counts, counts + days, 0u);
  if (!checkState() || !logicalFilesOpen() || !getIndexing_alreadyLocked(fieldID, &flags)) return 0;
  // A field without a sort index is not an error: all its days stay 0.
  if (!(flags & kSortKind)) return 1;
  CInterfacePtr<IIntegerIndex> index;
  int found = 0, n = 0;
  if (!m_indexFiles->getIntegerIndexFile(fieldID, kSortKind, &index, &found)) return 0;
  if (!found) return 1;
  if (!ok(index->getCount(&n))) return 0;
  // Days past the last date a 32-bit date can hold count nothing.
  for (u64 i = 0, day = startDate; i < days && day + kDaySeconds - 1 <= 0xFFFFFFFFu; ++i, day += kDaySeconds) {
    // Each day runs from `day` to day + 86399 inclusive, so an entry at exactly day + 86400
    // belongs to the next one. `day` is 64 bits wide so that the loop's limit test sees the true
    // sum instead of one wrapped at 32 bits.
    int p1 = 0, p2 = -1;
    if (!ok(index->findGreaterEqual(u32(day), nullptr, &p1, nullptr)) ||
        !ok(index->findLessEqual(u32(day + kDaySeconds - 1), nullptr, &p2, nullptr))) {
      return 0;
    }
    // A day without entries has p2 below p1 and must give 0, since the unsigned difference could
    // become a huge number.
    counts[i] = p2 >= p1 ? unsigned(p2 - p1 + 1) : 0;
  }
  return 1;
}

// ---- Category counts

int CVleTable::getCategoryStatistics(int* categoryIDs, unsigned count, unsigned options, IQuery* query1,
                                     IQuery* query2, unsigned* counts) {
  // Only the records of assets are assigned to categories.
  if (!isAssetRecords()) return 0;
  // The test above fails such tables before the lock is taken, so there is nothing to release.
  // This differs from overSelection, which reports success for them.
  if (!readLock()) return 0;
  const int done = checkState() && logicalFilesOpen() &&
                   categoryStatistics_alreadyLocked(categoryIDs, count, options, query1, query2, counts);
  return readUnlock() && done;
}

int CVleTable::categoryStatistics_alreadyLocked(int* categoryIDs, unsigned count, unsigned options, IQuery* query1,
                                                IQuery* query2, unsigned* counts) {
  // With no query and none of the option bits 2, 4 or 8 set, the stored assignments answer all
  // categories in one call. Any other request evaluates a condition for each category.
  if (!query1 && !query2 && !(options & kConditionOptions)) {
    return getAssignedRecordCount(categoryIDs, count, counts);
  }
  CInterfacePtr<IIDList> selection;
  // The selection is built once and shared by all categories. Without a query it stays null, which
  // countCategory takes as no restriction; if the preference is not set, the two queries are
  // merged.
  if ((query1 || query2) &&
      !searchQueries(query1, query2, CPrefs().getPrefBool(kIntersectSelectionsKey, 0), &selection)) {
    return 0;
  }
  for (unsigned i = 0; i < count; ++i) {
    if (!countCategory(categoryIDs[i], options, selection, &counts[i])) return 0;
  }
  return 1;
}

// Category 0 stands for all records; any other is counted through a
// category condition.
int CVleTable::countCategory(int categoryID, unsigned options, IIDList* selection, unsigned* count) {
  // The selection is itself the answer here, or the whole table when it is null, so no condition
  // needs to be built.
  if (categoryID == int(kAllCategories)) return selectedCount(selection, count);
  CInterfacePtr<IQuery> query;
  CInterfacePtr<IIDList> found;
  CSingleCondition condition;
  CStdSet<int> ids;
  const CXString table = tableName();
  int n = 0;
  // The chain stops at the first failing step, and its order matters: the query must be complete
  // before the condition is initialised from it, and the list must exist before it is filled.
  // Since `found` starts empty, kQueryOr leaves just the condition's matches in it, which are then
  // cut down to the selection if there is one.
  if (!ids.add(categoryID) || !ok(createQueryInstance(&query)) || !ok(query->setTable(table)) ||
      !ok(query->appendCategoryCondition(kQueryOr, table, kCategoriesTable, kCategoryRelation, kQueryFindEqual,
                                         ids, nullptr, options)) ||
      !condition.init(m_database, &m_xITableBrowsing, m_tempFile, query, 0) || !newTempList(&found) ||
      !findInIDList(condition, kQueryOr, found) || (selection && !ok(found->intersect(selection))) ||
      !ok(found->countIDs(&n))) {
    return 0;
  }
  *count = unsigned(n);
  return 1;
}
