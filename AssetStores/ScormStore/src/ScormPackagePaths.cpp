// Package-relative paths (ScormPackagePaths.h).

#include "ScormPackagePaths.h"

#include "CInterfacePtr.h"
#include "CStdVector.h"
#include "IArchiveAssetStore.h"
#include "IAssetAccess.h"
#include "ScormReader.h"

namespace {

// Found means a success code and a non-null asset together. In every other case `*out` ends null,
// so a caller has nothing to release after a false.
bool lookUp(IAssetAccess* folder, const CXString& name, IAssetAccess** out) {
  *out = nullptr;
  const bool found = folder->findRelatedAssetByName(ID_AssetRelationContains,
                                                    const_cast<unsigned short*>(name.getUCharPtrReadOnlyTerminated()),
                                                    nullptr, out) == kcomSuccess &&
                     *out;
  if (!found && *out) {
    (*out)->Release();
    *out = nullptr;
  }
  return found;
}

}  // namespace

int findBelowFolder(IAssetAccess* folder, const CXString& path, IAssetAccess** out) {
  if (!out) return 0;
  *out = nullptr;
  if (!folder || path.isEmpty()) return 0;
  // The whole path comes first because a container may know "img/a.png" as one name. A plain name
  // such as "index.html" has no second way and ends at the next line.
  if (lookUp(folder, path, out)) return 1;
  if (path.indexOf('/') < 0) return 0;
  CStdVector<CXString> names;
  if (!path.getTokens(CXString("/"), &names) || names.size() == 0) return 0;
  CInterfacePtr<IAssetAccess> current(folder);
  for (u32 i = 0; i < names.size(); ++i) {
    CXString name;
    CInterfacePtr<IAssetAccess> next;
    if (!names.get(i, &name) || !lookUp(current, name, &next)) return 0;
    // The asset just found becomes the folder for the next name: "img/a.png" looks up "img", then
    // "a.png" inside it.
    current = next;
  }
  *out = current.detach();
  return 1;
}

int openInPackage(IAssetAccess* package, const CXString& path, IArchiveAssetStore* archive, IAssetAccess** out) {
  if (!out) return 0;
  *out = nullptr;
  if (!package) return 0;
  if (package->hasDataStream() != kcomSuccess) return findBelowFolder(package, path, out);
  if (!archive) return 0;
  const bool opened =
      archive->getContainedAsset(package, const_cast<unsigned short*>(path.getUCharPtrReadOnlyTerminated()), out) ==
          kcomSuccess &&
      *out;
  if (!opened && *out) {
    (*out)->Release();
    *out = nullptr;
  }
  return opened ? 1 : 0;
}

int readPackageManifest(IAssetAccess* package, IArchiveAssetStore* archive, CSCORMInfo* out) {
  if (!package || !out) return 0;
  CSCORMInfo read;
  if (package->hasDataStream() != kcomSuccess) {
    // The 0 keeps the folder itself from being parsed as a manifest; the 1 in the ZIP case is
    // needed because the asset passed there is the manifest document.
    if (!getSCORMInfo(package, CXString(), 0, &read)) return 0;
  } else {
    CInterfacePtr<IAssetAccess> manifest;
    if (!openInPackage(package, CXString(kScormManifestName), archive, &manifest) ||
        !getSCORMInfo(manifest, CXString(), 1, &read)) {
      return 0;
    }
  }
  // getSCORMInfo also succeeds on page documents, so an "imsmanifest.xml" whose root is "page"
  // gets this far with scormTypePage and is refused here.
  if (read.type != scormTypePackage) return 0;
  *out = read;
  return 1;
}
