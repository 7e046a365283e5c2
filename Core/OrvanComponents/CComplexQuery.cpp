// The complex query (CComplexQuery.h); its pack is described in
// doc/query_packs.md.

#include "CComplexQuery.h"

#include <new>

#include "CCthLockGuard.h"
#include "CQuery.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "ModuleIdentity.h"
#include "OrvanComponentsErrors.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

constexpr u32 kListType = "list"_4cc;

bool ok(tResultCode result) { return !comFailed(result); }

// `query` as IObjectPack in *objectPack; error 11 when it does not answer it.
int objectPackOf(IQuery* query, IObjectPack** objectPack) {
  return ok(query->QueryInterface(IID_IObjectPack, reinterpret_cast<void**>(objectPack))) ||
         uerNoError(kcomsErrInvalidState);
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CComplexQuery, COrvanTarget)
ORVAN_INTERFACE_PART(CComplexQuery, IID_IQuery1, IQuery)
ORVAN_INTERFACE_PART(CComplexQuery, IID_IObjectPack, IObjectPack)
ORVAN_INTERFACE_PART(CComplexQuery, IID_IComplexQuery, IComplexQuery)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CComplexQuery, IQuery)
ORVAN_IMPLEMENT_IUNKNOWN(CComplexQuery, IObjectPack)
ORVAN_IMPLEMENT_IUNKNOWN(CComplexQuery, IComplexQuery)

// Each operation passed on to the part that `choose` picks.
#define CCOMPLEXQUERY_FORWARD(choose, name, parameters, arguments)            \
  tResultCode CComplexQuery::XIQuery::name parameters {                       \
    ORVAN_METHOD_PROLOGUE(CComplexQuery, IQuery);                             \
    return pThis->choose([&](IQuery* part) { return part->name arguments; }); \
  }
#define CCOMPLEXQUERY_ON_FIRST_PART(...) CCOMPLEXQUERY_FORWARD(onFirstPart, __VA_ARGS__)
#define CCOMPLEXQUERY_ON_APPENDING_PART(...) CCOMPLEXQUERY_FORWARD(onAppendingPart, __VA_ARGS__)
QUERY_FIRST_PART_OPERATIONS(CCOMPLEXQUERY_ON_FIRST_PART)
QUERY_APPEND_OPERATIONS(CCOMPLEXQUERY_ON_APPENDING_PART)
#undef CCOMPLEXQUERY_ON_APPENDING_PART
#undef CCOMPLEXQUERY_ON_FIRST_PART
#undef CCOMPLEXQUERY_FORWARD

tResultCode CComplexQuery::XIQuery::appendCategoryCondition(tQueryBoolOperation boolOp, const CXString& tableName,
                                                            const CXString& categoryTableName,
                                                            const CXString& relationTableName,
                                                            tQueryFindOperation findOp, IQuery* subQuery,
                                                            unsigned int options) {
  ORVAN_METHOD_PROLOGUE(CComplexQuery, IQuery);
  return pThis->onFirstPart([&](IQuery* part) {
    return part->appendCategoryCondition(boolOp, tableName, categoryTableName, relationTableName, findOp, subQuery,
                                         options);
  });
}

int32 CComplexQuery::XIObjectPack::getPack(IPack** pack) {
  ORVAN_METHOD_PROLOGUE(CComplexQuery, IObjectPack);
  *pack = nullptr;
  return pThis->locked([&] { return comResultOf(pThis->getPack(pack)); });
}

int32 CComplexQuery::XIObjectPack::initFromPack(IPack* pack) {
  ORVAN_METHOD_PROLOGUE(CComplexQuery, IObjectPack);
  return pThis->locked([&] { return comResultOf(pThis->initFromPack(pack, 0)); });
}

tResultCode CComplexQuery::XIComplexQuery::countQueries(unsigned int* count) {
  ORVAN_METHOD_PROLOGUE(CComplexQuery, IComplexQuery);
  return pThis->locked([&] {
    *count = pThis->m_parts.size();
    return kcomSuccess;
  });
}

tResultCode CComplexQuery::XIComplexQuery::getIndQuery(unsigned int index, IQuery** query) {
  ORVAN_METHOD_PROLOGUE(CComplexQuery, IComplexQuery);
  *query = nullptr;
  return pThis->locked([&] { return comResultOf(index < pThis->m_parts.size() && pThis->m_parts.get(index, query)); });
}

tResultCode CComplexQuery::XIComplexQuery::appendQuery(IQuery* query) {
  ORVAN_METHOD_PROLOGUE(CComplexQuery, IComplexQuery);
  if (!query) return comResultOf(uerNoError(kcomsErrInvalidArgument));
  return pThis->locked([&] { return comResultOf(pThis->m_parts.add(query)); });
}

CComplexQuery* CComplexQuery::newInstance() {
  CComplexQuery* const query = new (std::nothrow) CComplexQuery;
  if (!query) uerNoError(kcomsErrOutOfMemory);
  return query;
}

int CComplexQuery::newQuery(IQuery** out) {
  CComplexQuery* const query = newInstance();
  *out = query ? &query->m_xIQuery : nullptr;
  return query != nullptr;
}

CComplexQuery::CComplexQuery() { increaseModuleUsage(__FILE__, __LINE__); }

CComplexQuery::~CComplexQuery() { decreaseModuleUsage(__FILE__, __LINE__); }

template <class Call>
tResultCode CComplexQuery::locked(Call call) {
  CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  return guard.locked() ? call() : kcomFailure;
}

template <class Call>
tResultCode CComplexQuery::onFirstPart(Call call) {
  return locked([&] {
    CInterfacePtr<IQuery> first;
    return !m_parts.isEmpty() && m_parts.get(0, &first) ? call(static_cast<IQuery*>(first)) : kcomFailure;
  });
}

template <class Call>
tResultCode CComplexQuery::onAppendingPart(Call call) {
  return locked([&] {
    if (m_parts.size() == 1) return onFirstPart(call);
    // Without parts there is no table name to give the new part.
    CXString table;
    tResultCode result = m_xIQuery.getTable(&table);
    CInterfacePtr<IQuery> part;
    if (ok(result) && !CQuery::newQuery(&part)) result = kcomFailure;
    if (ok(result)) result = part->setTable(table);
    if (ok(result)) result = call(static_cast<IQuery*>(part));
    // The new part joins only once it holds the condition, so that a
    // failed append adds nothing.
    if (ok(result) && !m_parts.add(part)) result = kcomFailure;
    return result;
  });
}

int CComplexQuery::getPack(IPack** out) {
  CInterfacePtr<IPack> list;
  if (!ok(createListPackInstance(&list))) return 0;
  for (unsigned i = 0; i < m_parts.size(); ++i) {
    CInterfacePtr<IQuery> part;
    CInterfacePtr<IObjectPack> objectPack;
    CInterfacePtr<IPack> partPack;
    if (!m_parts.get(i, &part) || !objectPackOf(part, &objectPack) || !ok(objectPack->getPack(&partPack)) ||
        !ok(list->appendPack(partPack))) {
      return 0;
    }
  }
  *out = list.detach();
  return 1;
}

int CComplexQuery::initFromPack(IPack* pack, unsigned depth) {
  m_parts.clear();
  if (!pack) return uerNoError(kcomsErrInvalidArgument);
  unsigned type = 0;
  if (!ok(pack->getType(&type))) return 0;
  // A simple query's record stands for a complex query of that one part.
  if (type != kListType) return appendPartFromPack(pack, depth);
  if (depth > kMaxNesting) return uerNoError(kcomsErrInvalidState);
  unsigned count = 0;
  if (!ok(pack->countItems(&count))) return 0;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> item;
    if (!ok(pack->getIndPack(i, &item)) || !appendPartFromPack(item, depth + 1)) return 0;
  }
  return 1;
}

int CComplexQuery::appendPartFromPack(IPack* item, unsigned depth) {
  unsigned type = 0;
  if (!ok(item->getType(&type))) return 0;
  CInterfacePtr<IQuery> part;
  if (type == kListType) {
    CComplexQuery* const nested = newInstance();
    if (!nested) return 0;
    part = &nested->m_xIQuery;
    nested->ExternalRelease();
    // Not shared yet, so read without its lock.
    if (!nested->initFromPack(item, depth)) return 0;
  } else {
    CInterfacePtr<IObjectPack> objectPack;
    if (!CQuery::newQuery(&part) || !objectPackOf(part, &objectPack) || !ok(objectPack->initFromPack(item))) return 0;
  }
  return m_parts.add(part);
}
