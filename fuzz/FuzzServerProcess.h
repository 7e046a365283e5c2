// What the fuzz targets that feed the server objects of published catalogs
// share: the library started as the server tests start it, with the built
// OrvanComponents, engine and in-process catalog clients, the tests'
// connection manager and user information doubles in place of the
// components' classes, and an options store that holds nothing; and the
// session of a user, current while it lives. The installation folder (bin,
// conf, etc, catalogs) is the fuzzer's own and becomes the working folder.
// Errors are recorded, for the check that every failure leaves one, and
// never shown.

#ifndef VELMORA_FUZZ_FUZZ_SERVER_PROCESS_H
#define VELMORA_FUZZ_FUZZ_SERVER_PROCESS_H

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "COrvanCOM.h"
#include "comsComponentsFactory.h"
#include "CVelmora.h"
#include "FuzzFolder.h"
#include "FuzzVelmoraLibrary.h"
#include "ISessionContext.h"
#include "IUserInfo.h"
#include "ofiFiles.h"
#include "oslSystemLog.h"
#include "scSessionContext.h"
#include "uerErrors.h"

// The built modules the process registers, and the doubles it puts in
// place of the connection manager and the user information.
struct tFuzzServerModules {
  const char* components;
  const char* engine;
  const char* clients;
  const char* connections;
  const char* users;
};

// Starts the library in a new installation folder named after `prefix`,
// which it returns.
inline std::filesystem::path startFuzzServerProcess(const char* prefix, const tFuzzServerModules& modules) {
  static FuzzOptions options;
  const std::filesystem::path root = newFuzzFolder(fuzzTempFolder(), prefix);
  for (const char* folder : {"bin", "conf", "etc", "catalogs"}) std::filesystem::create_directories(root / folder);
  std::ofstream(root / "bin" / "server").close();
  fuzzCheck(chdir(root.c_str()) == 0);
  fuzzCheck(ofiInit((root / "bin" / "server").c_str()) == 1);
  fuzzCheck(comInit() == 1);
  fuzzRegisterModule(modules.components);
  fuzzRegisterModule(modules.engine);
  fuzzRegisterModule(modules.clients);
  fuzzRegisterDouble(modules.connections, CLSID_CConnectionManager);
  fuzzRegisterDouble(modules.users, CLSID_CUserInfo);
  oslLogToFileDes(unsigned(open("/dev/null", O_WRONLY)));
  // A user's options as a store holds them for a user who never changed a
  // setting: an empty tree, not a store that cannot be read.
  if (!options.tree) fuzzCheck(createRecPackInstance(&options.tree) == kcomSuccess);
  CVelmora::g_pIOptionsMgr = static_cast<IOptionsMgr*>(&options);
  fuzzCheck(CVelmora::initModule() == 1);
  uerSetMode(kuerModeRecord);
  uerSetShow(kuerShowNever);
  return root;
}

// `user`'s session, current while it lives.
class CFuzzSession {
 public:
  explicit CFuzzSession(IUserInfo* user) {
    void* made = nullptr;
    fuzzCheck(scCreateSessionContext(user, &made) == 1);
    scSetCurrentSessionContext(static_cast<ISessionContext*>(made));
    static_cast<IUnknown*>(made)->Release();
  }
  ~CFuzzSession() { scSetCurrentSessionContext(nullptr); }
  CFuzzSession(const CFuzzSession&) = delete;
  CFuzzSession& operator=(const CFuzzSession&) = delete;
};

#endif  // VELMORA_FUZZ_FUZZ_SERVER_PROCESS_H
