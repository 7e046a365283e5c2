// The referenced-assets sink of an information, as the compound-document
// filter's tests see it: the paths of the file assets it was handed, in
// order; it refuses every asset from the `refuseFrom`th on. It lives on the
// test's stack: references are not counted.

#ifndef COMPOUND_DOC_TESTS_REFERENCED_PATHS_H
#define COMPOUND_DOC_TESTS_REFERENCED_PATHS_H

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "IAssetAccess.h"
#include "IReferencedAssets.h"

// The path of a file asset; empty for none.
inline std::string pathOf(IAssetAccess* asset) {
  CInterfacePtr<IUnixFileAssetAccess2> file;
  char path[1024] = {};
  if (!asset || asset->QueryInterface(IID_IUnixFileAssetAccess2, reinterpret_cast<void**>(&file)) != kcomSuccess ||
      file->getPathname(path, sizeof path) != kcomSuccess) {
    return std::string();
  }
  return path;
}

class CReferencedPaths final : public IReferencedAssets {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IReferencedAssets ? this : nullptr;
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode setReferencedAssets(IAssetAccessCollection*) override { return kcomNotImplemented; }
  tResultCode setReferencedRecords(IPack*) override { return kcomNotImplemented; }
  tResultCode addReferencedAsset(IAssetAccess* asset) override {
    paths.push_back(pathOf(asset));
    return paths.size() > refuseFrom ? kcomFailure : kcomSuccess;
  }
  tResultCode addReferencedRecord(unsigned short*, void*, unsigned, int) override { return kcomNotImplemented; }

  // The file names of the paths.
  std::vector<std::string> names() const {
    std::vector<std::string> named;
    for (const std::string& path : paths) named.push_back(path.substr(path.rfind('/') + 1));
    return named;
  }

  size_t refuseFrom = size_t(-1);
  std::vector<std::string> paths;
};

#endif  // COMPOUND_DOC_TESTS_REFERENCED_PATHS_H
