// The served part of the server's file system (ServerVolumes.h).

#include "assetstoremgr/ServerVolumes.h"

#include <cstdlib>
#include <memory>

#include "CPrefs.h"
#include "IRemoteFileManager.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"

namespace {

// `path` with every link, "." and ".." resolved; false when some part of
// it does not exist or cannot be read.
bool realPath(const std::string& path, std::string* resolved) {
  std::unique_ptr<char, decltype(&std::free)> made(realpath(path.c_str(), nullptr), &std::free);
  if (!made) return false;
  *resolved = made.get();
  return true;
}

// The stored list, or none (null, success) without the setting.
int storedVolumes(IPack** volumes) {
  *volumes = nullptr;
  CPrefs prefs;
  if (!prefs.getPrefBinarySize(kprefFavoritesKey)) return 1;
  return prefs.getPrefPack(kprefFavoritesKey, volumes);
}

}  // namespace

CServerVolumes::CServerVolumes() {
  CInterfacePtr<IPack> list;
  unsigned count = 0;
  CuerSilentScope silent;
  if (!storedVolumes(&list)) return;
  if (!list) {
    m_volumes.emplace_back();
    return;
  }
  if (!succeeded(list->countItems(&count))) return;
  // A volume that cannot be resolved (gone, unreadable) serves nothing.
  for (unsigned index = 0; index < count; ++index) {
    CInterfacePtr<IPack> record;
    CXString path;
    std::string resolved;
    if (!succeeded(list->getIndPack(index, &record)) || !record ||
        !succeeded(record->getString(krfmVolumePathKey, &path)) || !realPath(path.getUTF8String(), &resolved))
      continue;
    if (resolved == "/") resolved.clear();
    m_volumes.push_back(resolved);
  }
}

int CServerVolumes::volumeList(IPack** volumes) {
  if (!storedVolumes(volumes)) return 0;
  if (*volumes) return 1;
  CInterfacePtr<IPack> list, root;
  if (!succeeded(createListPackInstance(&list)) || !succeeded(createRecPackInstance(&root)) ||
      !succeeded(root->putString(krfmVolumePathKey, CXString("/"))) || !succeeded(list->appendPack(root)))
    return 0;
  *volumes = list.detach();
  return 1;
}

bool CServerVolumes::contains(const std::string& resolved) const {
  for (const std::string& volume : m_volumes) {
    if (resolved == volume || (resolved.size() > volume.size() && resolved.compare(0, volume.size(), volume) == 0 &&
                               resolved[volume.size()] == '/'))
      return true;
  }
  return false;
}

int CServerVolumes::resolveExisting(const CXString& path, CXString* resolved) const {
  std::string real;
  if (path.length() == 0 || !realPath(path.getUTF8String(), &real) || !contains(real))
    return uerNoError(kgdbErrInvalidArgument);
  *resolved = CXString(real.c_str());
  return 1;
}

int CServerVolumes::resolveNew(const CXString& path, CXString* resolved) const {
  std::string text = path.getUTF8String();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  const size_t slash = text.rfind('/');
  const std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
  const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : text.substr(0, slash);
  std::string real;
  if (name.empty() || name == "." || name == ".." || !realPath(parent, &real) || !contains(real))
    return uerNoError(kgdbErrInvalidArgument);
  if (real == "/") real.clear();
  *resolved = CXString((real + "/" + name).c_str());
  return 1;
}

bool CServerVolumes::isVolumeRoot(const CXString& path) const {
  const std::string text = path.getUTF8String();
  for (const std::string& volume : m_volumes) {
    if (text == (volume.empty() ? "/" : volume)) return true;
  }
  return false;
}
