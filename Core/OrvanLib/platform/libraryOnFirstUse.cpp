// Loading libraries on first use (libraryOnFirstUse.h).
//
// The loader's own text says why a library could not be loaded (not
// installed, or a symbol it needs missing); it is passed on after the name
// of the library that was needed.

#include "libraryOnFirstUse.h"

#include <dlfcn.h>

namespace {

void setMessage(CXString* message, const std::string& text) {
  if (message) *message = text.c_str();
}

}  // namespace

void* libraryOpen(const char* kind, const char* name, CXString* message) {
  void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    setMessage(message, std::string("The ") + kind + " library " + name + " could not be loaded" +
                            (why ? std::string(": ") + why : ""));
  }
  return library;
}

void* libraryFunction(void* library, const char* kind, const char* name, const char* function, CXString* message) {
  void* address = dlsym(library, function);
  if (!address) setMessage(message, std::string("The ") + kind + " library " + name + " has no function " + function);
  return address;
}
