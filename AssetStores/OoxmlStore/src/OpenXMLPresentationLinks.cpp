// COpenXMLPresentationBuild (OpenXMLPresentationBuild.h), the files that
// presentations link: embedded into the package, or copied beside the
// destination presentation (into its container or the media folder) with
// the links rewritten to the copies. Lookups of linked files run with
// errors silenced: a file that is gone leaves its link as it was.

#include <unistd.h>

#include "AssetFilePaths.h"
#include "InterfaceQueries.h"
#include "OpenXMLPackagePaths.h"
#include "OpenXMLPresentationBuild.h"
#include "OpenXMLRelationWalks.h"
#include "OpenXMLWorker.h"
#include "ofiFiles.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// Deals with the files a presentation links to, and gives the picture code its copying, renaming
// and folder helpers. The settling method picks a link mode, takes the link list from the worker,
// has the files embedded or copied, then hands the worker the old links with their replacements.
// Those two lists are paired by index, so a link whose file cannot be opened is removed before the
// worker sees them. Methods return 1 or 0, and a failed step stops those after it.
bool failed(tResultCode result) { return comFailed(result); }

}  // namespace

// A null asset or an empty path counts as failure, so callers can use the path unchecked after a
// 1.
int assetPath(IAssetAccess* asset, CXString* path) {
  return asset && !failed(getCXPathFromAsset(asset, 0, path)) && !path->isEmpty();
}

// Changes the file on disk, "my clip.mov" to "my_clip.mov", so a path must be read after this
// call, not before. An asset without IAssetAccess4 fails only if its name has spaces.
int renameAsset(IAssetAccess* asset) {
  const CXString name = nameInContainer(asset);
  CXString wanted = name;
  wanted.replaceAllSubstrings(CXString(" "), CXString("_"));
  // Renamed to its own name, a file would be taken for a clash and numbered.
  if (wanted == name) return !name.isEmpty();
  const CInterfacePtr<IAssetAccess4> renamable = partOf<IAssetAccess4>(asset, IID_IAssetAccess4);
  unsigned short* units = nullptr;
  const int renamed = renamable && wanted.getNewUString(&units) && !failed(renamable->rename(units, 1));
  uStringDispose(units);
  return renamed;
}

void removeMadeFolder(IAssetAccess* folder) {
  CXString path;
  // Only while it is empty: a run beside this one may have put files in.
  if (assetPath(folder, &path)) rmdir(path.getUTF8String().c_str());
}

// A count that cannot be read gives 0, so a loop over it ends at once without an error.
int accessCount(const CInterfaceList& accesses) {
  int count = 0;
  return accesses.getCount(&count) ? count : 0;
}

// On success the caller owns the reference that QueryInterface put into access.
int accessAt(const CInterfaceList& accesses, int index, IAssetAccess** access) {
  CInterfacePtr<IUnknown> item;
  return accesses.get(index, &item) && item &&
         !failed(item->QueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(access))) && *access;
}

int copyInto(IAssetAccess* folder, IAssetAccess* source, IAssetAccess** copy) {
  *copy = nullptr;
  CInterfacePtr<IAssetAccess> made;
  if (failed(folder->createRelatedAsset(ID_AssetRelationContains, 0, source, &made)) || !made) return 0;
  if (failed(made->copyFrom(source))) {
    // The asset already exists in the folder when its data fail to copy, so it is deleted rather
    // than left incomplete.
    deleteQuietly(made);
    return 0;
  }
  *copy = made.detach();
  return 1;
}

// Keeps links and accesses the same length: with a, b, c and b missing, both end as a, c. After a
// removal the next link moves into slot i, so i advances only when a file was added.
int COpenXMLPresentationBuild::accessFiles(CListOf<CXString>* links, CInterfaceList* accesses) const {
  for (u32 i = 0; i < links->count;) {
    CInterfacePtr<IAssetAccess> file;
    if (openNative(links->elements[i], &file) && accesses->append(file)) {
      ++i;
    } else if (!links->remove(i)) {
      return 0;
    }
  }
  return 1;
}

int COpenXMLPresentationBuild::embedLinkedFiles(COpenXMLWorker* worker) const {
  CListOf<CXString> links;
  CInterfaceList accesses;
  if (!worker->getExternalLinks(kLinkFileURL | kLinkPath, &links) || !accessFiles(&links, &accesses)) return 0;
  return !links.count || worker->resolveExternalLinks(links, accesses);
}

// Without an insert mode the relative-path flag has no effect and files go into the package.
unsigned COpenXMLPresentationBuild::fileLinkMode() const {
  if (!m_params.m_insertMode) return kLinkToPart;
  return (m_params.m_output & COpenXMLPresentationProcParams::kOutputRelativePaths) ? kLinkAsPath : kLinkAsFileURL;
}

int COpenXMLPresentationBuild::settleLinkedFiles(COpenXMLWorker* worker, IAssetAccess* destination) const {
  const unsigned mode = fileLinkMode();
  if (mode == kLinkToPart) return embedLinkedFiles(worker);
  CListOf<CXString> links;
  CListOf<CXString> copies;
  // The order matters: copyFiles shortens links to those it could open, and resetExternalLinks
  // needs that shortened list beside copies.
  return worker->getExternalLinks(kLinkFileURL | kLinkPath, &links) &&
         copyFiles(destination, &links, &copies, mode == kLinkAsPath) &&
         worker->resetExternalLinks(links, copies, mode);
}

int COpenXMLPresentationBuild::anchorPathLinks(COpenXMLWorker* worker) {
  CListOf<CXString> links;
  // The same list serves as old and new links, so only their kind changes, from path to file URL.
  return worker->getExternalLinks(kLinkPath, &links) && worker->resetExternalLinks(links, links, kLinkAsFileURL);
}

// The caller gets a reference to the folder, and created tells it whether to remove the folder
// again if nothing is put there.
int COpenXMLPresentationBuild::openMediaFolder(IAssetAccess** folder, CXString* path, int* created) const {
  *folder = nullptr;
  *created = 0;
  const CXString media = m_params.mediaFolderName();
  if (!assetPath(m_container, path)) return 0;
  if (media.isEmpty()) {
    // With no media folder name the container itself is used; created stays 0, so it is never
    // removed as a made folder.
    m_container->AddRef();
    *folder = m_container;
    return 1;
  }
  if (!ofiAppendFileOrFolder(*path, media, path)) return 0;
  if (openNative(*path, folder) && ofiExistsFolder(*path)) return 1;
  // An access to something that is not a folder is released here, before the second openNative
  // fills the same pointer.
  if (*folder) (*folder)->Release();
  *folder = nullptr;
  // Made readable by others: the media folder travels with a presentation
  // that others open.
  *created = ofiCreateFolders(*path, 1);
  if (*created && openNative(*path, folder)) return 1;
  if (*created) rmdir(path->getUTF8String().c_str());
  *created = 0;
  return 0;
}

int COpenXMLPresentationBuild::copyFiles(IAssetAccess* destination, CListOf<CXString>* links,
                                         CListOf<CXString>* newLinks, int relative) const {
  CuerSilentScope silent;
  CInterfacePtr<IAssetAccess> folder;
  CXString folderPath;
  int created = 0;
  CXString destinationPath;
  if (!openMediaFolder(&folder, &folderPath, &created)) return 0;
  const bool inMediaFolder = !m_params.mediaFolderName().isEmpty();
  // The closing slash keeps "/p/media2/a.png" from passing as a file inside "/p/media".
  const CXString inside = folderPath.endsWith(CXString("/"), kStringCompareExact) ? folderPath : folderPath + "/";
  int copied = 0;
  // The destination's path is needed only for relative links; if it cannot be had, the loop is
  // skipped but the cleanup below still runs.
  int sound = !relative || assetPath(destination, &destinationPath);
  for (u32 i = 0; sound && i < links->count;) {
    const CXString link = links->elements[i];
    CInterfacePtr<IAssetAccess> file;
    if (!openNative(link, &file)) {
      // No ++i here, since the next link now sits at this index.
      sound = links->remove(i);
      continue;
    }
    // A file in the folder stays; in a media folder only one lying
    // directly in it, not in a folder of its own below.
    const bool stays = link.startsWith(inside, kStringCompareExact) &&
                       (!inMediaFolder || link.indexOf(CXString("/"), inside.length()) < 0);
    CInterfacePtr<IAssetAccess> copy;
    if (!stays) {
      sound = copyInto(folder, file, &copy);
      copied = copied || sound;
    }
    IAssetAccess* const placed = stays ? static_cast<IAssetAccess*>(file) : static_cast<IAssetAccess*>(copy);
    CXString path;
    // Renaming comes first so that the path carries the final name. In relative mode this also
    // renames a file that stays where it is.
    sound = sound && (!relative || renameAsset(placed)) && assetPath(placed, &path) &&
            (!relative || buildRelativePath(destinationPath, &path)) && newLinks->append(path);
    ++i;
  }
  if (!copied && created) removeMadeFolder(folder);
  return sound;
}

// Unlike a missing linked file, an asset that cannot be copied ends the run with 0. The paths
// appended are full ones, even when the relative flag has the copies renamed.
int COpenXMLPresentationBuild::copyAssets(const CInterfaceList& accesses, CListOf<CXString>* paths) const {
  CuerSilentScope silent;
  CInterfacePtr<IAssetAccess> folder;
  CXString folderPath;
  int created = 0;
  if (!openMediaFolder(&folder, &folderPath, &created)) return 0;
  const bool rename = m_params.m_output & COpenXMLPresentationProcParams::kOutputRelativePaths;
  int sound = 1;
  int copied = 0;
  for (int i = 0; sound && i < accessCount(accesses); ++i) {
    CInterfacePtr<IAssetAccess> source, copy;
    CXString path;
    // The copy is counted before the rename, so a failed rename does not make the folder look
    // unused.
    sound = accessAt(accesses, i, &source) && copyInto(folder, source, &copy) && ++copied && (!rename || renameAsset(copy)) &&
            assetPath(copy, &path) && paths->append(path);
  }
  if (!copied && created) removeMadeFolder(folder);
  return sound;
}
