// The text kinds of field statistics of the in-process multi-catalog
// collection (SuperCollectionLocal.h): text buckets that drill down by the
// unit after the prefix that the interval's ends share, one bucket per
// member catalog name, one bucket per entry of a string list labelled from
// the members' string-list tables, and the most frequent values of a text
// field merged over the members. The buckets are counted, and text buckets
// relabelled from the values found in them, by the bucket counter
// (SuperCollectionStatistics.cpp).

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "CCollator.h"
#include "CCthLockGuard.h"
#include "CFieldDefinition.h"
#include "CLocaleDescriptor.h"
#include "FieldIdentifiers.h"
#include "IStringListTable.h"
#include "comsComponentsFactory.h"
#include "multicatalog/StatisticsBuckets.h"
#include "multicatalog/SuperCollectionLocal.h"

namespace {

using tGuard = CCthLockGuard<CCthRecursiveLock>;

constexpr unsigned kRatingInterpretation = 9;
constexpr unsigned kWordIndex = 4;

// The unit at `position`, 0 past the end.
unsigned short unitAt(const CXString& text, u32 position) {
  return position < text.length() ? text.charAt(position) : 0;
}

// As many stars as the number that the text starts with.
CXString starsOf(const CXString& text) {
  long long stars = 0;
  text.stringToInt64(&stars);
  CXString label;
  for (long long i = 0; i < stars; ++i) label.append(CXString("*"));
  return label;
}

}  // namespace

int CSuperCollectionLocal::compareItemFieldStatisticsEntries(const void* first, const void* second, void* collator) {
  return static_cast<CCollator*>(collator)->compare(static_cast<const tItemFieldStatisticsEntry*>(first)->textMinimum,
                                                    static_cast<const tItemFieldStatisticsEntry*>(second)->textMinimum);
}

int CSuperCollectionLocal::compareStatisticEntries(const void* first, const void* second, void* language) {
  return static_cast<const tItemFieldStatisticsEntry*>(first)->displayText.compareTo(
      static_cast<const tItemFieldStatisticsEntry*>(second)->displayText, *static_cast<unsigned*>(language),
      kStringCompareExact);
}

bool CSuperCollectionLocal::reduceTopItems(void*, tItemFieldStatisticsEntry* const& first,
                                           tItemFieldStatisticsEntry* const& second) {
  return first->itemCount > second->itemCount;
}

// ---- Text buckets

int CSuperCollectionLocal::getItemStringFieldStatistics(const _GUID& field, const CXString& locale, const CXString& min,
                                                        const CXString& max, unsigned level,
                                                        CStdPtrVector<IPack*>* results) {
  unsigned count = 0;
  tItemFieldStatisticsEntry range;
  if (!prepareItemFieldStatistics(field, nullptr, nullptr, nullptr, &count, &range)) return 0;
  if (!count) return 1;
  const CXString lo = min.isEmpty() ? range.textMinimum : min;
  const CXString hi = max.isEmpty() ? range.textMaximum : max;
  u32 p = 0;
  while (p < lo.length() && p < hi.length() && lo.charAt(p) == hi.charAt(p)) ++p;
  const unsigned short c1 = unitAt(lo, p), c2 = unitAt(hi, p);
  if (c1 > c2) return 0;
  tStatisticsBuckets buckets;
  if (!c1 && !c2) {
    if (!newStatisticsBuckets(1, &buckets)) return 0;
    tItemFieldStatisticsEntry& only = buckets[0];
    only.textMinimum = only.displayText = only.firstTextFound = lo;
    only.textMaximum = only.lastTextFound = hi;
  } else {
    if (!newStatisticsBuckets(size_t(c2) - c1 + 1, &buckets)) return 0;
    // A prefix that fills a bound leaves no room for the next unit: the
    // buckets then differ in their last unit.
    const CXString prefix = lo.substring(0, std::min(p, kStatisticsBoundUnits - 1));
    for (size_t i = 0; i < buckets.size(); ++i) {
      const unsigned short unit = static_cast<unsigned short>(c1 + i);
      tItemFieldStatisticsEntry& bucket = buckets[i];
      bucket.textMinimum = prefix;
      bucket.textMinimum.append(&unit, 1);
      bucket.textMaximum = textUpperBound(bucket.textMinimum);
      bucket.displayText = bucket.textMinimum;
      bucket.displayText.append(CXString("..."));
      bucket.flag = 1;
    }
  }
  return getItemFieldStatistics(field, kFieldTypeString, 0, locale, 0, buckets.data(), unsigned(buckets.size()), level,
                                results);
}

// ---- Catalog names

int CSuperCollectionLocal::getItemCatalogNameFieldStatistics(const _GUID& field, const CXString& locale,
                                                             const CXString&, const CXString&, unsigned level,
                                                             CStdPtrVector<IPack*>* results) {
  std::set<CXString> names;
  {
    tGuard state(m_stateLock);
    if (!state.locked() || !eachCatalog([&](int32, CCollectionEntry& entry) {
          CXString name;
          if (!succeeded(entry.database()->getName(&name))) return 0;
          names.insert(name);
          return 1;
        })) {
      return 0;
    }
  }
  tStatisticsBuckets buckets;
  if (!newStatisticsBuckets(names.size(), &buckets)) return 0;
  size_t i = 0;
  for (const CXString& name : names) {
    tItemFieldStatisticsEntry& bucket = buckets[i++];
    bucket.textMinimum = bucket.textMaximum = bucket.firstTextFound = bucket.lastTextFound = bucket.displayText = name;
  }
  CInterfacePtr<CLocaleDescriptor> descriptor;
  CInterfacePtr<CCollator> collator;
  if (!CLocaleDescriptor::newObject(locale, &descriptor) ||
      !CCollator::newObject(descriptor, kStringCompareIgnoreCase, &collator)) {
    return 0;
  }
  void* const order = static_cast<CCollator*>(collator);
  std::stable_sort(buckets.begin(), buckets.end(),
                   [&](const tItemFieldStatisticsEntry& a, const tItemFieldStatisticsEntry& b) {
                     return compareItemFieldStatisticsEntries(&a, &b, order) < 0;
                   });
  return getItemFieldStatistics(field, kFieldTypeString, 0, locale, 0, buckets.data(), unsigned(buckets.size()), level,
                                results);
}

// ---- String lists

int CSuperCollectionLocal::getItemStringListFieldStatistics(const _GUID& field, const CXString& locale, int min, int max,
                                                            unsigned level, CStdPtrVector<IPack*>* results) {
  unsigned interpretation = 0, count = 0;
  CStdPtrMap<int, IStringListTable*> lists;
  tItemFieldStatisticsEntry range;
  if (!prepareItemFieldStatistics(field, nullptr, &interpretation, &lists, &count, &range)) return 0;
  const long long rangeMin = range.numericMinimum.integer, rangeMax = range.numericMaximum.integer;
  if (!count || min > rangeMax || max < rangeMin) return 1;
  unsigned language = 0;
  if (interpretation != kRatingInterpretation && !CLocaleDescriptor::getLanguageID(locale, &language)) return 0;
  const long long lo = std::max<long long>(min, rangeMin), hi = std::min<long long>(max, rangeMax);
  tStatisticsBuckets buckets;
  if (!newStatisticsBuckets(size_t(hi - lo + 1), &buckets)) return 0;
  for (size_t i = 0; i < buckets.size(); ++i) {
    buckets[i].numericMinimum.integer = buckets[i].numericMaximum.integer = lo + static_cast<long long>(i);
  }
  CStdPtrMap<int, IStringListTable*>::CIterator it;
  lists.iterator(&it);
  int catalogID = 0;
  CInterfacePtr<IStringListTable> list;
  while (it.next(&catalogID, &list)) {
    for (tItemFieldStatisticsEntry& bucket : buckets) {
      if (!bucket.displayText.isEmpty()) continue;
      CXString text;
      int inLanguage = 0;
      const CuerSilentScope silent;
      if (!succeeded(list->getEntryByID(int(bucket.numericMinimum.integer), language, &text, &inLanguage))) continue;
      bucket.displayText = interpretation == kRatingInterpretation ? starsOf(text) : text;
    }
  }
  if (interpretation == 0) {
    std::stable_sort(buckets.begin(), buckets.end(),
                     [&](const tItemFieldStatisticsEntry& a, const tItemFieldStatisticsEntry& b) {
                       return compareStatisticEntries(&a, &b, &language) < 0;
                     });
  }
  return getItemFieldStatistics(field, kFieldTypeStringEnum, interpretation, locale, 0, buckets.data(),
                                unsigned(buckets.size()), level, results);
}

// ---- Most frequent values

int CSuperCollectionLocal::getTopItemStringFieldStatistics(const _GUID& field, const CXString& locale,
                                                           const CXString& min, const CXString& max, unsigned topCount,
                                                           CStdPtrVector<IPack*>* results) {
  tItemFieldStatisticsEntry range;
  range.textMinimum = min;
  range.textMaximum = textUpperBound(max);
  return getTopItemFieldStatistics(field, kFieldTypeString, 0, locale, 0, topCount, &range, results);
}

int CSuperCollectionLocal::getTopItemFieldStatistics(const _GUID& field, unsigned type, unsigned valueInterpretation,
                                                     const CXString& locale, int timeZoneOffset, unsigned topCount,
                                                     tItemFieldStatisticsEntry* range,
                                                     CStdPtrVector<IPack*>* results) {
  if (!results->clear()) return 0;
  std::map<CXString, tItemFieldStatisticsEntry> merged;
  const int walked = eachCatalogCounting(field, [&](int32, CCollectionEntry&, tStatisticsField& found) {
    if (!(found.indexing & kWordIndex) && field != g_fidCatalogName) return 1;
    CStdVector<tItemFieldStatisticsEntry> entries;
    if (!succeeded(found.statistics->addTopItemFieldStatistics(found.index, topCount, range, &entries))) return 0;
    for (unsigned i = 0; i < entries.size(); ++i) {
      tItemFieldStatisticsEntry entry;
      if (!entries.get(i, &entry)) return 0;
      auto [place, added] = merged.try_emplace(entry.textMinimum, entry);
      if (!added) place->second.itemCount += entry.itemCount;
    }
    return 1;
  });
  if (!walked) return 0;
  // By text, then the larger counts first.
  std::vector<tItemFieldStatisticsEntry*> ordered;
  for (auto& [value, entry] : merged) ordered.push_back(&entry);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](tItemFieldStatisticsEntry* const& a, tItemFieldStatisticsEntry* const& b) {
                     return reduceTopItems(nullptr, a, b);
                   });
  if (type != kFieldTypeString) return 1;
  for (size_t i = 0; i < ordered.size() && i < topCount; ++i) {
    const tItemFieldStatisticsEntry& entry = *ordered[i];
    CInterfacePtr<IPack> pack;
    if (!succeeded(createRecPackInstance(&pack)) ||
        !succeeded(pack->putString(kLabelKey, capitalisedLabel(entry.textMinimum))) ||
        !succeeded(pack->putString(kMinimumKey, entry.textMinimum)) ||
        !succeeded(pack->putString(kMaximumKey, entry.textMinimum)) || !succeeded(pack->putGUID(kFieldKey, field)) ||
        !succeeded(pack->putLong(kTypeKey, int(type))) || !succeeded(pack->putString(kLocaleKey, locale)) ||
        !succeeded(pack->putLong(kTimeZoneKey, timeZoneOffset)) ||
        !succeeded(pack->putLong(kInterpretationKey, int(valueInterpretation))) ||
        !succeeded(pack->putLong(kItemCountKey, int(entry.itemCount))) || !succeeded(pack->putLong(kFlagKey, 0)) ||
        !results->add(pack)) {
      return 0;
    }
  }
  return 1;
}
