// What the benchmarks that run in a server process share: the class
// library started over the class library's connection-manager double (a
// test fixture), an options store holding the default application
// environment's empty set list, and the engine and the server's components
// module registered beside the built OrvanComponents; and the engine's
// selector.

#ifndef BENCH_SERVER_PROCESS_H
#define BENCH_SERVER_PROCESS_H

#include <cstdlib>

#include "BenchComponents.h"
#include "CInterfacePtr.h"
#include "CUtils.h"
#include "CVelmora.h"
#include "IConnectionManager.h"
#include "IDBSelector.h"
#include "IVleDB.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "options/TreeOptionsStore.h"
#include "osFileSpec.h"

// The built modules the process registers, and the connection-manager
// double it puts in place of the components' class.
struct tBenchServerModules {
  const char* components;
  const char* engine;
  const char* server;
  const char* connections;
};

// Starts the process on the first call; false, every time, when it did
// not start. The library stops at exit, before the framework unloads the
// modules of its store and connection manager.
inline bool benchServerProcessStarted(const tBenchServerModules& modules) {
  static TreeOptionsStore* options = nullptr;
  static const bool started = [&modules] {
    if (!benchComponentsStarted(modules.components)) return false;
    for (const char* path : {modules.engine, modules.server}) {
      const osFileSpec module(path);
      if (comregRegisterModule(&module) != 1) return false;
    }
    const osFileSpec connections(modules.connections);
    comregUnregister(&CLSID_CConnectionManager);
    CInterfacePtr<IConnectionManager> manager;
    if (comregRegister(&connections, &CLSID_CConnectionManager, nullptr, nullptr, 0, nullptr) != 1 ||
        comFailed(comGetFramework()->CoCreateInstance(CLSID_CConnectionManager, IID_IConnectionManager,
                                                      reinterpret_cast<void**>(&manager)))) {
      return false;
    }
    CInterfacePtr<IPack> tree, sets;
    createRecPackInstance(&tree);
    createListPackInstance(&sets);
    CUtils::setOptionsPackByPath(tree, CXString("/SSET/AHST"), sets);
    options = new TreeOptionsStore(tree);
    CVelmora::g_pIOptionsMgr = static_cast<IOptionsMgr*>(options);
    const bool initialised = CVelmora::initModuleFromServer(manager) == 1;
    // After the class library's own objects, so that it runs before they go.
    std::atexit([] {
      CVelmora::exitModuleFromServer();
      CVelmora::g_pIOptionsMgr = nullptr;
      CVelmora::g_pIConnectionManager = nullptr;
      delete options;
    });
    return initialised;
  }();
  return started;
}

inline CInterfacePtr<IDBSelector> benchEngineSelector() {
  CInterfacePtr<IDBSelector> selector;
  comGetFramework()->CoCreateInstance(CLSID_CDBSelector_vle, IID_IDBSelector, reinterpret_cast<void**>(&selector));
  return selector;
}

#endif  // BENCH_SERVER_PROCESS_H
