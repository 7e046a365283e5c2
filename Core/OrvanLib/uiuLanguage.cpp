// The calling thread's language, kept as a thread-local value. The process's
// language is the fallback until the preferences can be read.

#include "uiuLanguage.h"

#include "CCthLocalStorage.h"

namespace {

constexpr unsigned kFallbackLanguage = 1;

// Language chosen by the calling thread; 0 while it has chosen none.
CCthLocalStorage<unsigned> g_threadDefaultLanguage(0);

}  // namespace

unsigned uiuGetModuleDefaultLanguage() {
  const unsigned language = g_threadDefaultLanguage;
  return language ? language : kFallbackLanguage;
}

unsigned oiuGetModuleDefaultLanguage() { return uiuGetModuleDefaultLanguage(); }

unsigned uiuSetModuleDefaultLanguage(int languageID) {
  g_threadDefaultLanguage = unsigned(languageID);
  return kFallbackLanguage;
}
