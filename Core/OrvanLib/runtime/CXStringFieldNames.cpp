// Field names and string-enumeration names by field identifier (CXString.h).
//
// The names come from the base library's resource "FieldNames.Strings.xml"
// (document type "strings", "string" elements whose "id" is the key and
// whose content is the name), read once per language into a table kept
// until xStringExit. A language whose file is missing or cannot be read
// gets an empty entry, so that it is not read again until then.

#include <map>
#include <memory>

#include "CCthLockGuard.h"
#include "CCthSimpleLock.h"
#include "CStdMap.h"
#include "CXString.h"
#include "IDOMDocument.h"
#include "IDOMElement.h"
#include "ModuleIdentity.h"
#include "configuration/ResourceFiles.h"
#include "uerErrors.h"
#include "uiuLanguage.h"

void xStringExitFieldNames();

namespace {

constexpr char kFieldNamesFile[] = "FieldNames.Strings.xml";

// The names of one language, by key.
class CLanguageFieldNames : public CStdMap<CXString, CXString> {};

CCthSimpleLock& fieldNamesLock() {
  static CCthSimpleLock* const lock = new CCthSimpleLock;
  return *lock;
}

// By language; a null table marks a language whose file could not be read.
// Used under fieldNamesLock.
std::map<unsigned, std::unique_ptr<CLanguageFieldNames>>& fieldNameTables() {
  static auto* const tables = new std::map<unsigned, std::unique_ptr<CLanguageFieldNames>>;
  return *tables;
}

// The table of the language read from its file, or null when it cannot be
// read whole.
std::unique_ptr<CLanguageFieldNames> readFieldNames(unsigned language) {
  CuerSilentScope silent;
  CInterfacePtr<IDOMDocument> document;
  const tRsrcFileRec* const file = getBaseLibraryRsrcFile();
  if (!convertFileToDOMDocument(CXString(kFieldNamesFile), file->path, language, CXString("strings"), &document,
                                nullptr)) {
    return nullptr;
  }
  auto table = std::make_unique<CLanguageFieldNames>();
  const bool read = forEachStringElement(document, [&](IDOMElement* element) {
    // An entry without content names nothing and is skipped; the DOM
    // answers a childless element's first child with a failure.
    CInterfacePtr<IDOMNode> content;
    if (comFailed(element->getFirstChild(&content)) || !content) return true;
    int hasID = 0;
    CXString key, name;
    return !comFailed(element->hasAttribute(CXString("id"), &hasID)) && hasID &&
           !comFailed(element->getAttribute(CXString("id"), &key)) && getNodeValue_withAllSiblings(content, &name, 0) &&
           table->put(key, name);
  });
  return read ? std::move(table) : nullptr;
}

}  // namespace

void CXString::loadFieldNameRsrc(const _GUID& field, unsigned int languageID) {
  CXString name;
  loadFieldNameFromRsrc(CXString(field), languageID, &name);
  *this = name;
}

void CXString::loadStringEnumRsrc(const _GUID& field, unsigned int value, unsigned int languageID) {
  CXString suffix;
  suffix.Format("_%d", int(value));
  CXString name;
  loadFieldNameFromRsrc(CXString(field) + suffix, languageID, &name);
  *this = name;
}

int loadFieldNameFromRsrc(const CXString& key, unsigned int languageID, CXString* out) {
  if (languageID == 0) languageID = uiuGetModuleDefaultLanguage();
  CCthLockGuard<CCthSimpleLock> guard(fieldNamesLock());
  if (!guard.locked()) return 0;
  auto& tables = fieldNameTables();
  auto found = tables.find(languageID);
  if (found == tables.end()) found = tables.emplace(languageID, readFieldNames(languageID)).first;
  return found->second && found->second->get(key, out) ? 1 : 0;
}

void xStringExitFieldNames() {
  CCthLockGuard<CCthSimpleLock> guard(fieldNamesLock());
  fieldNameTables().clear();
}
