// The language and the locale in which the calling thread works.
//
// A language ID is a 32-bit identifier of a language as the locale
// descriptors define it; 0 means that none is set and 1 (English) is the
// fallback. Each thread may choose its own language; a thread that has not
// chosen one works in the process's language. New threads started through
// CCthThread take their creator's language, not its locale.
//
// A locale identifier names a locale as the locale descriptors know it; the
// fallback is "en".
//
// The process's language and locale are the fallbacks for now: they are not
// yet read from the configuration file and the preferences.

#ifndef UIU_LANGUAGE_H
#define UIU_LANGUAGE_H

#include "CXString.h"

extern "C" {

// The calling thread's language: its own choice, else the process's.
unsigned uiuGetModuleDefaultLanguage();
// The platform twin of uiuGetModuleDefaultLanguage.
unsigned oiuGetModuleDefaultLanguage();
// Chooses the calling thread's language (0 withdraws the choice); returns
// the process's language.
unsigned uiuSetModuleDefaultLanguage(int languageID);
// Registers the locale descriptors from disk; 1 on success.
int uiuInit();
// Withdraws the calling thread's language and locale.
void uiuExit();

}  // extern "C"

// The calling thread's locale: its own choice, else the process's.
CXString uiuGetCurrentLocale();
// Chooses the calling thread's locale; empty (or null) withdraws the choice.
// Returns 1.
int uiuSetCurrentLocale(const CXString* locale);

#endif  // UIU_LANGUAGE_H
