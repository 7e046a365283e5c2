// The record table's part of a search (VleTable.h): binding a condition's
// result to the index files that fit its field, value and find operation,
// and the list of all records.

#include "tables/VleTable.h"

#include <initializer_list>
#include <vector>

#include "common/ResultFlags.h"
#include "IIDListExtension.h"
#include "IIDPairTable.h"
#include "tables/SingleCondition.h"
#include "tables/SingleResult.h"

namespace {

// Decides which index objects one search condition will read and stores them in a CSingleResult;
// no search runs here. createResult dispatches on the condition type, and a plain field condition
// passes through resultFromPlainCondition, bindByOperation and bindSortIndex down to
// bindFirstIndex, which tries index kinds in order of preference. Return value 0 means failure,
// while a separate bound flag reports whether an index exists, so a missing index can become
// kdbeErrNotOffered at the end. findAll_alreadyLocked stands apart: it fills a list with the IDs
// of the record file in chunks.
constexpr int kAllRecordsChunk = 1000;

// The minimum of 3 leaves at least one character once both quotes are removed: 'a' passes, while a
// pair of quotes with nothing between them (length 2) does not.
int isQuotedText(const CXString& text) {
  const u32 length = text.length();
  return length >= 3 && text.substring(0, 1) == "'" && text.substring(length - 1, 1) == "'";
}

// Binds the first of the field's index files of `kinds` that the set has
// (*bound 1), or none (*bound 0, success).
template <class Index>
int bindFirstIndex(CTableIndexFiles* files, CSingleResult* result, unsigned field,
                   std::initializer_list<unsigned> kinds, int* bound,
                   int (CTableIndexFiles::*get)(unsigned, unsigned, Index**, int*),
                   void (CSingleResult::*set)(Index*)) {
  *bound = 0;
  // The order of `kinds` is the order of preference. With {4, 1}, kind 1 is looked up only when
  // the field has no index of kind 4.
  for (const unsigned kind : kinds) {
    CInterfacePtr<Index> index;
    int found = 0;
    // A failed lookup ends the search at once, whereas an index that is merely absent moves on to
    // the next kind.
    if (!(files->*get)(field, kind, &index, &found)) return 0;
    if (!found) continue;
    result->setIndexKind(kind);
    (result->*set)(index);
    *bound = 1;
    return 1;
  }
  return 1;
}

}  // namespace

// The index file set is passed on unchecked, so callers must have tested m_indexFiles first, as
// resultFromPlainCondition does. The same holds for bindIntegerIndex.
int CVleTable::bindStringIndex(CSingleResult* result, unsigned field, std::initializer_list<unsigned> kinds,
                               int* bound) {
  return bindFirstIndex<IStringIndex>(m_indexFiles.get(), result, field, kinds, bound,
                                      &CTableIndexFiles::getStringIndexFile, &CSingleResult::setStringIndexFile);
}

int CVleTable::bindIntegerIndex(CSingleResult* result, unsigned field, std::initializer_list<unsigned> kinds,
                                int* bound) {
  return bindFirstIndex<IIntegerIndex>(m_indexFiles.get(), result, field, kinds, bound,
                                       &CTableIndexFiles::getIntegerIndexFile, &CSingleResult::setIntegerIndexFile);
}

// Takes no lock itself and replaces whatever the list held. A table being compressed is refused
// with an error that carries its name.
int CVleTable::findAll_alreadyLocked(IIDList* found) {
  if (!checkOpen()) return 0;
  if (m_compressing) {
    CXString name = tableName();
    return uerNoErrorParam(kdbeErrTableCompressing, &name);
  }
  CInterfacePtr<IRecordFile> records;
  CInterfacePtr<IIDListExtension> extension;
  if (!logicalFilesOpen() || !standardRecordFile(&records) || !ok(found->removeAllIDs())) return 0;
  // The extension is optional: without it the IDs are added one by one below.
  if (comFailed(found->QueryInterface(IID_IIDListExtension, reinterpret_cast<void**>(&extension)))) extension = nullptr;
  std::vector<int> ids(kAllRecordsChunk);
  // `got` starts at the chunk size so that the first pass runs, and a short chunk ends the loop.
  // 2500 records come as 1000, 1000 and 500; 2000 records need a third call that yields 0, which
  // is why an empty chunk is not merged.
  for (int start = 0, got = kAllRecordsChunk; got == kAllRecordsChunk; start += got) {
    if (!ok(records->getIDs(start, kAllRecordsChunk, ids.data(), &got))) return 0;
    if (extension) {
      // The flag declares the buffer sorted, so this path relies on getIDs delivering the IDs in
      // order.
      if (got > 0 && !ok(extension->mergeBuffer(ids.data(), got, kIDBufferSorted))) return 0;
      continue;
    }
    for (int i = 0; i < got; ++i) {
      if (!ok(found->addID(ids[i], nullptr, nullptr))) return 0;
    }
  }
  return 1;
}

int CVleTable::createResult(CSingleCondition& condition, CSingleResult* result) {
  result->setCondition(condition);
  if (!logicalFilesOpen()) return 0;
  {
    // A table outside a catalog keeps no search statistics.
    const CuerSilentScope silent;
    // The block ends the silence before the dispatch below, whose errors must still be reported.
    // Finding no catalog is not a failure here.
    CInterfacePtr<IDatabase> catalog;
    if (catalogDatabase(&catalog)) result->setCatalog(catalog);
  }
  switch (condition.conditionType()) {
    case kQueryConditionField:
      return resultFromPlainCondition(condition, result);
    case kQueryConditionCategory:
      return resultFromCategoryCondition(condition, result);
    case kQueryConditionThumbnail:
    case kQueryConditionThumbnailReference:
      return resultFromThumbnailCondition(condition, result);
    default:
      return uerNoError(kdbeErrOutOfRange);
  }
}

// Fields that need no entry in m_indexFiles are handled first; only then is its absence an error.
int CVleTable::resultFromPlainCondition(CSingleCondition& condition, CSingleResult* result) {
  typedef CSingleCondition C;
  const unsigned field = condition.fieldID();
  // These two fields get an index kind but no index file.
  if (field == C::kRecordIDField || field == C::kCatalogNameField) {
    result->setIndexKind(CSingleResult::kSortIndex);
    return 1;
  }
  // This index comes from the record files, so it works even when m_indexFiles is null.
  if (field == C::kViewPermissionField) {
    CInterfacePtr<IStringIndex> view;
    if (!m_recordFiles || !m_recordFiles->getViewPermissionIndexFile(&view)) return 0;
    result->setIndexKind(CSingleResult::kContainIndex);
    result->setStringIndexFile(view);
    result->setUsesUserAndRoleKeys(uses70xUserAndRoleIndexKeys());
    return 1;
  }
  if (!m_indexFiles) return uerNoError(kdbeErrOutOfRange);
  const tQueryFindOperation operation = condition.findOperation();
  const C::tValueKind kind = condition.valueKind();
  // Whether a field has a value can be answered from more kinds of index than a comparison can.
  // Text may use kinds 2 and 10 here, which bindSortIndex does not try, and a GUID would be
  // rejected there altogether.
  const int defining = operation == kQueryFindHasNoValue || operation == kQueryFindHasValue;
  int bound = 0, done = 1;
  if (defining && kind == C::kValueText) {
    done = bindStringIndex(result, field, {1, 4, 2, 10}, &bound);
  } else if (defining && kind == C::kValueInteger) {
    done = bindIntegerIndex(result, field, {1, 2}, &bound);
  } else if (defining && kind == C::kValueGUID) {
    done = bindStringIndex(result, field, {2}, &bound);
  } else {
    done = bindByOperation(condition, result, &bound);
  }
  if (!done) return 0;
  // Reaching this point unbound means that the condition is valid but the field has no fitting
  // index.
  return bound ? 1 : uerNoError(kdbeErrNotOffered);
}

// A value kind that the operation cannot take fails with kdbeErrOutOfRange; a missing index
// returns success with *bound 0. The condition is not const because its text may be changed.
int CVleTable::bindByOperation(CSingleCondition& condition, CSingleResult* result, int* bound) {
  typedef CSingleCondition C;
  const unsigned field = condition.fieldID();
  const C::tValueKind kind = condition.valueKind();
  switch (condition.findOperation()) {
    case kQueryFindBeginsWith:
      if (kind != C::kValueText) return uerNoError(kdbeErrOutOfRange);
      return bindStringIndex(result, field, {1}, bound);
    case kQueryFindContains:
      if (kind == C::kValueText) {
        // The quotes are removed only once an index of kind 4 is bound: a quoted text of length 4
        // becomes substring(1, 2), its two inner characters. Without that index the text keeps its
        // quotes and the general order below applies.
        if (isQuotedText(condition.textValue())) {
          if (!bindStringIndex(result, field, {4}, bound)) return 0;
          if (*bound) {
            const CXString quoted = condition.textValue();
            condition.setTextValue(quoted.substring(1, quoted.length() - 2));
            return 1;
          }
        }
        return bindStringIndex(result, field, {10, 2, 4}, bound);
      }
      if (kind == C::kValueInteger) return bindIntegerIndex(result, field, {2}, bound);
      if (kind == C::kValueGUID) return bindStringIndex(result, field, {2}, bound);
      return uerNoError(kdbeErrOutOfRange);
    case kQueryFindLessOrEqual:
    case kQueryFindEqual:
    case kQueryFindGreaterOrEqual:
    case kQueryFindHasNoValue:
    case kQueryFindHasValue:
      return bindSortIndex(condition, result, bound);
    case kQueryFindSimilar: {
      if (kind != C::kValueBinary) return uerNoError(kdbeErrOutOfRange);
      // A lookup that answers 0 still returns success here; resultFromPlainCondition turns it into
      // kdbeErrNotOffered.
      CCustomIndexer* indexer = nullptr;
      *bound = m_indexFiles->getCustomIndexer(field, &indexer);
      result->setCustomIndexer(indexer);
      return 1;
    }
    default:
      return uerNoError(kdbeErrOutOfRange);
  }
}

// Tests for a present or missing value also arrive here for booleans, reals and 64-bit integers,
// which resultFromPlainCondition does not treat itself.
int CVleTable::bindSortIndex(CSingleCondition& condition, CSingleResult* result, int* bound) {
  typedef CSingleCondition C;
  const unsigned field = condition.fieldID();
  const tQueryFindOperation operation = condition.findOperation();
  switch (condition.valueKind()) {
    case C::kValueInteger:
    case C::kValueBoolean:
      return bindIntegerIndex(result, field, {1}, bound);
    case C::kValueText:
      // Text ranges prefer kind 4 and fall back to kind 1; the other operations prefer them the
      // other way round.
      if (operation == kQueryFindLessOrEqual || operation == kQueryFindGreaterOrEqual) {
        return bindStringIndex(result, field, {4, 1}, bound);
      }
      return bindStringIndex(result, field, {1, 4}, bound);
    case C::kValueReal: {
      CInterfacePtr<IRealIndex> index;
      // The lookup writes *bound directly. The kind and pointer are set even when it is 0, and the
      // caller then reports an error.
      if (!m_indexFiles->getRealIndexFile(field, &index, bound)) return 0;
      result->setIndexKind(CSingleResult::kSortIndex);
      result->setRealIndexFile(index);
      return 1;
    }
    case C::kValueInt64: {
      CInterfacePtr<ILongIntegerIndex> index;
      if (!m_indexFiles->getLongIntegerIndexFile(field, &index, bound)) return 0;
      result->setIndexKind(CSingleResult::kSortIndex);
      result->setLongIntegerIndexFile(index);
      return 1;
    }
    default:
      return uerNoError(kdbeErrOutOfRange);
  }
}

int CVleTable::resultFromCategoryCondition(CSingleCondition& condition, CSingleResult* result) {
  typedef CSingleCondition C;
  const tQueryFindOperation operation = condition.findOperation();
  const C::tValueKind kind = condition.valueKind();
  const int defining = operation == kQueryFindHasNoValue || operation == kQueryFindHasValue;
  const int byIDs = (operation == kQueryFindEqual || defining) &&
                    (kind == C::kValueInteger || kind == C::kValueText || kind == C::kValueIDList);
  const int byName = (operation == kQueryFindBeginsWith || operation == kQueryFindContains) && kind == C::kValueText;
  // A condition without a value is accepted only for the has-value and has-no-value operations,
  // which need no particular category.
  if (!byIDs && !byName && !(defining && kind == C::kValueNone)) return uerNoError(kdbeErrOutOfRange);
  CInterfacePtr<IDatabase> catalog;
  CInterfacePtr<IDBCategoriesPrivate> categories;
  if (!catalogDatabase(&catalog)) return 0;
  // Assignments come either from the catalog's pair table, which must exist, or from this table's
  // categories index. A missing index is no error: the result then carries no integer index.
  if (keepsCategoryPairs()) {
    CInterfacePtr<IIDPairTable> relation;
    if (comFailed(catalog->getIDPairTable(condition.relationTableName(), &relation)) || !relation) return 0;
    result->setCategoryRelationTable(relation);
  } else {
    CInterfacePtr<IIntegerIndex> index;
    int found = 0;
    if (!m_indexFiles || !m_indexFiles->getIntegerIndexFile(C::kCategoriesField, &index, &found)) return 0;
    if (found) {
      result->setIndexKind(CSingleResult::kSortIndex);
      result->setIntegerIndexFile(index);
    }
  }
  // Only a text value needs the category table itself, opened for browsing; IDs do not.
  if (kind == C::kValueText) {
    CInterfacePtr<ITable> named;
    CInterfacePtr<ITableBrowsing> browsing;
    if (comFailed(catalog->getTable(condition.categoryTableName(), &named)) || !named) return 0;
    if (comFailed(named->QueryInterface(IID_ITableBrowsing, reinterpret_cast<void**>(&browsing))) || !browsing) {
      return uerNoError(kdbeErrNoInterface);
    }
    result->setCategoryTable(browsing);
  }
  if (comFailed(catalog->QueryInterface(IID_IDBCategoriesPrivate, reinterpret_cast<void**>(&categories))) ||
      !categories) {
    return uerNoError(kdbeErrNoInterface);
  }
  result->setDatabaseCategories(categories);
  return 1;
}

// Needs both the mean and the deviation index, since one alone cannot serve the comparison. The
// mean takes the ordinary integer slot of the result and the deviation its own.
int CVleTable::resultFromThumbnailCondition(CSingleCondition& condition, CSingleResult* result) {
  if (condition.findOperation() != kQueryFindSimilar) return uerNoError(kdbeErrOutOfRange);
  if (!m_indexFiles) return uerNoError(kdbeErrNotOffered);
  CInterfacePtr<IIntegerIndex> mean, deviation;
  int hasMean = 0, hasDeviation = 0;
  if (!m_indexFiles->getIntegerIndexFile(condition.meanFieldID(), &mean, &hasMean) ||
      !m_indexFiles->getIntegerIndexFile(condition.deviationFieldID(), &deviation, &hasDeviation)) {
    return 0;
  }
  if (!hasMean || !hasDeviation) return uerNoError(kdbeErrNotOffered);
  result->setIndexKind(CSingleResult::kSortIndex);
  result->setIntegerIndexFile(mean);
  result->setDeviationIndexFile(deviation);
  return 1;
}
