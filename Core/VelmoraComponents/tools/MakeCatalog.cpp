// VelmoraMakeCatalog: makes a fresh catalog file for an installation's
// server and lists it, shared, in the installation's "databases.xml", so
// that the server opens it at its next start; on request it also sets the
// server's port and administrator in the installation's registry.
//
//   VelmoraMakeCatalog [-port <number>] [-admin <login>] <name>
//
// With -admin, <login> becomes the administrator's name and the password
// in the environment variable VELMORA_PASSWORD his password (kept only as
// its salted hash).
//
// The file is "catalogs/<name>.vkf" below the installation's root (the
// parent of the folder of the program), made through the process's local
// catalogs as any client makes one; its name is the name given. An existing
// file is never replaced. The list is made when the installation has none.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "CCatalog.h"
#include "CInterfacePtr.h"
#include "CLocalCatalogs.h"
#include "IDOMDocument.h"
#include "IDOMElement.h"
#include "IDOMCharacterData.h"
#include "CPrefs.h"
#include "ClientProgram.h"
#include "COrvanCOM.h"
#include "ospAppFolders.h"
#include "secPassword.h"
#include "xmlConfigFiles.h"
#include "xmlRead.h"

namespace {

constexpr char kProgram[] = "VelmoraMakeCatalog";

bool succeeded(tResultCode result) { return !comFailed(result); }

constexpr char kListFile[] = "databases.xml";
constexpr char kNamespace[] = "http://www.orvan.com/ns/DatabasesConfig/1.0";
constexpr char kDocumentType[] = "Databases";
// The engine's catalog selector, which opens ".vkf" files.
constexpr char kSelectorClassID[] = "{3AB9CAD0-430A-11D2-8CB2-0000C000CDD3}";

// The parent of the installation's "etc" folder.
std::filesystem::path installationRoot() { return std::filesystem::path(ospGetEtcDir()).parent_path(); }

bool appendChild(IDOMDocument* document, IDOMElement* parent, const char* name, const std::string& text) {
  CInterfacePtr<IDOMElement> element;
  CInterfacePtr<IDOMText> content;
  return succeeded(document->createElementNS(CXString(kNamespace), CXString(name), &element)) &&
         succeeded(document->createTextNode(CXString(text.c_str()), &content)) &&
         succeeded(element->appendChild(content)) && succeeded(parent->appendChild(element));
}

// The installation's list with the element of a shared catalog at
// `location` appended; a new list when there is none.
bool listCatalog(const std::string& location) {
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMElement> root;
  const bool exists = std::filesystem::exists(installationRoot() / "conf" / kListFile);
  if (exists) {
    if (!xmlReadConfigFile(kListFile, 0, &document) || comFailed(document->getDocumentElement(&root)) || !root) {
      return false;
    }
  } else if (!xmlCreateNewDocumentOfType(CXString(kDocumentType), CXString(), CXString(), &document) ||
             comFailed(document->createElementNS(CXString(kNamespace), CXString(kDocumentType), &root)) ||
             comFailed(document->appendChild(root))) {
    return false;
  }
  CInterfacePtr<IDOMElement> entry;
  return succeeded(document->createElementNS(CXString(kNamespace), CXString("Database"), &entry)) &&
         succeeded(entry->setAttribute(CXString("shared"), CXString("true"))) &&
         appendChild(document, entry, "Clsid", kSelectorClassID) &&
         appendChild(document, entry, "ConnectString", location) && succeeded(root->appendChild(entry)) &&
         xmlWriteConfigFile(document, 0, kListFile);
}

struct tArguments {
  const char* name = nullptr;
  const char* port = nullptr;
  const char* administrator = nullptr;
};

bool parseArguments(int argc, char** argv, tArguments* arguments) {
  for (int index = 1; index < argc; ++index) {
    const char** option = nullptr;
    if (std::strcmp(argv[index], "-port") == 0) option = &arguments->port;
    if (std::strcmp(argv[index], "-admin") == 0) option = &arguments->administrator;
    if (option) {
      if (++index == argc) return false;
      *option = argv[index];
    } else if (arguments->name || !*argv[index] || std::strchr(argv[index], '/')) {
      return false;
    } else {
      arguments->name = argv[index];
    }
  }
  return arguments->name != nullptr;
}

int setUpServer(const tArguments& arguments) {
  CPrefs preferences;
  if (arguments.port) {
    char* end = nullptr;
    const unsigned long port = std::strtoul(arguments.port, &end, 10);
    if (*end || port == 0 || port > 65535) {
      std::fprintf(stderr, "VelmoraMakeCatalog: %s is not a port number\n", arguments.port);
      return 1;
    }
    if (!preferences.setPrefInteger(kprefPortNumberKey, u32(port)) || !preferences.setPrefInteger(kprefPortSetKey, 1)) {
      return clientProgramFailed(kProgram, "set the server's port");
    }
  }
  if (arguments.administrator) {
    const char* const password = std::getenv("VELMORA_PASSWORD");
    if (!password || !*password) {
      std::fprintf(stderr, "VelmoraMakeCatalog: -admin takes the password from VELMORA_PASSWORD, which is empty\n");
      return 1;
    }
    if (!preferences.setPrefString(kprefAdministratorKey, CXString(arguments.administrator)) ||
        !secSetAdministratorPassword(CXString(password))) {
      return clientProgramFailed(kProgram, "set the administrator");
    }
  }
  return 0;
}

int makeCatalog(const char* name) {
  const std::string location = std::string("catalogs/") + name + ".vkf";
  const std::filesystem::path path = installationRoot() / location;
  std::error_code error;
  if (std::filesystem::exists(path, error)) {
    std::fprintf(stderr, "VelmoraMakeCatalog: %s exists already\n", path.c_str());
    return 1;
  }
  std::filesystem::create_directories(path.parent_path(), error);
  CCatalog* catalog = nullptr;
  CLocalCatalogs* const catalogs = CLocalCatalogs::getInstance();
  if (error || !catalogs || !catalogs->create(CXString(path.c_str()), &catalog)) return clientProgramFailed(kProgram, "make the catalog");
  catalog->Release();
  if (!listCatalog(location)) return clientProgramFailed(kProgram, "list the catalog in databases.xml");
  std::printf("%s\n", path.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  tArguments arguments;
  if (!parseArguments(argc, argv, &arguments)) {
    std::fprintf(stderr, "usage: VelmoraMakeCatalog [-port <number>] [-admin <login>] <name>\n");
    return 2;
  }
  // The preferences go where the server reads them.
  return runClientProgram(kProgram, "VelmoraServer", argv[0], [&] {
    const int status = setUpServer(arguments);
    return status == 0 ? makeCatalog(arguments.name) : status;
  });
}
