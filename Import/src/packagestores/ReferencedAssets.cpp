#include "CReferencedAssets.h"

#include <sys/stat.h>

#include <new>
#include <string>

#include "CFileSharingInfo.h"
#include "IAssetStore.h"
#include "IMultiTypeAsset.h"
#include "IPlugInModule.h"
#include "IURLAssetAccess.h"
#include "ModuleIdentity.h"
#include "osFileSpec.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

constexpr int kErrorOutOfMemory = 1000;
constexpr char kCatalogScheme[] = "velmora://";
constexpr size_t kPathBytes = 1024;

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The innermost access behind multi-type wrappers; null when `document`
// is no wrapper.
CInterfacePtr<IAssetAccess> originalOf(IAssetAccess* document) {
  CInterfacePtr<IAssetAccess> current(document), original;
  for (;;) {
    CInterfacePtr<IMultiTypeAsset> wrapper;
    CInterfacePtr<IAssetAccess> inner;
    if (!current || current->QueryInterface(IID_IMultiTypeAsset, reinterpret_cast<void**>(&wrapper)) != kcomSuccess ||
        !wrapper || wrapper->getOriginalAsset(&inner) != kcomSuccess || !inner) {
      return original;
    }
    original = current = inner;
  }
}

bool exists(const std::string& path) {
  struct stat status;
  return !path.empty() && stat(path.c_str(), &status) == 0;
}

// The POSIX path a file link stands for: a UNC path or a volume and path
// as the file-sharing information maps them (mounted volumes included),
// else the link itself.
std::string filePathOf(const std::string& link) {
  CFileSharingInfo sharing;
  char mapped[kPathBytes] = {};
  const size_t colon = link.find(':');
  if (startsWith(link, "\\\\")) {
    if (sharing.mapToUnixPath(CXString(link.c_str()), mapped, nullptr) && exists(mapped)) return mapped;
  } else if (colon != std::string::npos && colon > 0) {
    const CXString volume(link.substr(0, colon).c_str()), path(link.substr(colon + 1).c_str());
    if (sharing.mapToUnixPath(CXString(), volume, path, mapped, nullptr) && exists(mapped)) return mapped;
  }
  return link;
}

// The file name at the end of a link: after its last ":" (not a drive
// letter's), else its last "\", else its last "/"; a link without any of
// them is a bare file name, as documents often list the files beside them.
std::string fileNameOf(const std::string& link) {
  const size_t colon = link.rfind(':');
  if (colon != std::string::npos && colon != 1) return link.substr(colon + 1);
  for (char separator : {'\\', '/'}) {
    const size_t at = link.rfind(separator);
    if (at != std::string::npos) return link.substr(at + 1);
  }
  return link;
}

bool isWebLink(const std::string& link) { return startsWith(link, "ftp://") || startsWith(link, "http://"); }

// A new access of the URL store pointed at `link`; null when no URL store
// is there (it is an optional module) or the resource cannot be reached.
CInterfacePtr<IAssetAccess> urlAccessOf(IAssetStoreMgr* manager, const CXString& link) {
  CInterfacePtr<IPlugInModule> module;
  CInterfacePtr<IAssetStore> store;
  CInterfacePtr<IAssetAccess> access;
  CInterfacePtr<IURLAssetAccess2> url;
  if (!manager || manager->getModule(CLSID_UrlStore, &module) != kcomSuccess || !module ||
      module->QueryInterface(IID_IAssetStore, reinterpret_cast<void**>(&store)) != kcomSuccess || !store ||
      store->createAssetAccess(IID_IURLAssetAccess, 0, &access) != kcomSuccess || !access ||
      access->QueryInterface(IID_IURLAssetAccess2, reinterpret_cast<void**>(&url)) != kcomSuccess || !url ||
      url->setURL(link) != kcomSuccess) {
    return CInterfacePtr<IAssetAccess>();
  }
  return access;
}

// The file a link names: by its path, else by its name beside the
// document or beside the original document; null when there is none.
CInterfacePtr<IAssetAccess> fileAccessOf(IAssetStoreMgr* manager, IAssetAccess* document, IAssetAccess* original,
                                         const std::string& link) {
  CInterfacePtr<IAssetAccess> access;
  // Only a whole path names a file by itself: a relative one would be
  // taken from wherever this process happens to run.
  const std::string path = filePathOf(link);
  if (manager && startsWith(path, "/") && exists(path)) {
    osFileSpec file(path.c_str());
    manager->createNativeFileAssetAccess(&file, &access);
  }
  const std::string name = access ? std::string() : fileNameOf(link);
  if (!access && !name.empty() && !findRelatedAssetByName(document, CXString(name.c_str()), &access) && original) {
    findRelatedAssetByName(original, CXString(name.c_str()), &access);
  }
  return access;
}

bool isSame(IAssetAccess* a, IAssetAccess* b) {
  int same = 0;
  return a && b && a->isSameAsset(b, &same) == kcomSuccess && same;
}

}  // namespace

int findRelatedAssetByName(IAssetAccess* document, const CXString& name, IAssetAccess** found) {
  *found = nullptr;
  unsigned short* units = nullptr;
  if (!document || !name.getNewUString(&units)) return 0;
  const auto searchBeside = [&](IAssetAccess* asset) {
    CInterfacePtr<IAssetAccess> container;
    return asset->getContainer(&container) == kcomSuccess && container &&
           container->findRelatedAssetByName(ID_AssetRelationContains, units, asset, found) == kcomSuccess && *found;
  };
  bool located = searchBeside(document);
  CInterfacePtr<IAssetAccessInAsset> inner;
  CInterfacePtr<IAssetAccess> host;
  if (!located && document->QueryInterface(IID_IAssetAccessInAsset, reinterpret_cast<void**>(&inner)) == kcomSuccess &&
      inner && inner->getHostAssetAccess(&host) == kcomSuccess && host) {
    located = searchBeside(host);
  }
  uStringDispose(units);
  return located ? 1 : 0;
}

ORVAN_BEGIN_INTERFACE_MAP(CReferencedAssets, COrvanTarget)
ORVAN_INTERFACE_PART(CReferencedAssets, IID_IAssetAccessCollection, IAssetAccessCollection)
ORVAN_INTERFACE_PART(CReferencedAssets, IID_IURICollection, IURICollection)
ORVAN_END_INTERFACE_MAP()

CReferencedAssets::CReferencedAssets() { increaseModuleUsage(__FILE__, __LINE__); }

CReferencedAssets::~CReferencedAssets() { decreaseModuleUsage(__FILE__, __LINE__); }

void CReferencedAssets::OnFinalRelease() {
  m_accesses.clear();
  COrvanTarget::OnFinalRelease();
}

tResultCode CReferencedAssets::createAssetAccessCollection(IAssetStoreMgr* manager, IAssetAccess* document,
                                                           const CXString& links, IAssetAccessCollection** collection,
                                                           int (*accept)(const void* access)) {
  *collection = nullptr;
  auto* made = new (std::nothrow) CReferencedAssets();
  if (!made) {
    uerNoError(kErrorOutOfMemory);
    return kcomFailure;
  }
  if (made->initialize(manager, document, links, accept) == kcomSuccess) {
    made->ExternalQueryInterface(IID_IAssetAccessCollection, reinterpret_cast<void**>(collection));
  }
  made->ExternalRelease();
  return *collection ? kcomSuccess : kcomFailure;
}

tResultCode CReferencedAssets::initialize(IAssetStoreMgr* manager, IAssetAccess* document, const CXString& links,
                                          int (*accept)(const void* access)) {
  const CInterfacePtr<IAssetAccess> original = originalOf(document);
  const std::string text = links.getUTF8String();
  size_t end = text.size();
  while (end > 0) {
    const size_t start = text.find_last_of("\r\n", end - 1);
    const size_t first = start == std::string::npos ? 0 : start + 1;
    const std::string link = text.substr(first, end - first);
    end = start == std::string::npos ? 0 : start;
    if (link.empty()) continue;
    try {
      if (startsWith(link, kCatalogScheme)) {
        m_uris.push_back(CXString(link.c_str()));
        continue;
      }
      const CInterfacePtr<IAssetAccess> access = resolve(manager, document, original, CXString(link.c_str()));
      if (access && (!accept || accept(static_cast<IAssetAccess*>(access)))) m_accesses.push_back(access);
    } catch (const std::bad_alloc&) {
      return kcomFailure;
    }
  }
  return kcomSuccess;
}

CInterfacePtr<IAssetAccess> CReferencedAssets::resolve(IAssetStoreMgr* manager, IAssetAccess* document,
                                                       IAssetAccess* original, const CXString& linkText) {
  const std::string link = linkText.getUTF8String();
  CuerSilentScope silent;
  // What follows a web link's scheme names no file beside the document.
  const CInterfacePtr<IAssetAccess> access =
      isWebLink(link) ? urlAccessOf(manager, linkText) : fileAccessOf(manager, document, original, link);
  if (original && isSame(access, original)) return CInterfacePtr<IAssetAccess>();
  return access;
}

ORVAN_IMPLEMENT_IUNKNOWN(CReferencedAssets, IAssetAccessCollection)

tResultCode CReferencedAssets::XIAssetAccessCollection::getCount(unsigned int* count) {
  ORVAN_METHOD_PROLOGUE(CReferencedAssets, IAssetAccessCollection);
  *count = unsigned(pThis->m_accesses.size());
  return kcomSuccess;
}

tResultCode CReferencedAssets::XIAssetAccessCollection::get(unsigned int index, IAssetAccess** asset) {
  ORVAN_METHOD_PROLOGUE(CReferencedAssets, IAssetAccessCollection);
  if (index >= pThis->m_accesses.size()) return kcomFailure;
  *asset = pThis->m_accesses[index];
  (*asset)->AddRef();
  return kcomSuccess;
}

ORVAN_IMPLEMENT_IUNKNOWN(CReferencedAssets, IURICollection)

tResultCode CReferencedAssets::XIURICollection::getCountURIs(unsigned* count) {
  ORVAN_METHOD_PROLOGUE(CReferencedAssets, IURICollection);
  *count = unsigned(pThis->m_uris.size());
  return kcomSuccess;
}

tResultCode CReferencedAssets::XIURICollection::getURI(unsigned index, CXString* uri) {
  ORVAN_METHOD_PROLOGUE(CReferencedAssets, IURICollection);
  if (index >= pThis->m_uris.size()) return kcomFailure;
  *uri = pThis->m_uris[index];
  return kcomSuccess;
}
