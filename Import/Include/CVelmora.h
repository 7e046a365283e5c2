// CVelmora: the class library's process-wide start and stop and the objects
// that every part of the library reaches through it.
//
// A client process calls initModule after the base library has started and
// its modules are registered, creates and releases every library object in
// between, and calls exitModule before the base library stops. A server
// host, which owns its connection manager, uses initModuleFromServer and
// exitModuleFromServer. Start and stop take no lock: the host's main thread
// calls them before and after every other use of the library.

#ifndef C_VELMORA_H
#define C_VELMORA_H

#include "CCatalogerManager.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "IConnectionManager.h"
#include "IOptionsMgr.h"
#include "osFileSpec.h"

class CVelmora {
 public:
  // Creates and initialises the connection manager and the worker pool and
  // starts the object heap's accounting. 1 when started (also when already
  // started), 0 when a step failed (the callee's error stays the thread's);
  // the default language and the module's path are set up either way.
  static int initModule();
  // Forces down the library's remaining objects, releases the options store
  // and the local session, closes the worker pool, shuts the connection
  // manager down and releases it, and clears the process-wide caches.
  // Nothing before a start. Always 1.
  static int exitModule();
  // As initModule with the host's connection manager, which is neither
  // created nor initialised here.
  static int initModuleFromServer(IConnectionManager* connectionManager);
  // As exitModule, whether or not the library started, but the host's
  // connection manager is released without being shut down and the worker
  // pool stays open. Always 1.
  static int exitModuleFromServer();

  // A block of the library's own heap, for memory handed across the
  // library's boundary: 1 with *block set, else 0 with *block untouched.
  static int VelmoraAlloc(void** block, unsigned int size);
  // Frees a block of VelmoraAlloc; null is ignored. 1.
  static int VelmoraFree(void* block);
  // The text of a query-language token: 0 to 16 the library's strings 1100
  // to 1116, 17 and 18 its strings 30 and 31 (AND, OR), 19 the display
  // name of the categories field. 0, with *text untouched, for another
  // token.
  static int findToken(int token, CXString* text);

  // 1 while the library is started.
  static int g_bInited;
  // The library module's default language, set by initModule.
  static unsigned int g_LanguageID;
  // The constructed statics, in the order of their construction.
  static CInterfacePtr<IConnectionManager> g_pIConnectionManager;
  static CCatalogerManager g_catalogerManager;
  // The library's own module path, set by a successful initModule.
  static osFileSpec g_moduleSpec;
  // The process's local options store, made by the first local session.
  static CInterfacePtr<IOptionsMgr> g_pIOptionsMgr;
};

extern "C" {

// Registers the library as a module under its own path,
// "libVelmoraClasses.so" in the library folder (resolved when it can be),
// so that its resources are found; DllInitModule's result.
int VelmoraClasses_init();

}  // extern "C"

// Resets and releases, type by type, the library objects made since the
// start that are still referenced, then every other one. 1.
int stopObjectHeap();

#endif  // C_VELMORA_H
