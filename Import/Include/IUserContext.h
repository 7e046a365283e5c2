// IUserContext: who the user of a session is and what he may do: his login
// name and unique ID, his roles and department, his permissions on
// catalogs, tables, items and option sets, and the values of his own record
// in the users catalog. The options store implements it over the
// user-context pack; the base library asks it only for the unique ID.
//
// Every operation returns 0 or kcomFailure; answers through int* are 0 or 1.
// The slot order below is the interface's contract.

#ifndef I_USER_CONTEXT_H
#define I_USER_CONTEXT_H

#include "CStdSet.h"
#include "IUnknown.h"

class CXString;
class CItem;
class CVelmoraSession;

// {F7E57FF6-965B-4B26-80AA-59E7996E14C7}
inline constexpr _GUID IID_IUserContext = {0xF7E57FF6, 0x965B, 0x4B26, {0x80, 0xAA, 0x59, 0xE7, 0x99, 0x6E, 0x14, 0xC7}};

class IUserContext : public IUnknown {
 public:
  // The unique ID text of the user ("U:{...}:<login>" for users of the
  // users catalog).
  virtual tResultCode getUniqueUserID(CXString* id) = 0;
  virtual tResultCode getLoginName(CXString* name) = 0;
  virtual tResultCode isAdmin(int* admin) = 0;
  virtual tResultCode getUserFlags(unsigned int* flags) = 0;
  virtual tResultCode getRoleUIDs(CStdSet<CXString>* uids) = 0;
  virtual tResultCode getDepartmentID(int* id) = 0;
  virtual tResultCode hasPermission(const CXString& permission, CItem* item, int* granted) = 0;
  virtual tResultCode hasPermission(const CXString& permission, const CXString& catalog, int* granted) = 0;
  virtual tResultCode hasPermission(const CXString& permission, const CXString& table, const CXString& catalog,
                                    int* granted) = 0;
  virtual tResultCode hasPermissionInRole(const CXString& permission, const CXString& catalog, int* granted) = 0;
  virtual tResultCode hasServerPermission(const CXString& permission, int* granted) = 0;
  virtual tResultCode getAllPermissions(const CXString& catalog, CStdSet<CXString>* names) = 0;
  virtual tResultCode getAllServerPermissions(CStdSet<CXString>* names) = 0;
  virtual tResultCode getSetNames(const CXString& catalog, CVelmoraSession* session, unsigned int kind, int userSets,
                                  int sharedSets, CStdSet<CXString>* names) = 0;
  virtual tResultCode isSetAccessibleForCatalog(unsigned int kind, const CXString& setName, const CXString& catalog,
                                                int* accessible) = 0;
  virtual tResultCode isSetAccessibleForAnyCatalog(unsigned int kind, const CXString& setName, int* accessible) = 0;
  virtual tResultCode isServerSetAccessible(unsigned int kind, const CXString& setName, int* accessible) = 0;
  virtual tResultCode hasUserSetPermissions(int kind, const CXString& setName, unsigned int operations,
                                            int* allowed) = 0;
  virtual tResultCode getFieldType(const _GUID& field, unsigned int* type) = 0;
  virtual tResultCode getFieldValue(const _GUID& field, unsigned int language, CXString* value) = 0;
  virtual tResultCode getFieldValue(const _GUID& field, int* value) = 0;
  virtual tResultCode getFieldValue(const _GUID& field, unsigned int* value) = 0;
  virtual tResultCode getFieldValue(const _GUID& field, double* value) = 0;
  virtual tResultCode getFieldValue(const _GUID& field, unsigned char* value) = 0;
  virtual tResultCode getFieldName(const _GUID& field, unsigned int language, CXString* name) = 0;
  virtual tResultCode findFieldByName(const CXString& name, _GUID* field) = 0;
  virtual tResultCode hasRecordPreselection(const CXString& catalog, int* has) = 0;
  virtual tResultCode hasCategoryPreselection(const CXString& catalog, int* has) = 0;

 protected:
  ~IUserContext() = default;
};

#endif  // I_USER_CONTEXT_H
