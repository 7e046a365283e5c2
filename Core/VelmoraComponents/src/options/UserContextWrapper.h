// CUserContextWrapper: the implementation of IUserContext over one
// user-context pack, which the authentication component builds from the
// user's record and merged roles (on a client, the pack the server root
// sends). It answers who the user is, what he may do on catalogs, tables,
// items and option sets, whether a role preselects his records or
// categories, and the values of his own record.
//
// The pack is a record pack; the wrapper reads these keys and ignores the
// others (lists in the properties form of NamedStringIDList.h):
//   'FDef' field definitions, by field key: 'GUID', 'Type' (Long),
//          'Name' (String per language; keys 1 and 0 the fall-backs)
//   'FVal' the user's values by field key (required with 'FDef'); a
//          string-enum value is a pack: its ID as Long under key 0, its
//          text per language, key 1 the fall-back; 'Dept' (Long) the
//          user's department
//   'Perm', 'SPrm' catalog and server permissions
//   'LQer' preselection queries (CatalogLiveQueries.h), with role IDs
//   'UFlg' (Long) user flags: 1 administrator, 2 guest
//   'LNam' (String) login name; 'UsID' (String) unique ID (default: the
//          login name)
//   the set lists of the set kinds below, each under its kind
//   'RlID' record pack of the role unique IDs (String items)
//   'RlPm' the roles (RolesPermissions.h)
// The catalog permissions already hold each role's global names in every
// catalog that role lists, so catalog tests do not fall back to global
// names.
//
// An administrator is granted every test at once, except server
// permissions beginning with "$ForceReadOnlyAccess" and the preselection
// tests, which answer 0; tests of an unknown set kind fail for every user.
//
// No class ID: the wrapper is made with new, filled once by initialize and
// handed out as IUserContext. Interface operations return 0 or kcomFailure
// (the reason recorded on the thread); the class's own return 1 or 0. After
// initialize the members are only read, so one wrapper serves several
// threads at once; reads of its field packs, which pack objects do not
// allow from two threads, are serialised by a lock.

#ifndef USER_CONTEXT_WRAPPER_H
#define USER_CONTEXT_WRAPPER_H

#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CStdMap.h"
#include "CStdSet.h"
#include "CStdVector.h"
#include "CXString.h"
#include "IPack.h"
#include "IUserContext.h"
#include "common/ComponentCalls.h"
#include "options/CatalogLiveQueries.h"
#include "options/NamedStringIDList.h"
#include "options/RolePermissions.h"

class CPermissions;
// A row of the set kinds (UserContextWrapper.cpp).
struct tSetKind;

// The operations of IUserContext in slot order, X(name, parameters,
// arguments).
#define USER_CONTEXT_OPERATIONS(X)                                                                                     \
  X(getUniqueUserID, (CXString * id), (id))                                                                            \
  X(getLoginName, (CXString * name), (name))                                                                           \
  X(isAdmin, (int* admin), (admin))                                                                                    \
  X(getUserFlags, (unsigned int* flags), (flags))                                                                      \
  X(getRoleUIDs, (CStdSet<CXString> * uids), (uids))                                                                   \
  X(getDepartmentID, (int* id), (id))                                                                                  \
  X(hasPermission, (const CXString& permission, CItem* item, int* granted), (permission, item, granted))               \
  X(hasPermission, (const CXString& permission, const CXString& catalog, int* granted),                                \
    (permission, catalog, granted))                                                                                    \
  X(hasPermission, (const CXString& permission, const CXString& table, const CXString& catalog, int* granted),         \
    (permission, table, catalog, granted))                                                                             \
  X(hasPermissionInRole, (const CXString& permission, const CXString& catalog, int* granted),                          \
    (permission, catalog, granted))                                                                                    \
  X(hasServerPermission, (const CXString& permission, int* granted), (permission, granted))                            \
  X(getAllPermissions, (const CXString& catalog, CStdSet<CXString>* names), (catalog, names))                          \
  X(getAllServerPermissions, (CStdSet<CXString> * names), (names))                                                     \
  X(getSetNames,                                                                                                       \
    (const CXString& catalog, CVelmoraSession* session, unsigned int kind, int userSets, int sharedSets,               \
     CStdSet<CXString>* names),                                                                                        \
    (catalog, session, kind, userSets, sharedSets, names))                                                             \
  X(isSetAccessibleForCatalog, (unsigned int kind, const CXString& setName, const CXString& catalog, int* accessible), \
    (kind, setName, catalog, accessible))                                                                              \
  X(isSetAccessibleForAnyCatalog, (unsigned int kind, const CXString& setName, int* accessible),                       \
    (kind, setName, accessible))                                                                                       \
  X(isServerSetAccessible, (unsigned int kind, const CXString& setName, int* accessible), (kind, setName, accessible)) \
  X(hasUserSetPermissions, (int kind, const CXString& setName, unsigned int operations, int* allowed),                 \
    (kind, setName, operations, allowed))                                                                              \
  X(getFieldType, (const _GUID& field, unsigned int* type), (field, type))                                             \
  X(getFieldValue, (const _GUID& field, unsigned int language, CXString* value), (field, language, value))             \
  X(getFieldValue, (const _GUID& field, int* value), (field, value))                                                   \
  X(getFieldValue, (const _GUID& field, unsigned int* value), (field, value))                                          \
  X(getFieldValue, (const _GUID& field, double* value), (field, value))                                                \
  X(getFieldValue, (const _GUID& field, unsigned char* value), (field, value))                                         \
  X(getFieldName, (const _GUID& field, unsigned int language, CXString* name), (field, language, name))                \
  X(findFieldByName, (const CXString& name, _GUID* field), (name, field))                                              \
  X(hasRecordPreselection, (const CXString& catalog, int* has), (catalog, has))                                        \
  X(hasCategoryPreselection, (const CXString& catalog, int* has), (catalog, has))

// The set-permission mask of hasUserSetPermissions.
constexpr unsigned kSetModifyShared = 2;
constexpr unsigned kSetCreateShared = 4;
constexpr unsigned kSetDeleteShared = 8;
constexpr unsigned kSetMakeSharedDefault = 0x10;
constexpr unsigned kSetManageOwn = 0x20;

class CUserContextWrapper : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CUserContextWrapper();
  ~CUserContextWrapper() override;
  CUserContextWrapper(const CUserContextWrapper&) = delete;
  CUserContextWrapper& operator=(const CUserContextWrapper&) = delete;

  // Reads the user-context pack, key by key in the order above; the first
  // item that is present but unreadable ends it with 0 (what was read
  // stays), and the caller then discards the wrapper.
  int initialize(IPack* userContextPack);

  // The operations of IUserContext, 1 or 0.
  USER_CONTEXT_OPERATIONS(GDB_DECLARE_OPERATION)

  // The kind's access-all permission and set list; fails for a kind that
  // has no row.
  int getSetPermissionDescription(unsigned kind, const char** permission, const CNamedStringIDList** list) const;
  // Whether the server permissions grant the permission of every operation
  // bit of `operations` (modify 2, create 4, delete 8, make default 0x10,
  // manage own 0x20); a null permission is the empty name, which no user
  // holds. The answer itself.
  int hasUserSetServerPermission(unsigned operations, const char* modify, const char* create, const char* remove,
                                 const char* setDefault, const char* manageUser);
  // Whether the item permission set grants `permission` to the user or to
  // one of his roles, in set order.
  int hasPermission(const CXString& permission, CPermissions& permissions, int* granted);

  ORVAN_BEGIN_INTERFACE_PART(IUserContext, IUserContext)
  USER_CONTEXT_OPERATIONS(GDB_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(IUserContext)

 private:
  int administrator() const { return (m_flags & 1) ? 1 : 0; }
  int readFields(IPack* pack);
  int readRoles(IPack* pack);
  // The set kind's row; 0 (error 6) for a kind without one.
  int setKindOf(unsigned kind, const tSetKind** row) const;
  const CNamedStringIDList& listOf(const tSetKind& row) const;
  // A set-access test of the kind's row: 0 for a kind without one, 1 at
  // once for an administrator, else `test(row)`.
  template <class Test>
  int testSetAccess(unsigned kind, int* accessible, Test test) const;
  // The table walk in the catalog permissions for `catalog`, then for the
  // all-catalogs key.
  int hasPermissionOnTable(const CXString& permission, const CXString& table, const CXString& catalog,
                           int* granted) const;
  // The field's key in the field packs; error 10 for a field the user's
  // record does not have.
  int fieldKeyOf(const _GUID& field, unsigned* key) const;
  // `read(values, key)` on the field values under the pack lock.
  template <class Read>
  int readValue(const _GUID& field, Read read);
  int fieldTypeOf(unsigned key, unsigned* type);

  CXString m_uniqueUserID;
  CXString m_loginName;
  unsigned m_flags = 0;
  CInterfacePtr<IPack> m_roleIDs;
  CStdSet<CXString> m_roleUIDs;
  CStdMap<_GUID, unsigned> m_fieldTable;
  CInterfacePtr<IPack> m_fieldDefinitions;
  CInterfacePtr<IPack> m_fieldValues;
  // Catalog permissions, server permissions and the fifteen set lists, in
  // the order of kListKeys.
  CNamedStringIDList m_lists[17];
  CLiveQueries m_liveQueries;
  CStdVector<CRolePermissions*> m_roles;
  CCthSimpleLock m_packLock;
};

#endif  // USER_CONTEXT_WRAPPER_H
