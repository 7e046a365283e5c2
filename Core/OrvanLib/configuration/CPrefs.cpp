// CPrefs: typed access to the preferences in the registry file, and the
// key paths they live under.

#include "CPrefs.h"

#include <cstring>
#include <string>
#include <vector>

#include "CCthLockGuard.h"
#include "CCthSimpleLock.h"
#include "COrvanCOM.h"
#include "CPackOwner.h"
#include "CRegistry.h"
#include "ConfigFileInternal.h"
#include "IPack.h"
#include "ommMemory.h"
#include "prfPrefsKeys.h"
#include "uerErrors.h"
#include "updProductInfo.h"
#include "upkPack.h"

namespace {

// Text values are read into a buffer of this many bytes and a terminator.
constexpr unsigned kMaxTextValue = 1024;
// A stored VelmoraToolMaxMemorySizeToLive of this value counts as absent.
constexpr u32 kIgnoredMaxMemorySize = 209710193;
// Recently used catalogs: the walk ends after the item met with this many
// names already listed.
constexpr unsigned kRecentCatalogsBound = 10;
constexpr u32 kNameKey = "Name"_4cc;

// The key paths, rebuilt for the product name they were built for.
struct tPrefsKeyPaths {
  CCthSimpleLock lock;
  std::string productName;
  std::string productKey;
};

tPrefsKeyPaths& keyPaths() {
  static tPrefsKeyPaths paths;
  return paths;
}

// The CXString of a name item of a recently-used entry: 'UChr' as UTF-16
// units, 'text' as bytes of any length.
CXString entryName(u32 type, u32 size, const unsigned char* data) {
  if (type == "UChr"_4cc) {
    std::u16string units(size / 2, u'\0');
    std::memcpy(units.data(), data, units.size() * 2);
    return CXString(reinterpret_cast<const unsigned short*>(units.c_str()));
  }
  if (type == "text"_4cc) return CXString(std::string(reinterpret_cast<const char*>(data), size).c_str());
  return CXString();
}

// The name of the first 'Name' item of a record pack, empty when none.
CXString recordName(const unsigned char* record, u32 size) {
  CXString name;
  upkEnumerateWith(true, record, size, [&](u32 key, u32 type, u32 itemSize, const unsigned char* data,
                                           unsigned char* more) {
    if (key != kNameKey) return 1;
    name = entryName(type, itemSize, data);
    *more = 0;
    return 1;
  });
  return name;
}

// A product preference the program set before the configuration's first
// load keeps its value through that load (configMayStore).
bool keptFromLoad(const char* key, int common) { return !common && !configMayStore(key); }

}  // namespace

bool prfKeyPath(int common, std::string* path) {
  tProductInfo* info = nullptr;
  int isSet = 0;
  updGetInfo(&info, &isSet);
  if (!isSet || !info) return false;
  if (common) {
    *path = "Software\\Orvan\\Common\\Preferences";
    return true;
  }
  tPrefsKeyPaths& paths = keyPaths();
  CCthLockGuard<CCthSimpleLock> guard(paths.lock);
  if (paths.productKey.empty() || paths.productName != info->productName) {
    paths.productName = info->productName;
    paths.productKey = "Software\\Orvan\\" + paths.productName + "\\Preferences";
  }
  *path = paths.productKey;
  return true;
}

CPrefsBatch::CPrefsBatch() {
  std::string path;
  CRegistry registry;
  m_open = prfKeyPath(0, &path) && registry.createKey(kRegistryRootUser, path.c_str()) &&
           registry.openKey(kRegistryRootUser, path.c_str(), 1, &m_key);
}

int CPrefsBatch::close() {
  if (!m_open) return 1;
  m_open = false;
  return CRegistry().closeKey(m_key);
}

CXString CPrefs::getPrefString(const char* key, const CXString& defaultValue, int common) {
  std::string path;
  char buffer[kMaxTextValue + 1];
  if (!prfKeyPath(common, &path) || !CRegistry().getValue(kRegistryRootUser, path.c_str(), key, buffer, kMaxTextValue)) {
    return defaultValue;
  }
  return CXString(buffer);
}

int CPrefs::setPrefString(const char* key, const CXString& text, int common) {
  std::string path;
  const char* const utf8 = text.getCharBuf();
  if (utf8 && keptFromLoad(key, common)) return 1;
  return utf8 && prfKeyPath(common, &path) && CRegistry().setValue(kRegistryRootUser, path.c_str(), key, utf8);
}

u32 CPrefs::getPrefInteger(const char* key, u32 defaultValue) {
  std::string path;
  unsigned value = 0;
  if (!prfKeyPath(0, &path) || !CRegistry().getValue(kRegistryRootUser, path.c_str(), key, &value)) return defaultValue;
  if (value == kIgnoredMaxMemorySize && std::strcmp(key, kprefVelmoraToolMaxMemorySizeToLiveKey) == 0) {
    return defaultValue;
  }
  return value;
}

int CPrefs::setPrefInteger(const char* key, u32 value) {
  std::string path;
  if (keptFromLoad(key, 0)) return 1;
  return prfKeyPath(0, &path) && CRegistry().setValue(kRegistryRootUser, path.c_str(), key, unsigned(value));
}

int CPrefs::getPrefBool(const char* key, int defaultValue, int common) {
  std::string path;
  unsigned value = 0;
  if (!prfKeyPath(common, &path) || !CRegistry().getValue(kRegistryRootUser, path.c_str(), key, &value)) {
    return defaultValue;
  }
  return value != 0;
}

int CPrefs::setPrefBool(const char* key, int value, int common) {
  std::string path;
  if (keptFromLoad(key, common)) return 1;
  return prfKeyPath(common, &path) && CRegistry().setValue(kRegistryRootUser, path.c_str(), key, unsigned(value));
}

u32 CPrefs::getPrefBinarySize(const char* key, int common) {
  std::string path;
  unsigned size = 0;
  if (!prfKeyPath(common, &path) || !CRegistry().getValue(kRegistryRootUser, path.c_str(), key, nullptr, 0, &size)) {
    return 0;
  }
  return size;
}

u32 CPrefs::getPrefBinary(const char* key, void* buffer, u32 capacity, int common) {
  std::string path;
  unsigned size = 0;
  if (!buffer || !prfKeyPath(common, &path) ||
      !CRegistry().getValue(kRegistryRootUser, path.c_str(), key, buffer, capacity, &size)) {
    return 0;
  }
  return size;
}

int CPrefs::setPrefBinary(const char* key, const void* data, u32 length, int common) {
  std::string path;
  static const unsigned char kNothing = 0;
  if (!data && length) return 0;
  if (keptFromLoad(key, common)) return 1;
  return prfKeyPath(common, &path) &&
         CRegistry().setValue(kRegistryRootUser, path.c_str(), key, data ? data : &kNothing, length);
}

int CPrefs::getPrefHdl(const char* key, unsigned char*** out) {
  *out = nullptr;
  const u32 size = getPrefBinarySize(key);
  unsigned char** handle = nullptr;
  if (!ommNewHdl(size, 0, &handle)) return 0;
  int read = 1;
  if (size) {
    CommHdlLock lock(handle);
    read = getPrefBinary(key, lock.data(), size) == size;
  }
  if (!read) {
    ommDisposeHdl(handle);
    return 0;
  }
  *out = handle;
  return 1;
}

int CPrefs::setPrefHdl(const char* key, unsigned char** handle) {
  CommHdlLock lock(handle);
  return setPrefBinary(key, lock.data(), ommGetHdlSize(handle));
}

int CPrefs::getPrefPack(const char* key, IPack** out) {
  *out = nullptr;
  unsigned char** bytes = nullptr;
  if (!getPrefHdl(key, &bytes)) return 0;
  CPackOwner owner(bytes);
  const u32 size = ommGetHdlSize(bytes);
  if (!size) return uerNoError(1003);
  COrvanCOM* const framework = comGetFramework();
  IPack* pack = nullptr;
  if (!framework || comFailed(framework->CoCreateInstance(CLSID_CPack, IID_IPack, reinterpret_cast<void**>(&pack)))) {
    return 0;
  }
  CommHdlLock lock(bytes);
  if (comFailed(pack->readFromBuffer(lock.data(), size))) {
    pack->Release();
    return 0;
  }
  *out = pack;
  return 1;
}

int CPrefs::setPrefPack(const char* key, IPack* pack) {
  unsigned size = 0;
  const unsigned char* data = nullptr;
  if (!pack || comFailed(pack->getSize(&size)) || comFailed(pack->getPtr(&data))) return 0;
  const int stored = setPrefBinary(key, data, size);
  pack->releasePtr();
  return stored;
}

int CPrefs::prefValueExists(const char* key) {
  std::string path;
  return prfKeyPath(0, &path) && CRegistry().valueExists(kRegistryRootUser, path.c_str(), key);
}

int CPrefs::prefDeleteValue(const char* key) {
  std::string path;
  return prfKeyPath(0, &path) && CRegistry().deleteValue(kRegistryRootUser, path.c_str(), key);
}

int CPrefs::getLastRecentCatalogList(CStdVector<CXString>* names) {
  names->clear();
  const u32 size = getPrefBinarySize(kprefLastCatalogsKey, 1);
  if (!size) return 1;
  std::vector<u32> stored((size + 3) / 4);  // aligned for the pack walk
  if (getPrefBinary(kprefLastCatalogsKey, stored.data(), size, 1) != size) return 0;
  return upkEnumerateWith(false, stored.data(), size, [&](u32, u32 type, u32 itemSize, const unsigned char* data,
                                                          unsigned char* more) {
    const bool roomLeft = names->size() < kRecentCatalogsBound;
    if (type == "reco"_4cc) {
      const CXString name = recordName(data, itemSize);
      if (!name.isEmpty() && !names->add(name)) return 0;
    }
    if (!roomLeft) *more = 0;
    return 1;
  });
}
