// The field statistics of the in-process multi-catalog collection
// (SuperCollectionLocal.h) that every kind of field shares: the list of
// fields with statistics, the dispatch of a request pack by field kind, the
// value range merged over the members and the bucket counter. Each member
// collection counts its own items through the engine's collection
// statistics; a member without them, without the field or whose field is
// suppressed for statistics adds nothing. The bucket rules of each kind
// are in SuperCollectionNumericStatistics.cpp,
// SuperCollectionCalendarStatistics.cpp and
// SuperCollectionTextStatistics.cpp.

#include <algorithm>
#include <cfloat>
#include <climits>
#include <map>
#include <vector>

#include "CCollator.h"
#include "CCthLockGuard.h"
#include "CFieldDefinition.h"
#include "CLocaleDescriptor.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IStringListTable.h"
#include "ITable.h"
#include "ModuleIdentity.h"
#include "comsComponentsFactory.h"
#include "multicatalog/StatisticsBuckets.h"
#include "multicatalog/SuperCollectionLocal.h"
#include "uiuLanguage.h"

namespace {

using tGuard = CCthLockGuard<CCthRecursiveLock>;
using tPackRef = CInterfacePtr<IPack>;

// Of a field's additional properties.
constexpr u32 kValueInterpretationKey = "fVlI"_4cc;
constexpr u32 kFieldFlagsKey = "fFlg"_4cc;
constexpr int kSuppressedForStatistics = 0x800;

constexpr unsigned kSortIndex = 1, kContainIndex = 2, kWordIndex = 4;
constexpr unsigned kCategoriesPseudoField = 0xFFFFFFFF;
// The pseudo fields answer with small negative numbers.
bool isPseudoField(unsigned index) { return int(index) < 0; }
constexpr unsigned kMultipleValues = 7;
constexpr unsigned kFirstTypeWithoutStatistics = 10;

unsigned interpretationOf(IPack* properties) {
  int interpretation = 0;
  if (!properties || !succeeded(properties->getLong(kValueInterpretationKey, &interpretation))) return 0;
  return unsigned(interpretation);
}

bool hasStatisticsType(unsigned type) {
  switch (type) {
    case kFieldTypeString:
    case kFieldTypeBoolean:
    case kFieldTypeInt32:
    case kFieldTypeReal:
    case kFieldTypeDate:
    case kFieldTypeStringEnum:
    case kFieldTypeInt64:
      return true;
    default:
      return false;
  }
}

// Types whose bounds are 64-bit integers in the packs and the engine.
bool hasIntegerBounds(unsigned type) {
  return type == kFieldTypeBoolean || type == kFieldTypeInt32 || type == kFieldTypeDate ||
         type == kFieldTypeStringEnum || type == kFieldTypeInt64;
}

u32 sharedPrefixLength(const CXString& a, const CXString& b) {
  u32 p = 0;
  while (p < a.length() && p < b.length() && a.charAt(p) == b.charAt(p)) ++p;
  return p;
}

// A text bucket bounded and labelled from the values found in it.
void relabelFromValuesFound(tItemFieldStatisticsEntry* bucket) {
  const u32 p = sharedPrefixLength(bucket->firstTextFound, bucket->lastTextFound);
  const CXString prefix = bucket->firstTextFound.substring(0, p);
  bucket->textMinimum = prefix.substring(0, kStatisticsBoundUnits);
  bucket->textMaximum = textUpperBound(prefix);
  bucket->flag = bucket->firstTextFound != bucket->lastTextFound;
  CXString label = prefix;
  if (bucket->flag) label.append(CXString("..."));
  bucket->displayText = capitalisedLabel(label);
}

int putBounds(IPack* pack, unsigned type, const tItemFieldStatisticsEntry& bucket) {
  if (hasIntegerBounds(type)) {
    return succeeded(pack->putUInt64(kMinimumKey, bucket.numericMinimum.unsignedInteger)) &&
           succeeded(pack->putUInt64(kMaximumKey, bucket.numericMaximum.unsignedInteger));
  }
  if (type == kFieldTypeReal) {
    return succeeded(pack->putDouble(kMinimumKey, bucket.numericMinimum.real)) &&
           succeeded(pack->putDouble(kMaximumKey, bucket.numericMaximum.real));
  }
  if (type == kFieldTypeString) {
    return succeeded(pack->putString(kMinimumKey, bucket.firstTextFound)) &&
           succeeded(pack->putString(kMaximumKey, bucket.lastTextFound));
  }
  return 1;
}

int appendBucketPack(const _GUID& field, unsigned type, unsigned valueInterpretation, const CXString& locale,
                     int timeZoneOffset, unsigned level, const tItemFieldStatisticsEntry& bucket,
                     CStdPtrVector<IPack*>* results) {
  tPackRef pack;
  return succeeded(createRecPackInstance(&pack)) && putBounds(pack, type, bucket) &&
         succeeded(pack->putGUID(kFieldKey, field)) && succeeded(pack->putLong(kTypeKey, int(type))) &&
         succeeded(pack->putLong(kLevelKey, int(level))) && succeeded(pack->putString(kLocaleKey, locale)) &&
         succeeded(pack->putLong(kTimeZoneKey, timeZoneOffset)) &&
         succeeded(pack->putLong(kInterpretationKey, int(valueInterpretation))) &&
         succeeded(pack->putLong(kItemCountKey, int(bucket.itemCount))) &&
         succeeded(pack->putLong(kFlagKey, bucket.flag ? 1 : 0)) &&
         succeeded(pack->putString(kLabelKey, bucket.displayText)) && results->add(pack);
}

int appendFieldPack(const tFieldWithStatistics& record, const CXString& locale, CStdPtrVector<IPack*>* results) {
  tPackRef pack;
  return succeeded(createRecPackInstance(&pack)) && succeeded(pack->putGUID(kFieldKey, record.field)) &&
         succeeded(pack->putLong(kTypeKey, int(record.type))) &&
         succeeded(pack->putLong(kInterpretationKey, int(record.valueInterpretation))) &&
         succeeded(pack->putLong(kItemCountKey, int(record.itemCount))) && succeeded(pack->putLong(kFlagKey, 1)) &&
         succeeded(pack->putString(kLocaleKey, locale)) && succeeded(pack->putString(kLabelKey, record.name)) &&
         succeeded(pack->putLong(kLevelKey, 0)) && results->add(pack);
}

// A later member's range widened into the merged one, by its field type.
void widenRange(unsigned type, const tItemFieldStatisticsEntry& part, tItemFieldStatisticsEntry* range) {
  if (hasIntegerBounds(type)) {
    range->numericMinimum.integer = std::min(range->numericMinimum.integer, part.numericMinimum.integer);
    range->numericMaximum.integer = std::max(range->numericMaximum.integer, part.numericMaximum.integer);
  } else if (type == kFieldTypeReal) {
    range->numericMinimum.real = std::min(range->numericMinimum.real, part.numericMinimum.real);
    range->numericMaximum.real = std::max(range->numericMaximum.real, part.numericMaximum.real);
  } else if (type == kFieldTypeString) {
    const unsigned language = getModuleDefaultLanguage();
    if (part.textMinimum.compareTo(range->textMinimum, language, kStringCompareIgnoreCase) < 0) {
      range->textMinimum = part.textMinimum;
    }
    if (part.textMaximum.compareTo(range->textMaximum, language, kStringCompareIgnoreCase) > 0) {
      range->textMaximum = part.textMaximum;
    }
  }
}

// The interval of a request, when it gives both ends.
struct tRequestInterval {
  long long min = LLONG_MIN;
  long long max = LLONG_MAX;
  double realMin = -DBL_MAX;
  double realMax = DBL_MAX;
  CXString textMin;
  CXString textMax;
};

int hasKey(IPack* pack, u32 key) {
  int has = 0;
  return succeeded(pack->hasKey(key, &has)) && has;
}

int readInterval(IPack* request, unsigned type, tRequestInterval* interval) {
  if (!hasKey(request, kMinimumKey) || !hasKey(request, kMaximumKey)) return 1;
  if (type == kFieldTypeString) {
    return succeeded(request->getString(kMinimumKey, &interval->textMin)) &&
           succeeded(request->getString(kMaximumKey, &interval->textMax));
  }
  if (type == kFieldTypeReal) {
    return succeeded(request->getDouble(kMinimumKey, &interval->realMin)) &&
           succeeded(request->getDouble(kMaximumKey, &interval->realMax));
  }
  unsigned long long min = 0, max = 0;
  if (!succeeded(request->getUInt64(kMinimumKey, &min)) || !succeeded(request->getUInt64(kMaximumKey, &max))) {
    return 0;
  }
  interval->min = static_cast<long long>(min);
  interval->max = static_cast<long long>(max);
  return 1;
}

// The interval within the signed 32-bit range.
void clampToInt32(tRequestInterval* interval) {
  interval->min = std::max(interval->min, static_cast<long long>(INT_MIN));
  interval->max = std::min(interval->max, static_cast<long long>(INT_MAX));
}

// The interval within the unsigned 32-bit range; the upper end is read
// unsigned, so a negative one stands for the top.
void clampToUInt32(tRequestInterval* interval) {
  interval->min = std::max(interval->min, 0LL);
  if (static_cast<unsigned long long>(interval->max) > UINT_MAX) interval->max = UINT_MAX;
}

}  // namespace

int CSuperCollectionLocal::fieldIsSuppressedForStatistics(IPack* properties) {
  int flags = 0;
  return properties && succeeded(properties->getLong(kFieldFlagsKey, &flags)) && (flags & kSuppressedForStatistics);
}

bool CSuperCollectionLocal::compareFieldWithStatistics(void* collator, tFieldWithStatistics* const& first,
                                                       tFieldWithStatistics* const& second) {
  return static_cast<CCollator*>(collator)->compare(first->name, second->name) < 0;
}

int CSuperCollectionLocal::statisticsFieldIn(CCollectionEntry& entry, const _GUID& field, tStatisticsField* found) {
  CInterfacePtr<ITable> table;
  CInterfacePtr<IFieldProperties> properties;
  if (!succeeded(entry.database()->getTable(m_tableName, &table)) ||
      !interfaceOf(static_cast<ITable*>(table), IID_IFieldProperties, &properties) ||
      !succeeded(properties->getByGlobalID(field, &found->index, nullptr, &found->type, &found->indexing,
                                           &found->found))) {
    return 0;
  }
  if (!found->found) return 1;
  // The pseudo fields (catalog name, record ID) have no definition of their
  // own, so nothing suppresses them.
  if (!isPseudoField(found->index) &&
      !succeeded(properties->getFieldAdditionalProperties(found->index, &found->properties))) {
    return 0;
  }
  if (!interfaceOf(static_cast<ICollection*>(entry.collection()), IID_ICollectionStatistics, &found->statistics)) {
    found->statistics = nullptr;
  }
  return 1;
}

// ---- The field list

namespace {

// Whether the field can be counted by one of its indexes.
bool hasCountingIndex(unsigned type, unsigned valueInterpretation, unsigned indexing) {
  return (indexing & (kSortIndex | kWordIndex)) ||
         (type == kFieldTypeStringEnum && valueInterpretation == kMultipleValues && (indexing & kContainIndex));
}

// One field as a member's table describes it.
struct tMemberField {
  unsigned index = 0;
  int found = 0;
  _GUID guid{};
  tFieldType type;
  unsigned indexing = 0;
  CXString name;
  tPackRef properties;
};

using tFieldRecords = std::map<_GUID, tFieldWithStatistics, CStdKeyOrder<_GUID>>;

}  // namespace

int CSuperCollectionLocal::getItemFieldsWithStatistics(const CStdSet<_GUID>& fields, const CXString& locale,
                                                       CStdPtrVector<IPack*>* results) {
  if (!results->clear()) return 0;
  tFieldRecords records;
  {
    tGuard state(m_stateLock);
    if (!state.locked()) return 0;
    const int walked = eachCatalog([&](int32, CCollectionEntry& entry) {
      CInterfacePtr<ITable> table;
      CInterfacePtr<IFieldProperties2> properties;
      if (!succeeded(entry.database()->getTable(m_tableName, &table)) ||
          !interfaceOf(static_cast<ITable*>(table), IID_IFieldProperties2, &properties)) {
        return 0;
      }
      CInterfacePtr<ICollectionStatistics> statistics;
      if (!interfaceOf(static_cast<ICollection*>(entry.collection()), IID_ICollectionStatistics, &statistics)) {
        statistics = nullptr;
      }
      auto consider = [&](const tMemberField& member) {
        const unsigned interpretation = interpretationOf(member.properties);
        if (!member.found || member.index == kCategoriesPseudoField || !statistics ||
            !hasCountingIndex(member.type.type, interpretation, member.indexing) ||
            fieldIsSuppressedForStatistics(member.properties) || !hasStatisticsType(member.type.type)) {
          return 1;
        }
        auto [record, added] = records.try_emplace(member.guid);
        if (added) {
          record->second.field = member.guid;
          record->second.type = member.type.type;
          record->second.valueInterpretation = interpretation;
          record->second.name = member.name;
        }
        unsigned count = 0;
        if (!succeeded(statistics->getItemFieldValueRange(member.index, &count, nullptr))) return 0;
        record->second.itemCount += count;
        return 1;
      };
      if (fields.size()) {
        CStdSet<_GUID>::CIterator it;
        fields.iterator(&it);
        _GUID guid{};
        while (it.next(&guid)) {
          tMemberField member;
          member.guid = guid;
          {
            // A member without the field answers with a failure.
            const CuerSilentScope silent;
            member.found = succeeded(properties->getFieldProperties(guid, &member.index, &member.type,
                                                                    &member.indexing, nullptr, nullptr,
                                                                    &member.name, nullptr, &member.properties));
          }
          if (!consider(member)) return 0;
        }
        return 1;
      }
      int count = 0;
      if (!succeeded(table->countFields(&count))) return 0;
      for (int position = 0; position < count; ++position) {
        tMemberField member;
        if (!succeeded(properties->getIndFieldProperties(position, &member.index, &member.found, &member.guid,
                                                         &member.type, &member.indexing, nullptr, nullptr,
                                                         &member.name, nullptr, &member.properties)) ||
            !consider(member)) {
          return 0;
        }
      }
      return 1;
    });
    if (!walked) return 0;
  }
  CInterfacePtr<CLocaleDescriptor> descriptor;
  CInterfacePtr<CCollator> collator;
  if (!CLocaleDescriptor::newObject(locale, &descriptor) ||
      !CCollator::newObject(descriptor, kStringCompareIgnoreCase, &collator)) {
    return 0;
  }
  std::vector<tFieldWithStatistics*> ordered;
  for (auto& [guid, record] : records) ordered.push_back(&record);
  std::stable_sort(ordered.begin(), ordered.end(), [&](tFieldWithStatistics* const& a, tFieldWithStatistics* const& b) {
    return compareFieldWithStatistics(static_cast<CCollator*>(collator), a, b);
  });
  for (const tFieldWithStatistics* record : ordered) {
    if (record->itemCount && !appendFieldPack(*record, locale, results)) return 0;
  }
  return 1;
}

// ---- The value range and the bucket counter

int CSuperCollectionLocal::prepareItemFieldStatistics(const _GUID& field, unsigned* type,
                                                      unsigned* valueInterpretation,
                                                      CStdPtrMap<int, IStringListTable*>* stringLists,
                                                      unsigned* itemCount, tItemFieldStatisticsEntry* range) {
  if (itemCount) *itemCount = 0;
  int ranged = 0;
  return eachCatalogCounting(field, [&](int32 catalogID, CCollectionEntry& entry, tStatisticsField& found) {
    if (itemCount || range) {
      unsigned count = 0;
      tItemFieldStatisticsEntry part;
      if (!succeeded(found.statistics->getItemFieldValueRange(found.index, &count, range ? &part : nullptr))) {
        return 0;
      }
      if (itemCount) *itemCount += count;
      if (range && count) {
        if (ranged) {
          widenRange(found.type.type, part, range);
        } else {
          *range = part;
          ranged = 1;
        }
      }
    }
    if (type) *type = found.type.type;
    if (valueInterpretation) *valueInterpretation = interpretationOf(found.properties);
    if (stringLists) {
      CInterfacePtr<IStringListTable> list;
      if (!succeeded(entry.database()->getStringListTable(found.type.qualifier, &list)) ||
          !stringLists->put(catalogID, list)) {
        return 0;
      }
    }
    return 1;
  });
}

int CSuperCollectionLocal::getItemFieldStatistics(const _GUID& field, unsigned type, unsigned valueInterpretation,
                                                  const CXString& locale, int timeZoneOffset,
                                                  tItemFieldStatisticsEntry* buckets, unsigned bucketCount,
                                                  unsigned level, CStdPtrVector<IPack*>* results) {
  if (!results->clear() || type >= kFirstTypeWithoutStatistics) return 0;
  for (unsigned i = 0; i < bucketCount; ++i) buckets[i].itemCount = 0;
  if (!eachCatalogCounting(field, [&](int32, CCollectionEntry&, tStatisticsField& found) {
        return succeeded(found.statistics->addItemFieldStatistics(found.index, buckets, bucketCount));
      })) {
    return 0;
  }
  for (unsigned i = 0; i < bucketCount; ++i) {
    tItemFieldStatisticsEntry& bucket = buckets[i];
    if (!bucket.itemCount) continue;
    if (type == kFieldTypeString && !bucket.firstTextFound.isEmpty()) relabelFromValuesFound(&bucket);
    if (!appendBucketPack(field, type, valueInterpretation, locale, timeZoneOffset, level, bucket, results)) {
      return 0;
    }
  }
  return 1;
}

// ---- The request dispatch

int CSuperCollectionLocal::getItemFieldStatistics(IPack* request, CStdPtrVector<IPack*>* results) {
  _GUID field{};
  int typeCode = 0, interpretation = 0;
  if (!request || !succeeded(request->getGUID(kFieldKey, &field)) ||
      !succeeded(request->getLong(kTypeKey, &typeCode)) ||
      !succeeded(request->getLong(kInterpretationKey, &interpretation))) {
    return 0;
  }
  const unsigned type = unsigned(typeCode);
  int topCount = 0;
  if (hasKey(request, kTopCountKey) && !succeeded(request->getLong(kTopCountKey, &topCount))) return 0;
  if (topCount && type != kFieldTypeString) return uerNoError(kgdbErrUnavailable);
  CXString locale;
  if (!hasKey(request, kLocaleKey) || !succeeded(request->getString(kLocaleKey, &locale))) {
    locale = uiuGetCurrentLocale();
  }
  int level = 0;
  unsigned nextLevel = 0;
  if (hasKey(request, kLevelKey)) {
    if (!succeeded(request->getLong(kLevelKey, &level))) return 0;
    nextLevel = unsigned(level) + 1;
  }
  tRequestInterval interval;
  if (!readInterval(request, type, &interval)) return 0;
  switch (type) {
    case kFieldTypeString:
      if (topCount) {
        return getTopItemStringFieldStatistics(field, locale, interval.textMin, interval.textMax, unsigned(topCount),
                                               results);
      }
      if (field == g_fidCatalogName) {
        return getItemCatalogNameFieldStatistics(field, locale, interval.textMin, interval.textMax, nextLevel,
                                                 results);
      }
      return getItemStringFieldStatistics(field, locale, interval.textMin, interval.textMax, nextLevel, results);
    case kFieldTypeBoolean:
      return getItemBoolFieldStatistics(field, locale, interval.min > 0, interval.max != 0,
                                        nextLevel, results);
    case kFieldTypeInt32:
      switch (interpretation) {
        case 0:
          clampToInt32(&interval);
          return getItemIntFieldStatistics(field, locale, interval.min, interval.max, nextLevel, results);
        case 4:
          clampToUInt32(&interval);
          return getItemDataSizeFieldStatistics(field, locale, interval.min, interval.max, nextLevel, results);
        case 5:
          clampToUInt32(&interval);
          return getItemDateOnlyFieldStatistics(field, locale, unsigned(interval.min), unsigned(interval.max),
                                                nextLevel, results);
        case 6:
          clampToUInt32(&interval);
          return getItemTimeOnlyFieldStatistics(field, locale, unsigned(interval.min), unsigned(interval.max),
                                                nextLevel, results);
        default:
          return 1;
      }
    case kFieldTypeReal:
      if (interpretation != 0 && interpretation != 2 && interpretation != 3) return 1;
      return getItemFloat64FieldStatistics(field, locale, interval.realMin, interval.realMax, nextLevel, results);
    case kFieldTypeDate: {
      int offset = 0;
      if (!succeeded(request->getLong(kTimeZoneKey, &offset))) return 0;
      clampToUInt32(&interval);
      return getItemDateFieldStatistics(field, locale, offset, unsigned(interval.min), unsigned(interval.max),
                                        nextLevel, results);
    }
    case kFieldTypeStringEnum:
      clampToInt32(&interval);
      return getItemStringListFieldStatistics(field, locale, int(interval.min), int(interval.max), nextLevel,
                                              results);
    case kFieldTypeInt64:
      if (interpretation == 0) {
        return getItemIntFieldStatistics(field, locale, interval.min, interval.max, nextLevel, results);
      }
      if (interpretation == 4) {
        return getItemDataSizeFieldStatistics(field, locale, interval.min, interval.max, nextLevel, results);
      }
      return 1;
    default:
      return 1;
  }
}
