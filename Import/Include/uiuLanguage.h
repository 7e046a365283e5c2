// The language in which the calling thread works.
//
// A language ID is a 32-bit identifier of a language as the locale
// descriptors define it; 0 means that none is set and 1 (English) is the
// fallback. Each thread may choose its own language; a thread that has not
// chosen one works in the process's language. New threads started through
// CCthThread take their creator's language.
//
// The process's language is the fallback 1 for now: it is not yet read from
// the configuration file and the preferences.

#ifndef UIU_LANGUAGE_H
#define UIU_LANGUAGE_H

extern "C" {

// The calling thread's language: its own choice, else the process's.
unsigned uiuGetModuleDefaultLanguage();
// The platform twin of uiuGetModuleDefaultLanguage.
unsigned oiuGetModuleDefaultLanguage();
// Chooses the calling thread's language (0 withdraws the choice); returns
// the process's language.
unsigned uiuSetModuleDefaultLanguage(int languageID);

}  // extern "C"

#endif  // UIU_LANGUAGE_H
