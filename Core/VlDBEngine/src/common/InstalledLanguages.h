// The languages that field names and texts are kept in: every language the
// installation offers, and language 0 (the language-independent text).

#ifndef INSTALLED_LANGUAGES_H
#define INSTALLED_LANGUAGES_H

#include "CLocaleDescriptor.h"
#include "CStdSet.h"

// Calls `visit(language)` for each language in ascending order until it
// returns 0. Returns 0 then, or when the languages cannot be listed.
template <class Visit>
int forEachLanguageAndDefault(Visit&& visit) {
  CStdSet<unsigned> languages;
  CStdSet<unsigned>::CIterator it;
  unsigned language = 0;
  if (!CLocaleDescriptor::getInstalledLanguageIDs(&languages) || !languages.add(0) || !languages.iterator(&it)) {
    return 0;
  }
  while (it.next(&language)) {
    if (!visit(language)) return 0;
  }
  return 1;
}

#endif  // INSTALLED_LANGUAGES_H
