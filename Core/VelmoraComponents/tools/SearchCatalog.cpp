// VelmoraSearch: searches the records of a served catalog, as a client of
// its server, and shows what it found (SearchOutput.h).
//
//   VelmoraSearch -server <address> -user <login> -catname <name>
//                 [-fields <name>,...] [-thumbnails <folder>] [-sheet <file.html>] <query>
//
// The password comes from the environment variable VELMORA_PASSWORD. The
// query is a text of the query language ('"Asset Name" ? harbour').
// Prints "<count> found", then each record's folder path with its name, in
// that order; with -fields a table of those fields' values instead.
// -thumbnails writes the records' thumbnails into the folder, -sheet a
// contact sheet page over them. Exit status 0 when the search ran, 1 when
// it could not.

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
#include "SearchOutput.h"
#include "uiuLanguage.h"

namespace {

constexpr char kProgram[] = "VelmoraSearch";

struct tArguments {
  const char* server = nullptr;
  const char* user = nullptr;
  const char* catalog = nullptr;
  const char* query = nullptr;
  const char* fields = nullptr;
  const char* thumbnails = nullptr;
  const char* sheet = nullptr;
};

tSearchOutput outputOf(const tArguments& arguments) {
  tSearchOutput output;
  if (arguments.fields) output.fields = searchFieldNames(arguments.fields);
  if (arguments.thumbnails) output.thumbnails = arguments.thumbnails;
  if (arguments.sheet) output.sheet = arguments.sheet;
  return output;
}

bool parseArguments(int argc, char** argv, tArguments* arguments) {
  const struct {
    const char* name;
    const char** value;
  } options[] = {{"-server", &arguments->server},         {"-user", &arguments->user},
                 {"-catname", &arguments->catalog},       {"-fields", &arguments->fields},
                 {"-thumbnails", &arguments->thumbnails}, {"-sheet", &arguments->sheet}};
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

// Shows the records `query` finds, as `output` asks.
int showFound(CCatalog* catalog, IQuery* query, const tSearchOutput& output) {
  CInterfacePtr<CRecordItemCollection> records;
  if (!catalog->newRecordItemCollection(1, &records)) return 0;
  const int shown = records->find(query, kQueryCombineNew) && printFoundRecords(records, output);
  // Closed now, while the connection is up, rather than when the library
  // stops: a collection still open as the transport shut down was once left
  // held by its own client.
  records->close();
  return shown;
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
  if (!showFound(catalog, query, outputOf(arguments))) return clientProgramFailed(kProgram, "search");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  tArguments arguments;
  if (!parseArguments(argc, argv, &arguments)) {
    std::fprintf(stderr,
                 "usage: VelmoraSearch -server <address> -user <login> -catname <name> [-fields <name>,...]\n"
                 "                     [-thumbnails <folder>] [-sheet <file.html>] <query>\n");
    return 2;
  }
  return runClientProgram(kProgram, kProgram, argv[0], [&] { return search(arguments); });
}
