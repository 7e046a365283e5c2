// The lost and logged-out connections of failed calls (ServerLoss.h).
// Relies on the class library's server connections, catalogs, layouts,
// collections and items (CServer.h, CCatalog.h, CLayout.h,
// CItemCollection.h, CMultiItemCollection.h, CItem.h).

#include "ServerLoss.h"

#include "BridgeErrors.h"
#include "CCatalog.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "CMultiItemCollection.h"
#include "CObjectHeap.h"
#include "CServer.h"
#include "CStdPtrSet.h"
#include "CXString.h"
#include "Catalog.h"
#include "uerErrors.h"

namespace {

int serverOfCatalog(CCatalog* catalog, CServer** server) {
  int remote = 0;
  return catalog && catalog->isRemoteCatalog(&remote) && remote && catalog->getServer(server);
}

// The server of the one open remote catalog of `catalogID`, for an item
// whose collection its catalog's closing has reset; 0 when no server, or
// more than one, has such a catalog.
int serverOfCatalogID(int catalogID, CServer** server) {
  CStdPtrSet<CCatalog*> open;
  CStdPtrSet<CCatalog*>::CIterator it;
  if (!CCatalog::getAllOpenCatalogs(0, 1, &open) || !open.iterator(&it)) return 0;
  CInterfacePtr<CCatalog> candidate;
  CInterfacePtr<CServer> found;
  while (it.next(&candidate)) {
    int id = 0;
    CInterfacePtr<CServer> its;
    if (!candidate->getID(&id) || id != catalogID || !candidate->getServer(&its)) continue;
    if (found && static_cast<CServer*>(found) != static_cast<CServer*>(its)) return 0;
    found = its;
  }
  if (!found) return 0;
  *server = found.detach();
  return 1;
}

// The server connection that `object` belongs to; 0 for an object of a
// local catalog, or one whose way to its connection is gone.
int serverOf(CObjectHeap* object, CServer** server) {
  if (auto* const connection = dynamic_cast<CServer*>(object)) {
    connection->AddRef();
    *server = connection;
    return 1;
  }
  if (auto* const multi = dynamic_cast<CMultiItemCollection*>(object)) return multi->getParent(server) && *server;
  CInterfacePtr<CCatalog> catalog;
  if (auto* const catalogObject = dynamic_cast<CCatalog*>(object)) return serverOfCatalog(catalogObject, server);
  if (auto* const layout = dynamic_cast<CLayout*>(object))
    return layout->getParent(&catalog) && serverOfCatalog(catalog, server);
  CInterfacePtr<CItemCollection> collection;
  if (auto* const item = dynamic_cast<CItem*>(object)) {
    if (item->getParent(&collection) && collection->getCatalog(&catalog)) return serverOfCatalog(catalog, server);
    int catalogID = 0;
    return item->getID(&catalogID, nullptr) && serverOfCatalogID(catalogID, server);
  }
  if (auto* const items = dynamic_cast<CItemCollection*>(object)) {
    return items->getCatalog(&catalog) && serverOfCatalog(catalog, server);
  }
  return 0;
}

// The server of the Java object's catalog ("catalog" field), for a
// collection reset by its catalog's closing.
int serverOfJavaCatalog(JNIEnv* env, jobject self, CServer** server) {
  if (!env || !self) return 0;
  const jclass type = env->GetObjectClass(self);
  const jfieldID field = env->GetFieldID(type, "catalog", "Lcom/orvan/velmora/Catalog;");
  env->DeleteLocalRef(type);
  if (!field) {
    env->ExceptionClear();
    return 0;
  }
  const jobject catalog = env->GetObjectField(self, field);
  CCatalog* native = nullptr;
  const int found = catalog && getCCatalogFromCatalog(env, catalog, &native) && serverOfCatalog(native, server);
  if (catalog) env->DeleteLocalRef(catalog);
  return found;
}

void tell(int number, const CXString& param) {
  uerResetError();
  CXString text(param);
  uerNoErrorParam(number, &text);
}

// Asks the server; 0 when the connection is logged out.
int ask(CServer* server, int* answers, CXString* address) {
  const CuerPendingErrorScope keepError;
  const CuerSilentScope silent;
  *answers = 1;
  return server->isAlive(answers) && server->getServerAddress(address);
}

}  // namespace

int jcServerAnswers(CServer* server, int* answers) {
  CXString address;
  if (!ask(server, answers, &address)) {
    tell(kjcLoggedOut, CXString());
    return 0;
  }
  if (!*answers) tell(kjcConnectionLost, address);
  return 1;
}

void jcTellServerLoss(CObjectHeap* object, JNIEnv* env, jobject self) {
  if (!object) return;
  CInterfacePtr<CServer> server;
  {
    const CuerPendingErrorScope keepError;
    const CuerSilentScope silent;
    const bool collection = dynamic_cast<CItemCollection*>(object) != nullptr;
    if ((!serverOf(object, &server) || !server) && !(collection && serverOfJavaCatalog(env, self, &server))) return;
    if (!server) return;
  }
  int answers = 1;
  jcServerAnswers(server, &answers);
}
