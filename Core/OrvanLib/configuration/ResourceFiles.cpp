// Resource files of modules (ResourceFiles.h): resource and cache paths,
// opening with fallbacks, parsing into documents, and the versions file.

#include "ResourceFiles.h"

#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <string>

#include "CCthLocalStorage.h"
#include "CCthLockGuard.h"
#include "CCthSimpleLock.h"
#include "CLocaleDescriptor.h"
#include "ConfigFile.h"
#include "IDOMDocumentType.h"
#include "MD5.h"
#include "ModuleIdentity.h"
#include "comsComponentsFactory.h"
#include "ofiFiles.h"
#include "ommMemory.h"
#include "ospAppFolders.h"
#include "osuSharedLibrary.h"
#include "runtime/ofiInternal.h"
#include "uerErrors.h"
#include "uiuLanguage.h"
#include "updProductInfo.h"
#include "xmlRead.h"

namespace {

constexpr unsigned kFallbackLanguage = 1;
constexpr char kDefaultLocale[] = "en";
constexpr char kVersionsFileName[] = "versions.txt";
constexpr u32 kVersionsTextLimit = 16000;
constexpr unsigned kBaseLibraryVersionsMessage = 2008;

std::string utf8(const CXString& text) { return text.getUTF8String(); }

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The bundle name of a module file name without its extension.
std::string bundleName(const std::string& moduleName) {
  std::string name = moduleName;
  if (startsWith(name, "velmorad")) {
    name = "VelmoraServer";
  } else if (startsWith(name, "velmorarad")) {
    name = "Steward";
  } else if (startsWith(name, "lib")) {
    name = name.substr(3);
  }
  for (const char* extension : {".so", ".dylib"}) {
    const size_t found = name.find(extension);
    if (found != std::string::npos) name.resize(found);
  }
  return name;
}

bool isCacheName(const std::string& name) {
  if (name.size() < 4) return false;
  std::string end = name.substr(name.size() - 4);
  for (char& c : end) c = char(std::tolower(static_cast<unsigned char>(c)));
  return end == ".res";
}

// The folder below the root that mirrors the module's path for its caches.
std::string cacheBase(const std::string& modulePath) {
  const std::string root = getAppFolderPath();
  const bool belowRoot = startsWith(modulePath, (root + "/").c_str());
  return root + "/Cache" + (belowRoot ? modulePath.substr(root.size()) : modulePath);
}

CXString localeOf(unsigned language, int useLanguage) {
  CXString locale(kDefaultLocale);
  if (useLanguage) CLocaleDescriptor::getLocale(language, &locale);
  return locale;
}

// The language whose folder is tried first: the requested one when the
// bundle has its folder, else language 1.
unsigned languageToUse(const CXString& moduleSpec, unsigned language) {
  return LanguageSubfolderExists(moduleSpec, language) ? language : kFallbackLanguage;
}

bool modificationTime(const CXString& path, struct timespec* time) {
  struct stat status;
  if (!ofiStatPath(utf8(path).c_str(), &status)) return false;
  *time = status.st_mtim;
  return true;
}

CXString versionsFilePath() {
  CXString library = getBaseLibraryRsrcFile()->path, folder;
  ofiGetDirName(library, &folder);
  return folder + "/../" + kVersionsFileName;
}

// At most `limit` bytes of the regular file at `path`.
bool readFileBytes(const std::string& path, unsigned limit, std::string* bytes) {
  struct stat status;
  if (!ofiStatPath(path.c_str(), &status) || !S_ISREG(status.st_mode)) return false;
  int fd = -1;
  if (!ofiOpenFile(CXString(path.c_str()), kofiRead, &fd)) return false;
  unsigned size = 0;
  bool read = ofiGetEOF(fd, &size);
  if (read) {
    if (size > limit) size = limit;
    bytes->assign(size, '\0');
    read = size == 0 || ofiRead(fd, int(size), bytes->data());
  }
  ofiClose(fd);
  return read;
}

bool readVersionsFile(CXString* text) {
  std::string bytes;
  if (!readFileBytes(utf8(versionsFilePath()), kVersionsTextLimit, &bytes)) return false;
  *text = CXString(bytes.c_str());
  return true;
}

// Set while the calling thread computes the versions hash.
CCthLocalStorage<int> g_computingHash(0);
// The versions hash; -1 while not computed.
std::atomic<int64> g_lHash{-1};

}  // namespace

tRsrcFileRec* getBaseLibraryRsrcFile() {
  static CCthSimpleLock* const lock = new CCthSimpleLock;
  tRsrcFileRec* const record = getModuleRsrcFile();
  CCthLockGuard<CCthSimpleLock> guard(*lock);
  // Filled while it is empty, so that a fill that ran out of memory is
  // tried again.
  if (record->path.isEmpty()) {
    const char* const path = osuGetSharedLibraryPathOf(reinterpret_cast<const void*>(&getBaseLibraryRsrcFile));
    char absolute[kofiPathBufferSize];
    if (path && ofiMakeAbsolutePath(path, sizeof absolute, absolute)) record->path = absolute;
  }
  if (!record->name[0]) std::strcpy(record->name, "Strings");
  return record;
}

int getResourceFileSpec(const CXString& name, const CXString& moduleSpec, unsigned language, int useLanguage,
                        int withLanguageFolder, CXString* out) {
  const std::string resourceName = utf8(name);
  const bool cache = isCacheName(resourceName);
  std::string path = cache ? cacheBase(utf8(moduleSpec)) : utf8(moduleSpec);
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    *out = CXString(path.c_str());
    return 1;
  }
  const size_t dot = path.rfind('.');
  if (dot != std::string::npos && dot > slash) path.resize(dot);
  std::string folder = path.substr(0, slash + 1) + bundleName(path.substr(slash + 1)) + ".lproj/";
  if (withLanguageFolder) folder += utf8(localeOf(language, useLanguage)) + "/";
  if (cache && !ofiCreateFolders(CXString(folder.c_str()), 0)) return 0;
  *out = CXString((folder + resourceName).c_str());
  return 1;
}

int LanguageSubfolderExists(const CXString& moduleSpec, unsigned language) {
  CuerSilentScope silent;
  CXString folder;
  getResourceFileSpec(CXString(""), moduleSpec, language, 1, 1, &folder);
  return ofiExistsFolder(folder);
}

int openResourceFile(const CXString& name, const CXString& moduleSpec, unsigned language, int* inOwnLanguage,
                     CXString* foundPath) {
  CuerSilentScope silent;
  if (inOwnLanguage) *inOwnLanguage = 0;
  const bool ownFolderExists = LanguageSubfolderExists(moduleSpec, language);
  const unsigned first = ownFolderExists ? language : kFallbackLanguage;
  struct Place {
    int useLanguage;
    int withLanguageFolder;
  };
  const Place places[] = {{1, 1}, {0, 1}, {0, 0}};
  for (const Place& place : places) {
    CXString path;
    if (!getResourceFileSpec(name, moduleSpec, first, place.useLanguage, place.withLanguageFolder, &path)) continue;
    if (!ofiExistsFile(path)) continue;
    if (foundPath) *foundPath = path;
    if (inOwnLanguage) *inOwnLanguage = &place == places && ownFolderExists;
    return 1;
  }
  return 0;
}

int getResourceCacheSpec(const CXString& name, const CXString& moduleSpec, unsigned language, CXString* out) {
  return getResourceFileSpec(name, moduleSpec, languageToUse(moduleSpec, language), 1, 1, out);
}

int ResourceFileValid(const CXString& cache, const CXString& source) {
  struct timespec cacheTime, sourceTime;
  if (!modificationTime(cache, &cacheTime) || !modificationTime(source, &sourceTime)) return 0;
  return sourceTime.tv_sec < cacheTime.tv_sec ||
         (sourceTime.tv_sec == cacheTime.tv_sec && sourceTime.tv_nsec < cacheTime.tv_nsec);
}

int convertFileToDOMDocument(const CXString& name, const CXString& moduleSpec, unsigned language,
                             const CXString& expectedType, IDOMDocument** document, int* inOwnLanguage) {
  *document = nullptr;
  CXString path;
  if (!openResourceFile(name, moduleSpec, language, inOwnLanguage, &path)) return 0;
  char* text = nullptr;
  if (!configReadFile(path.getCharBuf(), &text)) return 0;
  CInterfacePtr<IDOMDocument> parsed;
  const bool read = xmlBufferToDocument(text, u32(std::strlen(text)), &parsed) && parsed;
  ommDisposePtr(text);
  if (!read) return 0;
  CInterfacePtr<IDOMDocumentType> type;
  CXString typeName;
  if (comFailed(parsed->getDocType(&type)) || !type || comFailed(type->getName(&typeName)) ||
      !(typeName == expectedType)) {
    return 0;
  }
  *document = parsed;
  (*document)->AddRef();
  return 1;
}

int getContentOfVersionsTxt(CXString* text) {
  CuerSilentScope silent;
  if (readVersionsFile(text)) {
    text->replaceAllSubstrings(CXString("\r\n"), CXString("\r"));
    return 1;
  }
  CXString message;
  message.loadRsrc(getBaseLibraryRsrcFile(), kBaseLibraryVersionsMessage, 0);
  *text = CXString(kVersionsFileName) + ": " + message;
  return 1;
}

int getHashOfVersionsTxt(u32* hash) {
  const int64 known = g_lHash.load();
  if (known >= 0) {
    *hash = u32(known);
    return 1;
  }
  if (g_computingHash) return 0;
  g_computingHash = 1;
  CXString text;
  getContentOfVersionsTxt(&text);
  g_computingHash = 0;
  u32 count = 0;
  const unsigned short* const units = text.getUCharPtrReadOnly(&count);
  u32 sum = 0;
  for (u32 i = 0; i < count; ++i) sum += units[i];
  g_lHash = int64(sum);
  *hash = sum;
  return 1;
}

int getNodeValue_withAllSiblings(IDOMNode* node, CXString* text, int trim) {
  if (comFailed(node->getNodeValue(text))) return 0;
  CInterfacePtr<IDOMNode> sibling;
  node->getNextSibling(&sibling);
  while (sibling) {
    tDOMNodeType type;
    if (comFailed(sibling->getNodeType(&type)) || type != kDOMTextNode) break;
    CXString value;
    if (comFailed(sibling->getNodeValue(&value))) return 0;
    *text = *text + value;
    CInterfacePtr<IDOMNode> next;
    sibling->getNextSibling(&next);
    sibling = next;
  }
  if (trim) {
    std::string bytes = utf8(*text);
    const char* const blanks = "\t \n\r";
    const size_t first = bytes.find_first_not_of(blanks);
    bytes =
        first == std::string::npos ? std::string() : bytes.substr(first, bytes.find_last_not_of(blanks) - first + 1);
    *text = CXString(bytes.c_str());
  }
  return 1;
}

int getTitleElement(IDOMDocument* document, CXString* title) {
  *title = CXString();
  int found = 0;
  forEachElementNamed(document, "title", [&](IDOMElement* element) {
    CInterfacePtr<IDOMNode> child;
    if (comFailed(element->getFirstChild(&child)) || !child) return true;
    found = getNodeValue_withAllSiblings(child, title, 1);
    if (!found) *title = CXString();
    return false;
  });
  return found;
}

CXString getMD5edApplicationFolder() {
  static CCthSimpleLock* const lock = new CCthSimpleLock;
  static CXString* const name = new CXString;
  CCthLockGuard<CCthSimpleLock> guard(*lock);
  if (name->isEmpty()) {
    CXString version;
    updGetProductVersionString(0, &version);
    const std::string text = std::string(ospGetLibDir()) + "/" + utf8(version);
    char digest[33];
    MD5String(digest, text.data(), int(text.size()));
    *name = CXString(digest);
  }
  return *name;
}

int getPixmapFromJPEGFile(const CXString& name, const CXString& moduleSpec, IPixmap** pixmap) {
  *pixmap = nullptr;
  CXString path;
  std::string bytes;
  if (!openResourceFile(name, moduleSpec, uiuGetModuleDefaultLanguage(), nullptr, &path) ||
      !readFileBytes(utf8(path), kommMaxHandleSize, &bytes) || bytes.empty()) {
    return 0;
  }
  return !comFailed(createMemoryPixmapInstanceFromJPEG(bytes.data(), unsigned(bytes.size()), 0, 0, pixmap));
}
