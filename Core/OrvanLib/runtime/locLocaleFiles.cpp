// Registration of the locale files and the sort maps they carry. The
// files are read when a registration is first asked for, not when the
// library starts, which most processes then finish without. The
// registration reads each file as text and looks for the pack writer's
// exact spelling of the items (prefix "ns", attribute "ns:key"), so that it
// does not parse every file; the sort map is read from the one file needed
// with the pack XML reader.

#include <cstdlib>
#include <cstring>
#include <string>

#include "CCthLockGuard.h"
#include "CCthSimpleLock.h"
#include "CLocaleDescriptor.h"
#include "CPackOwner.h"
#include "CStdMap.h"
#include "ConfigFile.h"
#include "locLocaleFiles.h"
#include "ofiFiles.h"
#include "ommMemory.h"
#include "ospAppFolders.h"
#include "uerErrors.h"
#include "upkPack.h"
#include "xmlPackXML.h"

namespace {

constexpr char kLocaleOpening[] = "<ns:string ns:key=\"Locl\">";
constexpr char kLocaleClosing[] = "</ns:string>";
constexpr char kLanguageIDOpening[] = "<ns:int32 ns:key=\"LnID\">";
constexpr char kFullSupportOpening[] = "<ns:int32 ns:key=\"FSpp\">";
constexpr char kSortMapOpening[] = "<ns:binary ns:key=\"SMap\">";
constexpr char kExtension[] = ".xml";
constexpr u32 kSortMapKey = "SMap"_4cc;

// What the tables hold: nothing (before a start and after an exit), the
// files still to be read, or what they registered.
enum class tRegistration { kNone, kToRead, kRead };

struct tLocaleTables {
  CCthSimpleLock lock;
  tRegistration registration = tRegistration::kNone;
  CStdMap<unsigned, CXString> localeOf;
  CStdMap<CXString, unsigned> languageOf;
  CStdMap<unsigned, int> fullSupportOf;
  std::string folderOverride;  // test hook
};

tLocaleTables& tables() {
  static tLocaleTables state;
  return state;
}

// The text after `opening` in `text`, or null.
const char* after(const char* text, const char* opening) {
  const char* const found = std::strstr(text, opening);
  return found ? found + std::strlen(opening) : nullptr;
}

bool isLocaleFile(const std::string& folder, const CXString& name) {
  const char* const utf8 = name.getCharBuf();
  const size_t length = utf8 ? std::strlen(utf8) : 0;
  if (length <= std::strlen(kExtension) || std::strcmp(utf8 + length - std::strlen(kExtension), kExtension) != 0) {
    return false;
  }
  CuerSilentScope silent;
  unsigned attributes[2] = {};
  return ofiGetFileAttributes(CXString((folder + "/" + utf8).c_str()), attributes) && attributes[0] != 2;
}

// Registers one file's text; skips it silently when a required part is
// missing. 0 only when a table insertion failed. REQUIRES: the lock is held.
int registerText(tLocaleTables& state, const char* text) {
  const char* const locale = after(text, kLocaleOpening);
  const char* const localeEnd = locale ? std::strstr(locale, kLocaleClosing) : nullptr;
  const char* const languageID = after(text, kLanguageIDOpening);
  if (!localeEnd || !languageID || !std::strstr(text, kSortMapOpening)) return 1;
  const CXString identifier(std::string(locale, localeEnd).c_str());
  const unsigned id = unsigned(std::strtoul(languageID, nullptr, 10));
  int ok = state.localeOf.put(id, identifier) && state.languageOf.put(identifier, id);
  if (const char* const fullSupport = after(text, kFullSupportOpening)) {
    ok = state.fullSupportOf.put(id, std::atoi(fullSupport)) && ok;
  }
  return ok;
}

// REQUIRES: the lock is held.
std::string folderOf(const tLocaleTables& state) {
  if (!state.folderOverride.empty()) return state.folderOverride;
  return std::string(ospGetConfDir()) + "/locales";
}

// Reads and registers every locale file of the folder; a missing folder
// registers nothing. 0 only when a table insertion failed. REQUIRES: the
// lock is held.
int registerFiles(tLocaleTables& state) {
  const std::string folder = folderOf(state);
  tOfiParser parser;
  {
    CuerSilentScope silent;
    if (!ofiOpenParser(CXString(folder.c_str()), &parser)) return 1;
  }
  int ok = 1;
  CXString name;
  for (int found = 1; ofiGetNextParserEntry(&parser, &name, &found) && found;) {
    if (!isLocaleFile(folder, name)) continue;
    char* text = nullptr;
    {
      CuerSilentScope silent;
      if (!configReadFile((folder + "/" + name.getCharBuf()).c_str(), &text)) continue;
    }
    ok = registerText(state, text) && ok;
    ommDisposePtr(text);
  }
  ofiCloseParser(&parser);
  return ok;
}

// The tables, their files read when that is still to be done, locked for
// as long as the guard lives.
class CRegisteredLocales {
 public:
  CRegisteredLocales() : m_state(tables()), m_guard(m_state.lock) {
    if (m_state.registration != tRegistration::kToRead) return;
    m_state.registration = tRegistration::kRead;
    registerFiles(m_state);
  }
  tLocaleTables* operator->() const { return &m_state; }

 private:
  tLocaleTables& m_state;
  CCthLockGuard<CCthSimpleLock> m_guard;
};

}  // namespace

std::string locLocalesFolder() {
  tLocaleTables& state = tables();
  CCthLockGuard<CCthSimpleLock> guard(state.lock);
  return folderOf(state);
}

void locUseFolder(const char* folder) {
  tLocaleTables& state = tables();
  CCthLockGuard<CCthSimpleLock> guard(state.lock);
  state.folderOverride = folder ? folder : "";
}

int CLocaleDescriptor::initializeFromDisk() {
  exitModule();
  tLocaleTables& state = tables();
  CCthLockGuard<CCthSimpleLock> guard(state.lock);
  state.registration = tRegistration::kToRead;
  return 1;
}

void CLocaleDescriptor::exitModule() {
  tLocaleTables& state = tables();
  CCthLockGuard<CCthSimpleLock> guard(state.lock);
  state.registration = tRegistration::kNone;
  state.localeOf.clear();
  state.languageOf.clear();
  state.fullSupportOf.clear();
}

int locFindLanguageID(const CXString& locale, unsigned* languageID) {
  return CRegisteredLocales()->languageOf.get(locale, languageID);
}

int locFindLocale(unsigned languageID, CXString* locale) {
  return CRegisteredLocales()->localeOf.get(languageID, locale);
}

int locFindFullSupport(unsigned languageID, int* value) {
  return CRegisteredLocales()->fullSupportOf.get(languageID, value);
}

int locInstalledLanguageIDs(CStdSet<unsigned>* languageIDs) {
  languageIDs->clear();
  return CRegisteredLocales()->localeOf.getKeys(languageIDs);
}

namespace {

// The parsed locale file `identifier`.xml; nothing recorded on failure.
int readLocaleFile(const char* identifier, unsigned char*** out) {
  CuerSilentScope silent;
  char* text = nullptr;
  if (!configReadFile((locLocalesFolder() + "/" + identifier + kExtension).c_str(), &text)) return 0;
  const int parsed = xmlBufferToPack(text, int(std::strlen(text)), out);
  ommDisposePtr(text);
  return parsed;
}

}  // namespace

int CLocaleDescriptor::getSortMapData(unsigned char** data) const {
  const char* const identifier = m_identifier.getCharBuf();
  // The identifier names a file in the folder, never a path.
  if (!identifier || !*identifier || std::strchr(identifier, '/') || std::strcmp(identifier, "..") == 0) return 0;
  // A missing file or item records nothing: the caller reports the missing
  // sort map.
  CPackOwner pack;
  u32 type = 0, size = 0;
  unsigned char has = 0;
  if (!readLocaleFile(identifier, &pack.pack) || !upkRecHasKey(pack.pack, kSortMapKey, &has) || !has ||
      !upkRecGetItemInfo(pack.pack, kSortMapKey, &type, &size)) {
    return 0;
  }
  void* block = nullptr;
  if (!ommNewPtr(size, &block)) return 0;
  if (!upkRecGetPtr(pack.pack, kSortMapKey, &type, block, &size)) {
    ommDisposePtr(block);
    return 0;
  }
  *data = static_cast<unsigned char*>(block);
  return 1;
}
