// The calling thread's language and locale, kept as thread-local values. The
// process's language and locale are the fallbacks until the preferences can
// be read.

#include "uiuLanguage.h"

#include "CCthLocalStorage.h"

namespace {

constexpr unsigned kFallbackLanguage = 1;
constexpr char kFallbackLocale[] = "en";

// Language chosen by the calling thread; 0 while it has chosen none.
CCthLocalStorage<unsigned> g_threadDefaultLanguage(0);
// Locale chosen by the calling thread; empty while it has chosen none.
CCthLocalStorage<CXString> g_threadLocale{CXString()};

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

CXString uiuGetCurrentLocale() {
  const CXString locale = g_threadLocale;
  return locale.isEmpty() ? CXString(kFallbackLocale) : locale;
}

int uiuSetCurrentLocale(const CXString* locale) {
  g_threadLocale = locale ? *locale : CXString();
  return 1;
}
