// The languages of one parse (CParserLanguages.h).

#include "queries/CParserLanguages.h"

#include "CStdSet.h"
#include "uerErrors.h"

CParserLanguages::CParserLanguages(const CXString& locale) : m_locale(locale) {
  CuerSilentScope silent;
  // Without a descriptor the list stays empty and the name searches that loop over it match
  // nothing.
  if (CLocaleDescriptor::newObject(locale, &m_descriptor)) buildLanguageList();
}

void CParserLanguages::buildLanguageList() {
  unsigned own = 0;
  CStdSet<unsigned> installed;
  if (!m_descriptor->getLanguageID(&own) || !CLocaleDescriptor::getInstalledLanguageIDs(&installed)) return;
  // The order is the search order of names: the locale's own language, the other installed ones,
  // then 0. Own 1033 with 1031 and 1033 installed gives 1033, 1031, 0.
  m_languages.add(own);
  CStdSet<unsigned>::CIterator it;
  installed.iterator(&it);
  unsigned language = 0;
  while (it.next(&language)) {
    if (language != own && language != 0) m_languages.add(language);
  }
  m_languages.add(0);
}

unsigned CParserLanguages::getIndLanguage(unsigned index) const {
  unsigned language = 0;
  return index < m_languages.size() && m_languages.get(index, &language) ? language : 0;
}
