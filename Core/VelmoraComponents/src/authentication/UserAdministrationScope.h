// What the user administration's handlers share of the caller's scope:
// whether a department is one the caller administers, and the category
// conditions by which they find the users of a role or of departments (a
// user holds a role, or belongs to a department, when the category is
// assigned to its record).

#ifndef USER_ADMINISTRATION_SCOPE_H
#define USER_ADMINISTRATION_SCOPE_H

#include "CStdMap.h"
#include "CStdSet.h"
#include "CXString.h"
#include "IQuery.h"
#include "authentication/AuthenticatorSupport.h"
#include "common/ComponentCalls.h"

// The category search options of a department condition, handed to the
// query layer as they stand.
inline constexpr unsigned kDepartmentSearchOptions = 0x14;

// Whether a user administrator, or the department administrator of these
// maps, may see what belongs to `department` (-1, none, belongs to no
// department administrator).
inline bool isInScope(int isUserAdministrator, const CStdMap<int, CXString>* readWrite,
                      const CStdMap<int, CXString>* readOnly, int department) {
  return isUserAdministrator || (readWrite && readWrite->contains(department)) ||
         (readOnly && readOnly->contains(department));
}

// Adds the department IDs of `departments` (null: none) to `ids`.
inline int addDepartmentIDs(const CStdMap<int, CXString>* departments, CStdSet<int>* ids) {
  if (!departments) return 1;
  CStdSet<int> keys;
  return departments->getKeys(&keys) && ids->addAll(keys);
}

// The department of the lowest ID in `departments`; 0 when it is empty.
// What a department administrator makes goes there unless it asks for
// another of its read-write departments.
inline int lowestDepartmentID(const CStdMap<int, CXString>& departments, int* department) {
  CStdSet<int> ids;
  CStdSet<int>::CIterator it;
  return departments.getKeys(&ids) && ids.iterator(&it) && it.next(department);
}

// Appends "the user's record is assigned to one of `ids`" to `query`.
inline int appendUsersCategoryCondition(IQuery* query, tQueryBoolOperation operation, const CStdSet<int>& ids,
                                        unsigned options) {
  return succeeded(query->appendCategoryCondition(operation, CXString(kUsersTable), CXString("Categories"),
                                                  CXString("RecordCategoryRelations"), kQueryFindEqual, ids, nullptr,
                                                  options));
}

#endif  // USER_ADMINISTRATION_SCOPE_H
