// The base of the preference objects (CBasePrefs.h): binding to a session,
// and the server part and user entries of the options tree.

#include "CBasePrefs.h"

#include <new>

#include "CAppEnv.h"
#include "CCthLockGuard.h"
#include "CUtils.h"
#include "CVelmora.h"
#include "CVelmoraSession.h"
#include "session/ClassLibraryErrors.h"
#include "FourCharCode.h"
#include "session/HeldReference.h"
#include "IOptionsMgr.h"
#include "IUserContext.h"
#include "IUserInfo.h"
#include "RefPack.h"
#include "scSessionContext.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kUsers = "USRS"_4cc;
constexpr unsigned kUserName = "UNam"_4cc;

// The pack at `path`; when the caller makes a missing one (`create`), its
// absence is no error.
int findPack(CVelmoraSession* session, const CXString& path, int create, IPack** pack) {
  if (!create) return CBasePrefs::getOptionsPack(session, path, pack);
  CuerSilentScope silent;
  return CBasePrefs::getOptionsPack(session, path, pack);
}

// The item `key` of `pack` read with `get`, stored in *value only when the
// read succeeds; its absence is no error.
template <class tValue>
int readItem(IPack* pack, unsigned key, tResultCode (IPack::*get)(unsigned, tValue*), tValue* value) {
  CuerSilentScope silent;
  int has = 0;
  tValue read{};
  if (!pack || comFailed(pack->hasKey(key, &has)) || !has || comFailed((pack->*get)(key, &read))) return 0;
  *value = read;
  return 1;
}

}  // namespace

CBasePrefs::CBasePrefs(const char* typeName) : CObjectHeap(typeName) {}

CBasePrefs::~CBasePrefs() { CBasePrefs::reset(); }

int CBasePrefs::outOfMemory() { return uerNoError(kOutOfMemory); }

int CBasePrefs::setModuleID(const CXString& id) {
  if (!m_moduleID) m_moduleID.reset(new (std::nothrow) CXString);
  if (!m_moduleID) return uerNoError(kOutOfMemory);
  *m_moduleID = id;
  return 1;
}

int CBasePrefs::initialize(CVelmoraSession* session, int childReference) {
  const int made = m_moduleID || setModuleID(CXString());
  if (!session) {
    if (made) clearPack();
    return made;
  }
  const int ok = made && takeModuleOfDefaultAppEnv(session);
  m_childReference = childReference;
  m_session = session;
  holdReference(session, childReference);
  if (ok) clearPack();
  return ok;
}

int CBasePrefs::takeModuleOfDefaultAppEnv(CVelmoraSession* session) {
  return session->getDefaultOptionsModule(m_moduleID.get(), &m_moduleType);
}

void CBasePrefs::reset() {
  CCthLockGuard guard(m_lock);
  if (guard.locked()) reset_locked();
}

void CBasePrefs::reset_locked() {
  clearPack();
  m_moduleID.reset();
  CVelmoraSession* const session = m_session;
  m_session = nullptr;
  if (!session) return;
  releaseReference(session, m_childReference);
}

int CBasePrefs::save() { return 1; }

int CBasePrefs::setIPack(IPack* pack) {
  if (!pack) return 0;
  m_pack = pack;
  return 1;
}

int CBasePrefs::getVelmoraSession(CVelmoraSession** session) {
  if (!m_session) return 0;
  m_session->AddRef();
  *session = m_session;
  return 1;
}

int CBasePrefs::getOptionsPack(CVelmoraSession* session, const CXString& path, IPack** pack) {
  if (session) return session->getOptionsPack(path, pack);
  IOptionsMgr* const store = CVelmora::g_pIOptionsMgr;
  return store && !comFailed(store->loadUserOptions(nullptr)) && !comFailed(store->loadOptionsPack(path, pack));
}

int CBasePrefs::getUserEntryPath(CVelmoraSession* session, CXString* path) {
  CInterfacePtr<IUserContext> context;
  getUserContext(session, &context);
  CXString uid;
  return scGetUserUID(context, &uid) && CUtils::getUserOptionsPath(uid, path);
}

int CBasePrefs::getSetOptionPath(CVelmoraSession* session, unsigned listKey, const CXString& name, int serverSet,
                                 CXString* path) {
  CXString owner("/SSET");
  CXString escaped;
  if ((!serverSet && !getUserEntryPath(session, &owner)) || !CUtils::escapeOptionsPathPart(name, &escaped)) return 0;
  *path = owner + "/" + CUtils::keyToString(listKey) + "/[SNam]:[" + escaped + "]";
  return 1;
}

int CBasePrefs::getServerPack(CVelmoraSession* session, int create, IPack** pack) {
  return findPack(session, CXString("/SSET"), create, pack) || (create && createRecPack(pack));
}

int CBasePrefs::getServerPack(int create, IPack** pack) { return getServerPack(m_session, create, pack); }

int CBasePrefs::getUserContext(CVelmoraSession* session, IUserContext** context) {
  if (session) {
    CuerSilentScope silent;
    return session->getIUserContext(context);
  }
  CInterfacePtr<IUserInfo> user;
  return scGetCurrentUserInfo(&user) && user &&
         !comFailed(user->QueryInterface(IID_IUserContext, reinterpret_cast<void**>(context)));
}

int CBasePrefs::getUserPack(CVelmoraSession* session, int create, IPack** pack) {
  CInterfacePtr<IUserContext> context;
  getUserContext(session, &context);
  CXString uid;
  return scGetUserUID(context, &uid) && getUserPackLocal(session, create, uid, pack);
}

int CBasePrefs::getUserPack(int create, IPack** pack) { return getUserPack(m_session, create, pack); }

int CBasePrefs::getUserPackLocal(CVelmoraSession* session, int create, const CXString& userUID, IPack** pack) {
  CXString path;
  CUtils::getUserOptionsPath(userUID, &path);
  if (findPack(session, path, create, pack)) return 1;
  CInterfacePtr<IPack> entry;
  if (!create || !createRecPack(&entry) || comFailed(entry->putString("UUID"_4cc, userUID))) return 0;
  *pack = entry.detach();
  return 1;
}

int CBasePrefs::setUserPack(IPack* pack) {
  CXString name;
  CInterfacePtr<IPack> root;
  CInterfacePtr<IPack> users;
  int hasUsers = 0;
  if (!pack || comFailed(pack->getString(kUserName, &name)) || name.isEmpty() ||
      !getOptionsPack(m_session, CXString("/"), &root) || comFailed(root->hasKey(kUsers, &hasUsers)) ||
      (hasUsers ? comFailed(root->getPack(kUsers, &users)) : !createListPack(&users))) {
    return 0;
  }
  unsigned count = 0;
  if (comFailed(users->countItems(&count))) return 0;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> entry;
    int named = 0;
    CXString entryName;
    if (comFailed(users->getIndPack(i, &entry)) || comFailed(entry->hasKey(kUserName, &named))) return 0;
    if (!named) continue;
    if (comFailed(entry->getString(kUserName, &entryName))) return 0;
    if (entryName.equals(name, kStringCompareIgnoreCase)) {
      if (comFailed(users->deleteIndItem(i))) return 0;
      break;
    }
  }
  const int stored = !comFailed(users->appendPack(pack)) && !comFailed(root->putPack(kUsers, users));
  // The user's lists now live below another entry.
  if (m_session) m_session->setListMemo()->noteChange();
  return stored;
}

int CBasePrefs::getOptionsMgr(CVelmoraSession* session, IOptionsMgr** manager) {
  if (session) return session->getIOptionsMgr(manager);
  IOptionsMgr* const store = CVelmora::g_pIOptionsMgr;
  if (!store) return 0;
  store->AddRef();
  *manager = store;
  return 1;
}

int CBasePrefs::createListPack(IPack** pack) { return CRefPack::createAsListPack(pack); }

int CBasePrefs::createRecPack(IPack** pack) { return CRefPack::createAsRecPack(pack); }

int CBasePrefs::getSetPackLocal(IPack* list, unsigned key, const CXString& name, int exact, IPack** pack,
                                unsigned* index) {
  CuerSilentScope silent;
  unsigned count = 0;
  if (!list || name.isEmpty() || comFailed(list->countItems(&count))) return 0;
  const tStringComparisonMode mode = exact ? kStringCompareExact : kStringCompareIgnoreCase;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> entry;
    int has = 0;
    CXString text;
    if (comFailed(list->getIndPack(i, &entry)) || comFailed(entry->hasKey(key, &has))) return 0;
    if (!has) continue;
    if (comFailed(entry->getString(key, &text))) return 0;
    if (!text.equals(name, mode)) continue;
    if (index) *index = i;
    if (pack) *pack = entry.detach();
    return 1;
  }
  return 0;
}

int CBasePrefs::getIndSetPackLocal(IPack* list, unsigned index, IPack** pack) {
  unsigned count = 0;
  return list && !comFailed(list->countItems(&count)) && index < count && !comFailed(list->getIndPack(index, pack));
}

int CBasePrefs::getStringItem(IPack* pack, unsigned key, CXString* text) {
  return readItem(pack, key, &IPack::getString, text);
}

int CBasePrefs::getLongItem(IPack* pack, unsigned key, int* value) { return readItem(pack, key, &IPack::getLong, value); }

int CBasePrefs::getBoolItem(IPack* pack, unsigned key, int* value) { return readItem(pack, key, &IPack::getBool, value); }

int CBasePrefs::getDoubleItem(IPack* pack, unsigned key, double* value) {
  return readItem(pack, key, &IPack::getDouble, value);
}

int CBasePrefs::getGUIDItem(IPack* pack, unsigned key, _GUID* value) {
  return readItem(pack, key, &IPack::getGUID, value);
}

int CBasePrefs::getPackItem(IPack* pack, unsigned key, IPack** nested) {
  return readItem(pack, key, &IPack::getPack, nested);
}
