// The module loader beneath the shared-library functions (osuSharedLibrary.h):
// dlopen, dlsym, dlerror and dlclose with the behaviour the component
// registry relies on, over the system's dynamic loader.
//
// Each exact path string gets one handle with an open count: opening the
// same string again returns the same handle and counts up; the last close
// unloads the library. Libraries are linked privately (their symbols do not
// join the global namespace). Failures leave a process-wide error text,
// taken by ldrError:
//   "dlopen: <path>: " followed by "inappropriate file type",
//     "inappropriate architecture", "bad image format", "can not access
//     image", "image load failure" or "module link failure";
//   "dlsym: _<name>: symbol not found";
//   "calloc: " or "strdup: " and the system's text when memory runs out.
// Texts longer than 1023 bytes are cut. The table and the text are guarded
// by one lock, so callers on several threads are safe; the text is shared
// by all of them.
//
// Not exported: the library's own functions are the only callers.

#ifndef LDR_MODULE_LOADER_H
#define LDR_MODULE_LOADER_H

// Opens the library at `path`; `mode` is RTLD_NOW for immediate binding,
// anything else for lazy binding. The handle, or null with an error text.
void* ldrOpen(const char* path, int mode);
// The address of the symbol `name` (its C name), or null with an error
// text.
void* ldrSymbol(void* handle, const char* name);
// The pending error text, which is then no longer pending; null when there
// is none. Valid until the next loader call.
const char* ldrError();
// Counts the handle's opens down, unloading the library at 0. Returns 0.
int ldrClose(void* handle);

#endif  // LDR_MODULE_LOADER_H
