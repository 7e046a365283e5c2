// The simple query (CQuery.h); its pack and its condition records are
// described in doc/query_packs.md.

#include "CQuery.h"

#include <initializer_list>
#include <new>

#include "CComplexQuery.h"
#include "CCthLockGuard.h"
#include "CStdArray.h"
#include "CStdSet.h"
#include "FourCharCode.h"
#include "ModuleIdentity.h"
#include "OrvanComponentsErrors.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

// The query's pack.
constexpr u32 kConditionsKey = "CnLi"_4cc;
constexpr u32 kQueryTableKey = "PTbN"_4cc;
// The query's kind, and a condition's type.
constexpr u32 kTypeKey = "Type"_4cc;

// A condition's record.
constexpr u32 kBoolOpKey = "BlOp"_4cc;
constexpr u32 kFieldKey = "FlID"_4cc;
constexpr u32 kMeanFieldKey = "MnID"_4cc;
constexpr u32 kDeviationFieldKey = "SDID"_4cc;
constexpr u32 kCategoryTableKey = "CtTN"_4cc;
constexpr u32 kRelationTableKey = "ReTN"_4cc;
constexpr u32 kFindOpKey = "FiOp"_4cc;
constexpr u32 kMeanValueKey = "MnVl"_4cc;
constexpr u32 kDeviationValueKey = "SDVl"_4cc;
constexpr u32 kReferenceRecordKey = "RfID"_4cc;
constexpr u32 kReferenceNameFieldKey = "RNID"_4cc;
constexpr u32 kReferenceNameKey = "RNam"_4cc;
constexpr u32 kMeanRangeKey = "MnRn"_4cc;
constexpr u32 kDeviationRangeKey = "SDRn"_4cc;
constexpr u32 kCategoryIDsKey = "CtID"_4cc;
constexpr u32 kCategoryTextKey = "CtSt"_4cc;
constexpr u32 kSubQueryKey = "Qury"_4cc;
constexpr u32 kOptionsKey = "Flag"_4cc;
constexpr u32 kValueKey = "CnVl"_4cc;
constexpr u32 kTableKey = "TbNm"_4cc;

constexpr u32 kListType = "list"_4cc;
constexpr u32 kUnicodeType = "UChr"_4cc;

bool ok(tResultCode result) { return !comFailed(result); }

struct tKeyedNumber {
  u32 key;
  int value;
};

// Puts each number as a 'Long' item, in order.
int putNumbers(IPack* record, std::initializer_list<tKeyedNumber> numbers) {
  for (const tKeyedNumber& number : numbers) {
    if (!ok(record->putLong(number.key, number.value))) return 0;
  }
  return 1;
}

// Puts the category IDs, ascending, when there are any.
int putCategoryIDs(IPack* record, const CStdSet<int>& ids) {
  if (ids.isEmpty()) return 1;
  CStdArray<int> values;
  return ids.toArray(&values) && ok(record->putLongArray(kCategoryIDsKey, values.elements, values.count));
}

// Calls `read()` when the pack has `key`; 0 when the pack cannot tell.
template <class Read>
int readIfPresent(IPack* pack, u32 key, Read read) {
  int has = 0;
  return ok(pack->hasKey(key, &has)) && (!has || read());
}

// Reads the number under `key` into *out, unless `out` is null.
template <class Number>
int readNumber(IPack* record, u32 key, Number* out) {
  int value = 0;
  if (!out) return 1;
  if (!ok(record->getLong(key, &value))) return 0;
  *out = static_cast<Number>(value);
  return 1;
}

// Reads the text under `key` into *out, unless `out` is null.
int readText(IPack* record, u32 key, CXString* out) { return !out || ok(record->getString(key, out)); }

// The text under `key`, or empty when the record has none.
int readOptionalText(IPack* record, u32 key, CXString* out) {
  if (!out) return 1;
  *out = CXString();
  return readIfPresent(record, key, [&] { return readText(record, key, out); });
}

// The category IDs into *ids, unless `ids` is null; an array of only -1
// stands for no category.
int readCategoryIDs(IPack* record, CStdSet<int>* ids) {
  if (!ids) return 1;
  ids->clear();
  return readIfPresent(record, kCategoryIDsKey, [&] {
    unsigned count = 0;
    CStdArray<int> values;
    if (!ok(record->getLongArray(kCategoryIDsKey, nullptr, &count)) || !values.initialize(count) ||
        !ok(record->getLongArray(kCategoryIDsKey, values.elements, &count))) {
      return 0;
    }
    return count == 1 && values.elements[0] == -1 ? 1 : ids->addAll(values.elements, count);
  });
}

// A new query read from `pack`, with the only reference: a complex query
// from a list pack (the pack of a complex sub-query), else a simple one.
int newQueryFromPack(IPack* pack, IQuery** out) {
  unsigned type = 0;
  CInterfacePtr<IQuery> query;
  CInterfacePtr<IObjectPack> objectPack;
  if (!ok(pack->getType(&type)) || !(type == kListType ? CComplexQuery::newQuery(&query) : CQuery::newQuery(&query)) ||
      !ok(query->QueryInterface(IID_IObjectPack, reinterpret_cast<void**>(&objectPack))) ||
      !ok(objectPack->initFromPack(pack))) {
    return 0;
  }
  *out = query.detach();
  return 1;
}

// The sub-query under 'Qury' into *out when the record has one.
int readSubQuery(IPack* record, IQuery** out) {
  *out = nullptr;
  return readIfPresent(record, kSubQueryKey, [&] {
    CInterfacePtr<IPack> pack;
    return ok(record->getPack(kSubQueryKey, &pack)) && newQueryFromPack(pack, out);
  });
}

// The pack of `query`, which must answer IObjectPack (error 11).
int packOf(IQuery* query, IPack** pack) {
  CInterfacePtr<IObjectPack> objectPack;
  if (!query || comFailed(query->QueryInterface(IID_IObjectPack, reinterpret_cast<void**>(&objectPack)))) {
    return uerNoError(kcomsErrInvalidState);
  }
  return ok(objectPack->getPack(pack));
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CQuery, COrvanTarget)
ORVAN_INTERFACE_PART(CQuery, IID_IQuery1, IQuery)
ORVAN_INTERFACE_PART(CQuery, IID_IObjectPack, IObjectPack)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CQuery, IQuery)
ORVAN_IMPLEMENT_IUNKNOWN(CQuery, IObjectPack)

#define CQUERY_FORWARD(name, parameters, arguments)              \
  tResultCode CQuery::XIQuery::name parameters {                 \
    ORVAN_METHOD_PROLOGUE(CQuery, IQuery);                       \
    return pThis->locked([&] { return pThis->name arguments; }); \
  }
QUERY_FIRST_PART_OPERATIONS(CQUERY_FORWARD)
QUERY_APPEND_OPERATIONS(CQUERY_FORWARD)
#undef CQUERY_FORWARD

tResultCode CQuery::XIQuery::appendCategoryCondition(tQueryBoolOperation boolOp, const CXString& tableName,
                                                     const CXString& categoryTableName,
                                                     const CXString& relationTableName, tQueryFindOperation findOp,
                                                     IQuery* subQuery, unsigned int options) {
  ORVAN_METHOD_PROLOGUE(CQuery, IQuery);
  // Taken before the lock: the sub-query may be this query, or hold it.
  CInterfacePtr<IPack> subQueryPack;
  if (!packOf(subQuery, &subQueryPack)) return kcomFailure;
  return pThis->locked([&] {
    return pThis->appendCategoryCondition(boolOp, tableName, categoryTableName, relationTableName, findOp,
                                          static_cast<IPack*>(subQueryPack), options);
  });
}

int32 CQuery::XIObjectPack::getPack(IPack** pack) {
  ORVAN_METHOD_PROLOGUE(CQuery, IObjectPack);
  *pack = nullptr;
  return pThis->locked([&] { return pThis->getPack(pack); });
}

int32 CQuery::XIObjectPack::initFromPack(IPack* pack) {
  ORVAN_METHOD_PROLOGUE(CQuery, IObjectPack);
  return pThis->locked([&] { return pThis->initFromPack(pack); });
}

CQuery* CQuery::newInstance() { return new (std::nothrow) CQuery; }

int CQuery::newQuery(IQuery** out) {
  CQuery* const query = newInstance();
  *out = query ? &query->m_xIQuery : nullptr;
  return query ? 1 : uerNoError(kcomsErrOutOfMemory);
}

CQuery::CQuery() { increaseModuleUsage(__FILE__, __LINE__); }

CQuery::~CQuery() { decreaseModuleUsage(__FILE__, __LINE__); }

template <class Call>
tResultCode CQuery::locked(Call call) {
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  return comResultOf(guard.locked() && call());
}

// ---- The query's own fields

int CQuery::setTable(const CXString& name) {
  m_table = name;
  return 1;
}

int CQuery::getTable(CXString* name) {
  *name = m_table;
  return 1;
}

int CQuery::countConditions(unsigned int* count) {
  *count = m_conditions.size();
  return 1;
}

int CQuery::reset() {
  clear();
  return 1;
}

int CQuery::getSpecial(tQueryType* kind) {
  *kind = m_kind;
  return 1;
}

int CQuery::setSpecial(tQueryType kind) {
  m_kind = kind;
  return 1;
}

int CQuery::getBoolOp(tQueryBoolOperation* boolOp) {
  if (m_conditions.isEmpty()) {
    *boolOp = kQueryOr;
    return 1;
  }
  CInterfacePtr<IPack> first;
  return conditionAt(0, &first) && readNumber(first, kBoolOpKey, boolOp);
}

int CQuery::setBoolOp(tQueryBoolOperation boolOp) {
  CInterfacePtr<IPack> first;
  return m_conditions.isEmpty() || (conditionAt(0, &first) && ok(first->putLong(kBoolOpKey, boolOp)));
}

void CQuery::clear() {
  m_conditions.clear();
  m_table = CXString();
  m_kind = kQueryOrdinary;
}

// ---- Reading conditions

int CQuery::conditionAt(unsigned index, IPack** record) const {
  return index < m_conditions.size() && m_conditions.get(index, record);
}

int CQuery::conditionOfType(unsigned index, tQueryConditionType type, IPack** record) const {
  if (!conditionAt(index, record)) return 0;
  int stored = 0;
  bool read = false;
  {
    // A record without a type is reported as a condition of another type.
    CuerSilentScope silent;
    read = ok((*record)->getLong(kTypeKey, &stored));
  }
  return read && stored == type ? 1 : uerNoError(kcomsErrInvalidState);
}

int CQuery::conditionTableName(unsigned index, CXString* name) const {
  for (unsigned i = index + 1; i-- > 0;) {
    CInterfacePtr<IPack> record;
    int has = 0;
    if (!conditionAt(i, &record) || !ok(record->hasKey(kTableKey, &has))) return 0;
    if (has) return readText(record, kTableKey, name);
  }
  *name = m_table;
  return 1;
}

int CQuery::readCommon(unsigned index, IPack* record, tQueryBoolOperation* boolOp, CXString* tableName,
                       tQueryFindOperation* findOp, unsigned int* options) const {
  return (!tableName || conditionTableName(index, tableName)) && readNumber(record, kBoolOpKey, boolOp) &&
         readNumber(record, kFindOpKey, findOp) && readNumber(record, kOptionsKey, options);
}

int CQuery::getConditionType(unsigned int index, tQueryConditionType* type) {
  CInterfacePtr<IPack> record;
  return conditionAt(index, &record) && readNumber(record, kTypeKey, type);
}

int CQuery::getConditionTableName(unsigned int index, CXString* name) { return conditionTableName(index, name); }

int CQuery::getCondition(unsigned int index, tQueryBoolOperation* boolOp, unsigned int* fieldID, CXString* tableName,
                         tQueryFindOperation* findOp, unsigned int* valueType, unsigned char* value,
                         unsigned int* valueLength, unsigned int* options) {
  CInterfacePtr<IPack> record;
  if (!conditionOfType(index, kQueryConditionField, &record)) return 0;
  if (value && !valueLength) return uerNoError(kcomsErrInvalidState);
  if (!readCommon(index, record, boolOp, tableName, findOp, options) || !readNumber(record, kFieldKey, fieldID)) {
    return 0;
  }
  int has = 0;
  if (!ok(record->hasKey(kValueKey, &has))) return 0;
  if (!has) {
    if (valueLength) *valueLength = 0;
    return 1;
  }
  if (valueLength) return ok(record->getItemPtr(kValueKey, valueType, value, valueLength));
  unsigned type = 0, size = 0;
  if (!ok(record->getItemInfo(kValueKey, &type, &size))) return 0;
  if (valueType) *valueType = type;
  return 1;
}

int CQuery::getThumbnailCondition(unsigned int index, tQueryBoolOperation* boolOp, unsigned int* meanFieldID,
                                  unsigned int* deviationFieldID, CXString* tableName, tQueryFindOperation* findOp,
                                  int* meanValue, int* deviationValue, int* meanRange, int* deviationRange,
                                  unsigned int* options) {
  CInterfacePtr<IPack> record;
  return conditionOfType(index, kQueryConditionThumbnail, &record) &&
         readCommon(index, record, boolOp, tableName, findOp, options) &&
         readNumber(record, kMeanFieldKey, meanFieldID) && readNumber(record, kDeviationFieldKey, deviationFieldID) &&
         readNumber(record, kMeanValueKey, meanValue) && readNumber(record, kDeviationValueKey, deviationValue) &&
         readNumber(record, kMeanRangeKey, meanRange) && readNumber(record, kDeviationRangeKey, deviationRange);
}

int CQuery::getThumbnailCondition_RecordReference(unsigned int index, tQueryBoolOperation* boolOp,
                                                  unsigned int* meanFieldID, unsigned int* deviationFieldID,
                                                  CXString* tableName, tQueryFindOperation* findOp,
                                                  int* referenceRecordID, CXString* referenceName,
                                                  unsigned int* referenceNameFieldID, int* meanRange,
                                                  int* deviationRange, unsigned int* options) {
  CInterfacePtr<IPack> record;
  return conditionOfType(index, kQueryConditionThumbnailReference, &record) &&
         readCommon(index, record, boolOp, tableName, findOp, options) &&
         readNumber(record, kMeanFieldKey, meanFieldID) && readNumber(record, kDeviationFieldKey, deviationFieldID) &&
         readNumber(record, kReferenceRecordKey, referenceRecordID) &&
         readNumber(record, kReferenceNameFieldKey, referenceNameFieldID) &&
         readOptionalText(record, kReferenceNameKey, referenceName) && readNumber(record, kMeanRangeKey, meanRange) &&
         readNumber(record, kDeviationRangeKey, deviationRange);
}

int CQuery::getCategoryCondition(unsigned int index, tQueryBoolOperation* boolOp, CXString* tableName,
                                 CXString* categoryTableName, CXString* relationTableName, tQueryFindOperation* findOp,
                                 IQuery** subQuery, CStdSet<int>* categoryIDs, CXString* categoryText,
                                 unsigned int* options) {
  if (subQuery) *subQuery = nullptr;
  CInterfacePtr<IPack> record;
  return conditionOfType(index, kQueryConditionCategory, &record) &&
         readCommon(index, record, boolOp, tableName, findOp, options) &&
         readText(record, kCategoryTableKey, categoryTableName) &&
         readText(record, kRelationTableKey, relationTableName) &&
         readOptionalText(record, kCategoryTextKey, categoryText) && readCategoryIDs(record, categoryIDs) &&
         (!subQuery || readSubQuery(record, subQuery));
}

// ---- Appending conditions

template <class Fill>
int CQuery::appendRecord(tQueryConditionType type, tQueryBoolOperation boolOp, const CXString& tableName, Fill fill) {
  if (m_table.isEmpty()) return uerNoError(kcomsErrInvalidState);
  CInterfacePtr<IPack> record;
  return ok(createRecPackInstance(&record)) && putNumbers(record, {{kTypeKey, type}, {kBoolOpKey, boolOp}}) &&
         fill(static_cast<IPack*>(record)) && ok(record->putString(kTableKey, tableName)) && m_conditions.add(record);
}

int CQuery::appendCondition(tQueryBoolOperation boolOp, unsigned int fieldID, const CXString* tableName,
                            tQueryFindOperation findOp, unsigned int valueType, unsigned char* value,
                            unsigned int valueLength) {
  return appendCondition_Options(boolOp, fieldID, tableName, findOp, valueType, value, valueLength, 0);
}

int CQuery::appendCondition(tQueryBoolOperation boolOp, unsigned int fieldID, const CXString* tableName,
                            tQueryFindOperation findOp, const CXString& text) {
  u32 units = 0;
  const unsigned short* const chars = text.getUCharPtrReadOnly(&units);
  return appendCondition_Options(boolOp, fieldID, tableName, findOp, kUnicodeType,
                                 reinterpret_cast<unsigned char*>(const_cast<unsigned short*>(chars)),
                                 units * sizeof(unsigned short), 0);
}

int CQuery::appendCondition_Options(tQueryBoolOperation boolOp, unsigned int fieldID, const CXString* tableName,
                                    tQueryFindOperation findOp, unsigned int valueType, unsigned char* value,
                                    unsigned int valueLength, unsigned int options) {
  static const unsigned char kNoValue = 0;
  if (!value && valueLength) return uerNoError(kcomsErrInvalidState);
  return appendRecord(kQueryConditionField, boolOp, tableName ? *tableName : m_table, [&](IPack* record) {
    return putNumbers(record, {{kFieldKey, int(fieldID)}, {kFindOpKey, findOp}, {kOptionsKey, int(options)}}) &&
           ok(record->putItemPtr(kValueKey, valueType, value ? value : &kNoValue, valueLength));
  });
}

int CQuery::appendThumbnailCondition(tQueryBoolOperation boolOp, unsigned int meanFieldID,
                                     unsigned int deviationFieldID, const CXString& tableName,
                                     tQueryFindOperation findOp, int meanValue, int deviationValue, int meanRange,
                                     int deviationRange, unsigned int options) {
  return appendRecord(kQueryConditionThumbnail, boolOp, tableName, [&](IPack* record) {
    return putNumbers(record, {{kMeanFieldKey, int(meanFieldID)},
                               {kDeviationFieldKey, int(deviationFieldID)},
                               {kFindOpKey, findOp},
                               {kMeanValueKey, meanValue},
                               {kDeviationValueKey, deviationValue},
                               {kMeanRangeKey, meanRange},
                               {kDeviationRangeKey, deviationRange},
                               {kOptionsKey, int(options)}});
  });
}

int CQuery::appendThumbnailCondition_RecordReference(tQueryBoolOperation boolOp, unsigned int meanFieldID,
                                                     unsigned int deviationFieldID, const CXString& tableName,
                                                     tQueryFindOperation findOp, int referenceRecordID,
                                                     const CXString* referenceName, unsigned int referenceNameFieldID,
                                                     int meanRange, int deviationRange, unsigned int options) {
  return appendRecord(kQueryConditionThumbnailReference, boolOp, tableName, [&](IPack* record) {
    return putNumbers(record, {{kMeanFieldKey, int(meanFieldID)},
                               {kDeviationFieldKey, int(deviationFieldID)},
                               {kFindOpKey, findOp},
                               {kReferenceRecordKey, referenceRecordID},
                               {kReferenceNameFieldKey, int(referenceNameFieldID)}}) &&
           (!referenceName || ok(record->putString(kReferenceNameKey, *referenceName))) &&
           putNumbers(record,
                      {{kMeanRangeKey, meanRange}, {kDeviationRangeKey, deviationRange}, {kOptionsKey, int(options)}});
  });
}

int CQuery::appendCategoryCondition(tQueryBoolOperation boolOp, const CXString& tableName,
                                    const CXString& categoryTableName, const CXString& relationTableName,
                                    tQueryFindOperation findOp, const CStdSet<int>& categoryIDs,
                                    const CXString* categoryText, unsigned int options) {
  return appendRecord(kQueryConditionCategory, boolOp, tableName, [&](IPack* record) {
    return ok(record->putString(kCategoryTableKey, categoryTableName)) &&
           ok(record->putString(kRelationTableKey, relationTableName)) && ok(record->putLong(kFindOpKey, findOp)) &&
           putCategoryIDs(record, categoryIDs) &&
           (!categoryText || ok(record->putString(kCategoryTextKey, *categoryText))) &&
           ok(record->putLong(kOptionsKey, int(options)));
  });
}

int CQuery::appendCategoryCondition(tQueryBoolOperation boolOp, const CXString& tableName,
                                    const CXString& categoryTableName, const CXString& relationTableName,
                                    tQueryFindOperation findOp, IPack* subQuery, unsigned int options) {
  return appendRecord(kQueryConditionCategory, boolOp, tableName, [&](IPack* record) {
    return ok(record->putString(kCategoryTableKey, categoryTableName)) &&
           ok(record->putString(kRelationTableKey, relationTableName)) && ok(record->putLong(kFindOpKey, findOp)) &&
           ok(record->putPack(kSubQueryKey, subQuery)) && ok(record->putLong(kOptionsKey, int(options)));
  });
}

// ---- The pack form

int CQuery::getPack(IPack** out) {
  CInterfacePtr<IPack> pack;
  if (!ok(createRecPackInstance(&pack)) || !putConditions(pack) ||
      (!m_table.isEmpty() && !ok(pack->putString(kQueryTableKey, m_table))) || !ok(pack->putLong(kTypeKey, m_kind))) {
    return 0;
  }
  *out = pack.detach();
  return 1;
}

int CQuery::putConditions(IPack* pack) const {
  if (m_conditions.isEmpty()) return 1;
  CInterfacePtr<IPack> list;
  if (!ok(createListPackInstance(&list))) return 0;
  for (unsigned i = 0; i < m_conditions.size(); ++i) {
    CInterfacePtr<IPack> record;
    if (!conditionAt(i, &record) || !ok(list->appendPack(record))) return 0;
  }
  return ok(pack->putPack(kConditionsKey, list));
}

int CQuery::initFromPack(IPack* pack) {
  clear();
  if (!pack) return uerNoError(kcomsErrInvalidArgument);
  CXString table;
  int kind = kQueryOrdinary;
  if (!readIfPresent(pack, kQueryTableKey, [&] { return readText(pack, kQueryTableKey, &table); }) ||
      !readIfPresent(pack, kConditionsKey, [&] { return readConditions(pack); }) ||
      !readIfPresent(pack, kTypeKey, [&] { return readNumber(pack, kTypeKey, &kind); })) {
    return 0;
  }
  m_table = table;
  m_kind = tQueryType(kind);
  return 1;
}

int CQuery::readConditions(IPack* pack) {
  CInterfacePtr<IPack> list;
  unsigned count = 0;
  if (!ok(pack->getPack(kConditionsKey, &list)) || !ok(list->countItems(&count))) return 0;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> record;
    if (!ok(list->getIndPack(i, &record)) || !m_conditions.add(record)) return 0;
  }
  return 1;
}
