// The paths of contained assets (ContainedAssetPaths.h).

#include "cataloging/ContainedAssetPaths.h"

#include <algorithm>
#include <string>
#include <vector>

#include "CAssetHelper.h"
#include "CInterfacePtr.h"
#include "FileIdentity.h"
#include "IAssetAccess.h"
#include "osFileSpec.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// A chain of containers is a few levels deep; a longer one is a cycle of
// a broken store, which must not hang the cataloging thread.
constexpr unsigned kMaxContainerDepth = 64;

// The containers that hold `access`, innermost first.
std::vector<CInterfacePtr<IAssetAccess>> containersOf(IAssetAccess* access) {
  std::vector<CInterfacePtr<IAssetAccess>> hosts;
  CInterfacePtr<IAssetAccess> at(access);
  while (at && hosts.size() < kMaxContainerDepth) {
    CInterfacePtr<IAssetAccessInAsset> inside;
    CInterfacePtr<IAssetAccess> host;
    if (comFailed(at->QueryInterface(IID_IAssetAccessInAsset, reinterpret_cast<void**>(&inside))) || !inside ||
        comFailed(inside->getHostAssetAccess(&host)) || !host) {
      break;
    }
    hosts.push_back(host);
    at = host;
  }
  return hosts;
}

CXString nameOf(IAssetAccess* access) {
  CXString name;
  CAssetHelper::getIAssetAccessName(access, &name);
  return name;
}

// Where `access` lies in its host (IAssetFolderInAsset), with the path
// components that name no folder ("", ".", "..") left out, so that an archive's stored
// path shows where it lies but never reads as a way out of the archive;
// empty for an asset at the host's top, or of a host that does not say.
std::string folderInHost(IAssetAccess* access) {
  CInterfacePtr<IAssetFolderInAsset> place;
  unsigned short* units = nullptr;
  if (comFailed(access->QueryInterface(IID_IAssetFolderInAsset, reinterpret_cast<void**>(&place))) || !place ||
      comFailed(place->getFolderInHost(&units)) || !units) {
    return std::string();
  }
  const std::string stored = CXString(units).getUTF8String();
  uStringDispose(units);
  std::string folder;
  for (size_t start = 0; start <= stored.size();) {
    const size_t end = std::min(stored.find('/', start), stored.size());
    const std::string component = stored.substr(start, end - start);
    if (!component.empty() && component != "." && component != "..") {
      folder += (folder.empty() ? "" : "/") + component;
    }
    start = end + 1;
  }
  return folder;
}

// `access`'s name behind its folder in its host, "/" between.
CXString placeInHost(IAssetAccess* access, const CXString& name) {
  const std::string folder = folderInHost(access);
  return folder.empty() ? name : CXString((folder + "/").c_str()) + name;
}

}  // namespace

CXString nameInContainers(IAssetAccess* access, const CXString& name) {
  if (!access) return name;
  const CuerSilentScope silent;
  const std::vector<CInterfacePtr<IAssetAccess>> hosts = containersOf(access);
  CXString path;
  for (auto host = hosts.rbegin(); host != hosts.rend(); ++host) {
    path += placeInHost(*host, nameOf(*host));
    path += "/";
  }
  path += placeInHost(access, name);
  return path;
}

int containerFolderOf(IAssetAccess* access, CXString* folder) {
  const CuerSilentScope silent;
  const std::vector<CInterfacePtr<IAssetAccess>> hosts = containersOf(access);
  if (hosts.empty()) return 0;
  osFileSpec path;
  if (!filePathOfAsset(hosts.back(), &path) || path.isEmpty()) return 0;
  for (auto host = hosts.rbegin() + 1; host != hosts.rend(); ++host) {
    path += "/";
    path += placeInHost(*host, nameOf(*host));
  }
  const std::string inner = folderInHost(access);
  if (!inner.empty()) path += CXString(("/" + inner).c_str());
  *folder = path;
  return 1;
}
