// String resources of the text class (CXString.h): the process's cache of
// string lists, one per module name and language, and the product
// adaptation of loaded texts.
//
// The cache lives between xStringInit and xStringExit under a recursive
// lock: building a list may load further strings (the versions file's
// message) on the same thread.

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "CCthLockGuard.h"
#include "CCthRecursiveLock.h"
#include "CXString.h"
#include "ModuleIdentity.h"
#include "configuration/CResourceStrings.h"
#include "configuration/ResourceFiles.h"
#include "uiuLanguage.h"

void xStringExitFieldNames();

namespace {

constexpr char kProductName[] = "Velmora";
constexpr char kMakerName[] = "Orvan";
// The maker's home page, put in place of "__HOMEPAGE__": a build setting
// (VELMORA_HOMEPAGE), not a preference, since reading preferences can
// raise errors whose texts come back here.
constexpr char kMakerHomePage[] = VELMORA_HOMEPAGE;

typedef std::map<std::pair<std::u16string, unsigned>, std::unique_ptr<CResourceStrings>> tStringLists;

CCthRecursiveLock& cacheLock() {
  static CCthRecursiveLock* const lock = new CCthRecursiveLock;
  return *lock;
}

// Null before xStringInit and after xStringExit; used under cacheLock.
tStringLists* g_stringLists = nullptr;

// The module name of a resource record's path: the file name (at most 256
// units), cut at its last "." and without a leading "lib" (libOrvanLib.so
// gives OrvanLib). Worked out in UTF-16 so that a failing error, whose
// message comes from here, allocates no memory block.
std::u16string moduleNameOf(const tRsrcFileRec* file) {
  u32 count = 0;
  const unsigned short* const units = file->path.getUCharPtrReadOnly(&count);
  const std::u16string path =
      units ? std::u16string(reinterpret_cast<const char16_t*>(units), count) : std::u16string();
  const size_t slash = path.rfind(u'/');
  std::u16string name = slash == std::u16string::npos ? std::u16string() : path.substr(slash + 1, 256);
  const size_t dot = name.rfind(u'.');
  if (dot != std::u16string::npos) name.resize(dot);
  if (name.rfind(u"lib", 0) == 0) name.erase(0, 3);
  return name;
}

CXString textOf(const std::u16string& units) {
  CXString text;
  text.setUChars(reinterpret_cast<const unsigned short*>(units.data()), u32(units.size()), 0);
  return text;
}

// Stores string `id` of the module and language in `text` from the cached
// list, built on first use. A list that could not be read (no resource
// yet, or no document objects yet early in a process's start) answers this
// request only, so that a later request reads it again. REQUIRES: cacheLock
// is held and the cache exists.
void loadFromList(const tRsrcFileRec* file, const std::u16string& module, unsigned language, int id, CXString* text) {
  const auto key = std::make_pair(module, language);
  if (const auto found = g_stringLists->find(key); found != g_stringLists->end()) {
    found->second->loadString(id, text);
    return;
  }
  auto list = std::make_unique<CResourceStrings>(file, language);
  list->loadString(id, text);
  // Building may have cached the same list on this thread, or ended the
  // cache.
  if (list->loaded() && g_stringLists && !g_stringLists->count(key)) (*g_stringLists)[key] = std::move(list);
}

}  // namespace

void CXString::loadRsrc(tStringResourceTable*, unsigned int, unsigned int) { *this = CXString(); }

void CXString::loadRsrc(const tRsrcFileRec* resourceFile, unsigned int id, unsigned int languageID) {
  *this = CXString();
  // The base library is not started as a module: its record gets its path
  // on first use.
  if (resourceFile == getModuleRsrcFile()) resourceFile = getBaseLibraryRsrcFile();
  if (languageID == 0) languageID = uiuGetModuleDefaultLanguage();
  const std::u16string module = moduleNameOf(resourceFile);
  {
    CCthLockGuard<CCthRecursiveLock> guard(cacheLock());
    if (guard.locked() && g_stringLists) {
      loadFromList(resourceFile, module, languageID, int(id), this);
    } else if (guard.locked()) {
      *this = textOf(module) + CXString((": *** " + std::to_string(id) + " ***").c_str());
    }
  }
  replaceAllSubstrings(CXString("\\n"), CXString("\r"));
  AdaptToProduct();
}

void CXString::AdaptToProduct() {
  replaceAllSubstrings(CXString("__APPLICATION__"), CXString(kProductName));
  replaceAllSubstrings(CXString("__COMPANY__"), CXString(kMakerName));
  replaceAllSubstrings(CXString("__HOMEPAGE__"), CXString(kMakerHomePage));
}

int xStringInit() {
  CCthLockGuard<CCthRecursiveLock> guard(cacheLock());
  if (!g_stringLists) g_stringLists = new tStringLists;
  return 1;
}

void xStringExit() {
  {
    CCthLockGuard<CCthRecursiveLock> guard(cacheLock());
    delete g_stringLists;
    g_stringLists = nullptr;
  }
  xStringExitFieldNames();
}
