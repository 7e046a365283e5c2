// The catalog's properties getters (CCatalog.h): the full properties, the
// cached settings pack and what the catalog reads from it. The catalog
// component keeps both forms (IDatabaseClient::getProperties); the settings
// pack is cached in the catalog and dropped by catalogPropertiesChanged
// (CCatalog.cpp).
//
// The settings come from a catalog file, so an item of an unexpected type
// is reported as a bad argument rather than read as something it is not.

#include "CCatalog.h"

#include "CAssetReference.h"
#include "CCthLockGuard.h"
#include "CPackUtils.h"
#include "CStdArray.h"
#include "CVelmoraSession.h"
#include "FourCharCode.h"
#include "IDatabaseClient.h"
#include "IPack.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"
#include "uerErrors.h"

namespace {

// The kinds of IDatabaseClient::getProperties.
constexpr int kSettingsKind = 0;
constexpr int kFullPropertiesKind = 1;

constexpr u32 kDescriptionsKey = "Desc"_4cc;
constexpr u32 kDisplayNamesKey = "DiNm"_4cc;
constexpr u32 kUniqueCategoryNamesKey = "UKWN"_4cc;
constexpr u32 kAssetLocationModeKey = "COUS"_4cc;
constexpr u32 kAssetLocationFolderKey = "COFO"_4cc;

constexpr u32 kRecordType = "reco"_4cc;

// The record pack under `key`. The pack layer would hand out any item as a
// pack, so the item's type is checked first.
int nestedRecord(IPack* pack, u32 key, IPack** nested) {
  unsigned type = 0, size = 0;
  if (!succeeded(pack->getItemInfo(key, &type, &size))) return 0;
  if (type != kRecordType) return uerNoError(kBadArgument);
  return succeeded(pack->getPack(key, nested));
}

// The bytes of the item under `key`, whatever its type.
int itemBytes(IPack* pack, u32 key, CStdArray<unsigned char>* bytes) {
  unsigned size = 0;
  if (!succeeded(pack->getByteArray(key, nullptr, &size)) || !bytes->initialize(size)) return 0;
  return size == 0 || succeeded(pack->getByteArray(key, bytes->elements, &size));
}

}  // namespace

int CCatalog::getProperties(IPack** properties) {
  CInterfacePtr<IDatabaseClient> client;
  return checkConsistency(nullptr, &client) && succeeded(client->getProperties(kFullPropertiesKind, properties));
}

// The client is asked outside the lock. Two callers that miss at once both
// fetch, and the first to come back stays cached; a pack fetched before the
// properties changed is handed out but not cached.
int CCatalog::getPropertiesWithoutFieldDefinitions(IPack** settings) {
  CInterfacePtr<IDatabaseClient> client;
  if (!checkConsistency(nullptr, &client)) return 0;
  unsigned generation = 0;
  {
    CCthLockGuard<CCthRecursiveLock> guard(m_lock);
    if (!guard.locked()) return 0;
    if (m_settings) {
      *settings = CInterfacePtr<IPack>(m_settings).detach();
      return 1;
    }
    generation = m_settingsGeneration;
  }
  CInterfacePtr<IPack> fetched;
  if (!succeeded(client->getProperties(kSettingsKind, &fetched))) return 0;
  {
    CCthLockGuard<CCthRecursiveLock> guard(m_lock);
    if (!guard.locked()) return 0;
    if (generation == m_settingsGeneration) {
      if (!m_settings) m_settings = fetched;
      fetched = m_settings;
    }
  }
  *settings = fetched.detach();
  return 1;
}

int CCatalog::getLanguageText(unsigned key, unsigned language, int* found, CXString* text) {
  *found = 0;
  CInterfacePtr<IPack> settings, texts;
  if (!getPropertiesWithoutFieldDefinitions(&settings)) return 0;
  if (!packHasKey(settings, key)) return 1;
  if (!nestedRecord(settings, key, &texts)) return 0;
  if (!packHasKey(texts, language)) return 1;
  *found = succeeded(texts->getString(language, text)) || uerNoError(kBadArgument);
  return *found;
}

int CCatalog::getDescription(unsigned language, int* found, CXString* text) {
  return getLanguageText(kDescriptionsKey, language, found, text);
}

int CCatalog::getDisplayName(unsigned language, int* found, CXString* text) {
  return getLanguageText(kDisplayNamesKey, language, found, text);
}

int CCatalog::getKeepCategoryNamesUnique(int* unique) {
  *unique = 0;
  CInterfacePtr<IPack> settings;
  if (!getPropertiesWithoutFieldDefinitions(&settings)) return 0;
  return !packHasKey(settings, kUniqueCategoryNamesKey) ||
         succeeded(settings->getBool(kUniqueCategoryNamesKey, unique));
}

int CCatalog::getCentralAssetLocation(const CXString& setName, unsigned* mode, CAssetReference** location) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<IDatabaseClient> client;
  CInterfacePtr<IPack> settings;
  if (!checkConsistency(&session, &client) || !getPropertiesWithoutFieldDefinitions(&settings)) return 0;
  if (mode) {
    int stored = 0;
    if (packHasKey(settings, kAssetLocationModeKey) && !succeeded(settings->getLong(kAssetLocationModeKey, &stored)))
      return 0;
    *mode = unsigned(stored);
  }
  if (!location) return 1;
  *location = nullptr;
  if (!packHasKey(settings, kAssetLocationFolderKey)) return 1;
  CStdArray<unsigned char> bytes;
  return itemBytes(settings, kAssetLocationFolderKey, &bytes) &&
         CAssetReference::newObject(session, this, bytes, setName, location);
}
