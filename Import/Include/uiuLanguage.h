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
// The process's language, input language and locale are read from the
// preference Language (InputLanguage for the input language) the first
// time they are asked for once the product information is set; until then
// the fallbacks answer and nothing is kept. Threads that ask for the first
// time at once wait for one another and all get the same answer.

#ifndef UIU_LANGUAGE_H
#define UIU_LANGUAGE_H

#include "CXString.h"

extern "C" {

// The calling thread's language: its own choice, else the process's, else 1
// while the product information is not set.
unsigned uiuGetModuleDefaultLanguage();
// The platform twin of uiuGetModuleDefaultLanguage.
unsigned oiuGetModuleDefaultLanguage();
// Chooses the calling thread's language (0 withdraws the choice); the
// process's language too while it is not known yet. Returns the process's
// language.
unsigned uiuSetModuleDefaultLanguage(int languageID);
// The language of text input: the preference InputLanguage, 1 when it names
// no known locale.
unsigned uiuGetInputLanguage();
// Forgets the process's language and input language and restarts the
// string-resource cache (xStringExit, xStringInit), so that texts load again
// in the language of the preferences. The process's locale stays. Returns 1.
int uiuInvalidateModuleDefaultLanguage();
// Registers the locale descriptors from disk; 1 on success.
int uiuInit();
// Withdraws the calling thread's language and locale.
void uiuExit();

}  // extern "C"

// The calling thread's locale: its own choice, else the process's, else "en"
// while the product information is not set.
CXString uiuGetCurrentLocale();
// Chooses the calling thread's locale; empty (or null) withdraws the choice.
// Returns 1.
int uiuSetCurrentLocale(const CXString* locale);

#endif  // UIU_LANGUAGE_H
