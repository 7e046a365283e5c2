// What one query condition finds in a record table (SingleResult.h).

#include "tables/SingleResult.h"

#include <algorithm>
#include <vector>

#include "common/ResultFlags.h"
#include "CStdSet.h"
#include "CStdVector.h"
#include "FieldIdentifiers.h"
#include "schema/FieldTypeCodes.h"
#include "FourCharCode.h"
#include "IIDListExtension.h"
#include "IIDPairTable.h"
#include "indexes/IEqualRunIndex.h"
#include "IPack.h"
#include "IRecord.h"
#include "IStringListTable.h"
#include "IVleDB.h"
#include "ModuleIdentity.h"
#include "common/QueryPart.h"
#include "tables/SingleCondition.h"
#include "StatisticsManager.h"
#include "indexes/StringIndexKeys.h"
#include "schema/TableIndexFiles.h"
#include "tables/ThreadDeadline.h"
#include "common/VlDBEngineErrors.h"
#include "dkwCategoryTree.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "uisString.h"

namespace {

// The field's value interpretation; 8 and 9 mark enumeration fields whose
// entries are no search terms.
constexpr u32 kValueInterpretationKey = "fVlI"_4cc;

// Chunk sizes of the bulk moves of record IDs.
constexpr int kSetChunk = 25000;
constexpr int kScanChunk = 1024;
constexpr int kRecordIDChunk = 1000;
// A text key holds at most this many bytes of counted string.
constexpr int kKeyBytes = 4 + 2 * CSingleResult::kMaxKeyLength;

// The thread's search deadline.
CThreadDeadline g_searchDeadline("MaxSearchTime", kdbeErrSearchNotCompleted);

CXString keyText(const uisString255& key) {
  CXString text;
  text.setIsoString(&key);
  return text;
}

// Takes its argument by value, so the caller's text keeps its case.
CXString upper(CXString text) {
  text.toUpper();
  return text;
}

// The text mapped to upper case without diacritics.
CXString stripUpper(const CXString& text) {
  // The result is built in a uisString255, whose size goes to uisStripUpper as the limit, and is
  // then read back through keyText. doFind_CatalogName puts both the name and the searched value
  // through this, so the two are compared in the same form.
  u32 count = 0;
  const unsigned short* units = text.getUCharPtrReadOnly(&count);
  uisString255 stripped = {};
  uisStripUpper(units, count, sizeof stripped, &stripped);
  return keyText(stripped);
}

// Whether `text` holds `search` at `at` with a word break (or the text's
// edge) on both sides, as the word index cuts words.
int isWordAt(const CXString& text, const CXString& search, u32 at) {
  // The caller must pass an `at` where `search` really occurs, as stringsMatch does with the
  // result of indexOf. Then `end` is at most `length`, and units[end] is read only after the test
  // for end == length.
  u32 length = 0, searchLength = 0;
  const unsigned short* units = text.getUCharPtrReadOnly(&length);
  const unsigned short* searched = search.getUCharPtrReadOnly(&searchLength);
  if (!searchLength) return 0;
  const u32 end = at + searchLength;
  // A break character at the edge of the searched text itself also counts as a break. If '-' is
  // one, "-ab" is found as a word in "x-ab" although 'x' stands right before it.
  const int startsWord = at == 0 || CStringIndexKeys::isWordBreakChar(units[at - 1]) ||
                         CStringIndexKeys::isWordBreakChar(searched[0]);
  const int endsWord = end == length || CStringIndexKeys::isWordBreakChar(searched[searchLength - 1]) ||
                       CStringIndexKeys::isWordBreakChar(units[end]);
  return startsWord && endsWord;
}

}  // namespace

// ---- Setting up

int CSingleResult::initialize(IIDList* allRecords, const CXString* catalogName, ITableBrowsing* table,
                              ITempFile* tempFile) {
  // Clears the condition, the indexes and the index kind, so their setters have to be called after
  // this, as multiWordSearch does. The category tables are not touched here. The record list, the
  // catalog name and the table are kept as pointers and have to outlive the searches.
  m_usesUserAndRoleKeys = 1;
  m_tempFile = tempFile;
  m_condition = nullptr;
  m_integerIndex = nullptr;
  m_longIntegerIndex = nullptr;
  m_stringIndex = nullptr;
  m_realIndex = nullptr;
  m_deviationIndex = nullptr;
  m_indexKind = 0;
  m_first = 0;
  // First 0 with last -1 is the empty run: the chunk loops read nothing from it.
  m_last = -1;
  m_lastIDKnown = 0;
  m_oneKeyRun = 0;
  m_foundAsList = 0;
  m_foundList = nullptr;
  m_catalog = nullptr;
  m_customIndexer.reset();
  m_allRecords = allRecords;
  m_catalogName = catalogName;
  m_table = table;
  return 1;
}

// ---- Time limit

int CSingleResult::setSearchTimeLimit(double* deadline) {
  g_searchDeadline.arm(deadline);
  return 1;
}

// The search loops call this after each chunk or record and stop as failed when it returns 0.
int CSingleResult::checkTimeLimit() { return g_searchDeadline.check(); }

// ---- Finding

int CSingleResult::doFind() {
  // Drops the earlier result, so one object can search repeatedly. A find leaves its result in one
  // of two forms: a list of record IDs with m_foundAsList set, or the run of index positions
  // m_first to m_last, which the combining methods read from the index later.
  m_foundList = nullptr;
  m_foundAsList = 0;
  m_first = 0;
  m_last = -1;
  m_lastIDKnown = 0;
  m_oneKeyRun = 0;
  int found = 0;
  const tQueryFindOperation operation = m_condition->findOperation();
  switch (m_condition->conditionType()) {
    case kQueryConditionField:
      // The operations on having a value and on similarity are tested before the pseudo-fields.
      // "Has a value" on the record ID therefore reaches doFindDefined_Plain, which knows that
      // field, and not doFind_RecordID, which would find nothing for it.
      if (operation == kQueryFindHasNoValue) {
        found = doFindUndefined_Plain();
      } else if (operation == kQueryFindHasValue) {
        found = doFindDefined_Plain();
      } else if (operation == kQueryFindSimilar) {
        found = doFindSimilar_Plain();
      } else if (m_condition->fieldID() == CSingleCondition::kRecordIDField) {
        found = doFind_RecordID();
      } else if (m_condition->fieldID() == CSingleCondition::kViewPermissionField) {
        found = doFind_ViewPermissions();
      } else if (m_condition->fieldID() == CSingleCondition::kCatalogNameField) {
        found = doFind_CatalogName();
      } else {
        found = doFind_Plain();
      }
      break;
    case kQueryConditionCategory:
      if (operation == kQueryFindHasNoValue) {
        found = doFindUndefined_Categories();
      } else if (operation == kQueryFindHasValue) {
        found = doFindDefined_Categories();
      } else {
        found = doFind_Categories();
      }
      break;
    case kQueryConditionThumbnail:
    case kQueryConditionThumbnailReference:
      found = doFind_Thumbnail();
      break;
    default:
      found = uerNoError(kdbeErrOutOfRange);
      break;
  }
  // Runs after failed finds as well as after successful ones, and does not change the return
  // value.
  logDBDamagedError();
  return found;
}

int CSingleResult::doFind_Plain() {
  int count = 0;
  if (!countIndexIDs(&count)) return 0;
  // The count is 0 for an empty index and -1 when no index is set. Both succeed with the empty run
  // that doFind prepared.
  if (count < 1) return 1;
  switch (m_condition->valueKind()) {
    case CSingleCondition::kValueInteger:
      if (!findIntegerRun(count)) return 0;
      // The result of logging the term is dropped here, so statistics cannot fail an enumeration
      // search. For text values below, a failing addSearchTerm does fail the find.
      addEnumerationSearchTerm();
      return 1;
    case CSingleCondition::kValueBoolean:
      return findIntegerRun(count);
    case CSingleCondition::kValueText:
      return findTextRun(count) && addSearchTerm(m_condition->textValue());
    case CSingleCondition::kValueReal:
      return findRealRun(count);
    case CSingleCondition::kValueInt64:
      return findInt64Run(count);
    case CSingleCondition::kValueGUID:
      return findGUIDRun(count);
    default:
      return uerNoError(kdbeErrOutOfRange);
  }
}

// Similarity search for binary values: the custom indexer runs the whole search first and keeps
// the hits, which are then fetched one by one by number. Only the first of the two values of a hit
// is used, as the record ID.
int CSingleResult::doFindSimilar_Plain() {
  if (m_condition->valueKind() != CSingleCondition::kValueBinary || !m_customIndexer) {
    return uerNoError(kdbeErrOutOfRange);
  }
  unsigned char** const value = m_condition->binaryValue();
  unsigned hits = 0;
  CInterfacePtr<IIDList> list;
  if (!m_customIndexer->search(*value, ommGetHdlSize(value), &hits) || !newList(&list)) return 0;
  for (unsigned index = 0; index < hits; ++index) {
    int id = 0, second = 0;
    if (!m_customIndexer->getPartialSearchResult(index, &id, &second) || !ok(list->addID(id, nullptr, nullptr))) {
      return 0;
    }
    if (!checkTimeLimit()) return 0;
  }
  setFoundList(list);
  return 1;
}

// Finds records whose mean and deviation both lie near those of the reference. The two values sit
// in separate indexes, so the run of the mean index fills the list and the run of the deviation
// index then cuts it down.
int CSingleResult::doFind_Thumbnail() {
  if (m_condition->findOperation() != kQueryFindSimilar || !m_integerIndex || !m_deviationIndex) {
    return uerNoError(kdbeErrOutOfRange);
  }
  int mean = 0, deviation = 0, found = 0, meanFirst = 0, meanLast = -1, first = 0, last = -1, count = 0;
  CInterfacePtr<IIDList> list;
  if (!m_condition->getThumbnailReferenceValues(&mean, &deviation, &found) || !newList(&list)) return 0;
  // The list becomes the result while it is still empty, so the early successful returns below
  // report no matches. The later steps fill this same list.
  setFoundList(list);
  if (!found) return 1;
  if (!thumbnailRun(m_integerIndex, mean, m_condition->meanRange(), &meanFirst, &meanLast) ||
      !thumbnailRun(m_deviationIndex, deviation, m_condition->deviationRange(), &first, &last)) {
    return 0;
  }
  if (meanLast < meanFirst || last < first) return 1;
  // The run spans many keys, and record IDs ascend at best within one key, so the chunks are
  // declared unsorted.
  if (!mergeRun(meanFirst, meanLast, kScanChunk, kIDBufferUnsorted, list) || !ok(list->countIDs(&count))) return 0;
  // With no record in the mean range the second index need not be read at all.
  return count == 0 || intersectIntegerRun(m_deviationIndex, first, last, list);
}

int CSingleResult::thumbnailRun(IIntegerIndex* index, int value, int range, int* first, int* last) {
  int count = 0;
  *first = 0;
  *last = -1;
  if (!ok(index->getCount(&count))) return 0;
  // An empty index would answer position 0 for both ends, which looks like a run of one entry.
  // Returning here keeps the empty run 0 to -1.
  if (count < 1) return 1;
  // `range` is the full width, halved by integer division: value 10 and range 30 give -5 to 25,
  // cut to 0 to 25, and range 5 reaches 2 to each side. The 64-bit arithmetic avoids overflow, and
  // the lower bound is cut at 0 because a negative one would turn into a huge unsigned key.
  const long long lower = std::max(0LL, (long long)value - range / 2), upper = (long long)value + range / 2;
  return ok(index->findGreaterEqual(u32(lower), nullptr, first, nullptr)) &&
         ok(index->findLessEqual(u32(std::min(upper, 0xFFFFFFFFLL)), nullptr, last, nullptr));
}

// Takes its index as a parameter because getIndexIDs picks the index itself and would read
// m_integerIndex, not the deviation index.
int CSingleResult::intersectIntegerRun(IIntegerIndex* index, int first, int last, IIDList* list) {
  CInterfacePtr<IIDListExtension> extension;
  // The partial calls between beginIntersect and endIntersect count as one buffer. Intersecting
  // the list with each chunk on its own would drop records that appear only in another chunk.
  return queryPart(list, IID_IIDListExtension, &extension) && ok(extension->beginIntersect()) &&
         forEachChunkOf([&](int position, int* count, int* ids) { return ok(index->getValues(position, count, ids)); },
                        first, last, kScanChunk,
                        [&](int* ids, int count) {
                          return ok(extension->intersectBufferPartial(ids, count, kIDBufferUnsorted)) &&
                                 checkTimeLimit();
                        }) &&
         ok(extension->endIntersect(nullptr));
}

int CSingleResult::findIntegerRun(int count) {
  const tQueryFindOperation operation = m_condition->findOperation();
  const int integer = m_condition->valueKind() == CSingleCondition::kValueInteger;
  // A contain index answers only "contains", and only for integers. The other kinds answer "equal"
  // for integers and booleans, and the two range operations for integers alone.
  const int usable = m_indexKind == kContainIndex
                         ? integer && operation == kQueryFindContains
                         : operation == kQueryFindEqual ||
                               (integer && (operation == kQueryFindLessOrEqual || operation == kQueryFindGreaterOrEqual));
  if (!usable || !m_integerIndex) return uerNoError(kdbeErrOutOfRange);
  int lower = 0, upper = 0;
  // The signed keys are passed on as unsigned ones, so -1 is looked up as 4294967295.
  return m_condition->getGreaterEqualIntegerKey(&lower) && m_condition->getLessEqualIntegerKey(&upper) &&
         findKeyRun(m_integerIndex.operator IIntegerIndex*(), u32(lower), u32(upper), count);
}

// Chooses between three ways: a plain run of the index, one search per word, or a run whose
// records are checked against the full text. Only the first leaves a run in m_first and m_last;
// the other two leave a list.
int CSingleResult::findTextRun(int count) {
  const tQueryFindOperation operation = m_condition->findOperation();
  if (operation != kQueryFindBeginsWith && operation != kQueryFindContains && operation != kQueryFindLessOrEqual &&
      operation != kQueryFindEqual && operation != kQueryFindGreaterOrEqual) {
    return uerNoError(kdbeErrOutOfRange);
  }
  if (!m_stringIndex) return uerNoError(kdbeErrOutOfRange);
  if (m_condition->fieldID() != CSingleCondition::kViewPermissionField) {
    // The words of a value are filed as separate entries, so no single run can hold a match for
    // several of them. The index kind without breaks is left out and takes its value as one key.
    if (operation == kQueryFindContains && m_indexKind != kContainNoBreakIndex &&
        m_condition->numQueryWords(m_indexKind) > 1) {
      return multiWordSearch();
    }
    // Keys are cut at kMaxKeyLength, so the index cannot tell apart texts that differ only after
    // that point. The two range operations accept this and use the cut key as their bound.
    if (operation != kQueryFindLessOrEqual && operation != kQueryFindGreaterOrEqual &&
        int(m_condition->textValue().length()) > kMaxKeyLength) {
      return longStringSearch();
    }
  }
  uisString255 lower = {}, upper = {};
  m_condition->getGreaterEqualKeyStr(&lower, kKeyBytes);
  if (m_indexKind == kWordIndex) {
    // With both bounds the same, only entries equal to the whole word are in the run, not longer
    // words that begin with it. It also lets findKeyRun treat the run as a single key.
    upper = lower;
  } else {
    m_condition->getLessEqualKeyStr(&upper, kKeyBytes);
  }
  return findKeyRun(m_stringIndex.operator IStringIndex*(), keyText(lower), keyText(upper), count);
}

namespace {

// The entry type that an index's look-ups fill.
template <class Index, class Key, class Entry>
Entry entryOf(tResultCode (Index::*)(Key, int*, int*, Entry*));

// The engine's look-up of one key's run in one descent, for the indexes
// whose B-tree forms answer it (IEqualRunIndex.h).
template <class Index>
struct tEqualRunOf {};
template <>
struct tEqualRunOf<IStringIndex> {
  typedef IStringEqualRun tInterface;
  static constexpr const _GUID* kIID = &IID_IStringEqualRun;
};
template <>
struct tEqualRunOf<IIntegerIndex> {
  typedef IIntegerEqualRun tInterface;
  static constexpr const _GUID* kIID = &IID_IIntegerEqualRun;
};

}  // namespace

template <class Index, class Key>
int CSingleResult::findKeyRun(Index* index, const Key& lower, const Key& upper, int count) {
  // Starts from the whole index and moves in only the ends that the operation limits. With 10
  // entries, "less or equal" keeps first at 0 and looks up the last position, while "greater or
  // equal" looks up the first and keeps last at 9. If no key fits, last ends up before first.
  const tQueryFindOperation operation = m_condition->findOperation();
  m_first = 0;
  m_last = count - 1;
  // Remembered for runIsSorted, which relies on the record IDs under one key being in ascending
  // order.
  m_oneKeyRun = operation != kQueryFindLessOrEqual && operation != kQueryFindGreaterOrEqual && lower == upper;
  // The general tEqualRunOf has no tInterface, so for real and 64-bit indexes this block is
  // dropped at compile time and two look-ups are made.
  if constexpr (requires { typename tEqualRunOf<Index>::tInterface; }) {
    CInterfacePtr<typename tEqualRunOf<Index>::tInterface> run;
    // An index object that does not offer the interface is no error: the two separate look-ups
    // below give the same run.
    if (m_oneKeyRun &&
        !comFailed(index->QueryInterface(*tEqualRunOf<Index>::kIID, reinterpret_cast<void**>(&run))) && run) {
      if (!ok(run->findEqualRun(lower, &m_first, &m_last, &m_lastID))) return 0;
      // The ID is valid only if the key was found. For an empty run m_last may point at a
      // neighbouring entry or at -1.
      m_lastIDKnown = m_last >= m_first && m_last < count;
      return 1;
    }
  }
  if (operation != kQueryFindLessOrEqual && !ok(index->findGreaterEqual(lower, nullptr, &m_first, nullptr))) return 0;
  if (operation == kQueryFindGreaterOrEqual) return 1;
  // entryOf is declared without a body and is used only here, inside decltype, to derive the entry
  // type from the signature of the index's findLessEqual.
  decltype(entryOf(&Index::findLessEqual)) last = {};
  if (!ok(index->findLessEqual(upper, nullptr, &m_last, &last))) return 0;
  // An exact lookup's run is mostly this one entry: reading its ID again
  // would cost another descent of the tree.
  m_lastID = last.value;
  m_lastIDKnown = m_last >= 0 && m_last < count;
  return 1;
}

int CSingleResult::findRealRun(int count) {
  double lower = 0, upper = 0;
  if (!m_realIndex) return uerNoError(kdbeErrOutOfRange);
  return m_condition->getGreaterEqualRealKey(&lower) && m_condition->getLessEqualRealKey(&upper) &&
         findKeyRun(m_realIndex.operator IRealIndex*(), lower, upper, count);
}

int CSingleResult::findInt64Run(int count) {
  const tQueryFindOperation operation = m_condition->findOperation();
  if ((operation != kQueryFindLessOrEqual && operation != kQueryFindEqual && operation != kQueryFindGreaterOrEqual) ||
      !m_longIntegerIndex) {
    return uerNoError(kdbeErrOutOfRange);
  }
  long long lower = 0, upper = 0;
  return m_condition->getGreaterEqualInt64Key(&lower) && m_condition->getLessEqualInt64Key(&upper) &&
         findKeyRun(m_longIntegerIndex.operator ILongIntegerIndex*(), u64(lower), u64(upper), count);
}

// Sets the run without findKeyRun, so m_oneKeyRun and m_lastIDKnown stay 0 as doFind left them.
// The run is then treated as unsorted, and each ID is read from the index.
int CSingleResult::findGUIDRun(int) {
  if (m_condition->findOperation() != kQueryFindContains || !m_stringIndex) return uerNoError(kdbeErrOutOfRange);
  uisString255 lower = {}, upper = {};
  m_condition->getGreaterEqualKeyStr(&lower, kKeyBytes);
  m_condition->getLessEqualKeyStr(&upper, kKeyBytes);
  return ok(m_stringIndex->findGreaterEqual(keyText(lower), nullptr, &m_first, nullptr)) &&
         ok(m_stringIndex->findLessEqual(keyText(upper), nullptr, &m_last, nullptr));
}

// ---- Values and no values

int CSingleResult::doFindDefined_Plain() {
  const unsigned field = m_condition->fieldID();
  CInterfacePtr<IIDList> list;
  // Every record has an ID and belongs to the catalog, so for these two fields the answer is all
  // records of the table and no index is asked.
  if (field == CSingleCondition::kRecordIDField || field == CSingleCondition::kCatalogNameField) {
    if (!findAllRecords(&list)) return 0;
  } else if (!getAllRecordIDs(&list)) {
    return 0;
  }
  setFoundList(list);
  return 1;
}

// Finds the complement of doFindDefined_Plain: all records of the table minus those known to have
// a value. These come from the index's own list of defined values if it has one, otherwise from
// the entries of the whole index.
int CSingleResult::doFindUndefined_Plain() {
  const unsigned field = m_condition->fieldID();
  CInterfacePtr<IIDList> list;
  if (field == CSingleCondition::kRecordIDField || field == CSingleCondition::kCatalogNameField) {
    if (!newList(&list)) return 0;
    setFoundList(list);
    return 1;
  }
  CInterfacePtr<IIDList> defined;
  int has = 0, count = 0, everyRecord = 0;
  if (!getHaveValueIDList(&defined, &has) || !countIndexIDs(&count) ||
      !definesEveryRecord(has ? static_cast<IIDList*>(defined) : nullptr, count, &everyRecord)) {
    return 0;
  }
  // Counting has shown that no record is left over, so an empty list is the answer without walking
  // anything.
  if (everyRecord) {
    if (!newList(&list)) return 0;
    setFoundList(list);
    return 1;
  }
  if (!findAllRecords(&list)) return 0;
  if (has) {
    if (!ok(list->subtract(defined))) return 0;
  } else if (count > 0 && !subtractRun(0, count - 1, kScanChunk, list)) {
    return 0;
  }
  setFoundList(list);
  return 1;
}

// A catalog's records mostly all have a name or a date, and the complement
// of a field's values is then found empty by counting, where taking it
// means walking every record and every entry: a duplicate lookup asks for it
// for each new asset. The list of defined values holds each record once, as
// does a sort index (one entry for each record with a value; the categories
// field files every category of a record, and other index kinds file words
// or parts of the text, and none for an empty one).
int CSingleResult::definesEveryRecord(IIDList* defined, int indexCount, int* every) {
  *every = 0;
  // With 500 records, 500 defined values settle the question and 499 do not; the caller then has
  // to subtract.
  int definedCount = indexCount;
  if (defined) {
    if (!ok(defined->countIDs(&definedCount))) return 0;
  } else if (m_indexKind != kSortIndex || m_condition->fieldID() == CSingleCondition::kCategoriesField) {
    // Success with *every at 0 means "not proven", not "some record lacks a value". The caller
    // then takes the slow way, which is right in either case.
    return 1;
  }
  int records = 0;
  if (definedCount < 0 || !m_allRecords) return 1;
  if (!ok(m_allRecords->countIDs(&records))) return 0;
  *every = definedCount == records ? 1 : 0;
  return 1;
}

// ---- Categories

void CSingleResult::setCategoryRelationTable(IIDPairTable* relation) { m_categoryRelation = relation; }

// Brings the three ways of naming categories to one list of IDs: a single ID, a list held by the
// condition, or a text searched in the category table's name field with the condition's own
// operation.
int CSingleResult::getCategoryIDsFromQuery(std::vector<int>* ids) {
  ids->clear();
  CInterfacePtr<IIDList> found;
  IIDList* list = m_condition->categoryIDs();
  switch (m_condition->valueKind()) {
    case CSingleCondition::kValueInteger:
      ids->push_back(m_condition->integerValue());
      return 1;
    case CSingleCondition::kValueIDList:
      break;
    case CSingleCondition::kValueText: {
      CInterfacePtr<IFieldPropertiesPrivate> properties;
      unsigned field = 0;
      int has = 0;
      if (!m_categoryTable || !queryPart(m_categoryTable, IID_IFieldPropertiesPrivate, &properties) ||
          !ok(properties->getByGlobalID_alreadyLocked(g_fidCategoryName, &field, nullptr, nullptr, nullptr, &has))) {
        return 0;
      }
      // Texts are matched against the name field, so a category table without it is an internal
      // error and not an empty result.
      if (!has) return uerNoError(kdbeErrInternal);
      if (!newList(&found) || !ok(m_categoryTable->singleStringSearch_alreadyLocked(
                                  field, m_condition->findOperation(), m_condition->textValue(), found))) {
        return 0;
      }
      list = found;
      break;
    }
    default:
      return uerNoError(kdbeErrOutOfRange);
  }
  int count = 0, got = 0;
  if (!list || !ok(list->countIDs(&count))) return 0;
  ids->resize(size_t(count));
  if (count && !ok(list->getIDs(0, count, ids->data(), &got))) return 0;
  // `got` may be smaller than the count asked for. The vector is cut to it so that no zeros from
  // the resize pass as category 0, which doFind_Categories takes as all records.
  ids->resize(size_t(std::max(got, 0)));
  return 1;
}

// Adds to the set without clearing it, so doFind_Categories can pool several categories in one
// set. Categories above and below join only if the condition's flags ask for them.
int CSingleResult::categorySet(int id, std::set<int>* set) {
  const unsigned flags = m_condition->flags();
  if (!m_categories) return uerNoError(kdbeErrNoInterface);
  if (flags & CSingleCondition::kFlagCategoriesAbove) {
    CStdVector<int> above;
    if (!ok(m_categories->addAllCategoriesAbove(id, &above))) return 0;
    for (unsigned i = 0; i < above.size(); ++i) {
      int category = 0;
      if (above.get(i, &category)) set->insert(category);
    }
  }
  // An alias is replaced by its original, and it is the original that enters the set. The walks up
  // and down still start from the ID that was given.
  int original = id;
  if (!ok(m_categories->getOriginalCategory(id, &original))) return 0;
  set->insert(original);
  if (flags & CSingleCondition::kFlagCategoriesBelow) {
    const unsigned char mode =
        (flags & CSingleCondition::kFlagRelatedAsOriginals) ? kdkwAliasOriginal : kdkwSkipAliases;
    CStdSet<int> kids;
    CStdSet<int>::CIterator it;
    int kid = 0;
    if (!ok(m_categories->addAllKids(id, mode, &kids)) || !kids.iterator(&it)) return 0;
    while (it.next(&kid)) set->insert(kid);
  }
  return 1;
}

// With a relation table each category gets its own record list, and these are intersected, or
// merged if the IDs came from a subquery. Without one, all category sets are pooled and looked up
// together in the integer index at the end.
int CSingleResult::doFind_Categories() {
  std::vector<int> categories;
  CInterfacePtr<IIDList> result;
  CInterfacePtr<IIDPairTableExtension> pairs;
  if (!getCategoryIDsFromQuery(&categories) || !newList(&result) ||
      (m_categoryRelation && !queryPart(m_categoryRelation, IID_IIDPairTableExtension, &pairs))) {
    return 0;
  }
  const int any = (m_condition->flags() & CSingleCondition::kFlagFromSubQuery) != 0;
  std::set<int> collected;
  for (size_t i = 0; i < categories.size(); ++i) {
    const int first = i == 0;
    if (categories[i] == 0) {
      // Category 0 stands for all records. As the first entry it fills the result. Later it
      // matters only when merging, because intersecting with all records changes nothing: for 5
      // and then 0 the records of 5 remain.
      if ((first || any) && !findAllInto(result)) return 0;
      continue;
    }
    std::set<int> set;
    if (!categorySet(categories[i], pairs ? &set : &collected)) return 0;
    if (!pairs) continue;
    const std::vector<int> rights(set.begin(), set.end());
    CInterfacePtr<IIDList> records;
    if (!first && !newList(&records)) return 0;
    // The first category writes straight into the result. Intersecting with the still empty result
    // would leave it empty for good.
    IIDList* target = first ? result.operator IIDList*() : records.operator IIDList*();
    // All categories of the set go into one look-up, so a record in the category itself or in one
    // of its added relatives counts as a match.
    if (!ok(pairs->getByRightIDs(rights.data(), int(rights.size()), target))) return 0;
    if (!first && !ok(any ? result->merge(records) : result->intersect(records))) return 0;
  }
  // Here `collected` holds the categories of all entries together, so a record in one of them is
  // enough.
  if (!pairs && m_integerIndex && !mergeCategoryRecords(collected, result)) return 0;
  setFoundList(result);
  return 1;
}

int CSingleResult::mergeCategoryRecords(const std::set<int>& categories, IIDList* list) {
  // An empty index answers position 0 for both ends of any run.
  int count = 0;
  if (!ok(m_integerIndex->getCount(&count))) return 0;
  if (count < 1) return 1;
  // A record can be filed under several categories. The set holds it once and in ascending order,
  // which mergeSorted needs.
  std::set<int> records;
  // Neighbouring category IDs are looked up as one key range to save descents: 3, 4, 5 and 9
  // become the ranges 3 to 5 and 9 to 9.
  for (auto run = categories.begin(); run != categories.end();) {
    auto end = std::next(run);
    int last = *run;
    while (end != categories.end() && *end == last + 1) last = *end++;
    int firstPosition = 0, lastPosition = -1;
    if (!ok(m_integerIndex->findGreaterEqual(u32(*run), nullptr, &firstPosition, nullptr)) ||
        !ok(m_integerIndex->findLessEqual(u32(last), nullptr, &lastPosition, nullptr))) {
      return 0;
    }
    // If no entry has a key in the range, last lies before first and nothing is read.
    if (!forEachChunk(firstPosition, lastPosition, kScanChunk, [&](int* ids, int count) {
          records.insert(ids, ids + count);
          return 1;
        })) {
      return 0;
    }
    run = end;
  }
  const std::vector<int> sorted(records.begin(), records.end());
  return mergeSorted(sorted, list);
}

// Collects each record that the category index holds. The index is ordered by category and repeats
// a record for each of its categories, so the IDs are sorted and the repeats removed. An empty
// index gives the run 0 to -1 and no IDs.
int CSingleResult::categoryIndexRecords(std::vector<int>* ids) {
  int count = 0;
  ids->clear();
  if (!ok(m_integerIndex->getCount(&count))) return 0;
  if (!forEachChunk(0, count - 1, kScanChunk, [&](int* chunk, int got) {
        ids->insert(ids->end(), chunk, chunk + got);
        return 1;
      })) {
    return 0;
  }
  std::sort(ids->begin(), ids->end());
  ids->erase(std::unique(ids->begin(), ids->end()), ids->end());
  return 1;
}

int CSingleResult::doFindDefined_Categories() {
  CInterfacePtr<IIDList> list;
  if (!newList(&list)) return 0;
  // In the relation table the records are on the left and the categories on the right, so the left
  // projection is the records with at least one category. With neither the table nor an index the
  // list stays empty.
  if (m_categoryRelation) {
    CInterfacePtr<IIDPairTableExtension> pairs;
    if (!queryPart(m_categoryRelation, IID_IIDPairTableExtension, &pairs) || !ok(pairs->mergeLeftProjection(list))) {
      return 0;
    }
  } else if (m_integerIndex) {
    std::vector<int> ids;
    if (!categoryIndexRecords(&ids) || !mergeSorted(ids, list)) return 0;
  }
  setFoundList(list);
  return 1;
}

int CSingleResult::doFindUndefined_Categories() {
  CInterfacePtr<IIDList> list;
  if (!findAllRecords(&list)) return 0;
  // Removes the records with a category from the full list. With neither a relation table nor an
  // index nothing is removed and all records count as having no category.
  if (m_categoryRelation) {
    CInterfacePtr<IIDPairTableExtension> pairs;
    if (!queryPart(m_categoryRelation, IID_IIDPairTableExtension, &pairs) ||
        !ok(pairs->subtractLeftProjection(list))) {
      return 0;
    }
  } else if (m_integerIndex) {
    std::vector<int> ids;
    CInterfacePtr<IIDListExtension> extension;
    // An empty vector is not sent, but beginSubtract and endSubtract are still called as a pair.
    if (!categoryIndexRecords(&ids) || !queryPart(list, IID_IIDListExtension, &extension) ||
        !ok(extension->beginSubtract()) ||
        (!ids.empty() && !ok(extension->subtractBufferPartial(ids.data(), int(ids.size()), kIDBufferSorted))) ||
        !ok(extension->endSubtract())) {
      return 0;
    }
  }
  setFoundList(list);
  return 1;
}

// `ids` must be in ascending order, since the buffer is declared sorted and this is not checked
// here. The merge works on a copy because `ids` is const.
int CSingleResult::mergeSorted(const std::vector<int>& ids, IIDList* list) {
  if (ids.empty()) return 1;
  CInterfacePtr<IIDListExtension> extension;
  if (!queryPart(list, IID_IIDListExtension, &extension)) return 0;
  std::vector<int> copy(ids);
  return ok(extension->mergeBuffer(copy.data(), int(copy.size()), kIDBufferSorted));
}

// ---- Pseudo-fields

int CSingleResult::doFind_RecordID() {
  // Record IDs have no index of their own, so the table's own ID list answers. Operations other
  // than the three handled below leave the list empty.
  CInterfacePtr<IIDListPrivate> records;
  CInterfacePtr<IIDList> list;
  if (!queryPart(m_table, IID_IIDListPrivate, &records) || !newList(&list)) return 0;
  const tQueryFindOperation operation = m_condition->findOperation();
  const int value = m_condition->integerValue();
  if (operation == kQueryFindEqual) {
    int present = 0;
    if (!ok(records->hasID_alreadyLocked(value, &present, nullptr)) ||
        (present && !ok(list->addID(value, nullptr, nullptr)))) {
      return 0;
    }
  } else if (operation == kQueryFindLessOrEqual || operation == kQueryFindGreaterOrEqual) {
    CInterfacePtr<IIDListExtension> extension;
    if (!queryPart(list, IID_IIDListExtension, &extension)) return 0;
    std::vector<int> ids(kRecordIDChunk);
    // `got` starts at the chunk size only to enter the loop, and a short chunk ends it. 2500
    // records are read as 1000, 1000 and 500; with 2000, a third read returns 0 and ends the loop.
    for (int start = 0, got = kRecordIDChunk; got == kRecordIDChunk; start += got) {
      if (!ok(records->getIDs_alreadyLocked(start, kRecordIDChunk, ids.data(), &got))) return 0;
      // remove_if keeps the order of the IDs that stay, so a chunk read in ascending order may
      // still be merged as sorted.
      const auto kept = std::remove_if(ids.begin(), ids.begin() + got, [&](int id) {
        return operation == kQueryFindLessOrEqual ? id > value : id < value;
      });
      const int keptCount = int(kept - ids.begin());
      if (keptCount && !ok(extension->mergeBuffer(ids.data(), keptCount, kIDBufferSorted))) return 0;
    }
  }
  setFoundList(list);
  return 1;
}

// The name belongs to the whole catalog, so the condition holds for all records or for none. Case
// and diacritics are ignored on both sides, and a missing name is compared as the empty text.
int CSingleResult::doFind_CatalogName() {
  const CXString name = stripUpper(m_catalogName ? *m_catalogName : CXString());
  const CXString value = stripUpper(m_condition->textValue());
  int matches = 0;
  switch (m_condition->findOperation()) {
    case kQueryFindBeginsWith:
      matches = name.indexOf(value) == 0;
      break;
    case kQueryFindContains:
      matches = name.indexOf(value) >= 0;
      break;
    case kQueryFindEqual:
      matches = name == value;
      break;
    case kQueryFindHasValue:
      matches = 1;
      break;
    case kQueryFindNotContains:
    case kQueryFindNotEqual:
    case kQueryFindHasNoValue:
      break;
    default:
      return uerNoError(kdbeErrIndexOutOfRange);
  }
  CInterfacePtr<IIDList> list;
  if (!(matches ? getAllRecordIDs(&list) : newList(&list))) return 0;
  setFoundList(list);
  return addSearchTerm(m_condition->textValue());
}

// Looks up the user or role under up to two spellings of the key and merges the records of both. A
// record found under both, or two equal spellings, does no harm because the list keeps an ID once.
int CSingleResult::doFind_ViewPermissions() {
  if (!m_stringIndex) return uerNoError(kdbeErrOutOfRange);
  CXString rebuilt;
  buildUserOrRoleIndexKey(m_condition->textValue(), &rebuilt);
  std::vector<CXString> keys;
  if (m_usesUserAndRoleKeys) keys.push_back(m_condition->textValue());
  keys.push_back(rebuilt);
  CInterfacePtr<IIDList> list;
  if (!newList(&list)) return 0;
  for (const CXString& key : keys) {
    int exact = 0, first = 0, last = -1;
    if (!ok(m_stringIndex->findGreaterEqual(key, &exact, &first, nullptr))) return 0;
    // Without an exact hit, `first` is the position of the next greater key, which belongs to
    // someone else, so this spelling is skipped.
    if (!exact) continue;
    if (!ok(m_stringIndex->findLessEqual(key, nullptr, &last, nullptr)) ||
        !mergeRun(first, last, kSetChunk, kIDBufferSorted, list)) {
      return 0;
    }
  }
  setFoundList(list);
  return 1;
}

// Moves the part between the first two colons to the end: "a:b:c" becomes "a:c:b", and "a:b:c:d"
// becomes "a:c:d:b". An ID with fewer than two colons stays as it is.
int CSingleResult::buildUserOrRoleIndexKey(const CXString& id, CXString* key) {
  const int32 first = id.indexOf(':');
  const int32 second = first < 0 ? -1 : id.indexOf(CXString(":"), u32(first) + 1);
  if (second < 0) {
    *key = id;
    return 1;
  }
  const u32 start = u32(first) + 1, middle = u32(second);
  *key = id.substring(0, start) + id.substring(middle + 1, id.length()) + ":" +
         id.substring(start, middle - start);
  return 1;
}

// ---- Texts read from the records

int CSingleResult::recordText(int id, CXString* text) {
  // Fails only if the record itself cannot be loaded. The text comes back in upper case, so the
  // callers put the searched text in upper case too before they compare.
  CInterfacePtr<IRecord> record;
  if (!ok(m_table->getRecord_searchInProgress(id, nullptr, &record)) || !record) return 0;
  CXString value;
  {
    // A record without a value in the field has the empty text.
    const CuerSilentScope silent;
    if (!ok(record->getEntryStringValue(m_condition->fieldID(), &value))) value = CXString();
  }
  *text = upper(value);
  return 1;
}

// The cut keys give a run of candidates, which may include texts that differ after the key's end.
// Each candidate's record is loaded and its full text compared, and the matches go into a list.
int CSingleResult::longStringSearch() {
  uisString255 lower = {}, upperKey = {};
  m_condition->getGreaterEqualKeyStr(&lower, kKeyBytes);
  m_condition->getLessEqualKeyStr(&upperKey, kKeyBytes);
  int first = 0, last = -1;
  CInterfacePtr<IIDList> list;
  if (!ok(m_stringIndex->findGreaterEqual(keyText(lower), nullptr, &first, nullptr)) ||
      !ok(m_stringIndex->findLessEqual(keyText(upperKey), nullptr, &last, nullptr)) || !newList(&list)) {
    return 0;
  }
  const CXString search = upper(m_condition->textValue());
  for (int position = first; position <= last; ++position) {
    // `one` is both the number of entries asked for and the number delivered, so it is set anew
    // for each position.
    int id = 0, one = 1;
    CXString text;
    if (!ok(m_stringIndex->getValues(position, &one, &id)) || !recordText(id, &text)) return 0;
    if (stringsMatch(search, text, m_indexKind, m_condition->findOperation()) &&
        !ok(list->addID(id, nullptr, nullptr))) {
      return 0;
    }
    // Checked for each entry and not for each chunk, because each step loads a record.
    if (!checkTimeLimit()) return 0;
  }
  setFoundList(list);
  return 1;
}

// Searches each word with a CSingleResult of its own and combines them in one shared list. That
// leaves records holding all the words in any order, so the whole value is checked against the
// record texts at the end.
int CSingleResult::multiWordSearch() {
  CInterfacePtr<IIDList> list;
  if (!newList(&list)) return 0;
  const CXString value = m_condition->textValue();
  u32 length = 0;
  const unsigned short* units = value.getUCharPtrReadOnly(&length);
  int firstWord = 1;
  for (u32 position = 0, start = 0, wordLength = 0;
       CStringIndexKeys::getNextWord(units, length, &position, &start, &wordLength); firstWord = 0) {
    CSingleCondition word;
    CSingleResult result;
    word.initFromMultiWord(*m_condition, value.substring(start, wordLength));
    // The catalog is not passed on, so the inner searches log no terms of their own. doFind_Plain
    // logs the whole value once afterwards.
    result.initialize(m_allRecords, m_catalogName, m_table, m_tempFile);
    result.setCondition(word);
    result.setIndexKind(m_indexKind);
    result.setStringIndexFile(m_stringIndex);
    // The first word is added with "or" because "and" on the still empty list would return at once
    // with nothing. The later words narrow the list, and once it is empty addToIDList skips their
    // searches.
    if (!result.addToIDList(firstWord ? kQueryOr : kQueryAnd, list)) return 0;
  }
  setFoundList(list);
  return keepWholeValueMatches();
}

// Needs m_foundList to be set. Removes the records whose full text does not match the whole value.
int CSingleResult::keepWholeValueMatches() {
  const CXString search = upper(m_condition->textValue());
  int count = 0;
  if (!ok(m_foundList->countIDs(&count))) return 0;
  // Runs from the end because removing an ID moves up those behind it. Going backwards, the
  // positions still to be visited do not change.
  for (int index = count - 1; index >= 0; --index) {
    int id = 0, got = 0;
    CXString text;
    if (!ok(m_foundList->getIDs(index, 1, &id, &got)) || got != 1 || !recordText(id, &text)) return 0;
    if (!stringsMatch(search, text, m_indexKind, m_condition->findOperation()) &&
        !ok(m_foundList->removeID(id, nullptr, nullptr))) {
      return 0;
    }
    if (!checkTimeLimit()) return 0;
  }
  return 1;
}

// Compares as the given kind of index would, but on full texts. It does not change case, so both
// texts must already be in upper case.
int CSingleResult::stringsMatch(const CXString& search, const CXString& record, unsigned kind,
                                tQueryFindOperation operation) {
  switch (kind) {
    case kContainIndex:
    case kContainNoBreakIndex:
      return record.indexOf(search) >= 0;
    case kSortIndex:
      if (operation == kQueryFindBeginsWith) return record.indexOf(search) == 0;
      return operation == kQueryFindEqual && record == search;
    case kWordIndex:
      // A first occurrence inside a longer word does not settle it, so the search goes on one unit
      // further. With "cat" in "concatenate cat", position 3 fails and position 12 matches, a
      // space being a word break.
      for (int32 at = record.indexOf(search); at >= 0; at = record.indexOf(search, u32(at) + 1)) {
        if (isWordAt(record, search, u32(at))) return 1;
      }
      return 0;
    default:
      return 0;
  }
}

// ---- Index runs and lists

int CSingleResult::countIndexIDs(int* count) {
  *count = -1;
  // -1 without an index differs from 0 for an empty one: getAllRecordIDs takes all records in the
  // first case and none in the second. The order of the tests must match getIndexIDs, so that the
  // count and the IDs come from the same index.
  if (m_integerIndex) return ok(m_integerIndex->getCount(count));
  if (m_longIntegerIndex) return ok(m_longIntegerIndex->getCount(count));
  if (m_stringIndex) return ok(m_stringIndex->getCount(count));
  if (m_realIndex) return ok(m_realIndex->getCount(count));
  return 1;
}

// `count` goes in as the number wanted and comes out as the number delivered.
int CSingleResult::getIndexIDs(int first, int* count, int* ids) {
  // The look-up already returned the ID at m_last. Giving back one ID where more were asked for is
  // fine, because forEachChunkOf moves on by the number it got and asks again.
  if (m_lastIDKnown && first == m_last && *count > 0) {
    ids[0] = m_lastID;
    *count = 1;
    return 1;
  }
  if (m_integerIndex) return ok(m_integerIndex->getValues(first, count, ids));
  if (m_longIntegerIndex) return ok(m_longIntegerIndex->getValues(first, count, ids));
  if (m_stringIndex) return ok(m_stringIndex->getValues(first, count, ids));
  if (m_realIndex) return ok(m_realIndex->getValues(first, count, ids));
  return uerNoError(kdbeErrInternal);
}

template <class Read, class Visit>
int CSingleResult::forEachChunkOf(Read&& read, int first, int last, int chunk, Visit&& visit) {
  // The buffer is no larger than the run needs. For an empty run its size is 0 and the loop below
  // does not start.
  std::vector<int> ids(size_t(std::max(0, std::min(chunk, last - first + 1))));
  for (int position = std::max(first, 0); position <= last;) {
    // The last chunk is cut to the rest of the run: positions 0 to 2499 in chunks of 1024 are read
    // as 1024, 1024 and 452.
    int got = std::min(chunk, last - position + 1);
    if (!read(position, &got, ids.data())) return 0;
    // An index that hands out nothing inside its count is damaged.
    if (got <= 0) return uerNoError(kdbeErrDamaged);
    // A visitor stops the walk by returning 0, which the caller sees as a failure. That is how the
    // time limit ends a long run.
    if (!visit(ids.data(), got)) return 0;
    position += got;
  }
  return 1;
}

template <class Visit>
int CSingleResult::forEachChunk(int first, int last, int chunk, Visit&& visit) {
  return forEachChunkOf([&](int position, int* count, int* ids) { return getIndexIDs(position, count, ids); }, first,
                        last, chunk, visit);
}

// `sortState` describes the IDs within each chunk, since every chunk is merged on its own.
// kIDBufferSorted may be passed only for a run whose IDs ascend.
int CSingleResult::mergeRun(int first, int last, int chunk, int sortState, IIDList* list) {
  CInterfacePtr<IIDListExtension> extension;
  return queryPart(list, IID_IIDListExtension, &extension) &&
         forEachChunk(first, last, chunk, [&](int* ids, int count) {
           return ok(extension->mergeBuffer(ids, count, sortState)) && checkTimeLimit();
         });
}

int CSingleResult::subtractRun(int first, int last, int chunk, IIDList* list) {
  CInterfacePtr<IIDListExtension> extension;
  return queryPart(list, IID_IIDListExtension, &extension) && ok(extension->beginSubtract()) &&
         forEachChunk(first, last, chunk,
                      [&](int* ids, int count) {
                        return ok(extension->subtractBufferPartial(ids, count, kIDBufferUnsorted)) &&
                               checkTimeLimit();
                      }) &&
         ok(extension->endSubtract());
}

// Succeeds only with a usable list, so callers need not test the pointer again.
int CSingleResult::newList(IIDList** list) {
  *list = nullptr;
  if (!m_tempFile) return uerNoError(kdbeErrNoInterface);
  return ok(m_tempFile->createIDListFile(list)) && *list ? 1 : 0;
}

int CSingleResult::getHaveValueIDList(IIDList** list, int* has) {
  *list = nullptr;
  *has = 0;
  // Only a string index is asked for a list of defined values. Success with *has at 0 means there
  // is no such list, and the caller has to use the index entries.
  if (!m_stringIndex) return 1;
  if (!ok(m_stringIndex->getDefinedValues(list, has))) return 0;
  *has = *has && *list;
  return 1;
}

// Despite the name, this gives the records with a value in the field, as far as that is known: the
// index's list of defined values, otherwise the records in the index, and only without an index
// all records.
int CSingleResult::getAllRecordIDs(IIDList** list) {
  CInterfacePtr<IIDList> defined;
  int has = 0, count = 0;
  if (!newList(list) || !getHaveValueIDList(&defined, &has)) return 0;
  if (has) return ok((*list)->copyFrom(defined));
  if (!countIndexIDs(&count)) return 0;
  if (count < 0) {
    if (!m_allRecords) return uerNoError(kdbeErrInternal);
    return ok((*list)->copyFrom(m_allRecords));
  }
  return mergeRun(0, count - 1, kSetChunk, kIDBufferUnsorted, *list);
}

// Asks the table itself and not the field's index, so records without a value in the field are
// included.
int CSingleResult::findAllRecords(IIDList** list) { return newList(list) && findAllInto(*list); }

int CSingleResult::findAllInto(IIDList* list) {
  CInterfacePtr<ITableBrowsingPrivate> table;
  return queryPart(m_table, IID_ITableBrowsingPrivate, &table) && ok(table->findAll_alreadyLocked(list));
}

// From here on the combining methods use the list and ignore m_first and m_last.
void CSingleResult::setFoundList(IIDList* list) {
  m_foundList = list;
  m_foundAsList = 1;
}

// ---- Combining

int CSingleResult::addToIDList(tQueryBoolOperation operation, IIDList* running) {
  int count = 0;
  if (!ok(running->countIDs(&count))) return 0;
  // An intersection with an empty list stays empty, so the search is not run at all.
  if (operation == kQueryAnd && count == 0) return 1;
  if (!doFind() || !checkTimeLimit()) return 0;
  // The find methods do not apply the negation. It takes effect only here, by choosing the
  // inverted form of the combination.
  const int negated = m_condition->negated();
  if (operation == kQueryAnd) return negated ? sectInverted(running) : sectFound(running);
  if (operation == kQueryOr) return negated ? unionInverted(running) : unionFound(running);
  return 1;
}

// Returns the sort state for the list calls, not a truth value. IDs ascend only under one key: if
// one key holds 4 and 9 and the next holds 2 and 7, the run reads 4, 9, 2, 7. A dateOnly "equal"
// is left out because it can span several keys.
int CSingleResult::runIsSorted() const {
  return m_oneKeyRun ||
                 (m_condition->findOperation() == kQueryFindEqual && m_indexKind == kSortIndex &&
                  !m_condition->dateOnly())
             ? kIDBufferSorted
             : kIDBufferUnsorted;
}

int CSingleResult::sectFound(IIDList* running) {
  if (m_foundAsList) return ok(running->intersect(m_foundList));
  CInterfacePtr<IIDListExtension> extension;
  // As in intersectIntegerRun, the chunks have to lie between one beginIntersect and endIntersect,
  // so that they act as a single set.
  return queryPart(running, IID_IIDListExtension, &extension) && ok(extension->beginIntersect()) &&
         forEachChunk(m_first, m_last, kSetChunk,
                      [&](int* ids, int count) {
                        return ok(extension->intersectBufferPartial(ids, count, runIsSorted()));
                      }) &&
         ok(extension->endIntersect(nullptr));
}

int CSingleResult::unionFound(IIDList* running) {
  if (m_foundAsList) return ok(running->merge(m_foundList));
  return mergeRun(m_first, m_last, kSetChunk, runIsSorted(), running);
}

// Starts from getAllRecordIDs, so where the field has an index, records without a value are not
// part of the complement. A negated condition then does not find them.
int CSingleResult::complement(IIDList** list) {
  if (!getAllRecordIDs(list)) return 0;
  if (m_foundAsList) return ok((*list)->subtract(m_foundList));
  return subtractRun(m_first, m_last, kSetChunk, *list);
}

int CSingleResult::sectInverted(IIDList* running) {
  // Taking the positions outside the run works only in a sort index, where a record has one entry.
  // Other kinds file several entries for a record, which could lie both inside and outside the
  // run, so there the found records are subtracted.
  if (m_foundAsList || m_indexKind != kSortIndex) {
    CInterfacePtr<IIDList> outside;
    return complement(&outside) && ok(running->intersect(outside));
  }
  int count = 0;
  if (!countIndexIDs(&count)) return 0;
  // The run covers the whole index, so nothing lies outside it. An empty index ends here too: with
  // count 0, last -1 satisfies the second test.
  if (m_first <= 0 && m_last >= count - 1) return ok(running->removeAllIDs());
  // The positions outside the run, before and after it.
  CInterfacePtr<IIDList> outside;
  // With 10 entries and the run 3 to 5, positions 0 to 2 and 6 to 9 are merged. An empty run such
  // as first 4 and last 3 gives 0 to 3 and 4 to 9, which is the whole index.
  return newList(&outside) && mergeRun(0, std::min(m_first, count) - 1, kSetChunk, kIDBufferUnsorted, outside) &&
         mergeRun(std::max(m_last + 1, 0), count - 1, kSetChunk, kIDBufferUnsorted, outside) &&
         ok(running->intersect(outside));
}

int CSingleResult::unionInverted(IIDList* running) {
  CInterfacePtr<IIDList> outside;
  return complement(&outside) && ok(running->merge(outside));
}

// ---- Search statistics

int CSingleResult::statisticsLogger(CSearchStatisticsLogger** logger) {
  *logger = nullptr;
  CSearchStatisticsLogger* current = nullptr;
  // Success with a null logger means that nothing is to be logged; 0 means that asking the catalog
  // failed. A logger is returned only if m_catalog is set, which enumerationText relies on.
  if (!m_catalog || !CStatisticsManager::getInstance()->isActive(&current) || !current) return 1;
  CInterfacePtr<IDatabaseStatistics> statistics;
  int enabled = 0;
  if (!queryPart(m_catalog, IID_IDatabaseStatistics, &statistics) || !ok(statistics->isStatisticsEnabled(&enabled))) {
    return 0;
  }
  if (enabled) *logger = current;
  return 1;
}

int CSingleResult::addSearchTerm(const CXString& term) {
  CSearchStatisticsLogger* logger = nullptr;
  // Without an active logger this counts as done, so searches do not depend on statistics being
  // switched on.
  return statisticsLogger(&logger) && (!logger || logger->addSearchTerm(term));
}

void CSingleResult::addEnumerationSearchTerm() {
  // Resolving the enumeration's text can fail in several places. None of that may disturb the
  // search, so errors are kept silent and the method returns nothing.
  const CuerSilentScope silent;
  CSearchStatisticsLogger* logger = nullptr;
  CXString term;
  if (statisticsLogger(&logger) && logger && enumerationText(&term)) logger->addSearchTerm(term);
}

// Turns the integer of an enumeration condition into its displayed text. It returns 0 if the field
// is no string enumeration, is marked as having no search terms, or has no text for the value.
int CSingleResult::enumerationText(CXString* text) {
  CInterfacePtr<IFieldPropertiesPrivate> fields;
  CInterfacePtr<IPack> properties;
  CInterfacePtr<IStringListTable> list;
  const unsigned field = m_condition->fieldID();
  _GUID guid = {};
  unsigned id = 0, flags = 0;
  CXString name;
  tFieldType type;
  int found = 0, interpretation = 0, inLanguage = 0;
  // The field's type is available by global ID only, so the local ID is translated first and the
  // properties are then read with the result.
  if (!queryPart(m_table, IID_IFieldPropertiesPrivate, &fields) ||
      !ok(fields->getGlobalID_alreadyLocked(field, &guid, &found)) || !found ||
      !ok(fields->getByGlobalID_alreadyLocked(guid, &id, &name, &type, &flags, &found)) || !found ||
      type.type != kFieldCodeStringEnum) {
    return 0;
  }
  // A field without additional properties, or without the key, has
  // interpretation 0.
  if (ok(fields->getFieldAdditionalProperties_alreadyLocked(field, &properties)) && properties &&
      !ok(properties->getLong(kValueInterpretationKey, &interpretation))) {
    interpretation = 0;
  }
  if (interpretation == 8 || interpretation == 9) return 0;
  // For an enumeration field, the type's qualifier names the string list that holds its entries.
  if (!ok(m_catalog->getStringListTable(type.qualifier, &list)) || !list) return 0;
  const int value = m_condition->integerValue();
  // The module's default language is tried first. If it has no text or an empty one, language 0 is
  // asked.
  if (ok(list->getEntryByID(value, getModuleDefaultLanguage(), text, &inLanguage)) && !text->isEmpty()) return 1;
  return ok(list->getEntryByID(value, 0, text, &inLanguage)) && !text->isEmpty();
}

// ---- Damaged indexes

void CSingleResult::logDBDamagedError() {
  // The callback supplies the catalog and field names for the log entry. If the field's name
  // cannot be found, its number takes the place of the name.
  logDamagedIndex(
      [&](CXString* catalog, CXString* field) {
        if (m_catalogName) *catalog = *m_catalogName;
        CInterfacePtr<IFieldPropertiesPrivate> properties;
        int found = 0;
        const unsigned fieldID = m_condition->fieldID();
        if (!m_table || comFailed(m_table->QueryInterface(IID_IFieldPropertiesPrivate,
                                                          reinterpret_cast<void**>(&properties))) ||
            !properties ||
            !ok(properties->getExternalName_alreadyLocked(fieldID, getModuleDefaultLanguage(), field, &found)) ||
            !found) {
          *field = CXString(int(fieldID));
        }
      },
      m_indexKind);
}
