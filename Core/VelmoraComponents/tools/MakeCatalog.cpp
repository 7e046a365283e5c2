// VelmoraMakeCatalog: makes a fresh catalog file for an installation's
// server and lists it, shared, in the installation's "databases.xml", so
// that the server opens it at its next start; on request it also sets the
// server's port and administrator.
//
//   VelmoraMakeCatalog [-port <number>] [-admin <login>] [-template <name> | -bare] <name>
//
// With -admin, <login> becomes the administrator's name and the password
// in the environment variable VELMORA_PASSWORD his password (kept only as
// its salted hash).
//
// The file is "catalogs/<name>.vkf" below the installation's root (the
// parent of the folder of the program), made through the process's local
// catalogs as any client makes one; its name is the name given. Its layout
// is that of the catalog template <name> of the installation's options
// (conf/Options/Server/CatalogTemplates.xml), by default the shared default
// template, the photo template; -bare keeps the default layout. An existing
// file is never replaced. The list is made when the installation has none.
// The port and the administrator go into the server's configuration file,
// "conf/server.xml" (made when there is none), from which the server takes
// them at every start. An installation without users and statistics
// catalogs gets empty ones in "etc", which the server opens at its start.
//
// While the installation's server runs (it holds the claim on the list,
// ofiClaims.h), the list is its alone: the catalog is made and published
// by the server itself, through its catalog administration, as its
// administrator (the login of "conf/server.xml", the password from
// VELMORA_PASSWORD) adds one from a client, and it is served at once.
// -port and -admin, which the server reads only when it starts, are then
// refused, as is a run without the password.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "CCatalog.h"
#include "CInterfacePtr.h"
#include "CLocalCatalogs.h"
#include "COrvanCOM.h"
#include "CPrefs.h"
#include "CServer.h"
#include "CatalogTemplate.h"
#include "ClientProgram.h"
#include "FourCharCode.h"
#include "IDBManagerServer.h"
#include "IDOMCharacterData.h"
#include "IDOMDocument.h"
#include "IDOMElement.h"
#include "IDOMNode.h"
#include "IPack.h"
#include "VelmoraNamespaces.h"
#include "comsComponentsFactory.h"
#include "ofiClaims.h"
#include "ofiFiles.h"
#include "ospAppFolders.h"
#include "secPassword.h"
#include "uerErrors.h"
#include "xmlConfigFiles.h"
#include "xmlDOMUtils.h"
#include "xmlRead.h"

namespace {

constexpr char kProgram[] = "VelmoraMakeCatalog";

bool succeeded(tResultCode result) { return !comFailed(result); }

constexpr char kListFile[] = "databases.xml";
constexpr char kListNamespace[] = "http://www.orvan.com/ns/DatabasesConfig/1.0";
constexpr char kListRoot[] = "Databases";
constexpr char kServerFile[] = "server.xml";
constexpr char kServerRoot[] = "Config";
// The engine's catalog selector, which opens ".vkf" files.
constexpr char kSelectorClassID[] = "{3AB9CAD0-430A-11D2-8CB2-0000C000CDD3}";
// The port of a server whose configuration names none.
constexpr unsigned kDefaultServerPort = 9287;

// The parent of the installation's "etc" folder.
std::filesystem::path installationRoot() { return std::filesystem::path(ospGetEtcDir()).parent_path(); }

// A configuration document of the installation being edited: its elements
// are made in one namespace.
struct tConfigDocument {
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMElement> root;
  CXString ns;

  bool newElement(const char* name, const std::string& text, IDOMElement** out) const {
    CInterfacePtr<IDOMText> content;
    return succeeded(document->createElementNS(ns, CXString(name), out)) &&
           (text.empty() || (succeeded(document->createTextNode(CXString(text.c_str()), &content)) &&
                             succeeded((*out)->appendChild(content))));
  }
  bool append(IDOMElement* parent, const char* name, const std::string& text) const {
    CInterfacePtr<IDOMElement> element;
    return newElement(name, text, &element) && succeeded(parent->appendChild(element));
  }
  // The root's element `name` replaced by one holding `text`.
  bool set(const char* name, const std::string& text) const {
    CInterfacePtr<IDOMElement> element, old;
    if (!newElement(name, text, &element)) return false;
    if (xmlGetElementByNameNS(root, ns, CXString(name), &old) && old)
      return succeeded(root->replaceChild(element, old));
    return succeeded(root->appendChild(element));
  }
};

// Reads the installation's configuration file `name`, or makes a new
// document whose root is `rootName` when there is none, lets `edit` change
// it and writes it back.
bool editConfigFile(const char* name, const char* rootName, const char* ns,
                    const std::function<bool(const tConfigDocument&)>& edit) {
  tConfigDocument config;
  config.ns = CXString(ns);
  if (std::filesystem::exists(installationRoot() / "conf" / name)) {
    if (!xmlReadConfigFile(name, 0, &config.document) || comFailed(config.document->getDocumentElement(&config.root)) ||
        !config.root) {
      return false;
    }
  } else if (!xmlCreateNewDocumentOfType(CXString(rootName), CXString(), CXString(), &config.document) ||
             comFailed(config.document->createElementNS(config.ns, CXString(rootName), &config.root)) ||
             comFailed(config.document->appendChild(config.root))) {
    return false;
  }
  return edit(config) && xmlWriteConfigFile(config.document, 0, name);
}

// The installation's catalog list with the element of a shared catalog at
// `location` appended.
bool listCatalog(const std::string& location) {
  return editConfigFile(kListFile, kListRoot, kListNamespace, [&](const tConfigDocument& config) {
    CInterfacePtr<IDOMElement> entry;
    return config.newElement("Database", std::string(), &entry) &&
           succeeded(entry->setAttribute(CXString("shared"), CXString("true"))) &&
           config.append(entry, "Clsid", kSelectorClassID) && config.append(entry, "ConnectString", location) &&
           succeeded(config.root->appendChild(entry));
  });
}

struct tArguments {
  const char* name = nullptr;
  const char* port = nullptr;
  const char* administrator = nullptr;
  // The catalog template, or null for the shared default one.
  const char* catalogTemplate = nullptr;
  bool bare = false;
};

bool parseArguments(int argc, char** argv, tArguments* arguments) {
  for (int index = 1; index < argc; ++index) {
    const char** option = nullptr;
    if (std::strcmp(argv[index], "-port") == 0) option = &arguments->port;
    if (std::strcmp(argv[index], "-admin") == 0) option = &arguments->administrator;
    if (std::strcmp(argv[index], "-template") == 0) option = &arguments->catalogTemplate;
    if (std::strcmp(argv[index], "-bare") == 0) {
      arguments->bare = true;
    } else if (option) {
      if (++index == argc) return false;
      *option = argv[index];
    } else if (arguments->name || !*argv[index] || std::strchr(argv[index], '/')) {
      return false;
    } else {
      arguments->name = argv[index];
    }
  }
  return arguments->name != nullptr && !(arguments->bare && arguments->catalogTemplate);
}

// The server's configuration file with the port and the administrator
// asked for: the server takes its predefined preferences from there at
// every start.
int setUpServer(const tArguments& arguments) {
  if (!arguments.port && !arguments.administrator) return 0;
  char* end = nullptr;
  const unsigned long port = arguments.port ? std::strtoul(arguments.port, &end, 10) : 0;
  if (arguments.port && (*end || port == 0 || port > 65535)) {
    std::fprintf(stderr, "VelmoraMakeCatalog: %s is not a port number\n", arguments.port);
    return 1;
  }
  std::string hash;
  if (arguments.administrator) {
    const char* const password = std::getenv("VELMORA_PASSWORD");
    if (!password || !*password) {
      std::fprintf(stderr, "VelmoraMakeCatalog: -admin takes the password from VELMORA_PASSWORD, which is empty\n");
      return 1;
    }
    // The hash the server checks, made as the server makes it.
    if (!secSetAdministratorPassword(CXString(password))) return clientProgramFailed(kProgram, "hash the password");
    hash = CPrefs().getPrefString(kprefAdministratorPasswordKey, CXString()).getUTF8String();
  }
  const bool written =
      editConfigFile(kServerFile, kServerRoot, kServerConfigNamespaceURI, [&](const tConfigDocument& config) {
        return (!arguments.port || config.set("PortNumber", std::to_string(port))) &&
               (!arguments.administrator ||
                (config.set("Administrator", arguments.administrator) && config.set("AdministratorPassword", hash)));
      });
  return written ? 0 : clientProgramFailed(kProgram, "write the server's configuration");
}

// A new, empty catalog file at `path`, which `prepare` (when given) then
// changes; a file that could not be prepared is removed again, so that the
// command can be run anew.
bool createCatalogFile(const std::filesystem::path& path, const std::function<bool(CCatalog*)>& prepare = {}) {
  CCatalog* catalog = nullptr;
  CLocalCatalogs* const catalogs = CLocalCatalogs::getInstance();
  if (!ofiCreateFolders(CXString(path.parent_path().c_str()), 0) || !catalogs ||
      !catalogs->create(CXString(path.c_str()), &catalog)) {
    return false;
  }
  const bool prepared = !prepare || prepare(catalog);
  catalog->Release();
  std::error_code error;
  if (!prepared) std::filesystem::remove(path, error);
  return prepared;
}

// The users and statistics catalogs the server opens at every start, made
// empty when the installation has none: the server brings a users catalog
// to its form itself, and without one it has no accounts and no user
// contexts, so that its users could not search.
bool makeServerCatalogs() {
  for (const char* location : {"etc/Users.vkf", "etc/Statistics.vkf"}) {
    const std::filesystem::path path = installationRoot() / location;
    if (!std::filesystem::exists(path) && !createCatalogFile(path)) return false;
  }
  return true;
}

// The server's asset-handling sets, with one set "Standard" when the
// installation has none: without a set a server catalogs nothing (every
// asset is cataloged under a set the user may use).
bool makeDefaultAssetHandlingSet() {
  const std::filesystem::path path = installationRoot() / "conf" / "Options" / "Server" / "AssetHandlingSets.xml";
  if (std::filesystem::exists(path)) return true;
  CInterfacePtr<IPack> sets, standard;
  CXString xml;
  if (!ofiCreateFolders(CXString(path.parent_path().c_str()), 0) || !succeeded(createListPackInstance(&sets)) ||
      !succeeded(createRecPackInstance(&standard)) ||
      !succeeded(standard->putString("SNam"_4cc, CXString("Standard"))) || !succeeded(sets->appendPack(standard)) ||
      !succeeded(sets->getAsXMLString(&xml))) {
    return false;
  }
  std::ofstream out(path, std::ios::binary);
  out << xml.getUTF8String();
  out.close();
  return bool(out);
}

// The catalog template asked for applied to the new catalog.
bool applyTemplate(CCatalog* catalog, const tArguments& arguments) {
  return arguments.bare ||
         applyCatalogTemplate(catalog, CXString(arguments.catalogTemplate ? arguments.catalogTemplate : ""));
}

// The text of the element `name` of the server's configuration file;
// empty when the file or the element is missing.
std::string serverSetting(const char* name) {
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMElement> root, element;
  CInterfacePtr<IDOMNode> text;
  CXString value;
  CuerSilentScope silent;
  if (!std::filesystem::exists(installationRoot() / "conf" / kServerFile) ||
      !xmlReadConfigFile(kServerFile, 0, &document) || comFailed(document->getDocumentElement(&root)) || !root ||
      !xmlGetElementByNameNS(root, CXString(kServerConfigNamespaceURI), CXString(name), &element) || !element ||
      comFailed(element->getFirstChild(&text)) || !text || comFailed(text->getNodeValue(&value))) {
    return std::string();
  }
  return value.getUTF8String();
}

// The catalog at `location`, made and published by the running server of
// the installation, shared as the list's own entries are, with the
// catalog template asked for.
int addThroughServer(const tArguments& arguments, const std::string& location) {
  if (arguments.port || arguments.administrator) {
    std::fprintf(stderr,
                 "VelmoraMakeCatalog: the server of this installation is running, and reads -port and -admin only "
                 "when it starts: stop the server first\n");
    return 1;
  }
  const char* const password = std::getenv("VELMORA_PASSWORD");
  const std::string administrator = serverSetting("Administrator");
  if (!password || !*password || administrator.empty()) {
    std::fprintf(stderr,
                 "VelmoraMakeCatalog: the server of this installation is running: give its administrator's password "
                 "in VELMORA_PASSWORD to add the catalog through it, or stop the server first\n");
    return 1;
  }
  const std::string port = serverSetting("PortNumber");
  const std::string address = "localhost:" + (port.empty() ? std::to_string(kDefaultServerPort) : port);
  std::error_code error;
  std::filesystem::create_directories((installationRoot() / location).parent_path(), error);
  CInterfacePtr<CServer> server;
  int id = -1;
  if (!CServer::openConnection(CXString(address.c_str()), CXString(administrator.c_str()), CXString(password), nullptr,
                               &server)) {
    return clientProgramFailed(kProgram, "log in to the running server of this installation");
  }
  if (!server->addNewCatalog(CXString(), CXString(location.c_str()), &id) || !server->setSharing(id, 1, 0)) {
    return clientProgramFailed(kProgram, "add the catalog through the running server");
  }
  CInterfacePtr<CCatalog> catalog;
  if (!server->openCatalog(id, &catalog) || !applyTemplate(catalog, arguments)) {
    const int failed = clientProgramFailed(kProgram, "give the catalog its template");
    // As without a server, a catalog that could not be prepared is not left
    // behind: the server forgets it, then its file goes.
    CuerSilentScope silent;
    catalog = nullptr;
    if (server->removeCatalog(id, 0, CXString())) std::filesystem::remove(installationRoot() / location, error);
    return failed;
  }
  return 0;
}

int makeCatalog(const tArguments& arguments) {
  const char* const name = arguments.name;
  const std::string location = std::string("catalogs/") + name + ".vkf";
  const std::filesystem::path path = installationRoot() / location;
  if (std::filesystem::exists(path)) {
    std::fprintf(stderr, "VelmoraMakeCatalog: %s exists already\n", path.c_str());
    return 1;
  }
  const CXString claimPath((std::filesystem::path(ospGetConfDir()) / kdbmCatalogListClaimFile).c_str());
  int claim = -1, serverRuns = 0;
  if (!ofiClaimFile(claimPath, &claim, &serverRuns) && !serverRuns) {
    return clientProgramFailed(kProgram, "claim the catalog list");
  }
  int status = 0;
  if (serverRuns) {
    status = addThroughServer(arguments, location);
  } else {
    status = setUpServer(arguments);
    if (status == 0 && !makeServerCatalogs()) {
      status = clientProgramFailed(kProgram, "make the server's users and statistics catalogs");
    } else if (status == 0 && !makeDefaultAssetHandlingSet()) {
      status = clientProgramFailed(kProgram, "make the server's asset-handling set");
    } else if (status == 0 &&
               !createCatalogFile(path, [&](CCatalog* catalog) { return applyTemplate(catalog, arguments); })) {
      status = clientProgramFailed(kProgram, "make the catalog");
    } else if (status == 0 && !listCatalog(location)) {
      status = clientProgramFailed(kProgram, "list the catalog in databases.xml");
    }
    ofiReleaseClaim(claim);
  }
  if (status == 0) std::printf("%s\n", path.c_str());
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  tArguments arguments;
  if (!parseArguments(argc, argv, &arguments)) {
    std::fprintf(stderr,
                 "usage: VelmoraMakeCatalog [-port <number>] [-admin <login>] [-template <name> | -bare] <name>\n");
    return 2;
  }
  return runClientProgram(kProgram, kProgram, argv[0], [&] { return makeCatalog(arguments); });
}
