// VelmoraSearch: searches the records of a served catalog, as a client of
// its server, and prints how many matched and their asset names.
//
//   VelmoraSearch -server <address> -user <login> -catname <name> <query>
//
// The password comes from the environment variable VELMORA_PASSWORD. The
// query is a text of the query language ('"Asset Name" ? harbour').
// Prints "<count> found", then one asset name per line in name order.
// Exit status 0 when the search ran, 1 when it could not.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CCatalog.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "COrvanCOM.h"
#include "CServer.h"
#include "ClientProgram.h"
#include "FieldIdentifiers.h"
#include "QueryUtils.h"
#include "uiuLanguage.h"

namespace {

constexpr char kProgram[] = "VelmoraSearch";

struct tArguments {
  const char* server = nullptr;
  const char* user = nullptr;
  const char* catalog = nullptr;
  const char* query = nullptr;
};

bool parseArguments(int argc, char** argv, tArguments* arguments) {
  const struct {
    const char* name;
    const char** value;
  } options[] = {{"-server", &arguments->server}, {"-user", &arguments->user}, {"-catname", &arguments->catalog}};
  for (int index = 1; index < argc; ++index) {
    const auto option = std::find_if(std::begin(options), std::end(options),
                                     [&](const auto& each) { return std::strcmp(each.name, argv[index]) == 0; });
    if (option != std::end(options)) {
      if (++index == argc) return false;
      *option->value = argv[index];
    } else if (arguments->query) {
      return false;
    } else {
      arguments->query = argv[index];
    }
  }
  return arguments->server && arguments->user && arguments->catalog && arguments->query;
}

// The asset names of the records `query` finds in `records`, in name order.
int namesIn(CRecordItemCollection* records, IQuery* query, std::vector<std::string>* names) {
  if (!records->find(query, kQueryCombineNew)) return 0;
  int count = 0;
  CStdVector<int> ids;
  if (!records->countItems(&count, nullptr) || !records->getItemIDs(0, count, &ids)) return 0;
  for (unsigned index = 0; index < ids.size(); ++index) {
    int id = 0;
    CInterfacePtr<CItem> item;
    CXString name;
    if (!ids.get(index, &id) || !records->getItemByID(id, &item) || !item->getStringValue(g_fidAssetName, &name)) {
      return 0;
    }
    names->push_back(name.getUTF8String());
  }
  std::sort(names->begin(), names->end());
  return 1;
}

// The asset names of the records `query` finds, in name order.
int findNames(CCatalog* catalog, IQuery* query, std::vector<std::string>* names) {
  CInterfacePtr<CRecordItemCollection> records;
  if (!catalog->newRecordItemCollection(1, &records)) return 0;
  const int found = namesIn(records, query, names);
  // Closed now, while the connection is up, rather than when the library
  // stops: a collection still open as the transport shut down was once left
  // held by its own client.
  records->close();
  return found;
}

int search(const tArguments& arguments) {
  const char* const password = std::getenv("VELMORA_PASSWORD");
  CInterfacePtr<CServer> server;
  CInterfacePtr<CCatalog> catalog;
  int id = -1;
  if (!CServer::openConnection(CXString(arguments.server), CXString(arguments.user),
                               CXString(password ? password : ""), nullptr, &server)) {
    return clientProgramFailed(kProgram, "log in");
  }
  if (!server->findCatalogID(CXString(arguments.catalog), &id) || !server->openCatalog(id, &catalog)) {
    return clientProgramFailed(kProgram, "open the catalog");
  }
  CInterfacePtr<IQuery> query;
  if (!quFromString(CXString(arguments.query), uiuGetCurrentLocale(), catalog, CXString("AssetRecords"), 0, &query)) {
    return clientProgramFailed(kProgram, "read the query");
  }
  std::vector<std::string> names;
  if (!findNames(catalog, query, &names)) return clientProgramFailed(kProgram, "search");
  std::printf("%zu found\n", names.size());
  for (const std::string& name : names) std::printf("%s\n", name.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  tArguments arguments;
  if (!parseArguments(argc, argv, &arguments)) {
    std::fprintf(stderr, "usage: VelmoraSearch -server <address> -user <login> -catname <name> <query>\n");
    return 2;
  }
  return runClientProgram(kProgram, kProgram, argv[0], [&] { return search(arguments); });
}
