// Libraries that the base library loads when they are first needed rather
// than links: a process that never uses them never maps them, and starts
// without loading them and what they pull in. Each is opened by the
// versioned file name that Debian 12 ships (or that the build's headers
// name), so that the calls keep the types and structure layouts the code
// was compiled for; its calls are resolved once per process, and it stays
// loaded until the process ends.
//
// A set of calls is listed once as CALL(library, name) entries; the calls
// are pointers typed as the headers declare them (LIBRARY_CALL_POINTER),
// resolved by LIBRARY_RESOLVE_CALL inside a loader that has `libraries`
// (the open handles), `names` (their file names), `kind` (what the
// libraries are for, for messages), `calls` and `message` in scope.

#ifndef LIBRARY_ON_FIRST_USE_H
#define LIBRARY_ON_FIRST_USE_H

#include <mutex>
#include <string>

#include "CXString.h"

// Opens the library `name` for good, its symbols kept to itself; null, with
// "The <kind> library <name> could not be loaded" and the loader's reason in
// *message (when not null), when it cannot be.
void* libraryOpen(const char* kind, const char* name, CXString* message);
// The address of the function `function` of the open library `library`
// (file name `name`); null, with "The <kind> library <name> has no function
// <function>" in *message (when not null), when it has none.
void* libraryFunction(void* library, const char* kind, const char* name, const char* function, CXString* message);

#define LIBRARY_CALL_POINTER(library, name) decltype(&::name) name = nullptr;
#define LIBRARY_RESOLVE_CALL(library, name)                                                                  \
  if (!(calls->name = reinterpret_cast<decltype(calls->name)>(                                              \
            libraryFunction(libraries.library, kind, names.library, #name, message)))) {                    \
    return 0;                                                                                                \
  }

// A loader (CLibraryCalls::tLoad) of the calls CALLS into a `Calls`, all
// of them from the one library `library`, opened by the file name
// `fileName`.
#define LIBRARY_LOAD_ONE(Calls, CALLS, library, kindText, fileName)   \
  [](Calls* calls, CXString* message) -> int {                          \
    const char* const kind = kindText;                                  \
    const struct {                                                      \
      const char* library;                                              \
    } names = {fileName};                                               \
    const struct {                                                      \
      void* library;                                                    \
    } libraries = {libraryOpen(kind, names.library, message)};          \
    if (!libraries.library) return 0;                                   \
    CALLS(LIBRARY_RESOLVE_CALL)                                         \
    return 1;                                                           \
  }

// The calls `Calls` of a set of libraries, loaded by `load` on the first
// get and then kept. Safe on any thread.
template <class Calls>
class CLibraryCalls {
 public:
  // `load` fills the calls: 1, or 0 with the reason in its message;
  // `fallback` is the message when it gives none.
  typedef int (*tLoad)(Calls* calls, CXString* message);
  CLibraryCalls(tLoad load, const char* fallback) : m_load(load), m_fallback(fallback) {}

  // The calls; null, every time, when they could not be loaded, with the
  // reason in *message (when not null).
  const Calls* get(CXString* message) {
    std::call_once(m_loaded, [this] {
      CXString why;
      if (m_load(&m_calls, &why)) return;
      const char* text = why.getCharBuf();
      m_failure = text && *text ? text : m_fallback;
    });
    if (m_failure.empty()) return &m_calls;
    if (message) *message = m_failure.c_str();
    return nullptr;
  }

 private:
  const tLoad m_load;
  const char* const m_fallback;
  Calls m_calls;
  std::string m_failure;
  std::once_flag m_loaded;
};

#endif  // LIBRARY_ON_FIRST_USE_H
