// The calling thread's language and locale (uiuLanguage.h).
//
// The thread's own choices are thread-local values. The process's values are
// filled lazily from the configuration file and the preferences by the first
// threads that ask once the product information is set. Each of them works
// the value out without holding any lock (the preferences' loading may raise
// errors, whose texts ask for the language again, possibly on other
// threads) and then publishes it only if no other thread has published one
// yet, so every caller answers with the first value published. The thread
// that is filling the language answers its own nested questions with the
// interim value read from the configuration file.

#include "uiuLanguage.h"
#include "uiuLanguageInternal.h"

#include <atomic>

#include "CCommonPreferences.h"
#include "CCthLocalStorage.h"
#include "CCthLockGuard.h"
#include "CCthSimpleLock.h"
#include "CLocaleDescriptor.h"
#include "CPrefs.h"
#include "ConfigFile.h"
#include "updProductInfo.h"


namespace {

constexpr unsigned kFallbackLanguage = 1;
constexpr char kFallbackLocale[] = "en";
constexpr char kInputLanguageKey[] = "{94B67737-3DDB-498b-947E-E3B9D737D060}";

// Language chosen by the calling thread; 0 while it has chosen none.
CCthLocalStorage<unsigned> g_threadDefaultLanguage(0);
// Locale chosen by the calling thread; empty while it has chosen none.
CCthLocalStorage<CXString> g_threadLocale{CXString()};
// While the calling thread fills the process language: the interim answer
// read from the configuration file.
CCthLocalStorage<unsigned> g_fillingLanguage(0);
// Set while the calling thread loads the preferences for the locale.
CCthLocalStorage<int> g_loadingPreferences(0);

// The process's values; 0 while not known. Set from 0 only by
// compare-exchange, so that the first value published stays.
std::atomic<unsigned> g_processLanguage{0};
std::atomic<unsigned> g_processInputLanguage{0};

// Guards the process locale, held only to copy it. Never destroyed, so that
// threads still running at exit can use it.
CCthSimpleLock& processLocaleLock() {
  static CCthSimpleLock* const lock = new CCthSimpleLock;
  return *lock;
}

// The process locale; empty while not known.
CXString& processLocale() {
  static CXString* const locale = new CXString;
  return *locale;
}

// Publishes `value` unless another value was published first; the value
// that stands.
unsigned publish(std::atomic<unsigned>* cache, unsigned value) {
  unsigned expected = 0;
  cache->compare_exchange_strong(expected, value);
  return cache->load();
}

// The process locale, or empty while not known.
CXString cachedLocale() {
  CCthLockGuard<CCthSimpleLock> guard(processLocaleLock());
  return processLocale();
}

bool productInfoIsSet() {
  int isSet = 0;
  updGetInfo(nullptr, &isSet);
  return isSet != 0;
}

unsigned languageOfLocale(const CXString& locale) {
  unsigned language = kFallbackLanguage;
  if (locale.isEmpty() || !CLocaleDescriptor::getLanguageID(locale, &language) || language == 0) {
    return kFallbackLanguage;
  }
  return language;
}

CXString languagePreference() {
  return CPrefs().getPrefString(kprefLanguageKey, CXString(kFallbackLocale));
}

}  // namespace

unsigned uiuGetModuleDefaultLanguage() {
  if (const unsigned language = g_threadDefaultLanguage) return language;
  if (const unsigned language = g_fillingLanguage) return language;
  if (const unsigned language = g_processLanguage.load()) return language;
  if (!productInfoIsSet()) return kFallbackLanguage;
  g_fillingLanguage = loadLanguageIDLowLevel();
  CCommonPreferences::load();
  const unsigned language = languageOfLocale(languagePreference());
  g_fillingLanguage = 0;
  return publish(&g_processLanguage, language);
}

unsigned oiuGetModuleDefaultLanguage() { return uiuGetModuleDefaultLanguage(); }

unsigned uiuSetModuleDefaultLanguage(int languageID) {
  g_threadDefaultLanguage = unsigned(languageID);
  return publish(&g_processLanguage, unsigned(languageID));
}

unsigned uiuGetInputLanguage() {
  if (const unsigned language = g_processInputLanguage.load()) return language;
  return publish(&g_processInputLanguage, languageOfLocale(CPrefs().getPrefString(kInputLanguageKey, CXString())));
}

int uiuInvalidateModuleDefaultLanguage() {
  g_processLanguage = 0;
  g_processInputLanguage = 0;
  xStringExit();
  return xStringInit();
}

void uiuForgetProcessLocale() {
  {
    CCthLockGuard<CCthSimpleLock> guard(processLocaleLock());
    processLocale() = CXString();
  }
  uiuInvalidateModuleDefaultLanguage();
}

CXString uiuGetCurrentLocale() {
  const CXString own = g_threadLocale;
  if (!own.isEmpty()) return own;
  const CXString cached = cachedLocale();
  if (!cached.isEmpty()) return cached;
  if (g_loadingPreferences || !productInfoIsSet()) return CXString(kFallbackLocale);
  g_loadingPreferences = 1;
  CCommonPreferences::load();
  g_loadingPreferences = 0;
  CXString locale = languagePreference();
  if (locale.isEmpty()) locale = kFallbackLocale;
  CCthLockGuard<CCthSimpleLock> guard(processLocaleLock());
  if (processLocale().isEmpty()) processLocale() = locale;
  return processLocale();
}

int uiuSetCurrentLocale(const CXString* locale) {
  g_threadLocale = locale ? *locale : CXString();
  return 1;
}

int uiuInit() { return CLocaleDescriptor::initializeFromDisk(); }

void uiuExit() {
  g_threadDefaultLanguage = 0;
  g_threadLocale = CXString();
}
