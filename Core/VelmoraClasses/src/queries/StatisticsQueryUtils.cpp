// Field-statistics picks (QueryUtils.h): the value ranges (buckets) that a
// user picked from the statistics of a multi-catalog collection become one
// query per catalog. Each bucket becomes a query of one or two conditions;
// a field's bucket queries form one group, joined by OR (or, excluding, by
// AND), and the groups are joined by AND.

#include <cstring>
#include <map>
#include <vector>

#include "CCatalog.h"
#include "CFieldDefinition.h"
#include "CInterfacePtr.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "CStdSupport.h"
#include "CVelmoraSession.h"
#include "session/ComponentResult.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "queries/MultiCatalogQueryUtils.h"
#include "QueryUtils.h"
#include "queries/QueryVocabulary.h"
#include "comsComponentsFactory.h"

namespace {

constexpr u32 kStringType = 0;
constexpr u32 kBooleanType = 1;
constexpr u32 kInt32Type = 2;
constexpr u32 kRealType = 3;
constexpr u32 kDateType = 4;
constexpr u32 kInt64Type = 9;
constexpr u32 kMultiValueInterpretation = 7;
// Range conditions of 32-bit integer, date and string-enumeration fields
// compare exact times.
constexpr unsigned kExactTimeOption = 1;
constexpr long long kWholeRangeLower = (-0x7FFFFFFFFFFFFFFFLL - 1);
constexpr long long kWholeRangeUpper = 0x7FFFFFFFFFFFFFFFLL;

// What one catalog's layout says of a bucket's field.
struct tBucketField {
  _GUID uid;
  u32 shortID;
  u32 type;
  u32 interpretation;
  u32 indexing;
  CInterfacePtr<CFieldDefinition> definition;

  bool isMultiValueEnum() const { return type == kStringEnumType && interpretation == kMultiValueInterpretation; }
  // Whether the catalog can search the field's values at all.
  bool isSearchable() const {
    return (indexing & (kIndexSort | kIndexWord)) || (isMultiValueEnum() && (indexing & kIndexContent));
  }
};

// A condition's value: its pack item type and bytes.
struct tValue {
  u32 type;
  std::vector<unsigned char> bytes;
};

template <class T>
tValue valueOf(u32 type, const T& value) {
  tValue made{type, std::vector<unsigned char>(sizeof value)};
  std::memcpy(made.bytes.data(), &value, sizeof value);
  return made;
}

tValue textValue(const CXString& text) {
  u32 count = 0;
  const unsigned short* units = text.getUCharPtrReadOnly(&count);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(units);
  return {"UChr"_4cc, std::vector<unsigned char>(bytes, bytes + count * sizeof *units)};
}

// Appends the field's conditions to one bucket query, with `options` on
// every condition when it is set (appendCondition_Options), without
// otherwise.
class CBucketConditions {
 public:
  CBucketConditions(IQuery* query, u32 shortID) : m_query(query), m_shortID(shortID) {}

  void useOptions(unsigned options) {
    m_withOptions = true;
    m_options = options;
  }
  int append(tQueryBoolOperation operation, tQueryFindOperation find, const tValue& value) {
    unsigned char* bytes = const_cast<unsigned char*>(value.bytes.data());
    const unsigned size = unsigned(value.bytes.size());
    return succeeded(
        m_withOptions
            ? m_query->appendCondition_Options(operation, m_shortID, nullptr, find, value.type, bytes, size, m_options)
            : m_query->appendCondition(operation, m_shortID, nullptr, find, value.type, bytes, size));
  }
  // "Within" (lower <= value <= upper) or, excluding, "outside".
  int appendRange(bool exclude, const tValue& lower, const tValue& upper) {
    return exclude
               ? append(kQueryAnd, kQueryFindLess, lower) && append(kQueryOr, kQueryFindGreater, upper)
               : append(kQueryOr, kQueryFindGreaterOrEqual, lower) && append(kQueryAnd, kQueryFindLessOrEqual, upper);
  }
  int appendHasValue(u32 type) { return append(kQueryOr, kQueryFindHasValue, tValue{type, {}}); }

 private:
  IQuery* const m_query;
  const u32 m_shortID;
  bool m_withOptions = false;
  unsigned m_options = 0;
};

int readIntegerEnds(IPack* bucket, long long* lower, long long* upper) {
  unsigned long long low = 0;
  unsigned long long high = 0;
  if (!succeeded(bucket->getUInt64("minV"_4cc, &low)) || !succeeded(bucket->getUInt64("maxV"_4cc, &high))) return 0;
  *lower = static_cast<long long>(low);
  *upper = static_cast<long long>(high);
  return 1;
}

// The condition of a bucket without a range, which fails when excluding.
int hasValueOrFail(CBucketConditions& conditions, bool exclude, u32 type) {
  return !exclude && conditions.appendHasValue(type);
}

int stringConditions(IPack* bucket, bool ranged, const tBucketField& field, bool exclude,
                     CBucketConditions& conditions) {
  CXString lower;
  CXString upper;
  if (ranged &&
      (!succeeded(bucket->getString("minV"_4cc, &lower)) || !succeeded(bucket->getString("maxV"_4cc, &upper)))) {
    return 0;
  }
  if (!ranged || (lower.isEmpty() && upper.isEmpty())) return hasValueOrFail(conditions, exclude, "UChr"_4cc);
  if (lower == upper) {
    const bool words = field.indexing & kIndexWord;
    const tQueryFindOperation find =
        exclude ? (words ? kQueryFindNotContains : kQueryFindNotEqual) : (words ? kQueryFindContains : kQueryFindEqual);
    return conditions.append(kQueryAnd, find, textValue(lower));
  }
  conditions.useOptions(0);
  return conditions.appendRange(exclude, textValue(lower), textValue(upper));
}

int booleanConditions(IPack* bucket, bool ranged, bool exclude, CBucketConditions& conditions) {
  long long lower = 0;
  long long upper = 0;
  if (exclude || (ranged && !readIntegerEnds(bucket, &lower, &upper))) return 0;
  if (!ranged || (lower == 0 && upper == 1)) return conditions.appendHasValue("Bool"_4cc);
  return conditions.append(kQueryOr, kQueryFindEqual, valueOf("Bool"_4cc, static_cast<unsigned char>(lower)));
}

// 32-bit integer, date and string-enumeration fields (`wide` false: their
// values are the ends' low 32 bits) and 64-bit integer fields.
int integerConditions(IPack* bucket, bool ranged, const tBucketField& field, bool exclude, bool wide,
                      CBucketConditions& conditions) {
  long long lower = 0;
  long long upper = 0;
  if (ranged && !readIntegerEnds(bucket, &lower, &upper)) return 0;
  if (!ranged || (lower == kWholeRangeLower && upper == kWholeRangeUpper)) {
    return hasValueOrFail(conditions, exclude, "Long"_4cc);
  }
  auto value = [wide](long long end) {
    return wide ? valueOf("Lo64"_4cc, end) : valueOf("Long"_4cc, static_cast<int32>(end));
  };
  if (lower == upper) {
    if (exclude) return !field.isMultiValueEnum() && conditions.append(kQueryAnd, kQueryFindNotEqual, value(lower));
    return conditions.append(kQueryOr, field.isMultiValueEnum() ? kQueryFindContains : kQueryFindEqual, value(lower));
  }
  if (!wide) conditions.useOptions(kExactTimeOption);
  return conditions.appendRange(exclude, value(lower), value(upper));
}

int realConditions(IPack* bucket, bool ranged, bool exclude, CBucketConditions& conditions) {
  double lower = 0;
  double upper = 0;
  if (ranged &&
      (!succeeded(bucket->getDouble("minV"_4cc, &lower)) || !succeeded(bucket->getDouble("maxV"_4cc, &upper)))) {
    return 0;
  }
  if (!ranged) return hasValueOrFail(conditions, exclude, "Dble"_4cc);
  if (lower == upper) {
    return exclude ? conditions.append(kQueryAnd, kQueryFindNotEqual, valueOf("Dble"_4cc, lower))
                   : conditions.append(kQueryOr, kQueryFindEqual, valueOf("Dble"_4cc, lower));
  }
  return conditions.appendRange(exclude, valueOf("Dble"_4cc, lower), valueOf("Dble"_4cc, upper));
}

// A categories bucket names one category of one catalog: the catalog ID in
// the high 32 bits of 'minV', the category ID in the low. Other catalogs
// find nothing through it; it is never negated.
int categoriesConditions(IPack* bucket, bool ranged, const tBucketField& field, int catalogID, IQuery* query) {
  if (!ranged) return CBucketConditions(query, field.shortID).appendHasValue("UChr"_4cc);
  unsigned long long picked = 0;
  if (!succeeded(bucket->getUInt64("minV"_4cc, &picked))) return 0;
  if (int32(picked >> 32) != catalogID) return succeeded(query->setSpecial(kQueryFindNone));
  CInterfacePtr<CVelmoraSession> session;
  unsigned flags = 0;
  CStdSet<int> category;
  if (!category.add(int32(picked & 0xFFFFFFFFu))) return 0;
  if (field.definition->getVelmoraSession(&session)) quGetCategorySearchUserSearchFlags(session, &flags);
  return succeeded(query->appendCategoryCondition(kQueryOr, CXString("AssetRecords"), CXString("Categories"),
                                                  CXString("RecordCategoryRelations"), kQueryFindEqual, category,
                                                  nullptr, flags));
}

int typedConditions(IPack* bucket, bool ranged, const tBucketField& field, bool exclude, IQuery* query) {
  CBucketConditions conditions(query, field.shortID);
  switch (field.type) {
    case kStringType:
      return stringConditions(bucket, ranged, field, exclude, conditions);
    case kBooleanType:
      return booleanConditions(bucket, ranged, exclude, conditions);
    case kInt32Type:
    case kDateType:
    case kStringEnumType:
      return integerConditions(bucket, ranged, field, exclude, false, conditions);
    case kInt64Type:
      return integerConditions(bucket, ranged, field, exclude, true, conditions);
    case kRealType:
      return realConditions(bucket, ranged, exclude, conditions);
    default:
      // No condition can be made of other types; the query stays empty.
      return ranged || !exclude;
  }
}

int bucketQuery(IPack* bucket, const tBucketField& field, const CXString& table, int catalogID, bool exclude,
                IQuery** out) {
  CInterfacePtr<IQuery> query;
  int hasLower = 0;
  int hasUpper = 0;
  if (!succeeded(createQueryInstance(&query)) || !succeeded(query->setTable(table)) ||
      !succeeded(bucket->hasKey("minV"_4cc, &hasLower)) || !succeeded(bucket->hasKey("maxV"_4cc, &hasUpper))) {
    return 0;
  }
  const bool ranged = hasLower && hasUpper;
  const int made = field.uid == g_fidCategories ? categoriesConditions(bucket, ranged, field, catalogID, query)
                   : !field.isSearchable()      ? succeeded(query->setSpecial(kQueryFindNone))
                                                : typedConditions(bucket, ranged, field, exclude, query);
  if (!made) return 0;
  *out = query.detach();
  return 1;
}

// The bucket's field in `layout`; *offered 0 when the layout lacks it or
// keeps it out of the find window.
int readBucketField(IPack* bucket, CLayout* layout, tBucketField* field, int* offered) {
  int has = 0;
  *offered = 0;
  if (!succeeded(bucket->getGUID("GUID"_4cc, &field->uid)) || !layout->hasFieldDefinition(field->uid, &has)) return 0;
  if (!has) return 1;
  if (!layout->getFieldDefinition(field->uid, &field->definition) || !field->definition->showInFindWindow(offered)) {
    return 0;
  }
  return !*offered ||
         (field->definition->getShortID(&field->shortID) && field->definition->getFieldType(&field->type) &&
          field->definition->getValueInterpretation(&field->interpretation) &&
          field->definition->getIndexing(&field->indexing));
}

typedef std::map<_GUID, std::vector<CInterfacePtr<IQuery>>, CStdKeyOrder<_GUID>> tFieldGroups;

int complexFaceOf(IComplexQuery* complex, IQuery** face) {
  return succeeded(complex->QueryInterface(IID_IQuery1, reinterpret_cast<void**>(face)));
}

// A field's bucket queries, each joined by `operation`, as one group.
int fieldGroup(const std::vector<CInterfacePtr<IQuery>>& queries, tQueryBoolOperation operation, IQuery** group) {
  CInterfacePtr<IComplexQuery> complex;
  if (!succeeded(createComplexQueryInstance(&complex))) return 0;
  for (IQuery* query : queries) {
    if (!succeeded(query->setBoolOp(operation)) || !succeeded(complex->appendQuery(query))) return 0;
  }
  return complexFaceOf(complex, group);
}

// The groups joined by AND, as one query; the find-nothing query when no
// bucket gave a query.
int joinedGroups(const tFieldGroups& groups, const CXString& table, bool exclude, IQuery** out) {
  if (groups.empty()) return quCreateFindNothingQuery(table, out);
  CInterfacePtr<IComplexQuery> complex;
  if (!succeeded(createComplexQueryInstance(&complex))) return 0;
  for (const auto& [field, queries] : groups) {
    CInterfacePtr<IQuery> group;
    if (!fieldGroup(queries, exclude ? kQueryAnd : kQueryOr, &group) || !succeeded(group->setBoolOp(kQueryAnd)) ||
        !succeeded(complex->appendQuery(group))) {
      return 0;
    }
  }
  return complexFaceOf(complex, out);
}

int catalogQuery(IPack* buckets, CItemCollection* items, const CXString& table, int catalogID, bool exclude,
                 IQuery** out) {
  CInterfacePtr<CLayout> layout;
  unsigned count = 0;
  if (!items->getLayout(&layout) || !succeeded(buckets->countItems(&count))) return 0;
  tFieldGroups groups;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> bucket;
    tBucketField field{};
    int offered = 0;
    CInterfacePtr<IQuery> query;
    if (!succeeded(buckets->getIndPack(i, &bucket)) || !readBucketField(bucket, layout, &field, &offered)) return 0;
    if (!offered) continue;
    if (!bucketQuery(bucket, field, table, catalogID, exclude, &query)) return 0;
    groups[field.uid].push_back(query);
  }
  return joinedGroups(groups, table, exclude, out);
}

}  // namespace

int quMultiQueryFromStatisticsFieldListPack(IPack* buckets, CMultiItemCollection* collection, unsigned exclude,
                                            CStdPtrMap<int, IQuery*>* out) {
  CXString table;
  return collection->getTableName(&table) && forEachCatalogID(collection, [&](int id) {
           CInterfacePtr<CItemCollection> items;
           CInterfacePtr<IQuery> query;
           return collection->getItemCollection(id, &items) &&
                  catalogQuery(buckets, items, table, id, exclude != 0, &query) && out->put(id, query);
         });
}
