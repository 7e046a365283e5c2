// The configuration file: which file and namespace the process uses, its
// raw reading, and the language read from its text before the preferences
// are loaded.

#include "ConfigFile.h"

#include <cstring>
#include <string>

#include "CInterfacePtr.h"
#include "CLocaleDescriptor.h"
#include "ConfigFileInternal.h"
#include "IDOMDocument.h"
#include "IDOMElement.h"
#include "VelmoraNamespaces.h"
#include "ofiFiles.h"
#include "ommMemory.h"
#include "ospAppFolders.h"
#include "runtime/xmlConfigFilesInternal.h"
#include "uerErrors.h"
#include "updProductInfo.h"
#include "xmlConfigFiles.h"

namespace {

// Chooses the configuration file, namespace and folder order by whether the process is a server or
// a client. Documents are read and written through the xmlConfigFiles functions, with the folders
// passed explicitly once configUseFolders has set them. loadLanguageIDLowLevel takes a separate
// path: it gets the raw bytes through readInFolder and configReadFile and searches them as text,
// without building a document. The folder settings are plain globals without a lock.
constexpr char kServerFile[] = "server.xml";
constexpr char kClientFile[] = "client.xml";
// The writer's spelling of the language element (the serializer's "ns").
constexpr char kLanguageOpening[] = "<ns:Language>";
constexpr char kLanguageClosing[] = "</ns:Language>";
// A folder path longer than this leaves no room for the file name within
// the 1023 bytes of a path.
constexpr size_t kMaxFolderLength = 1012;

// Test hook state: folders in place of the application's.
std::string g_userFolder, g_folder;
bool g_foldersSet = false;

const char* fileName() { return updProductIsServerSide() ? kServerFile : kClientFile; }

// Reads `folder`/`name` when the joined path fits.
int readInFolder(const char* folder, const char* name, char** buffer) {
  // The longest folder still fits: 1012 bytes, a slash and the 10 of "server.xml" make 1023.
  if (std::strlen(folder) > kMaxFolderLength) return 0;
  return configReadFile((std::string(folder) + "/" + name).c_str(), buffer);
}

}  // namespace

CXString configNamespace() {
  return CXString(updProductIsServerSide() ? kServerConfigNamespaceURI : kClientConfigNamespaceURI);
}

// With folders set by configUseFolders, the pointer is into a global string and holds only until
// the next such call.
const char* configUserFolder() { return g_foldersSet ? g_userFolder.c_str() : ospGetUserConfDir(); }

const char* configFolder() { return g_foldersSet ? g_folder.c_str() : ospGetConfDir(); }

void configUseFolders(const char* userFolder, const char* folder) {
  // Both folders are needed; a null for either one goes back to the application's folders.
  g_foldersSet = userFolder && folder;
  g_userFolder = userFolder ? userFolder : "";
  g_folder = folder ? folder : "";
}

int configReadDocument(IDOMDocument** out) {
  const int userFirst = updProductIsServerSide() ? 0 : 1;
  if (!g_foldersSet) return xmlReadConfigFile(fileName(), userFirst, out);
  return xmlReadConfigFileIn(configUserFolder(), configFolder(), fileName(), userFirst, out);
}

int configWriteDocument(IDOMDocument* document) {
  // A client writes to the user folder and a server to the common one, in line with the flag
  // configReadDocument passes.
  const int userFolder = updProductIsServerSide() ? 0 : 1;
  if (!g_foldersSet) return xmlWriteConfigFile(document, userFolder, fileName());
  return xmlWriteConfigFileIn(userFolder ? configUserFolder() : configFolder(), document, fileName());
}

// Reads the first child only; an element without children gives 0.
int configElementText(IDOMNode* element, CXString* text) {
  CInterfacePtr<IDOMNode> child;
  return !comFailed(element->getFirstChild(&child)) && child && !comFailed(child->getNodeValue(text));
}

int configSettingName(IDOMElement* element, const CXString& ns, CXString* name) {
  CXString uri;
  return !comFailed(element->getNamespaceURI(&uri)) && uri == ns && !comFailed(element->getLocalName(name));
}

int configReadFile(const char* path, char** buffer) {
  int fd = -1;
  unsigned size = 0;
  if (!ofiOpenFile(CXString(path), kofiRead, &fd)) return 0;
  void* block = nullptr;
  // The bound keeps both int(size) and size + 1 within the int range; the extra byte is for the
  // terminating NUL.
  int ok = ofiGetEOF(fd, &size) && size < 0x7FFFFFFFu && ommNewPtr(size + 1, &block);
  ok = ok && (size == 0 || ofiRead(fd, int(size), block));
  ofiClose(fd);
  if (!ok) {
    ommDisposePtr(block);
    return 0;
  }
  // Lets callers search the content as a C string. The block passes to the caller, who frees it
  // with ommDisposePtr; on failure *buffer is left alone.
  static_cast<char*>(block)[size] = 0;
  *buffer = static_cast<char*>(block);
  return 1;
}

unsigned loadLanguageIDLowLevel() {
  char* text = nullptr;
  if (!updProductIsServerSide()) {
    // A client without a file of its own is an ordinary case: `text` stays null and the common
    // folder is tried next.
    CuerSilentScope silent;
    readInFolder(configUserFolder(), kClientFile, &text);
  }
  if (!text && !readInFolder(configFolder(), fileName(), &text)) return 1;
  // Stays the result when the text has no language element.
  unsigned languageID = 1;
  const char* const opening = std::strstr(text, kLanguageOpening);
  const char* const closing = std::strstr(text, kLanguageClosing);
  // For "<ns:Language>de</ns:Language>" the range starts 13 bytes after the opening and holds
  // "de". The opening tag has no second "<", so a closing tag found after it cannot overlap it and
  // the range is never negative.
  if (opening && closing && closing > opening) {
    const char* const start = opening + std::strlen(kLanguageOpening);
    CLocaleDescriptor::getLanguageID(CXString(std::string(start, closing).c_str()), &languageID);
  }
  ommDisposePtr(text);
  return languageID;
}
