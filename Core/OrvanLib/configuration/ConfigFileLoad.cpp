// Loading the configuration file into the preferences, once per process.

#include <cstdlib>
#include <cstring>
#include <new>
#include <set>
#include <string>

#include "CCthLockGuard.h"
#include "CCthRecursiveLock.h"
#include "CInterfacePtr.h"
#include "CPackOwner.h"
#include "CPrefs.h"
#include "ConfigFile.h"
#include "ConfigFileInternal.h"
#include "IDOMDocument.h"
#include "IDOMElement.h"
#include "prfPrefsKeys.h"
#include "umsMessages.h"
#include "upkPack.h"
#include "xmlDOMUtils.h"

namespace {

// The once-only load: a recursive lock, so that a listener of message 70 on
// the loading thread may ask again, and another thread waits for the first
// load and gets its result. Until the load the lock also guards the product
// preferences the program sets, which the load then leaves alone.
struct tConfigLoad {
  CCthRecursiveLock lock;
  bool loaded = false;
  bool loading = false;
  int result = 0;
  std::set<std::string> setBeforeLoad;
};

tConfigLoad& configLoad() {
  static tConfigLoad state;
  return state;
}

// The C library's reading of a decimal integer: leading blanks, a sign,
// digits; anything else gives 0.
int decimal(const CXString& text) {
  const char* const utf8 = text.getCharBuf();
  return utf8 ? std::atoi(utf8) : 0;
}

CXString attribute(IDOMElement* element, const char* name) {
  CXString value;
  element->getAttribute(CXString(name), &value);
  return value;
}

// The element's text, or empty when it has none.
CXString textOrEmpty(IDOMElement* element) {
  CXString text;
  return configElementText(element, &text) ? text : CXString();
}

// One entry of a list element, built by a reader below.
typedef int (*tEntryReader)(IDOMElement* element, unsigned char** record);

int readFavorite(IDOMElement* element, unsigned char** record) {
  return upkRecPutCXString(record, "VNam"_4cc, attribute(element, "name")) &&
         upkRecPutCXString(record, "VPat"_4cc, textOrEmpty(element));
}

int readBaseWebURL(IDOMElement* element, unsigned char** record) {
  return upkRecPutCXString(record, "VNam"_4cc, attribute(element, "name")) &&
         upkRecPutCXString(record, "WURL"_4cc, textOrEmpty(element));
}

// A port that is not a number fails the entry.
int readServer(IDOMElement* element, unsigned char** record) {
  const CXString port = attribute(element, "port");
  const char* const digits = port.getCharBuf();
  char* end = nullptr;
  const double number = digits ? std::strtod(digits, &end) : 0;
  if (!digits || end == digits) return 0;
  return upkRecPutCXString(record, "SNam"_4cc, attribute(element, "name")) &&
         upkRecPutCXString(record, "SIP "_4cc, attribute(element, "ip")) &&
         upkRecPutLong(record, "SPor"_4cc, int32(number));
}

// Reads the entries of a list element into a list pack of records and
// stores it under `key`. A list without entries keeps the stored value;
// any failure stores nothing. Entries in another namespace are skipped.
void loadRecordList(CPrefs& prefs, IDOMElement* list, const CXString& ns, const char* key, tEntryReader read) {
  CInterfacePtr<IDOMElement> entry;
  CPackOwner entries;
  if (!xmlGetFirstElement(list, &entry) || !upkNewList(&entries.pack)) return;
  while (entry) {
    CXString name;
    if (configSettingName(entry, ns, &name)) {
      CPackOwner record;
      if (!upkNewRec(&record.pack) || !read(entry, record.pack) || !upkListAppendPack(entries.pack, record.pack)) {
        return;
      }
    }
    CInterfacePtr<IDOMElement> next;
    if (!xmlGetNextElement(entry, &next)) break;
    entry = next;
  }
  prefs.setPrefHdl(key, entries.pack);
}

// The restricted folders: the texts of the entries up to the first one in
// another namespace. Stored also when empty.
void loadRestrictedAssetFolders(CPrefs& prefs, IDOMElement* list, const CXString& ns) {
  CPackOwner folders;
  if (!upkNewList(&folders.pack)) return;
  CInterfacePtr<IDOMElement> entry;
  for (xmlGetFirstElement(list, &entry); entry;) {
    CXString name, path;
    if (!configSettingName(entry, ns, &name)) break;
    if (configElementText(entry, &path) && !upkListAppendString(folders.pack, path)) return;
    CInterfacePtr<IDOMElement> next;
    if (!xmlGetNextElement(entry, &next)) break;
    entry = next;
  }
  prefs.setPrefHdl(kprefRestrictedAssetFoldersKey, folders.pack);
}

// A predefined preference named by the element: text as it stands, an
// integer only within its bounds. PortNumber and CacheSize also set their
// markers.
void loadPredefined(CPrefs& prefs, const CXString& name, IDOMElement* element) {
  const char* const utf8 = name.getCharBuf();
  const tPredefinedPref* const row = utf8 ? CPrefs::findPredefined(utf8) : nullptr;
  CXString text;
  if (!row || !configElementText(element, &text)) return;
  if (row->textDefault) {
    prefs.setPrefString(row->key, text);
    return;
  }
  const int value = decimal(text);
  if (value < row->minimum || value > row->maximum) return;
  prefs.setPrefInteger(row->key, u32(value));
  if (std::strcmp(row->key, kprefPortNumberKey) == 0) prefs.setPrefInteger(kprefPortSetKey, 1);
  if (std::strcmp(row->key, kprefCacheSizeKey) == 0) prefs.setPrefInteger(kprefCacheSizeSetKey, 1);
}

void loadSetting(CPrefs& prefs, IDOMElement* element, const CXString& name, const CXString& ns) {
  CXString text;
  if (name == CXString("String")) {
    const CXString key = attribute(element, "key");
    if (configElementText(element, &text) && key.getCharBuf()) prefs.setPrefString(key.getCharBuf(), text);
  } else if (name == CXString("Integer")) {
    const CXString key = attribute(element, "key");
    if (configElementText(element, &text) && key.getCharBuf()) {
      prefs.setPrefInteger(key.getCharBuf(), u32(decimal(text)));
    }
  } else if (name == CXString("Favorites")) {
    loadRecordList(prefs, element, ns, kprefFavoritesKey, readFavorite);
  } else if (name == CXString("BaseWebURLs")) {
    loadRecordList(prefs, element, ns, kprefBaseWebURLsKey, readBaseWebURL);
  } else if (name == CXString("Servers")) {
    loadRecordList(prefs, element, ns, kprefServersKey, readServer);
  } else if (name == CXString("RestrictedAssetFolders")) {
    loadRestrictedAssetFolders(prefs, element, ns);
  } else {
    loadPredefined(prefs, name, element);
  }
}

// Steps 2 to 5 of the load: defaults, then the file; whether it was read.
int loadFile() {
  // The registry file is written once, when everything is stored.
  CPrefsBatch batch;
  CPrefs prefs;
  CPrefs::setDefault(&prefs);
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMElement> root, element;
  if (!configReadDocument(&document) || !xmlGetFirstElement(document, &root) || !root) return 0;
  const CXString ns = configNamespace();
  for (xmlGetFirstElement(root, &element); element;) {
    CXString name;
    if (configSettingName(element, ns, &name)) loadSetting(prefs, element, name, ns);
    CInterfacePtr<IDOMElement> next;
    if (!xmlGetNextElement(element, &next)) break;
    element = next;
  }
  return 1;
}

}  // namespace

int loadConfigFile() {
  tConfigLoad& state = configLoad();
  CCthLockGuard<CCthRecursiveLock> guard(state.lock);
  if (state.loaded) return state.result;
  state.loading = true;
  state.result = loadFile();
  state.loading = false;
  state.loaded = true;
  state.setBeforeLoad.clear();
  umsDoUpdate(kumsConfigurationLoaded, nullptr);
  return state.result;
}

int configMayStore(const char* key) {
  tConfigLoad& state = configLoad();
  // Another thread's store waits for a running load, and then comes after
  // it; only the loading thread gets here while the load runs.
  CCthLockGuard<CCthRecursiveLock> guard(state.lock);
  if (state.loaded) return 1;
  if (state.loading) return state.setBeforeLoad.count(key) == 0;
  try {
    state.setBeforeLoad.insert(key);
  } catch (const std::bad_alloc&) {
    // Unremembered, the value gets the load's value: the old behaviour.
  }
  return 1;
}

void configForgetLoaded() {
  tConfigLoad& state = configLoad();
  CCthLockGuard<CCthRecursiveLock> guard(state.lock);
  state.loaded = false;
  state.result = 0;
  state.setBeforeLoad.clear();
}
