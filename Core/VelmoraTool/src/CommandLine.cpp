// Parsing and checking the tool's command line (CommandLine.h), and its
// usage text.

#include "CommandLine.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "CCommonPreferences.h"

unsigned g_command = kToolWorker;
char* g_pszUser = nullptr;
char* g_pszPassword = nullptr;
char* g_pszServer = nullptr;
char* g_pszCatalog = nullptr;
char* g_pszCheckinUser = nullptr;
char* g_pszComment = nullptr;
char* g_pszMutexKey = nullptr;
char* g_pszShmemKey = nullptr;
char* g_pszCatOptPath = nullptr;
char* g_pszDstPath = nullptr;
char* g_pszModule = nullptr;
char* g_pszConvParam = nullptr;
char* g_pszAHSet = nullptr;
char* g_pszPermTemplate = nullptr;
char* g_pszAssetAction = nullptr;
int g_bForce = 0;
int g_bIncludeContained = 0;
int g_bHelpAsked = 0;
int g_bUnknownOption = 0;

namespace {

enum tOptionKind { kCommandOption, kValueOption, kFlagOption };

struct tOption {
  const char* name;
  tOptionKind kind;
  unsigned command;  // kCommandOption
  char** value;      // kValueOption
  int* flag;         // kFlagOption
};

const tOption kOptions[] = {
    {"catalog", kCommandOption, kToolCatalog, nullptr, nullptr},
    {"checkin", kCommandOption, kToolCheckIn, nullptr, nullptr},
    {"convert", kCommandOption, kToolConvert, nullptr, nullptr},
    {"convertFiles", kCommandOption, kToolConvertFiles, nullptr, nullptr},
    {"update", kCommandOption, kToolUpdate, nullptr, nullptr},
    {"repair", kCommandOption, kToolRepair, nullptr, nullptr},
    {"encrypt", kCommandOption, kToolEncrypt, nullptr, nullptr},
    {"doassetaction", kCommandOption, kToolAssetAction, nullptr, nullptr},
    {"user", kValueOption, 0, &g_pszUser, nullptr},
    {"password", kValueOption, 0, &g_pszPassword, nullptr},
    {"server", kValueOption, 0, &g_pszServer, nullptr},
    {"catname", kValueOption, 0, &g_pszCatalog, nullptr},
    {"checkinuser", kValueOption, 0, &g_pszCheckinUser, nullptr},
    {"comment", kValueOption, 0, &g_pszComment, nullptr},
    {"x", kValueOption, 0, &g_pszMutexKey, nullptr},
    {"m", kValueOption, 0, &g_pszShmemKey, nullptr},
    {"options", kValueOption, 0, &g_pszCatOptPath, nullptr},
    {"destination", kValueOption, 0, &g_pszDstPath, nullptr},
    {"module", kValueOption, 0, &g_pszModule, nullptr},
    {"parameters", kValueOption, 0, &g_pszConvParam, nullptr},
    {"assethandlingset", kValueOption, 0, &g_pszAHSet, nullptr},
    {"permissiontemplate", kValueOption, 0, &g_pszPermTemplate, nullptr},
    {"assetaction", kValueOption, 0, &g_pszAssetAction, nullptr},
    {"force", kFlagOption, 0, nullptr, &g_bForce},
    {"includecontained", kFlagOption, 0, nullptr, &g_bIncludeContained},
};

// The usage text: for each command its synopsis and its description.
struct tUsage {
  const char* synopsis;
  const char* description;
};

const tUsage kUsage[] = {
    {"-catalog [-server <server>] [-user <user>] [-password <password>] [-catname <catalog>] "
     "[-assethandlingset <AHS>] [-permissiontemplate <PT>] <path> ...",
     "Catalog files or folders directly"},
    {"-checkin [-server <server>] [-user <user>] [-password <password>] [-catname <catalog>] "
     "[-assethandlingset <AHS>] [-checkinuser <user>] [-comment <comment>] <record_id> ...",
     "Check-in files according to their record IDs"},
    {"-update [-server <server>] [-user <user>] [-password <password>] [-catname <catalog>] "
     "[-assethandlingset <AHS>] [-force] <record_id> ...",
     "Update the given records."},
    {"-convert [-server <server>] [-user <user>] [-password <password>] [-catname <catalog>] "
     "[-assethandlingset <AHS>] -destination <dst_folder> -module <module> [-parameters <params>] <record_id> ...",
     "Convert the assets of the given records into dst_path folder"},
    {"-doassetaction [-server <server>] [-user <user>] [-password <password>] [-catname <catalog>] "
     "-assetaction <action_name> -destination <dst_folder> <record_id> ...",
     "Convert the assets of the given records into dst_path folder"},
    {"-convertFiles -destination <dst_folder> -module <module> [-parameters <params>] [-assethandlingset <AHS>] "
     "<src_file> ...",
     "Convert the given files into <dst_path> folder"},
    {"-repair <catalog_file> ...", "Repair catalog files. The files should not be open in a Velmora server"},
    {"-encrypt <password>",
     "Encrypt the given password for the LDAP.xml or the config.xml configuration file of the scheduler server."},
};
// The first entries of the usage text set their description apart by empty
// lines.
constexpr size_t kSpacedUsageEntries = 5;

// Copies of the secrets taken out of the argument vector, kept for the
// process's life.
std::string g_passwordCopy;
std::string g_encryptCopy;

const tOption* findOption(const char* name) {
  for (const tOption& option : kOptions)
    if (strcasecmp(option.name, name) == 0) return &option;
  return nullptr;
}

bool isHelpOption(const char* argument) {
  return std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "-help") == 0 ||
         std::strcmp(argument, "--help") == 0;
}

// Copies `text` into `copy` and overwrites it in place with blanks.
char* takeSecret(char* text, std::string* copy) {
  *copy = text;
  std::memset(text, ' ', std::strlen(text));
  return copy->data();
}

void fill(char** value, const char* fallback) {
  if (!*value) *value = const_cast<char*>(fallback);
}

bool logsIn(unsigned command) {
  return command == kToolCatalog || command == kToolCheckIn || command == kToolConvert || command == kToolUpdate ||
         command == kToolAssetAction;
}

void fillDefaults() {
  fill(&g_pszCheckinUser, g_pszUser ? g_pszUser : "");
  fill(&g_pszUser, "");
  if (!g_pszPassword && logsIn(g_command)) {
    if (const char* fromEnvironment = std::getenv(kToolPasswordVariable)) {
      g_passwordCopy = fromEnvironment;
      g_pszPassword = g_passwordCopy.data();
    }
  }
  fill(&g_pszPassword, "");
  fill(&g_pszServer, "localhost");
  fill(&g_pszCatalog, "");
  fill(&g_pszComment, "");
  fill(&g_pszConvParam, "");
  fill(&g_pszAHSet, "");
  fill(&g_pszPermTemplate, "");
  fill(&g_pszAssetAction, "");
}

bool commandAccepted(const CListOf<char*>& positional) {
  if (g_pszMutexKey || g_pszShmemKey || positional.count == 0) return false;
  switch (g_command) {
    case kToolConvert:
    case kToolConvertFiles:
      return g_pszModule && g_pszDstPath;
    case kToolAssetAction:
      return g_pszAssetAction && g_pszDstPath;
    default:
      return true;
  }
}

bool workerAccepted(const CListOf<char*>& positional) {
  return g_pszMutexKey && g_pszShmemKey && !g_pszUser && !g_pszPassword && !g_pszServer && !g_pszCatalog &&
         positional.count == 0;
}

}  // namespace

int parseCommandLine(int argc, char** argv, CListOf<char*>* positional) {
  bool valid = true;
  std::set<std::string> named;
  for (int i = 1; i < argc; ++i) {
    char* argument = argv[i];
    if (argument[0] != '-') {
      if (!positional->append(argument)) valid = false;
      continue;
    }
    if (isHelpOption(argument)) {
      g_bHelpAsked = 1;
      continue;
    }
    const tOption* option = findOption(argument + 1);
    if (!option) {
      if (named.insert(argument).second) std::fprintf(stderr, "VelmoraTool: unknown option %s\n", argument);
      g_bUnknownOption = 1;
      valid = false;
      continue;
    }
    switch (option->kind) {
      case kCommandOption:
        g_command = option->command;
        break;
      case kFlagOption:
        *option->flag = 1;
        break;
      case kValueOption:
        if (*option->value || i + 1 == argc) {
          valid = false;
          break;
        }
        *option->value = option->value == &g_pszPassword ? takeSecret(argv[++i], &g_passwordCopy) : argv[++i];
        break;
    }
  }
  if (g_command == kToolEncrypt && positional->count > 0)
    positional->elements[0] = takeSecret(positional->elements[0], &g_encryptCopy);
  return valid ? 1 : 0;
}

int checkArguments(const CListOf<char*>& positional) {
  if (g_command == kToolWorker) return workerAccepted(positional) ? 1 : 0;
  if (g_command == kToolRepair || g_command == kToolEncrypt)
    return !g_pszMutexKey && !g_pszShmemKey && positional.count > 0 ? 1 : 0;
  const bool accepted = commandAccepted(positional);
  fillDefaults();
  return accepted ? 1 : 0;
}

void printHelp(FILE* to) {
  std::fputs("usage:\n", to);
  for (size_t i = 0; i < std::size(kUsage); ++i) {
    const bool spaced = i < kSpacedUsageEntries;
    std::fprintf(to, "  %s\n%s     %s\n\n", kUsage[i].synopsis, spaced ? "\n" : "", kUsage[i].description);
  }
  std::fprintf(to, "A command that logs in without -password takes the password from %s.\n", kToolPasswordVariable);
  std::fprintf(to, "Without -server it logs in to localhost:%u.\n", unsigned(CCommonPreferences::getDefaultPort()));
  std::fflush(to);
}

void resetCommandLine() {
  g_command = kToolWorker;
  for (const tOption& option : kOptions) {
    if (option.value) *option.value = nullptr;
    if (option.flag) *option.flag = 0;
  }
  g_bHelpAsked = 0;
  g_bUnknownOption = 0;
  g_passwordCopy.clear();
  g_encryptCopy.clear();
}
