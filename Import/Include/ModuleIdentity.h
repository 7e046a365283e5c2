// What a module answers about itself: its name, its file, its resource file
// and its default language, and the counting of its live objects.
//
// Every module of the system has its own copies of these functions, so a
// call answers for the caller's module; these are the base library's.

#ifndef MODULE_IDENTITY_H
#define MODULE_IDENTITY_H

#include "osFileSpec.h"

// A module's resource file: the base name of its string-resource files and
// the module's own path.
struct tRsrcFileRec {
  char name[64];  // NUL-terminated; "Strings" for every module
  osFileSpec path;
};

// The base library's record; the library's start sets its path.
extern tRsrcFileRec gModuleSpec;

extern "C" {

// "OrvanLib".
const char* getModuleName();
// Copies the module's own path (empty until the library's start has set
// it) into `out`. Returns 0.
int getModuleFileSpec(CXString* out);
// The module's resource file, handed to error reporting and to resource
// loading with every number the module uses.
tRsrcFileRec* getModuleRsrcFile();
// The calling thread's language (uiuLanguage.h).
unsigned getModuleDefaultLanguage();

// Called by the constructors and destructors of component classes with
// their source position; the base library counts nothing.
void increaseModuleUsage(const char* sourceFile, unsigned long line);
void decreaseModuleUsage(const char* sourceFile, unsigned long line);

}  // extern "C"

#endif  // MODULE_IDENTITY_H
