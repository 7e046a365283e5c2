// CParserLanguages: the languages in which the query text language matches
// its localised words and field names, for one parse.
//
// The list is the language of the locale first, then every other installed
// language in ascending order, then 0 (the module's default language, in
// which names are looked up last). A locale whose language cannot be found
// leaves the list empty, so no word can be matched.

#ifndef C_PARSER_LANGUAGES_H
#define C_PARSER_LANGUAGES_H

#include "CInterfacePtr.h"
#include "CLocaleDescriptor.h"
#include "CStdVector.h"
#include "CXString.h"

class CParserLanguages {
 public:
  explicit CParserLanguages(const CXString& locale);
  virtual ~CParserLanguages() = default;
  CParserLanguages(const CParserLanguages&) = delete;
  CParserLanguages& operator=(const CParserLanguages&) = delete;

  const CXString& getLocale() const { return m_locale; }
  // Null when the locale could not be found.
  CLocaleDescriptor* getLocaleDescriptor() const { return m_descriptor; }
  // The i-th language of the list, 0 when out of range.
  unsigned getIndLanguage(unsigned index) const;
  // The list's length with its closing 0, and without it.
  unsigned countAllLanguages() const { return m_languages.size(); }
  unsigned countRealLanguages() const { return m_languages.size() ? m_languages.size() - 1 : 0; }

 private:
  void buildLanguageList();

  CXString m_locale;
  CInterfacePtr<CLocaleDescriptor> m_descriptor;
  CStdVector<unsigned> m_languages;
};

#endif  // C_PARSER_LANGUAGES_H
