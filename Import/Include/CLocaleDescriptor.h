// CLocaleDescriptor: ties the system's numeric language IDs to ICU locales.
//
// At start-up the locale files of the "locales" subfolder of the
// configuration folder are registered: each names an ICU locale identifier
// ('Locl'), its language ID ('LnID'), optionally whether the language is
// fully supported ('FSpp'), and carries the sort map ('SMap') of the
// catalog engine's string indexes. A file is a record pack in XML form
// (xmlPackXML.h) as the pack writer spells it; it is registered under its
// 'Locl' text whatever its file name, but its sort map is found by the file
// name "<locale identifier>.xml". Files that lack 'Locl', 'LnID' or 'SMap'
// are skipped.
//
// Descriptors are made by locale identifier, by language ID or for the
// default ICU locale; each is reference counted (CObjectHeap, type name
// "LocaleDescriptor"), immutable, and may be shared between threads. Every
// newObject hands the caller one reference and records error 1000 when the
// object cannot be allocated. Language ID 1 is the fallback when none can
// be found, "en" the fallback locale identifier.

#ifndef C_LOCALE_DESCRIPTOR_H
#define C_LOCALE_DESCRIPTOR_H

#include <unicode/locid.h>

#include "CObjectHeap.h"
#include "CStdSet.h"
#include "CXString.h"

class CLocaleDescriptor : public virtual CObjectHeap {
 public:
  // Registers the locale files; 1 unless a table insertion failed (a
  // missing folder gives 1 with nothing registered). Forgets earlier
  // registrations first.
  static int initializeFromDisk();
  // Forgets every registration.
  static void exitModule();

  // The process's default ICU locale, identified by its base name; fails
  // when that locale is invalid.
  static int newObject(CLocaleDescriptor** out);
  // The locale of that identifier; an empty one gives the default locale.
  static int newObject(const CXString& locale, CLocaleDescriptor** out);
  // The locale registered for the language ID; an unregistered ID is
  // error 1003.
  static int newObject(unsigned languageID, CLocaleDescriptor** out);

  // The language ID of a locale identifier (member getLanguageID), 1 after
  // any failure; errors are silenced. Returns 1.
  static int getLanguageID(const CXString& locale, unsigned* languageID);
  // The locale identifier registered for a language ID, "en" after any
  // failure; errors are silenced. Returns 1.
  static int getLocale(unsigned languageID, CXString* locale);
  // The registered full-support value, 0 when the file had none or the ID
  // is unknown. Returns 1.
  static int isFullySupported(unsigned languageID, int* value);
  // Empties the set and fills it with the registered language IDs.
  static int getInstalledLanguageIDs(CStdSet<unsigned>* languageIDs);

  int getLocale(CXString* locale) const;
  const icu::Locale& getLocale() const { return m_locale; }
  // The descriptor's ICU locale; ICU's default locale for null.
  static const icu::Locale& icuLocaleOf(const CLocaleDescriptor* descriptor) {
    return descriptor ? descriptor->m_locale : icu::Locale::getDefault();
  }
  // The first registered of: the identifier, the language code, the
  // three-letter language code, language "_" country, three-letter language
  // "_" country; else 1. Always succeeds.
  int getLanguageID(unsigned* languageID) const;
  // The stand-alone wide name of the month (0 = January ... 11) in this
  // locale. A month above 11 is error 505; date symbols ICU cannot give are
  // error 2. 0 when ICU lists fewer months.
  int getMonthName(unsigned month, CXString* name) const;
  // The locale's display name, language and country in the language of
  // `inLanguage`; null means the calling thread's default language
  // (uiuLanguage.h), and 0 when no descriptor can be made for it.
  int getDisplayName(CLocaleDescriptor* inLanguage, CXString* name) const;
  int getDisplayName(CXString* name) const { return getDisplayName(nullptr, name); }
  int getDisplayLanguage(CLocaleDescriptor* inLanguage, CXString* name) const;
  int getDisplayCountry(CLocaleDescriptor* inLanguage, CXString* name) const;
  // A new pointer block (ommMemory.h) with the bytes of the 'SMap' item of
  // the file "<locale identifier>.xml", for the caller to free; 0, with no
  // error recorded, when the file is missing or unreadable or has no 'SMap'.
  int getSortMapData(unsigned char** data) const;

  void reset() override {}

 private:
  CLocaleDescriptor(const icu::Locale& locale, const CXString& identifier);

  // Makes a descriptor and hands out its reference; error 1000 on failure.
  static int make(const icu::Locale& locale, const CXString& identifier, CLocaleDescriptor** out);
  // Runs `name` on the ICU locale in the language of `inLanguage`.
  template <class Name>
  int displayText(CLocaleDescriptor* inLanguage, CXString* out, Name name) const;

  icu::Locale m_locale;
  CXString m_identifier;
};

#endif  // C_LOCALE_DESCRIPTOR_H
