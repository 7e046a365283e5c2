// CUserContext: the logged-in user of a session, where the class library
// makes its permission and set-access tests.
//
// A remote session's context forwards every question to the server's user
// context (IUserContext); a local session's user is an administrator with
// every permission, no roles and no user record. A catalog that is
// read-only refuses the permissions that modify catalog content, and
// categories add their own rules: a disabled category refuses those
// permissions too, and the root category (ID 0) is never deleted.
//
// Instance operations return 1 on success and 0 on failure; a permission
// or access test gives 1 only when the question could be answered with yes,
// and records nothing of its own. The static tests are what the library
// calls at the start of an operation: they take the object under test, an
// error mode and the caller's source position, pass a local object, and in
// mode 1 record a refusal as error 22 naming the permission or set.

#ifndef C_USER_CONTEXT_H
#define C_USER_CONTEXT_H

#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "CObjectHeap.h"
#include "CStdSet.h"
#include "CXString.h"

class CCatalog;
class CCategoryItem;
class CItem;
class CItemCollection;
class CMultiItemCollection;
class CVelmoraSession;
class IUserContext;

// How a static test reports a refusal.
enum tHasPermissionErrorMode {
  kHasPermissionSilent = 0,  // fail without recording
  kHasPermissionRecord = 1,  // record error 22
};

class CUserContext : public virtual CObjectHeap {
 public:
  // A new context of `session`, held as a child reference when `asChild` is
  // non-zero; `serverContext` is the server's, none for a local session.
  static int newObject(CVelmoraSession* session, int asChild, IUserContext* serverContext, CUserContext** context);

  ~CUserContext() override;

  // Hands out the requested members (each may be null); 54 for a missing
  // one.
  int checkConsistency(CVelmoraSession** session, IUserContext** serverContext);
  int getVelmoraSession(CVelmoraSession** session);
  int isAdmin(int* admin);
  int isGuest(int* guest);
  int getLoginName(CXString* name);
  // The user's unique ID ("U:{guid}:login").
  int getUniqueUserID(CXString* id);
  int getRoleUIDs(CStdSet<CXString>* uids);
  int hasRecordPreselection(CCatalog* catalog, int* has);
  int hasCategoryPreselection(CCatalog* catalog, int* has);

  int hasPermission(const CXString& permission, CCategoryItem* category);
  int hasPermission(const CXString& permission, CItem* item);
  int hasPermission(const CXString& permission, CCatalog* catalog);
  int hasPermission(const CXString& permission, const CXString& table, CCatalog* catalog);
  int hasPermission(const CXString& permission, CItemCollection* collection);
  int hasPermission(const CXString& permission, const CXString& catalog);
  int hasPermission(const CXString& permission, const CXString& table, const CXString& catalog);
  int hasPermissionInRole(const CXString& catalog, const CXString& permission);
  int hasServerPermission(const CXString& permission);
  int getAllPermissions(CCatalog* catalog, CStdSet<CXString>* names);
  int getAllServerPermissions(CStdSet<CXString>* names);

  // The fields of the user's record: remote sessions only (54 otherwise).
  int getFieldType(const _GUID& field, unsigned* type);
  int getFieldValue(const _GUID& field, unsigned language, CXString* value);
  int getFieldValue(const _GUID& field, int* value);
  int getFieldValue(const _GUID& field, unsigned* value);
  int getFieldValue(const _GUID& field, double* value);
  int getFieldValue(const _GUID& field, unsigned char* value);
  int getFieldName(const _GUID& field, unsigned language, CXString* name);
  int findFieldByName(const CXString& name, _GUID* field);

  // The names of the sets of `kind` (a four-character code) the user may
  // use; over several catalogs, those usable in every one.
  int getSetNames(const CXString& catalog, unsigned kind, CStdSet<CXString>* names);
  int getSetNames(CCatalog* catalog, unsigned kind, CStdSet<CXString>* names);
  int getSetNames(CMultiItemCollection* collection, unsigned kind, CStdSet<CXString>* names);
  // An administrator may use every set, even one that does not exist.
  int canAccessSet(const CXString& catalog, unsigned kind, const CXString& setName);
  int canAccessSet(CCatalog* catalog, unsigned kind, const CXString& setName);
  int canAccessSet(CMultiItemCollection* collection, unsigned kind, const CXString& setName);

  int hasReadOnlyAccess(CCatalog* catalog);
  int hasReadOnlyAccess(CItem* item);
  int hasReadOnlyAccess(CItemCollection* collection);

  // Lets go of the session and the server context.
  void reset() override;

  // The static tests. A missing object or an empty name records error 2 in
  // either mode (the catalog set-access test only in mode 1).
  static int hasServerPermission(CVelmoraSession* session, const CXString& permission, tHasPermissionErrorMode mode,
                                 const char* file, int line);
  static int hasPermission(CCatalog* catalog, const CXString& permission, tHasPermissionErrorMode mode,
                           const char* file, int line);
  static int hasPermission(CCatalog* catalog, const CXString& permission, const CXString& table,
                           tHasPermissionErrorMode mode, const char* file, int line);
  static int hasPermission(CItem* item, const CXString& permission, tHasPermissionErrorMode mode, const char* file,
                           int line);
  static int hasPermission(CItemCollection* collection, const CXString& permission, tHasPermissionErrorMode mode,
                           const char* file, int line);
  static int canAccessSet(CCatalog* catalog, unsigned kind, const CXString& setName, tHasPermissionErrorMode mode,
                          const char* file, int line);
  static int canAccessSet(CMultiItemCollection* collection, unsigned kind, const CXString& setName,
                          tHasPermissionErrorMode mode, const char* file, int line);

 private:
  CUserContext();

  int initialize(CVelmoraSession* session, int asChild, IUserContext* serverContext);
  // 1 while the context is usable (silently 0 after a reset), with the
  // server context of a remote one; a local one leaves `server` empty.
  int answerer(IUserContext** server);
  // As answerer, recording 54 when the context is not usable.
  int usableServer(IUserContext** server);
  static int readOnlyRefuses(int readOnly, const CXString& permission);
  int remoteItemGrants(IUserContext* server, const CXString& permission, CItem* item);
  int localSetNames(unsigned kind, CStdSet<CXString>* names);
  template <class Object>
  int canAccessSetOf(Object object, unsigned kind, const CXString& setName);

  CCthSimpleLock m_lock;
  int m_remote = 0;
  int m_administrator = 0;
  int m_childReference = 0;
  CVelmoraSession* m_session = nullptr;
  CXString m_loginName;
  CInterfacePtr<IUserContext> m_serverContext;
};

#endif  // C_USER_CONTEXT_H
