// SetKeepingStore: the recording options store of the tests
// (RecordingOptionsStore.h) that also keeps the collection sets of the user
// and of the server, as the multi-catalog collection's saved lists write
// and read them, with real options folders below a folder of the test, and
// gives the user's record filter sets.

#ifndef VELMORACOMPONENTS_TESTS_SET_KEEPING_STORE_H
#define VELMORACOMPONENTS_TESTS_SET_KEEPING_STORE_H

#include <filesystem>
#include <string>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IFileRef.h"
#include "IOptionsMgrServer.h"
#include "IPack.h"
#include "RecordingOptionsStore.h"
#include "comsComponentsFactory.h"

inline constexpr unsigned kSetKeepingStoreName = "SNam"_4cc;
inline constexpr unsigned kSetKeepingStoreList = "Cols"_4cc;

// The recording store that also keeps the collection sets of the user
// ('Cols' below any user path) and of the server ("/SSET/Cols") as a store
// would, and gives real "Server" and "User" options folders below `root`.
class SetKeepingStore : public RecordingOptionsStore, public IOptionsMgrServer {
 public:
  SetKeepingStore() {
    createListPackInstance(&userSets);
    createListPackInstance(&serverSets);
    createListPackInstance(&filterSets);
  }

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid != IID_IOptionsMgrServer) return RecordingOptionsStore::QueryInterface(iid, out);
    *out = static_cast<IOptionsMgrServer*>(this);
    return kcomSuccess;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }

  tResultCode loadOptionsPack(const CXString& path, IPack** pack) override {
    const std::string text = path.getCharBuf();
    if (text.size() >= 5 && text.compare(text.size() - 5, 5, "/RecF") == 0) {
      return text.rfind("/SSET/", 0) == 0 ? createListPackInstance(pack) : filterSets->createCopy(pack);
    }
    IPack* const list = listAt(path, "/Cols");
    return list ? list->createCopy(pack) : RecordingOptionsStore::loadOptionsPack(path, pack);
  }
  tResultCode newUserSetFromPack(int key, const CXString& name, int toServer, IPack* pack) override {
    CInterfacePtr<IPack> set;
    if (unsigned(key) != kSetKeepingStoreList || comFailed(pack->createCopy(&set)) ||
        comFailed(set->putString(kSetKeepingStoreName, name))) {
      return kcomFailure;
    }
    return (toServer ? serverSets : userSets)->appendPack(set);
  }
  // Replaces the set that `pack` names.
  tResultCode saveOptionsPack(const CXString& path, IPack* pack) override {
    IPack* const list = listAt(path, "/Cols/");
    CXString name;
    unsigned index = 0;
    if (failSaves || !list || comFailed(pack->getString(kSetKeepingStoreName, &name)) || !find(list, name, &index)) {
      return kcomFailure;
    }
    return comFailed(list->deleteIndItem(index)) ? kcomFailure : list->insertPack(index, pack);
  }
  tResultCode deleteUserSet(int, const CXString& name) override {
    for (IPack* list : {static_cast<IPack*>(userSets), static_cast<IPack*>(serverSets)}) {
      unsigned index = 0;
      if (find(list, name, &index)) return list->deleteIndItem(index);
    }
    return kcomFailure;
  }

  tResultCode getOptionsFileRef(const CXString&, const CXString&, int server, IFileRef** ref) override {
    const std::string folder = root + (server ? "/Server" : "/User");
    std::filesystem::create_directories(folder);
    const CXString path(folder.c_str());
    CInterfacePtr<IFileRef> made;
    if (comFailed(createFileRefInstance(&made)) || comFailed(made->setNativePath(&path))) return kcomFailure;
    *ref = made.detach();
    return kcomSuccess;
  }
  tResultCode close() override { return kcomSuccess; }
  tResultCode mergeSharedSetsFromPath(const CXString&, tHandleDuplicatesMode) override { return kcomNotImplemented; }
  tResultCode mergeSharedSetsFromPack(IPack*, tHandleDuplicatesMode) override { return kcomNotImplemented; }
  tResultCode duplicateUser(const CXString&, const CXString&) override { return kcomNotImplemented; }
  tResultCode deleteUser(const CXString&) override { return kcomNotImplemented; }
  tResultCode createRoleDirectory(const CXString&) override { return kcomNotImplemented; }
  tResultCode deleteRoleDirectory(const CXString&) override { return kcomNotImplemented; }
  tResultCode renameRoleDirectory(const CXString&, const CXString&) override { return kcomNotImplemented; }
  tResultCode setUserSettings(IUserInfo*, const CXString&, IPack*) override { return kcomNotImplemented; }
  tResultCode backup(IFileRef*, const CXString&) override { return kcomNotImplemented; }

  // The set named `name` of either list, or null.
  CInterfacePtr<IPack> set(const char* name) {
    CInterfacePtr<IPack> found;
    for (IPack* list : {static_cast<IPack*>(userSets), static_cast<IPack*>(serverSets)}) {
      unsigned index = 0;
      if (find(list, CXString(name), &index)) list->getIndPack(index, &found);
    }
    return found;
  }

  std::string root;
  bool failSaves = false;
  CInterfacePtr<IPack> userSets;
  CInterfacePtr<IPack> serverSets;
  // The user's record filter sets ('RecF'); the server has none.
  CInterfacePtr<IPack> filterSets;

 private:
  // The list that `path` names: "/SSET" or a user path, then `tail`.
  IPack* listAt(const CXString& path, const std::string& tail) {
    const std::string text = path.getCharBuf();
    const size_t at = text.find(tail);
    if (at == std::string::npos || (tail == "/Cols" && at + tail.size() != text.size())) return nullptr;
    return text.rfind("/SSET/", 0) == 0 ? static_cast<IPack*>(serverSets) : static_cast<IPack*>(userSets);
  }
  static bool find(IPack* list, const CXString& name, unsigned* index) {
    unsigned count = 0;
    list->countItems(&count);
    for (unsigned i = 0; i < count; ++i) {
      CInterfacePtr<IPack> set;
      CXString found;
      if (!comFailed(list->getIndPack(i, &set)) && !comFailed(set->getString(kSetKeepingStoreName, &found)) &&
          found == name) {
        *index = i;
        return true;
      }
    }
    return false;
  }
};

#endif  // VELMORACOMPONENTS_TESTS_SET_KEEPING_STORE_H
