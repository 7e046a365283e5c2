// Catalog references (CCatalogPersistence.h): building one from a catalog,
// recognising a catalog by one, and opening the catalog one names. It
// relies on the persistence of the database clients (IPersistence.h), the
// catalog database made by its class ID and the in-process database client
// (ILocalDatabases.h) for local references, the server connection
// (CServer.h) and the connection manager's address lookup
// (IConnectionManager.h) for remote ones, and the base library's text
// protection for the password.

#include "CCatalogPersistence.h"

#include <algorithm>

#include "CCatalog.h"
#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CServer.h"
#include "CStdPtrSet.h"
#include "CUserContext.h"
#include "CVelmora.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"
#include "FourCharCode.h"
#include "IConnectionManager.h"
#include "IDatabase.h"
#include "IDatabaseClient.h"
#include "ILocalDatabases.h"
#include "IPack.h"
#include "IPersistence.h"
#include "ISetBaseObject.h"
#include "IUserInfo.h"
#include "catalogs/NewLocalCatalog.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "uscTextProtection.h"

namespace {

constexpr unsigned kOriginal = "Orig"_4cc;
constexpr unsigned kClassID = "ClID"_4cc;
constexpr unsigned kLogin = "Logi"_4cc;
constexpr unsigned kPassword = "Pass"_4cc;
constexpr unsigned kAddress = "Addr"_4cc;
constexpr unsigned kNumericAddress = "AAdr"_4cc;

// The base library's error of a user's cancel.
constexpr int kUserCancelled = 1;
// What a deciphered password may take, its terminating zero included.
constexpr int kPasswordBufferSize = 2048;

// Makes an object of `classID` as `iid`; error 32917 when it cannot be
// made.
int createClient(const _GUID& classID, const _GUID& iid, void** object) {
  COrvanCOM* const framework = comGetFramework();
  if (!framework || comFailed(framework->CoCreateInstance(classID, iid, object))) {
    *object = nullptr;
    return uerNoError(kCatalogClientNotCreated);
  }
  return 1;
}

// The persistence of the catalog's database client, and the session when
// asked for.
int clientPersistence(CCatalog* catalog, CVelmoraSession** session, IPersistence** persistence) {
  CInterfacePtr<IDatabaseClient> client;
  return catalog->checkConsistency(session, &client) &&
         succeeded(client->QueryInterface(IID_IPersistence, reinterpret_cast<void**>(persistence)));
}

// 'Orig' and 'ClID' of a reference.
int readIdentity(IPack* reference, IPack** original, _GUID* classID) {
  return succeeded(reference->getPack(kOriginal, original)) && succeeded(reference->getGUID(kClassID, classID));
}

// Whether `catalog` is the one that `original` of class `classID` names.
int names(CCatalog* catalog, IPack* original, const _GUID& classID, int* answer) {
  *answer = 0;
  CInterfacePtr<IPersistence> persistence;
  _GUID own;
  if (!clientPersistence(catalog, nullptr, &persistence) || !succeeded(persistence->getClassID(&own))) return 0;
  return !(own == classID) || succeeded(persistence->isMyPack(original, answer));
}

// ---- Building

int putPassword(IUserInfo* user, IPack* reference) {
  CXString password;
  unsigned char** text = nullptr;
  unsigned char** protectedForm = nullptr;
  if (!succeeded(user->getPassword(&password)) || !password.getAsUTF8(&text)) return 0;
  const int done =
      ommNewHdl(0, 0, &protectedForm) &&
      uscProtectStoredText(kCatalogReferencePasswordVariant, *text, int(ommGetHdlSize(text)) - 1, protectedForm) &&
      succeeded(reference->putByteArray(kPassword, *protectedForm, ommGetHdlSize(protectedForm)));
  ommDisposeHdl(text);
  if (protectedForm) ommDisposeHdl(protectedForm);
  return done;
}

int resolve(const CXString& address, CXString* numeric) {
  CInterfacePtr<IConnectionMgrServices> services;
  if (!CVelmora::g_pIConnectionManager) return uerNoError(kNotStarted);
  return succeeded(CVelmora::g_pIConnectionManager->QueryInterface(IID_IConnectionMgrServices,
                                                                   reinterpret_cast<void**>(&services))) &&
         succeeded(services->getHostAddress(address, numeric));
}

// 'Logi', 'Pass' when the password is remembered, 'Addr' and 'AAdr'.
int putLogin(CVelmoraSession* session, IPack* reference) {
  CInterfacePtr<IUserInfo> user;
  CInterfacePtr<CUserContext> context;
  CXString login;
  CXString address;
  CXString numeric;
  int remember = 0;
  return session->getIUserInfo(&user) && session->getUserContext(&context) && context->getLoginName(&login) &&
         succeeded(reference->putString(kLogin, login)) && succeeded(user->getRememberPassword(&remember)) &&
         (!remember || putPassword(user, reference)) && succeeded(user->getAddressString(&address)) &&
         succeeded(reference->putString(kAddress, address)) && resolve(address, &numeric) &&
         succeeded(reference->putString(kNumericAddress, numeric));
}

// ---- Opening

// The first local catalog of the process that `original` names, or null.
int findOpen(IPack* original, const _GUID& classID, CCatalog** catalog) {
  *catalog = nullptr;
  CStdPtrSet<CCatalog*> open;
  CStdPtrSet<CCatalog*>::CIterator it;
  if (!CCatalog::getAllOpenCatalogs(1, 0, &open) || !open.iterator(&it)) return 0;
  CInterfacePtr<CCatalog> candidate;
  while (it.next(&candidate)) {
    int mine = 0;
    if (!names(candidate, original, classID, &mine)) return 0;
    if (mine) {
      *catalog = candidate.detach();
      return 1;
    }
  }
  return 1;
}

// The catalog database that `original` describes, opened, as the
// in-process catalog client serves it.
int openLocal(IPack* original, const _GUID& classID, CCatalog** catalog) {
  CInterfacePtr<IPersistence> persistence;
  CInterfacePtr<IDatabase> database;
  CInterfacePtr<IDatabaseClient> client;
  CInterfacePtr<ISetBaseObject> base;
  if (!createClient(classID, IID_IPersistence, reinterpret_cast<void**>(&persistence)) ||
      !succeeded(persistence->loadFromPack(original)) ||
      !succeeded(persistence->QueryInterface(IID_IDatabase, reinterpret_cast<void**>(&database)))) {
    return 0;
  }
  if (createClient(CLSID_CDatabaseLocal, IID_IDatabaseClient, reinterpret_cast<void**>(&client)) &&
      succeeded(client->QueryInterface(IID_ISetBaseObject, reinterpret_cast<void**>(&base))) &&
      succeeded(base->setSingleObject(database))) {
    return newLocalCatalog(client, catalog);
  }
  // No client serves the database: nothing else would close it.
  CuerSilentScope silent;
  database->close();
  return 0;
}

// Deciphers 'Pass' into the password's text, cut to what the buffer holds.
int readPassword(IPack* reference, CXString* password) {
  unsigned size = 0;
  unsigned char** handle = nullptr;
  if (!succeeded(reference->getByteArray(kPassword, nullptr, &size)) || !ommNewHdl(size, 0, &handle)) return 0;
  char text[kPasswordBufferSize];
  int length = kPasswordBufferSize;
  const int done = succeeded(reference->getByteArray(kPassword, *handle, &size)) &&
                   uscDecryptText(kCatalogReferencePasswordVariant, handle, text, &length);
  ommDisposeHdl(handle);
  if (!done) return 0;
  text[std::min(length, kPasswordBufferSize - 1)] = '\0';
  return password->setFromUTF8(text);
}

struct tLogin {
  CXString address;
  // Tried once more when the connection to `address` fails; empty for none.
  CXString numericAddress;
  CXString login;
  CXString password;
  int remember = 0;
};

// What a remote reference says of the login. A login name or password that
// cannot be read fails here, before any connection is tried.
int readLogin(IPack* reference, tLogin* login) {
  int hasNumeric = 0;
  int hasPassword = 0;
  if (!succeeded(reference->getString(kAddress, &login->address)) ||
      !succeeded(reference->hasKey(kNumericAddress, &hasNumeric)) ||
      (hasNumeric && !succeeded(reference->getString(kNumericAddress, &login->numericAddress))) ||
      !succeeded(reference->getString(kLogin, &login->login)) ||
      !succeeded(reference->hasKey(kPassword, &hasPassword)) ||
      (hasPassword && !readPassword(reference, &login->password))) {
    return 0;
  }
  login->remember = hasPassword ? 1 : 0;
  return 1;
}

// Asks the callback for the credentials the reference lacks. An address it
// changes is the only one tried.
int askLogin(tCatalogLoginCallback callback, void* context, tLogin* login) {
  CXString address(login->address);
  if (!callback(&address, &login->login, &login->password, &login->remember, context)) {
    return uerNoError(kUserCancelled);
  }
  if (!(address == login->address)) {
    login->address = address;
    login->numericAddress = CXString();
  }
  return 1;
}

int connect(const tLogin& login, CServer** server) {
  if (CServer::openConnection(login.address, login.login, login.password, nullptr, server)) return 1;
  if (login.numericAddress.isEmpty() || uerIsUserCanceledErrorSet()) return 0;
  uerResetError();
  return CServer::openConnection(login.numericAddress, login.login, login.password, nullptr, server);
}

int rememberPassword(CServer* server, int remember) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<IUserInfo> user;
  return server->getVelmoraSession(&session) && session->getIUserInfo(&user) &&
         succeeded(user->setRememberPassword(remember));
}

// A new connection to the server of the reference, and its catalog that
// `original` describes. The connection lives on through the catalog.
int openRemote(IPack* reference, IPack* original, tCatalogLoginCallback callback, void* context, CCatalog** catalog) {
  tLogin login;
  if (!readLogin(reference, &login)) return 0;
  if (!login.login.isEmpty() && !login.remember && callback && !askLogin(callback, context, &login)) return 0;
  CInterfacePtr<CServer> server;
  int id = 0;
  if (!connect(login, &server) || (login.remember && !rememberPassword(server, login.remember))) return 0;
  if (!server->findCatalogID(original, &id)) {
    // The server's answer is no more than that it does not know the catalog.
    uerResetError();
    return uerNoError(kReferencedCatalogNotFound);
  }
  return server->openCatalog(id, catalog);
}

}  // namespace

int CCatalogPersistence::getPersistencePack(CCatalog* catalog, IPack** reference) {
  CInterfacePtr<IPack> pack;
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<IPersistence> persistence;
  CInterfacePtr<IPack> original;
  _GUID classID;
  int remote = 0;
  if (!succeeded(createRecPackInstance(&pack)) || !clientPersistence(catalog, &session, &persistence) ||
      !succeeded(persistence->saveToPack(&original)) || !succeeded(persistence->getClassID(&classID)) ||
      !succeeded(pack->putPack(kOriginal, original)) || !succeeded(pack->putGUID(kClassID, classID)) ||
      !session->isRemoteSession(&remote) || (remote && !putLogin(session, pack))) {
    return 0;
  }
  *reference = pack.detach();
  return 1;
}

int CCatalogPersistence::isCatalogPack(IPack* reference, CCatalog* catalog, int* answer) {
  *answer = 0;
  CInterfacePtr<IPack> original;
  _GUID classID;
  return readIdentity(reference, &original, &classID) && names(catalog, original, classID, answer);
}

int CCatalogPersistence::openCatalog(IPack* reference, tCatalogLoginCallback callback, void* context,
                                     CCatalog** catalog) {
  CInterfacePtr<IPack> original;
  _GUID classID;
  int remote = 0;
  if (!readIdentity(reference, &original, &classID) || !findOpen(original, classID, catalog)) return 0;
  if (*catalog) return 1;
  if (!succeeded(reference->hasKey(kAddress, &remote))) return 0;
  return remote ? openRemote(reference, original, callback, context, catalog) : openLocal(original, classID, catalog);
}
