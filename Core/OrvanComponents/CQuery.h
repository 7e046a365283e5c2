// CQuery: the simple query (IQuery.h), answering IQuery under IID_IQuery1
// and IObjectPack. Not creatable by class ID: the components factory makes
// it, and complex queries make it for their parts.
//
// A query is its kind, its table name and its conditions. A condition is
// kept only as its record pack (keys and write order:
// doc/query_packs.md), so a query read from a pack and one built by calls
// behave alike; records read from a pack are kept as they are and checked
// when they are read.
//
// Every interface operation holds the query's simple lock for its whole run
// and calls none of the query's own interface operations meanwhile; the
// sub-query of a category condition is turned into its pack before the lock
// is taken, so a query may be its own sub-query.

#ifndef CQUERY_H
#define CQUERY_H

#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CStdPtrVector.h"
#include "CXString.h"
#include "IObjectPack.h"
#include "IPack.h"
#include "QueryOperations.h"

class CQuery : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A new empty query with one reference, or null (nothing recorded).
  static CQuery* newInstance();
  // A new empty query seen as IQuery, with the only reference, or 0 after
  // error 1000.
  static int newQuery(IQuery** out);

  CQuery();
  ~CQuery() override;

  ORVAN_BEGIN_INTERFACE_PART(IQuery, IQuery)
  QUERY_DECLARE_INTERFACE_OPERATIONS()
  ORVAN_END_INTERFACE_PART(IQuery)

  ORVAN_BEGIN_INTERFACE_PART(IObjectPack, IObjectPack)
  int32 getPack(IPack** pack) override;
  int32 initFromPack(IPack* pack) override;
  ORVAN_END_INTERFACE_PART(IObjectPack)

 private:
  // The operations, called with the lock held; each returns a success flag.
#define CQUERY_DECLARE_METHOD(name, parameters, arguments) int name parameters;
  QUERY_FIRST_PART_OPERATIONS(CQUERY_DECLARE_METHOD)
  QUERY_APPEND_OPERATIONS(CQUERY_DECLARE_METHOD)
#undef CQUERY_DECLARE_METHOD
  // The category condition on a sub-query, given as its pack.
  int appendCategoryCondition(tQueryBoolOperation boolOp, const CXString& tableName, const CXString& categoryTableName,
                              const CXString& relationTableName, tQueryFindOperation findOp, IPack* subQuery,
                              unsigned int options);
  int getPack(IPack** pack);
  int initFromPack(IPack* pack);

  // `call()`, a success flag, with the lock held, as a result code.
  template <class Call>
  tResultCode locked(Call call);
  // Appends a condition record of `type`: 'Type' and 'BlOp', what
  // `fill(record)` puts, then 'TbNm' = `tableName`. Error 11 while the
  // query has no table name; nothing is appended when a step fails.
  template <class Fill>
  int appendRecord(tQueryConditionType type, tQueryBoolOperation boolOp, const CXString& tableName, Fill fill);
  // The record of condition `index` in *record, with a reference; 0
  // without an error of its own when there is none.
  int conditionAt(unsigned index, IPack** record) const;
  // The same for a condition of `type`: error 11 for another type or a
  // record without one.
  int conditionOfType(unsigned index, tQueryConditionType type, IPack** record) const;
  // The table name of condition `index` by the table-name rule.
  int conditionTableName(unsigned index, CXString* name) const;
  // What every reader of a condition gives, each out-parameter when not
  // null: the table name by the rule, the operators and the options.
  int readCommon(unsigned index, IPack* record, tQueryBoolOperation* boolOp, CXString* tableName,
                 tQueryFindOperation* findOp, unsigned int* options) const;
  // Puts the condition records under 'CnLi' when there are any.
  int putConditions(IPack* pack) const;
  // Takes each item of the list under 'CnLi' as a condition record.
  int readConditions(IPack* pack);
  // No conditions, no table name, the ordinary kind.
  void clear();

  CCthSimpleLock m_lock;
  tQueryType m_kind = kQueryOrdinary;
  CXString m_table;
  CStdPtrVector<IPack*> m_conditions;  // one record pack per condition
};

#endif  // CQUERY_H
