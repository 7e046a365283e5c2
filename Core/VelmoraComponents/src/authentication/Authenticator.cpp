// The authenticator's binding to the users catalog, its listeners and its
// role and mode questions (Authenticator.h).

#include "authentication/Authenticator.h"

#include <new>

#include "CCatalog.h"
#include "CCategoryItemCollection.h"
#include "CCthLockGuard.h"
#include "CFieldDefinition.h"
#include "CGUIDUtils.h"
#include "CItem.h"
#include "CLayout.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "COrvanCOM.h"
#include "IDatabaseClient.h"
#include "ILocalDatabases.h"
#include "IOptionsMgr.h"
#include "IOptionsMgrServer.h"
#include "ISetBaseObject.h"
#include "ModuleIdentity.h"
#include "authentication/AuthenticatorSupport.h"
#include "authentication/SessionIdentifier.h"
#include "authentication/UserDisplayNameCache.h"
#include "comsComponentsFactory.h"
#include "common/VelmoraComponentsErrors.h"
#include "serverroot/DBManagerServer.h"
#include "uerErrors.h"

// The list holds the class's one update source, m_userManagementSource, and ends with 0. The
// register and unregister methods pass it to CUpdateSource together with `this`; no length goes
// along, so a further source needs its entry before the 0.
ORVAN_OFFSETOF_BEGIN
long long CAuthenticator::g_UpdateSourceList[] = {
    UPDATE_SOURCE_ENTRY(CAuthenticator, m_userManagementSource),
    0,
};
ORVAN_OFFSETOF_END

ORVAN_BEGIN_INTERFACE_MAP(CAuthenticator, COrvanTarget)
ORVAN_INTERFACE_PART(CAuthenticator, IID_IUpdateSource, IUpdateSource)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CAuthenticator, IUpdateSource)

namespace {

constexpr u32 kDisplayNameKey = "DNam"_4cc;
constexpr u32 kUniqueIDKey = "UnID"_4cc;

}  // namespace

// The module's usage count rises here and falls in the destructor, so an object whose
// initialization fails is balanced too.
CAuthenticator::CAuthenticator() : CGDBObject("CAuthenticator") { increaseModuleUsage(__FILE__, __LINE__); }

CAuthenticator::~CAuthenticator() { decreaseModuleUsage(__FILE__, __LINE__); }

// Gives the caller one reference on success. On failure *authenticator stays null and the
// half-made object is released here.
int CAuthenticator::newObject(IDatabase* usersCatalog, CDBManagerServer* root, CAuthenticator** authenticator) {
  *authenticator = nullptr;
  auto* const made = new (std::nothrow) CAuthenticator;
  if (!made) return uerNoError(kgdbErrOutOfMemory);
  const int initialized = made->initialize(usersCatalog, root);
  if (initialized) {
    made->AddRef();
    *authenticator = made;
  }
  // Drops the reference the object was made with: the count goes 1, 2, 1 on success and 1, 0 on
  // failure. In the second case OnFinalRelease runs close(), which undoes a binding or
  // registration that initialize had already made.
  made->Release();
  return initialized;
}

// The steps after binding serve the administration and never decide
// whether the authenticator works, so they run silenced.
int CAuthenticator::initialize(IDatabase* usersCatalog, CDBManagerServer* root) {
  // Set before the steps below because createRoleDirectories needs it. It is a plain pointer
  // without a reference.
  m_root = root;
  // These two are mandatory. The catalog must be bound before the rest, since the method table,
  // the role directories and the departments are all read through m_catalog.
  if (!createSessionIdentifier(&m_sessionUID) || !bindCatalog(usersCatalog)) return 0;
  readAuthenticationMethods();
  // createRoleDirectories returns nothing, so the 1 only satisfies silently and does not say that
  // every directory was made.
  silently([&] {
    createRoleDirectories();
    return 1;
  });
  silently([&] {
    assureDepartments();
    return 1;
  });
  CInterfacePtr<CAllCategoriesItemCollection> categories;
  // The registrations decide the result. They come last, so a category added by assureDepartments
  // above is not reported back to tableItemAdded.
  return CClosingListener::registerTo(static_cast<CUpdateSourceBase*>(static_cast<CCatalog*>(m_catalog))) &&
         m_catalog->getAllCategoriesItemCollection(&categories) &&
         CTableItemsListener::registerTo(static_cast<CUpdateSourceBase*>(static_cast<CAllCategoriesItemCollection*>(categories)));
}

// CCatalog is built on a database client, not on an IDatabase, so the given database is first set
// as the single object of a new local client. Any failure on that way is reported as one error,
// kgdbErrCannotCreateComponent.
int CAuthenticator::bindCatalog(IDatabase* usersCatalog) {
  if (!usersCatalog) return uerNoError(kgdbErrInvalidArgument);
  CInterfacePtr<IDatabaseClient> client;
  CInterfacePtr<ISetBaseObject> binding;
  if (comFailed(comGetFramework()->CoCreateInstance(CLSID_CDatabaseLocal, IID_IDatabaseClient,
                                                    reinterpret_cast<void**>(&client))) ||
      comFailed(client->QueryInterface(IID_ISetBaseObject, reinterpret_cast<void**>(&binding))) ||
      comFailed(binding->setSingleObject(usersCatalog))) {
    return uerNoError(kgdbErrCannotCreateComponent);
  }
  // Emptied before its address is given out, so that no held reference can be overwritten.
  m_catalog = nullptr;
  return CCatalog::newObject(client, &m_catalog);
}

// Each method value is named, in language 0, by its method's GUID text;
// a value named otherwise names no method and is left out.
void CAuthenticator::readAuthenticationMethods() {
  // Fills m_methods once, at binding. When the field or its values cannot be read the table stays
  // empty; mappedMethodOf then knows no method, and a record is checked by the default that
  // readPasswordCheck_locked chose.
  CInterfacePtr<CLayout> layout;
  CInterfacePtr<CFieldDefinition> definition;
  int has = 0;
  CStdVector<int> ids;
  // The order matters: `has` is tested before the definition is fetched, so a layout without the
  // field ends here quietly.
  if (!silently([&] {
        return m_catalog->getLayout(CXString(kUsersTable), &layout) &&
               layout->hasFieldDefinition(g_fidAuthenticationMethod, &has) && has &&
               layout->getFieldDefinition(g_fidAuthenticationMethod, &definition) &&
               definition->getStringEnumIDs(&ids);
      })) {
    return;
  }
  // For example, value ID 3 whose name is a GUID text becomes the entry 3 to that GUID. A value
  // that fails is skipped and the loop goes on with the next.
  for (u32 at = 0; at < ids.size(); ++at) {
    int id = 0;
    CXString name;
    int found = 0;
    _GUID method = {};
    if (ids.get(at, &id) && silently([&] {
          return definition->getStringEnumName(id, 0, &name, &found) && found &&
                 CGUIDUtils::convertStringToGUID(name, &method);
        })) {
      m_methods.put(id, method);
    }
  }
}

// Works only after bindCatalog, because getRolesList goes through checkConsistency. Without a
// server root there is nothing to do.
void CAuthenticator::createRoleDirectories() {
  CInterfacePtr<IOptionsMgr> options;
  CInterfacePtr<IOptionsMgrServer> server;
  CInterfacePtr<IPack> roles;
  unsigned count = 0;
  if (!m_root || !m_root->getOptionsMgr(&options) ||
      comFailed(options->QueryInterface(IID_IOptionsMgrServer, reinterpret_cast<void**>(&server))) ||
      !getRolesList(&roles) || comFailed(roles->countItems(&count))) {
    return;
  }
  for (unsigned index = 0; index < count; ++index) {
    CInterfacePtr<IPack> role;
    CXString uniqueID;
    // The first failure ends the loop, so the roles after it get no directory in this run.
    if (comFailed(roles->getIndPack(index, &role)) || comFailed(role->getString(kUniqueIDKey, &uniqueID)) ||
        comFailed(server->createRoleDirectory(uniqueID))) {
      return;
    }
  }
}

void CAuthenticator::assureDepartments() {
  CInterfacePtr<CAllCategoriesItemCollection> categories;
  int id = 0;
  // A found path means there is nothing to create. A failed lookup is the ordinary case in a
  // catalog without departments, which is why initialize runs this silenced.
  if (!m_catalog->getAllCategoriesItemCollection(&categories) ||
      categories->getCategoryTreeItemIDByPath(CXString(kDepartmentsPath), &id)) {
    return;
  }
  CInterfacePtr<CCategoryItem> deepest;
  categories->createCategoryItems(nullptr, CXString(), CXString(kDepartmentsPath), &deepest);
}

// ---- Binding

int CAuthenticator::checkConsistency(IDatabase**, CCatalog** catalog) {
  *catalog = nullptr;
  // The reference is added while the lock is held, so a close() on another thread can drop
  // m_catalog afterwards without taking the catalog from the caller.
  tMainGuard guard(m_lock);
  if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
  if (!m_catalog) return uerNoError(kuaErrUsersCatalogUnavailable);
  *catalog = static_cast<CCatalog*>(m_catalog);
  (*catalog)->AddRef();
  return 1;
}

// May run more than once, from hasClosed and again from OnFinalRelease: the second time m_catalog
// is null, no listener is unregistered and the result is still 1.
int CAuthenticator::close() {
  m_cache.clearUserContextDataCache();
  // Declared outside the block so that it is destroyed after the guard has released the lock.
  CInterfacePtr<CCatalog> dropped;
  {
    tMainGuard guard(m_lock);
    if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
    if (m_catalog) {
      CClosingListener::unregisterAll();
      CTableItemsListener::unregisterAll();
    }
    // Let go of after the lock: the catalog's last release takes its own.
    dropped = m_catalog;
    m_catalog = nullptr;
    // The value IDs belong to the catalog just dropped and mean nothing without it.
    m_methods.clear();
  }
  return 1;
}

void CAuthenticator::OnFinalRelease() {
  close();
  {
    tMainGuard guard(m_lock);
    userDisplayNameCache().clear();
  }
  COrvanTarget::OnFinalRelease();
}

// Ends the binding for good, since bindCatalog is called only from initialize.
int CAuthenticator::hasClosed(long long, int32) { return close(); }

int CAuthenticator::getSessionUID(_GUID* uid) {
  *uid = m_sessionUID;
  return 1;
}

int CAuthenticator::isSimpleMode(int* simple) {
  *simple = 0;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CAllCategoriesItemCollection> categories;
  if (!checkConsistency(nullptr, &catalog) || !catalog->getAllCategoriesItemCollection(&categories)) return 0;
  // Only the existence of the category counts; the ID is not used. A failed lookup therefore means
  // "not simple" with success, while 0 is returned when the catalog or its categories cannot be
  // reached.
  int id = 0;
  *simple = silently([&] { return categories->getCategoryTreeItemIDByPath(CXString(kSimpleModePath), &id); });
  return 1;
}

// *list is set only after the last role, so a failure halfway leaves it null and not partly
// filled.
int CAuthenticator::getRolesList(IPack** list) {
  *list = nullptr;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CAllCategoriesItemCollection> categories;
  CInterfacePtr<IPack> roles;
  int rolesID = 0;
  if (!checkConsistency(nullptr, &catalog)) return 0;
  tMainGuard guard(m_lock);
  if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
  if (!catalog->getAllCategoriesItemCollection(&categories) ||
      !categories->getCategoryTreeItemIDByPath(CXString(kRolesCategory), &rolesID) ||
      comFailed(createListPackInstance(&roles))) {
    return 0;
  }
  CInterfacePtr<CCategoryItem> role;
  // A null role with success gives an empty list, not an error.
  if (!categories->getFirstChildCategoryItem(rolesID, &role)) return 0;
  while (role) {
    CXString name;
    CXString uniqueID;
    CInterfacePtr<IPack> entry;
    int id = 0;
    if (!role->getStringValue(g_fidCategoryName, &name) || !role->getID(nullptr, &id)) return 0;
    // For a role "Editors" the entry gets 'DNam' "Editors" and as 'UnID' the text "R:", the
    // built-in method's GUID, ":" and "Editors".
    createUniqueRoleID(name, &uniqueID);
    if (comFailed(createPackInstance(&entry)) || comFailed(entry->putString(kDisplayNameKey, name)) ||
        comFailed(entry->putString(kUniqueIDKey, uniqueID)) || comFailed(roles->appendPack(entry))) {
      return 0;
    }
    // The next sibling goes to a pointer of its own, so the current role is held until the
    // assignment replaces it.
    CInterfacePtr<CCategoryItem> next;
    if (!categories->getNextSiblingCategoryItem(id, &next)) return 0;
    role = next;
  }
  *list = roles.detach();
  return 1;
}

// ---- Listeners

int CAuthenticator::registerUpdateInterface(const _GUID& iid, IUnknown* listener) {
  if (!(iid == IID_IUserManagementListener)) return 0;
  return CUpdateSource::_registerUpdateInterface(this, g_UpdateSourceList, iid, listener);
}

int CAuthenticator::unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) {
  if (!(iid == IID_IUserManagementListener)) return 0;
  return CUpdateSource::_unregisterUpdateInterface(this, g_UpdateSourceList, iid, listener);
}

tResultCode CAuthenticator::XIUpdateSource::registerUpdateInterface(const _GUID& iid, IUnknown* listener) {
  // Supplies pThis, the authenticator that contains this interface part; the method then only
  // turns its 1 or 0 into a result code.
  ORVAN_METHOD_PROLOGUE(CAuthenticator, IUpdateSource);
  return pThis->registerUpdateInterface(iid, listener) ? kcomSuccess : kcomFailure;
}

tResultCode CAuthenticator::XIUpdateSource::unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) {
  ORVAN_METHOD_PROLOGUE(CAuthenticator, IUpdateSource);
  return pThis->unregisterUpdateInterface(iid, listener) ? kcomSuccess : kcomFailure;
}

int CAuthenticator::roleUpdated(const CXString& roleName) {
  m_userManagementSource.notifyRoleUpdated(this, roleName);
  return 1;
}

// Roles, their properties and departments are categories: any change may
// change what a cached login is allowed.
int CAuthenticator::tableItemAdded(long long, int32, int32) { return m_cache.clearUserContextDataCache(); }
// Which fields changed makes no difference. One role may be shared by many logins, so the whole
// cache goes, and with it the password digests: the next login of a user runs the full password
// check again.
int CAuthenticator::tableItemUpdated(long long, int32, int32, const CStdSet<_GUID>&) {
  return m_cache.clearUserContextDataCache();
}
int CAuthenticator::tableItemDeleted(long long, int32, int32) { return m_cache.clearUserContextDataCache(); }
