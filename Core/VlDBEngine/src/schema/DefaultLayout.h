// CDefaultLayout: the built-in template of a new catalog as a read-only
// catalog (IDatabasePrivate), from which the new catalog is cloned. Its
// tables are "AssetRecords" and "Categories" (indexes 0 and 1) and then
// one string list for each field that has string-enumeration values, in
// the order in which the values first name the field (DefaultLayoutTable.h).
// Each getIndTable makes a new table object for the caller. It has no
// relations and no catalog properties.
//
// Operations return 1 on success and 0 with the error raised.

#ifndef DEFAULT_LAYOUT_H
#define DEFAULT_LAYOUT_H

#include "COrvanTarget.h"
#include "CXString.h"
#include "IDatabase.h"

class IPack;
class ITablePrivate;

class CDefaultLayout : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  CDefaultLayout();
  ~CDefaultLayout() override;

  // The two tables and one string list per string-enumeration field.
  int countTables(int* count);
  // A negative index or one beyond the tables: kdbeErrOutOfRange.
  int getIndTable(int index, ITablePrivate** table);
  // The default layout is read-only: kdbeErrNotOffered.
  int defineRelation(const CXString& relation, const CXString& left, const CXString& right);
  int countRelations(int* count);
  int getIndRelation(int index, CXString* relation, CXString* left, CXString* right);
  // A new empty record pack.
  int getCatalogProperties(IPack** properties);
  // The layout has no file and so no lock: always 0.
  int isLocked(int* locked);

  ORVAN_BEGIN_INTERFACE_PART(IDatabasePrivate, IDatabasePrivate)
  tResultCode countTables(int* count) override;
  tResultCode getIndTable(int index, ITablePrivate** table) override;
  tResultCode defineRelation(const CXString& relation, const CXString& left, const CXString& right) override;
  tResultCode countRelations(int* count) override;
  tResultCode getIndRelation(int index, CXString* relation, CXString* left, CXString* right) override;
  tResultCode getCatalogProperties(IPack** properties) override;
  tResultCode isLocked(int* locked) override;
  ORVAN_END_INTERFACE_PART(IDatabasePrivate)
};

#endif  // DEFAULT_LAYOUT_H
