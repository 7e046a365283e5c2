// Saving the preferences into the existing configuration file.

#include <cstring>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CPackOwner.h"
#include "CPrefs.h"
#include "ConfigFile.h"
#include "ConfigFileInternal.h"
#include "IDOMCharacterData.h"
#include "IDOMDocument.h"
#include "IDOMElement.h"
#include "ommMemory.h"
#include "upkPack.h"
#include "xmlDOMUtils.h"

namespace {

constexpr char kStewardPortNumber[] = "StewardPortNumber";
constexpr int32 kDefaultServerPort = 9287;

// The document being saved into, its document element and the namespace.
struct tSaveTarget {
  IDOMDocument* document;
  IDOMElement* root;
  CXString ns;
};

// Replaces the root's first child element of the element's name and
// namespace by the element, or appends it when there is none.
int replaceByNameNS(IDOMElement* parent, IDOMElement* element) {
  CXString name, uri;
  CInterfacePtr<IDOMElement> old;
  if (comFailed(element->getLocalName(&name)) || comFailed(element->getNamespaceURI(&uri))) return 0;
  if (xmlGetElementByNameNS(parent, uri, name, &old) && old) return !comFailed(parent->replaceChild(element, old));
  return !comFailed(parent->appendChild(element));
}

// Removes the root's first child element of that name, if there is one.
void removeSetting(const tSaveTarget& target, const char* name) {
  CInterfacePtr<IDOMElement> old;
  if (xmlGetElementByNameNS(target.root, target.ns, CXString(name), &old) && old) target.root->removeChild(old);
}

int newElement(const tSaveTarget& target, const char* name, IDOMElement** out) {
  return !comFailed(target.document->createElementNS(target.ns, CXString(name), out)) && *out;
}

int appendText(const tSaveTarget& target, IDOMElement* element, const CXString& text) {
  CInterfacePtr<IDOMText> node;
  return !comFailed(target.document->createTextNode(text, &node)) && !comFailed(element->appendChild(node));
}

// Whether a row's current value counts as its default, and that value.
bool rowIsDefault(CPrefs& prefs, const tPredefinedPref& row, CXString* value) {
  if (row.textDefault) {
    *value = prefs.getPrefString(row.key, CXString(row.textDefault));
  } else {
    const u32 number = prefs.getPrefInteger(row.key, row.integerDefault);
    *value = CXString(std::to_string(number).c_str());
  }
  if (std::strcmp(row.key, kprefCacheSizeKey) == 0) return prefs.getPrefInteger(kprefCacheSizeSetKey, 0) == 0;
  if (std::strcmp(row.key, kprefPortNumberKey) == 0 || std::strcmp(row.name, kStewardPortNumber) == 0) return false;
  if (row.textDefault) return *value == CXString(row.textDefault);
  return *value == CXString(std::to_string(row.integerDefault).c_str());
}

// The predefined preferences: default rows removed, the others written.
// After a failure no more elements are built, but default rows are still
// removed; the result is then 0.
int savePredefined(CPrefs& prefs, const tSaveTarget& target) {
  int ok = 1;
  for (unsigned index = 0; index < g_predefinedCount; ++index) {
    const tPredefinedPref& row = g_predefined[index];
    CXString value;
    if (rowIsDefault(prefs, row, &value)) {
      removeSetting(target, row.name);
      continue;
    }
    CInterfacePtr<IDOMElement> element;
    ok = ok && newElement(target, row.name, &element) && appendText(target, element, value) &&
         replaceByNameNS(target.root, element);
  }
  return ok;
}

// The text of a string item of a list pack.
int listString(unsigned char** list, u32 index, CXString* text) {
  u32 type = 0, size = 0;
  if (!upkListGetIndPtr(list, index, &type, nullptr, &size) || type != "UChr"_4cc) return 0;
  std::vector<unsigned short> units(size / 2 + 1, 0);
  if (!upkListGetIndPtr(list, index, &type, units.data(), &size)) return 0;
  *text = CXString(units.data());
  return 1;
}

CXString recordText(unsigned char** record, u32 key) {
  CXString text;
  unsigned char has = 0;
  if (upkRecHasKey(record, key, &has) && has) upkRecGetCXString(record, key, &text);
  return text;
}

// Builds one entry element of a list from the index-th item of `list`.
typedef int (*tEntryWriter)(const tSaveTarget& target, unsigned char** list, u32 index, IDOMElement** out);

int writeNamedEntry(const tSaveTarget& target, unsigned char** list, u32 index, const char* name, u32 textKey,
                    IDOMElement** out) {
  CPackOwner record;
  return upkListGetIndPack(list, index, &record.pack) && newElement(target, name, out) &&
         !comFailed((*out)->setAttribute(CXString("name"), recordText(record.pack, "VNam"_4cc))) &&
         appendText(target, *out, recordText(record.pack, textKey));
}

int writeFavorite(const tSaveTarget& target, unsigned char** list, u32 index, IDOMElement** out) {
  return writeNamedEntry(target, list, index, "Favorite", "VPat"_4cc, out);
}

int writeBaseWebURL(const tSaveTarget& target, unsigned char** list, u32 index, IDOMElement** out) {
  return writeNamedEntry(target, list, index, "BaseWebURL", "WURL"_4cc, out);
}

int writeServer(const tSaveTarget& target, unsigned char** list, u32 index, IDOMElement** out) {
  CPackOwner record;
  int32 port = kDefaultServerPort;
  unsigned char hasPort = 0;
  if (!upkListGetIndPack(list, index, &record.pack) || !upkRecHasKey(record.pack, "SPor"_4cc, &hasPort) ||
      (hasPort && !upkRecGetLong(record.pack, "SPor"_4cc, &port)) || !newElement(target, "Server", out)) {
    return 0;
  }
  return !comFailed((*out)->setAttribute(CXString("name"), recordText(record.pack, "SNam"_4cc))) &&
         !comFailed((*out)->setAttribute(CXString("ip"), recordText(record.pack, "SIP "_4cc))) &&
         !comFailed((*out)->setAttribute(CXString("port"), CXString(std::to_string(port).c_str())));
}

int writeRestrictedAssetFolder(const tSaveTarget& target, unsigned char** list, u32 index, IDOMElement** out) {
  CXString path;
  return listString(list, index, &path) && newElement(target, "RestrictedAssetFolder", out) &&
         appendText(target, *out, path);
}

// A stored list: removed from the file (and stored empty) when it has no
// entries, else written as a new element in place of the old one.
int saveList(CPrefs& prefs, const tSaveTarget& target, const char* key, const char* name, tEntryWriter write) {
  unsigned char** stored = nullptr;
  if (!prefs.getPrefHdl(key, &stored)) return 0;
  CPackOwner list(stored);
  u32 count = 0;
  if (ommGetHdlSize(list.pack) == 0 || !upkCountItems(list.pack, &count) || count == 0) {
    removeSetting(target, name);
    return prefs.setPrefBinary(key, nullptr, 0);
  }
  CInterfacePtr<IDOMElement> element;
  if (!newElement(target, name, &element)) return 0;
  for (u32 index = 0; index < count; ++index) {
    CInterfacePtr<IDOMElement> entry;
    if (!write(target, list.pack, index, &entry) || comFailed(element->appendChild(entry))) return 0;
  }
  return replaceByNameNS(target.root, element);
}

}  // namespace

int saveConfigFile() {
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMElement> root;
  if (!configReadDocument(&document) || !xmlGetFirstElement(document, &root) || !root) return 0;
  CPrefs prefs;
  const tSaveTarget target = {document, root, configNamespace()};
  return savePredefined(prefs, target) &&
         saveList(prefs, target, kprefFavoritesKey, "Favorites", writeFavorite) &&
         saveList(prefs, target, kprefBaseWebURLsKey, "BaseWebURLs", writeBaseWebURL) &&
         saveList(prefs, target, kprefServersKey, "Servers", writeServer) &&
         saveList(prefs, target, kprefRestrictedAssetFoldersKey, "RestrictedAssetFolders",
                  writeRestrictedAssetFolder) &&
         configWriteDocument(document);
}
