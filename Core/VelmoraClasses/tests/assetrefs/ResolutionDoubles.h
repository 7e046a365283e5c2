// Store modules that make references of the test store's assets and find
// them again, for the tests of reference making and resolution: files by
// their path below the store's root, members inside a container (an
// in-asset store, whose references are the member's name and which gives
// the container as host), and URL resources by their URL. Each counts the accesses its references found;
// `modes` keeps the modes IAssetStore3 was given when the module answers
// it, and an emptied `reachable` makes every reference fail.

#ifndef VELMORA_CLASSES_TESTS_RESOLUTION_DOUBLES_H
#define VELMORA_CLASSES_TESTS_RESOLUTION_DOUBLES_H

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "IAssetStore.h"
#include "assetrefs/AssetReferenceDoubles.h"
#include "uStringUtils.h"

class ResolvingStoreModule;

// A reference whose access is the file its bytes name.
class ResolvingRef : public TestStoreRef {
 public:
  ResolvingRef(ResolvingStoreModule* module, std::string bytes);
  tResultCode getAccess(int interactive, IAssetAccess* container, IAssetAccess** access) override;

 private:
  ResolvingStoreModule* const m_module;
};

class ResolvingStoreModule : public RefStoreModule, public IAssetStore3, public IAssetStoreInAsset {
 public:
  enum tKind { kFiles, kMembers, kLinks };
  ResolvingStoreModule(TestAssetStore* store, tKind kind, tRefStoreTraits traits, bool answersModes = false)
      : RefStoreModule(store, std::move(traits)), kind(kind), answersModes(answersModes), m_store(store) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IAssetStore3 && answersModes) *out = static_cast<IAssetStore3*>(this);
    if (iid == IID_IAssetStoreInAsset && kind == kMembers) *out = static_cast<IAssetStoreInAsset*>(this);
    if (!*out) return RefStoreModule::QueryInterface(iid, out);
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return RefStoreModule::AddRef(); }
  u32 Release() override { return RefStoreModule::Release(); }

  tResultCode canCreateAssetRef() override { return kcomSuccess; }
  // Files: the path below the root of a file access.
  tResultCode createAssetRef(IAssetAccess* access, IAssetRef** ref) override {
    *ref = nullptr;
    CInterfacePtr<IURLAssetAccess> link;
    CXString url;
    if (kind == kLinks) {
      if (access->QueryInterface(IID_IURLAssetAccess, reinterpret_cast<void**>(&link)) != kcomSuccess ||
          link->getURL(&url) != kcomSuccess)
        return kcomFailure;
      *ref = new ResolvingRef(this, url.getUTF8String());
      return kcomSuccess;
    }
    const std::string path = pathOf(access);
    if (kind != kFiles || path.rfind(m_store->root + "/", 0) != 0) return kcomFailure;
    *ref = new ResolvingRef(this, path.substr(m_store->root.size() + 1));
    return kcomSuccess;
  }
  tResultCode createAssetRef(IAssetAccess* access, int mode, IAssetRef** ref) override {
    {
      // Several threads may make references at once.
      const std::lock_guard<std::mutex> guard(m_modesLock);
      modes.push_back(mode);
    }
    return createAssetRef(access, ref);
  }
  // Members: the name of an access inside a host, which is handed out.
  tResultCode createAssetRef(IAssetAccess* access, IAssetRef** ref, IAssetAccess** host) override {
    *ref = nullptr;
    *host = nullptr;
    CInterfacePtr<IAssetAccessInAsset> member;
    unsigned short* name = nullptr;
    if (access->QueryInterface(IID_IAssetAccessInAsset, reinterpret_cast<void**>(&member)) != kcomSuccess ||
        access->getNameInContainer(&name) != kcomSuccess || member->getHostAssetAccess(host) != kcomSuccess)
      return kcomFailure;
    *ref = new ResolvingRef(this, CXString(name).getUTF8String());
    uStringDispose(name);
    return kcomSuccess;
  }
  tResultCode createAssetRefFromStream(IDataStream* stream, IAssetRef** ref) override {
    ResolvingRef* const made = new ResolvingRef(this, std::string());
    if (comFailed(made->loadFromStream(stream))) {
      made->Release();
      return kcomFailure;
    }
    *ref = made;
    return kcomSuccess;
  }
  tResultCode browseForAsset(unsigned int, unsigned short*, IAssetAccess*, int*, IAssetAccess**) override {
    return kcomNotImplemented;
  }
  tResultCode browseForMultipleAssets(unsigned int, unsigned short*, IAssetAccess*, int*,
                                      IAssetAccessCollection**) override {
    return kcomNotImplemented;
  }
  tResultCode canBrowseForAsset(unsigned int, IAssetAccess*) override { return 1; }
  tResultCode canBrowseForMultipleAssets(unsigned int, IAssetAccess*) override { return 1; }
  tResultCode openAssetParser(IAssetAccess*, IAssetParser**) override { return kcomNotImplemented; }

  // The access of `bytes`, inside `container` for members.
  tResultCode find(const std::string& bytes, IAssetAccess* container, IAssetAccess** access) {
    *access = nullptr;
    ++found;
    if (!reachable) return kcomFailure;
    if (kind == kLinks) {
      TestURLAccess* const made = TestURLAccess::create(m_store);
      if (container || made->setURL(CXString(bytes.c_str())) != kcomSuccess) {
        made->Release();
        return kcomFailure;
      }
      *access = static_cast<IAssetAccess*>(made);
      return kcomSuccess;
    }
    if (kind == kFiles) {
      const std::string path = m_store->root + "/" + bytes;
      if (container || !std::filesystem::exists(path)) return kcomFailure;
      *access = TestFileAccess::create(m_store, path);
      return kcomSuccess;
    }
    const std::string path = pathOf(container) + "/" + bytes;
    if (!container || !std::filesystem::exists(path)) return kcomFailure;
    *access = TestFileAccess::create(m_store, path, TestFileAccess::kEntry);
    return kcomSuccess;
  }

  const tKind kind;
  const bool answersModes;
  std::vector<int> modes;
  std::atomic<int> found{0};
  bool reachable = true;

 private:
  std::mutex m_modesLock;

  static std::string pathOf(IAssetAccess* access) {
    CInterfacePtr<IUnixFileAssetAccess> file;
    unsigned short* units = nullptr;
    if (!access || access->QueryInterface(IID_IUnixFileAssetAccess, reinterpret_cast<void**>(&file)) != kcomSuccess ||
        file->getPathname(&units) != kcomSuccess)
      return std::string();
    const std::string path = CXString(units).getUTF8String();
    uStringDispose(units);
    return path;
  }

  TestAssetStore* const m_store;
};

inline ResolvingRef::ResolvingRef(ResolvingStoreModule* module, std::string bytes)
    : TestStoreRef(&module->traits, std::move(bytes)), m_module(module) {}

inline tResultCode ResolvingRef::getAccess(int, IAssetAccess* container, IAssetAccess** access) {
  return m_module->find(bytes, container, access);
}

#endif  // VELMORA_CLASSES_TESTS_RESOLUTION_DOUBLES_H
