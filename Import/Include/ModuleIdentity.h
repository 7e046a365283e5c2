// What a module answers about itself: its name, its file, its resource file
// and its default language, and the counting of its live objects.
//
// Every deliverable (module, shared library, program, test program) compiles
// in its own copy of these, the module glue of Import/src, with its own name
// (cmake/AppFolder.cmake); the copies are hidden, so a call answers for the
// caller's deliverable. DllInitModule (OrvanModule.h) sets the path and the
// resource name.

#ifndef MODULE_IDENTITY_H
#define MODULE_IDENTITY_H

#include "OrvanModule.h"
#include "osFileSpec.h"

// A module's resource file: the base name of its string-resource files and
// the module's own path.
struct tRsrcFileRec {
  char name[64];  // NUL-terminated; "Strings" once the module is initialised
  osFileSpec path;
};

// The module's record: empty until DllInitModule.
extern ORVAN_MODULE_LOCAL tRsrcFileRec gModuleSpec;

extern "C" {

// The deliverable's name ("OrvanLib", "OrvanComponents", ...).
ORVAN_MODULE_LOCAL const char* getModuleName();
// Copies the module's own path (empty until DllInitModule) into `out`.
// Returns 0.
ORVAN_MODULE_LOCAL int getModuleFileSpec(CXString* out);
// The module's resource file, handed to error reporting and to resource
// loading with every number the module uses.
ORVAN_MODULE_LOCAL tRsrcFileRec* getModuleRsrcFile();
// The calling thread's language (uiuLanguage.h).
ORVAN_MODULE_LOCAL unsigned getModuleDefaultLanguage();
// Not provided: always kcomNotImplemented.
ORVAN_MODULE_LOCAL tResultCode getModuleVersionString();

// Called by every constructor and destructor of the module's component
// classes, on any thread; the source position is not used.
ORVAN_MODULE_LOCAL void increaseModuleUsage(const char* sourceFile, unsigned long line);
ORVAN_MODULE_LOCAL void decreaseModuleUsage(const char* sourceFile, unsigned long line);

}  // extern "C"

// The module's resource text `id` in `language`, else in the resources'
// own language (0); empty when neither holds it.
ORVAN_MODULE_LOCAL CXString getModuleString(unsigned id, unsigned language);

#endif  // MODULE_IDENTITY_H
