// CComplexQuery: the complex query (IQuery.h), an ordered list of queries,
// its parts, each a simple query or again a complex one. It answers IQuery
// (under IID_IQuery1), IObjectPack and IComplexQuery. Not creatable by class
// ID: the components factory makes it.
//
// Through IQuery it shows its first part: every operation but the field,
// thumbnail and category-set appends is that part's, and fails without an
// error of its own while there is none. Those appends go to the only part
// when there is exactly one; otherwise a new simple query with the first
// part's table name takes the condition and becomes the last part. Parts
// are shared, not copied.
//
// Its pack is a list pack of its parts' packs (doc/query_packs.md). Packs
// arrive from the network, so nested complex queries are read only down to
// kMaxNesting levels below the outermost one.
//
// Every operation holds the query's recursive lock, also while it calls
// into its parts, so locks are taken from the outer query inwards.

#ifndef CCOMPLEX_QUERY_H
#define CCOMPLEX_QUERY_H

#include "CCthRecursiveLock.h"
#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CStdPtrVector.h"
#include "IObjectPack.h"
#include "QueryOperations.h"

class CComplexQuery : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // How deep complex queries read from a pack may nest below the outermost
  // one; real queries stay far below it.
  static constexpr unsigned kMaxNesting = 64;

  // A new empty complex query with one reference, or null after error 1000.
  static CComplexQuery* newInstance();
  // The same, seen as IQuery.
  static int newQuery(IQuery** out);

  CComplexQuery();
  ~CComplexQuery() override;

  ORVAN_BEGIN_INTERFACE_PART(IQuery, IQuery)
  QUERY_DECLARE_INTERFACE_OPERATIONS()
  ORVAN_END_INTERFACE_PART(IQuery)

  ORVAN_BEGIN_INTERFACE_PART(IObjectPack, IObjectPack)
  int32 getPack(IPack** pack) override;
  int32 initFromPack(IPack* pack) override;
  ORVAN_END_INTERFACE_PART(IObjectPack)

  ORVAN_BEGIN_INTERFACE_PART(IComplexQuery, IComplexQuery)
  tResultCode countQueries(unsigned int* count) override;
  tResultCode getIndQuery(unsigned int index, IQuery** query) override;
  tResultCode appendQuery(IQuery* query) override;
  ORVAN_END_INTERFACE_PART(IComplexQuery)

 private:
  // `call()`, a result code, with the lock held.
  template <class Call>
  tResultCode locked(Call call);
  // `call(part)` on the first part; kcomFailure without one.
  template <class Call>
  tResultCode onFirstPart(Call call);
  // `call(part)` on the part that takes an appended condition.
  template <class Call>
  tResultCode onAppendingPart(Call call);
  int getPack(IPack** pack);
  // Replaces the parts by those `pack` describes; this query lies `depth`
  // levels below the outermost one read (error 11 beyond kMaxNesting).
  int initFromPack(IPack* pack, unsigned depth);
  // Appends the query read from `item`, an item of this query's pack.
  int appendPartFromPack(IPack* item, unsigned depth);

  CCthRecursiveLock m_lock;
  CStdPtrVector<IQuery*> m_parts;
};

#endif  // CCOMPLEX_QUERY_H
