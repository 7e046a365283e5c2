// The reference-making stores of the asset object's tests (ReferenceStores.h).

#include "ReferenceStores.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>

#include "AssetStoreStub.h"
#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "CXString.h"
#include "ComponentCategories.h"
#include "IAssetAccess.h"
#include "IAssetProcessor.h"
#include "IAssetRef.h"
#include "IAssetStore.h"
#include "IDataStream.h"
#include "IPlugInModule.h"
#include "IRemoteHandler.h"
#include "ModuleIdentity.h"
#include "comsComponentsFactory.h"
#include "uStringUtils.h"

namespace {

enum tStoreKind { kTypedFiles, kPlainFiles, kPages, kProcessor };

struct tStore {
  _GUID classID;
  tStoreKind kind;
  const char* name;
};

constexpr std::array<tStore, 4> g_stores = {{
    {kFileRefStore, kTypedFiles, "Reference File Store"},
    {kSecondFileRefStore, kPlainFiles, "Second Reference File Store"},
    {kPageRefStore, kPages, "Reference Page Store"},
    {kRefProcessor, kProcessor, "Reference Processor"},
}};

// {6E1B0C55-3D84-4F9A-A7E2-0B5C19D4E863}: the library's own accesses,
// which tell what they are.
inline constexpr _GUID IID_IReferenceStoreAsset = {
    0x6E1B0C55, 0x3D84, 0x4F9A, {0xA7, 0xE2, 0x0B, 0x5C, 0x19, 0xD4, 0xE8, 0x63}};

class IReferenceStoreAsset : public IUnknown {
 public:
  // The file's path, or the host's path for a page.
  virtual std::string path() = 0;
  // 0 for a file.
  virtual unsigned page() = 0;
  virtual IAssetAccess* host() = 0;

 protected:
  ~IReferenceStoreAsset() = default;
};

#define REFERENCE_STORES_NOT_PROVIDED \
  { return kcomNotImplemented; }

tResultCode newText(const std::string& text, unsigned short** out) {
  return CXString(text.c_str()).getNewUString(out) ? kcomSuccess : kcomFailure;
}

std::string lastComponent(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A file of a path, or page `page` (from 1) of the file `host`.
class CReferenceAsset : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CReferenceAsset(std::string path, unsigned page, IAssetAccess* host) : m_path(std::move(path)), m_page(page) {
    increaseModuleUsage(__FILE__, __LINE__);
    m_host = host;
  }
  ~CReferenceAsset() override { decreaseModuleUsage(__FILE__, __LINE__); }

  static tResultCode make(std::string path, unsigned page, IAssetAccess* host, IAssetAccess** out) {
    CReferenceAsset* const made = new (std::nothrow) CReferenceAsset(std::move(path), page, host);
    if (!made) return kcomFailure;
    const tResultCode handed = made->ExternalQueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(out));
    made->ExternalRelease();
    return handed;
  }

  // A page answers neither of the file's interfaces, a file not the page's.
  tResultCode queryInterface(const _GUID& iid, void** out) {
    if ((m_page && iid == IID_IUnixFileAssetAccess) || (!m_page && iid == IID_IAssetAccessInAsset)) {
      *out = nullptr;
      return kcomNoInterface;
    }
    return ExternalQueryInterface(iid, out);
  }

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccess, IAssetAccess)
  tResultCode getNameInContainer(unsigned short** name) override {
    ORVAN_METHOD_PROLOGUE(CReferenceAsset, IAssetAccess);
    return newText(pThis->m_page ? "page " + std::to_string(pThis->m_page) : lastComponent(pThis->m_path), name);
  }
  tResultCode getMacFileInfo(unsigned short**, unsigned short**) override REFERENCE_STORES_NOT_PROVIDED;
  tResultCode getFileNameExtension(unsigned short** extension) override {
    ORVAN_METHOD_PROLOGUE(CReferenceAsset, IAssetAccess);
    const std::string name = lastComponent(pThis->m_path);
    const size_t dot = name.rfind('.');
    if (pThis->m_page || dot == std::string::npos) return kcomFailure;
    return newText(name.substr(dot + 1), extension);
  }
  tResultCode deleteAsset() override {
    ORVAN_METHOD_PROLOGUE(CReferenceAsset, IAssetAccess);
    return pThis->m_page || unlink(pThis->m_path.c_str()) != 0 ? kcomFailure : kcomSuccess;
  }
  tResultCode getContainer(IAssetAccess** container) override {
    ORVAN_METHOD_PROLOGUE(CReferenceAsset, IAssetAccess);
    *container = nullptr;
    if (pThis->m_page) {
      pThis->m_host->AddRef();
      *container = pThis->m_host;
      return kcomSuccess;
    }
    const size_t slash = pThis->m_path.rfind('/');
    if (slash == std::string::npos || pThis->m_path == "/") return 1;
    return make(slash ? pThis->m_path.substr(0, slash) : "/", 0, nullptr, container);
  }
  int hasDataStream() override {
    ORVAN_METHOD_PROLOGUE(CReferenceAsset, IAssetAccess);
    struct stat status;
    return pThis->m_page || (stat(pThis->m_path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) ? 0 : 1;
  }
  tResultCode getDataStream(int, IDataStream**) override REFERENCE_STORES_NOT_PROVIDED;
  tResultCode openAssetParser(IAssetParser**) override REFERENCE_STORES_NOT_PROVIDED;
  tResultCode createRelatedAsset(_GUID, int, IAssetAccess*, IAssetAccess**) override REFERENCE_STORES_NOT_PROVIDED;
  tResultCode isSameAsset(IAssetAccess* other, int* same) override {
    ORVAN_METHOD_PROLOGUE(CReferenceAsset, IAssetAccess);
    CInterfacePtr<IReferenceStoreAsset> asset;
    *same = other && other->QueryInterface(IID_IReferenceStoreAsset, reinterpret_cast<void**>(&asset)) == 0 &&
            asset->path() == pThis->m_path && asset->page() == pThis->m_page;
    return kcomSuccess;
  }
  tResultCode copyFrom(IAssetAccess*) override REFERENCE_STORES_NOT_PROVIDED;
  tResultCode getRsrcStream(int, IDataStream**) override REFERENCE_STORES_NOT_PROVIDED;
  tResultCode getAssetDates(unsigned int* created, unsigned int* modified) override {
    ORVAN_METHOD_PROLOGUE(CReferenceAsset, IAssetAccess);
    struct stat status;
    if (stat(pThis->m_path.c_str(), &status) != 0) return kcomFailure;
    *created = unsigned(status.st_ctime);
    *modified = unsigned(status.st_mtime);
    return kcomSuccess;
  }
  tResultCode showInContainer() override REFERENCE_STORES_NOT_PROVIDED;
  // A file's sibling of that name, when there is one.
  tResultCode findRelatedAssetByName(_GUID, unsigned short* name, IAssetAccess*, IAssetAccess** related) override {
    ORVAN_METHOD_PROLOGUE(CReferenceAsset, IAssetAccess);
    const size_t slash = pThis->m_path.rfind('/');
    if (pThis->m_page || !name || slash == std::string::npos) return kcomFailure;
    const std::string sibling = pThis->m_path.substr(0, slash + 1) + CXString(name).getUTF8String();
    struct stat status;
    if (stat(sibling.c_str(), &status) != 0) return kcomFailure;
    return make(sibling, 0, nullptr, related);
  }
  ORVAN_END_INTERFACE_PART(IAssetAccess)

  ORVAN_BEGIN_INTERFACE_PART(IUnixFileAssetAccess, IUnixFileAssetAccess)
  tResultCode getPathname(unsigned short** path) override {
    ORVAN_METHOD_PROLOGUE(CReferenceAsset, IUnixFileAssetAccess);
    return newText(pThis->m_path, path);
  }
  tResultCode setPathname(unsigned short* path) override {
    ORVAN_METHOD_PROLOGUE(CReferenceAsset, IUnixFileAssetAccess);
    pThis->m_path = CXString(path).getUTF8String();
    return kcomSuccess;
  }
  ORVAN_END_INTERFACE_PART(IUnixFileAssetAccess)

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccessInAsset, IAssetAccessInAsset)
  tResultCode getHostAssetAccess(IAssetAccess** out) override {
    ORVAN_METHOD_PROLOGUE(CReferenceAsset, IAssetAccessInAsset);
    pThis->m_host->AddRef();
    *out = pThis->m_host;
    return kcomSuccess;
  }
  ORVAN_END_INTERFACE_PART(IAssetAccessInAsset)

  ORVAN_BEGIN_INTERFACE_PART(IReferenceStoreAsset, IReferenceStoreAsset)
  std::string path() override {
    ORVAN_METHOD_PROLOGUE(CReferenceAsset, IReferenceStoreAsset);
    return pThis->m_path;
  }
  unsigned page() override {
    ORVAN_METHOD_PROLOGUE(CReferenceAsset, IReferenceStoreAsset);
    return pThis->m_page;
  }
  IAssetAccess* host() override {
    ORVAN_METHOD_PROLOGUE(CReferenceAsset, IReferenceStoreAsset);
    return pThis->m_host;
  }
  ORVAN_END_INTERFACE_PART(IReferenceStoreAsset)

 private:
  std::string m_path;
  const unsigned m_page;
  CInterfacePtr<IAssetAccess> m_host;
};

ORVAN_BEGIN_INTERFACE_MAP(CReferenceAsset, COrvanTarget)
ORVAN_INTERFACE_PART(CReferenceAsset, IID_IAssetAccess, IAssetAccess)
ORVAN_INTERFACE_PART(CReferenceAsset, IID_IUnixFileAssetAccess, IUnixFileAssetAccess)
ORVAN_INTERFACE_PART(CReferenceAsset, IID_IAssetAccessInAsset, IAssetAccessInAsset)
ORVAN_INTERFACE_PART(CReferenceAsset, IID_IReferenceStoreAsset, IReferenceStoreAsset)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CReferenceAsset, IAssetAccess, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CReferenceAsset, IUnixFileAssetAccess, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CReferenceAsset, IAssetAccessInAsset, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CReferenceAsset, IReferenceStoreAsset, queryInterface)

// A reference of one of the stores: a path, or a page number whose file is
// the container it resolves in.
class CReference : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CReference(const tStore& store, std::string bytes) : m_store(store), m_bytes(std::move(bytes)) {
    increaseModuleUsage(__FILE__, __LINE__);
  }
  ~CReference() override { decreaseModuleUsage(__FILE__, __LINE__); }

  static tResultCode make(const tStore& store, std::string bytes, IAssetRef** out) {
    CReference* const made = new (std::nothrow) CReference(store, std::move(bytes));
    if (!made) return kcomFailure;
    const tResultCode handed = made->ExternalQueryInterface(IID_IAssetRef, reinterpret_cast<void**>(out));
    made->ExternalRelease();
    return handed;
  }

  tResultCode queryInterface(const _GUID& iid, void** out) {
    if (iid == IID_IAssetRef4 && m_store.kind != kTypedFiles) {
      *out = nullptr;
      return kcomNoInterface;
    }
    return ExternalQueryInterface(iid, out);
  }

  ORVAN_BEGIN_INTERFACE_PART(IAssetRef, IAssetRef)
  tResultCode isSameAsset(IAssetRef*, tAssetResolvingMode, int*) override REFERENCE_STORES_NOT_PROVIDED;
  tResultCode getAssetStoreCLSID(_GUID* classID) override {
    ORVAN_METHOD_PROLOGUE(CReference, IAssetRef);
    *classID = pThis->m_store.classID;
    return kcomSuccess;
  }
  tResultCode saveToStream(IDataStream* stream) override {
    ORVAN_METHOD_PROLOGUE(CReference, IAssetRef);
    return stream->write(pThis->m_bytes.data(), pThis->m_bytes.size());
  }
  tResultCode loadFromStream(IDataStream*) override REFERENCE_STORES_NOT_PROVIDED;
  tResultCode getDisplayString(unsigned short**, unsigned short**) override REFERENCE_STORES_NOT_PROVIDED;
  tResultCode getAccess(int, IAssetAccess* container, IAssetAccess** access) override {
    ORVAN_METHOD_PROLOGUE(CReference, IAssetRef);
    if (pThis->m_store.kind != kPages) return CReferenceAsset::make(pThis->m_bytes, 0, nullptr, access);
    CInterfacePtr<IReferenceStoreAsset> document;
    if (!container || container->QueryInterface(IID_IReferenceStoreAsset, reinterpret_cast<void**>(&document)) != 0)
      return kcomFailure;
    return CReferenceAsset::make(document->path(), unsigned(std::stoul(pThis->m_bytes)), container, access);
  }
  ORVAN_END_INTERFACE_PART(IAssetRef)

  ORVAN_BEGIN_INTERFACE_PART(IAssetRef4, IAssetRef4)
  tResultCode getAssetType(_GUID* type) override {
    *type = kFileAssetType;
    return kcomSuccess;
  }
  ORVAN_END_INTERFACE_PART(IAssetRef4)

 private:
  const tStore& m_store;
  const std::string m_bytes;
};

ORVAN_BEGIN_INTERFACE_MAP(CReference, COrvanTarget)
ORVAN_INTERFACE_PART(CReference, IID_IAssetRef, IAssetRef)
ORVAN_INTERFACE_PART(CReference, IID_IAssetRef4, IAssetRef4)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CReference, IAssetRef, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CReference, IAssetRef4, queryInterface)

std::string bytesOf(IDataStream* stream) {
  u64 size = 0;
  std::string bytes;
  if (stream->getSize(&size) != 0 || size > 4096) return bytes;
  bytes.resize(size);
  if (stream->setPos(0) != 0 || (size && stream->read(bytes.data(), size) != 0)) bytes.clear();
  return bytes;
}

class CReferenceStore : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  explicit CReferenceStore(const tStore& store) : m_store(store) { increaseModuleUsage(__FILE__, __LINE__); }
  ~CReferenceStore() override { decreaseModuleUsage(__FILE__, __LINE__); }

  tResultCode queryInterface(const _GUID& iid, void** out) {
    const bool pages = m_store.kind == kPages;
    const bool processor = m_store.kind == kProcessor;
    if ((iid == IID_IAssetStore3 && m_store.kind != kTypedFiles) || (iid == IID_IAssetStoreInAsset && !pages) ||
        (processor && (iid == IID_IAssetStore || iid == IID_IRemoteHandler || iid == IID_IRemoteHandler2)) ||
        (iid == IID_IAssetProcessor && !processor)) {
      *out = nullptr;
      return kcomNoInterface;
    }
    return ExternalQueryInterface(iid, out);
  }

  // A file reference of an access with a path.
  tResultCode fileReference(IAssetAccess* access, IAssetRef** ref) {
    CInterfacePtr<IUnixFileAssetAccess> file;
    unsigned short* path = nullptr;
    if (m_store.kind == kPages || !access ||
        access->QueryInterface(IID_IUnixFileAssetAccess, reinterpret_cast<void**>(&file)) != 0 ||
        file->getPathname(&path) != 0)
      return kcomFailure;
    const std::string text = CXString(path).getUTF8String();
    uStringDispose(path);
    return CReference::make(m_store, text, ref);
  }

  ORVAN_BEGIN_INTERFACE_PART(IPlugInModule, IPlugInModule)
  tResultCode initialize(IUnknown*, IOptions*) override { return kcomSuccess; }
  tResultCode getUIName(unsigned int, unsigned short** name) override {
    ORVAN_METHOD_PROLOGUE(CReferenceStore, IPlugInModule);
    return newText(pThis->m_store.name, name);
  }
  tResultCode getVersion(unsigned int* version) override {
    *version = 1;
    return kcomSuccess;
  }
  tResultCode showAboutDialog() override REFERENCE_STORES_NOT_PROVIDED;
  tResultCode hasSetup() override { return 1; }
  tResultCode showSetupDialog(int*) override REFERENCE_STORES_NOT_PROVIDED;
  ORVAN_END_INTERFACE_PART(IPlugInModule)

  ORVAN_BEGIN_INTERFACE_PART(IAssetStore, CAssetStoreStub)
  tResultCode createAssetRef(IAssetAccess* access, IAssetRef** ref) override {
    ORVAN_METHOD_PROLOGUE(CReferenceStore, IAssetStore);
    return pThis->fileReference(access, ref);
  }
  tResultCode createAssetRefFromStream(IDataStream* stream, IAssetRef** ref) override {
    ORVAN_METHOD_PROLOGUE(CReferenceStore, IAssetStore);
    const std::string bytes = bytesOf(stream);
    return bytes.empty() ? kcomFailure : CReference::make(pThis->m_store, bytes, ref);
  }
  tResultCode canCreateAssetRef() override { return kcomSuccess; }
  ORVAN_END_INTERFACE_PART(IAssetStore)

  ORVAN_BEGIN_INTERFACE_PART(IAssetStore3, IAssetStore3)
  tResultCode createAssetRef(IAssetAccess* access, int, IAssetRef** ref) override {
    ORVAN_METHOD_PROLOGUE(CReferenceStore, IAssetStore3);
    return pThis->fileReference(access, ref);
  }
  ORVAN_END_INTERFACE_PART(IAssetStore3)

  ORVAN_BEGIN_INTERFACE_PART(IAssetStoreInAsset, IAssetStoreInAsset)
  tResultCode createAssetRef(IAssetAccess* access, IAssetRef** ref, IAssetAccess** container) override {
    ORVAN_METHOD_PROLOGUE(CReferenceStore, IAssetStoreInAsset);
    CInterfacePtr<IReferenceStoreAsset> asset;
    if (!access || access->QueryInterface(IID_IReferenceStoreAsset, reinterpret_cast<void**>(&asset)) != 0 ||
        !asset->page())
      return kcomFailure;
    asset->host()->AddRef();
    *container = asset->host();
    return CReference::make(pThis->m_store, std::to_string(asset->page()), ref);
  }
  tResultCode browseForAsset(unsigned int, unsigned short*, IAssetAccess*, int*,
                             IAssetAccess**) override REFERENCE_STORES_NOT_PROVIDED;
  tResultCode browseForMultipleAssets(unsigned int, unsigned short*, IAssetAccess*, int*,
                                      IAssetAccessCollection**) override REFERENCE_STORES_NOT_PROVIDED;
  tResultCode canBrowseForAsset(unsigned int, IAssetAccess*) override { return 1; }
  tResultCode canBrowseForMultipleAssets(unsigned int, IAssetAccess*) override { return 1; }
  tResultCode openAssetParser(IAssetAccess*, IAssetParser**) override REFERENCE_STORES_NOT_PROVIDED;
  ORVAN_END_INTERFACE_PART(IAssetStoreInAsset)

  // The caller's address, "|" and the request's bytes reversed.
  ORVAN_BEGIN_INTERFACE_PART(IRemoteHandler, IRemoteHandler)
  tResultCode handleMessage(_GUID, unsigned short* address, IDataStream* request, IDataStream* answer) override {
    std::string bytes = bytesOf(request);
    const std::string text =
        (address ? CXString(address).getUTF8String() : "") + "|" + std::string(bytes.rbegin(), bytes.rend());
    return answer->write(text.data(), text.size());
  }
  ORVAN_END_INTERFACE_PART(IRemoteHandler)

  // A stream over a copy of the file whose path is the request's bytes.
  ORVAN_BEGIN_INTERFACE_PART(IRemoteHandler2, IRemoteHandler2)
  tResultCode handleOpenDataStream(_GUID, unsigned short*, IDataStream* request, int, IDataStream** stream) override {
    FILE* const file = fopen(bytesOf(request).c_str(), "rb");
    if (!file) return kcomFailure;
    CInterfacePtr<IDataStream> copy;
    std::array<char, 4096> buffer;
    tResultCode result = createMemoryStreamInstance(&copy);
    for (size_t got = 0; result == 0 && (got = fread(buffer.data(), 1, buffer.size(), file)) > 0;)
      result = copy->write(buffer.data(), unsigned(got));
    fclose(file);
    if (result == 0) result = copy->setPos(0);
    if (result == 0) *stream = copy.detach();
    return result;
  }
  ORVAN_END_INTERFACE_PART(IRemoteHandler2)

  // Writes "<source name>.processed" into the destination folder and
  // hands it out to be deleted with its server.
  ORVAN_BEGIN_INTERFACE_PART(IAssetProcessor, IAssetProcessor)
  tResultCode processAsset(IAssetAccess* source, IAssetInformation*, IPackSDK*, int, IAssetAccess* destination, int,
                           int* flag, IAssetAccess** result) override {
    unsigned short* name = nullptr;
    unsigned short* folder = nullptr;
    CInterfacePtr<IUnixFileAssetAccess> directory;
    if (!source || !destination || source->getNameInContainer(&name) != 0 ||
        destination->QueryInterface(IID_IUnixFileAssetAccess, reinterpret_cast<void**>(&directory)) != 0 ||
        directory->getPathname(&folder) != 0)
      return kcomFailure;
    const std::string path = CXString(folder).getUTF8String() + "/" + CXString(name).getUTF8String() + ".processed";
    uStringDispose(name);
    uStringDispose(folder);
    if (FILE* made = fopen(path.c_str(), "w")) {
      fclose(made);
      *flag = 1;
      return CReferenceAsset::make(path, 0, nullptr, result);
    }
    return kcomFailure;
  }
  tResultCode needsAssetAccess(int* needs) override {
    *needs = 1;
    return kcomSuccess;
  }
  ORVAN_END_INTERFACE_PART(IAssetProcessor)

  ORVAN_BEGIN_INTERFACE_PART(IReferenceStoreAccesses, IReferenceStoreAccesses)
  tResultCode newFileAccess(const char* path, IAssetAccess** access) override {
    return CReferenceAsset::make(path, 0, nullptr, access);
  }
  tResultCode newPageAccess(IAssetAccess* document, unsigned number, IAssetAccess** access) override {
    CInterfacePtr<IReferenceStoreAsset> file;
    if (!document || document->QueryInterface(IID_IReferenceStoreAsset, reinterpret_cast<void**>(&file)) != 0)
      return kcomFailure;
    return CReferenceAsset::make(file->path(), number, document, access);
  }
  ORVAN_END_INTERFACE_PART(IReferenceStoreAccesses)

 private:
  const tStore& m_store;
};

#undef REFERENCE_STORES_NOT_PROVIDED

ORVAN_BEGIN_INTERFACE_MAP(CReferenceStore, COrvanTarget)
ORVAN_INTERFACE_PART(CReferenceStore, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CReferenceStore, IID_IAssetStore, IAssetStore)
ORVAN_INTERFACE_PART(CReferenceStore, IID_IAssetStore3, IAssetStore3)
ORVAN_INTERFACE_PART(CReferenceStore, IID_IAssetStoreInAsset, IAssetStoreInAsset)
ORVAN_INTERFACE_PART(CReferenceStore, IID_IReferenceStoreAccesses, IReferenceStoreAccesses)
ORVAN_INTERFACE_PART(CReferenceStore, IID_IRemoteHandler, IRemoteHandler)
ORVAN_INTERFACE_PART(CReferenceStore, IID_IRemoteHandler2, IRemoteHandler2)
ORVAN_INTERFACE_PART(CReferenceStore, IID_IAssetProcessor, IAssetProcessor)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CReferenceStore, IPlugInModule, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CReferenceStore, IAssetStore, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CReferenceStore, IAssetStore3, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CReferenceStore, IAssetStoreInAsset, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CReferenceStore, IReferenceStoreAccesses, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CReferenceStore, IRemoteHandler, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CReferenceStore, IRemoteHandler2, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CReferenceStore, IAssetProcessor, queryInterface)

template <size_t N>
COrvanTarget* createStore() {
  return new (std::nothrow) CReferenceStore(g_stores[N]);
}

COrvanObjectFactory g_typedFiles(&createStore<0>, g_stores[0].classID, "Orvan.TestReferenceStore.1", g_stores[0].name,
                                 0, nullptr, 1, &CATID_AssetStoreModule);
COrvanObjectFactory g_plainFiles(&createStore<1>, g_stores[1].classID, "Orvan.TestReferenceStore.2", g_stores[1].name,
                                 0, nullptr, 1, &CATID_AssetStoreModule);
COrvanObjectFactory g_pages(&createStore<2>, g_stores[2].classID, "Orvan.TestReferenceStore.3", g_stores[2].name, 0,
                            nullptr, 1, &CATID_AssetStoreModule);
COrvanObjectFactory g_processor(&createStore<3>, g_stores[3].classID, "Orvan.TestReferenceStore.4", g_stores[3].name, 0,
                                nullptr, 1, &CATID_AssetStoreModule);

}  // namespace
