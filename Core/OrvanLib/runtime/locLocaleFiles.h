// The registered locale files (CLocaleDescriptor.h): the tables filled from
// the "locales" folder and the folder itself. Not exported.

#ifndef LOC_LOCALE_FILES_H
#define LOC_LOCALE_FILES_H

#include <string>

#include "CStdSet.h"
#include "CXString.h"

// The language ID registered for a locale identifier (exact).
int locFindLanguageID(const CXString& locale, unsigned* languageID);
// The locale identifier registered for a language ID.
int locFindLocale(unsigned languageID, CXString* locale);
// The full-support value registered for a language ID.
int locFindFullSupport(unsigned languageID, int* value);
int locInstalledLanguageIDs(CStdSet<unsigned>* languageIDs);

// The folder of the locale files: "locales" in the configuration folder.
std::string locLocalesFolder();
// Test hook: the folder to use instead (null: the application's).
void locUseFolder(const char* folder);

#endif  // LOC_LOCALE_FILES_H
