// CLocaleDescriptor: descriptors made by identifier, language ID or the
// default locale, their language IDs and the names ICU gives for them.

#include "CLocaleDescriptor.h"

#include <unicode/dtfmtsym.h>

#include <new>
#include <string>

#include "icuSupport.h"
#include "runtime/locLocaleFiles.h"
#include "uerErrors.h"
#include "uiuLanguage.h"

namespace {

constexpr unsigned kFallbackLanguageID = 1;
constexpr char kFallbackLocale[] = "en";
constexpr unsigned kLastMonth = 11;

}  // namespace

CLocaleDescriptor::CLocaleDescriptor(const icu::Locale& locale, const CXString& identifier)
    : CObjectHeap("LocaleDescriptor"), m_locale(locale), m_identifier(identifier) {}

int CLocaleDescriptor::make(const icu::Locale& locale, const CXString& identifier, CLocaleDescriptor** out) {
  *out = new (std::nothrow) CLocaleDescriptor(locale, identifier);
  return *out ? 1 : uerNoError(1000);
}

int CLocaleDescriptor::newObject(CLocaleDescriptor** out) {
  const icu::Locale& locale = icu::Locale::getDefault();
  if (locale.isBogus()) return uerNoError(2);
  return make(locale, CXString(locale.getBaseName()), out);
}

int CLocaleDescriptor::newObject(const CXString& identifier, CLocaleDescriptor** out) {
  if (identifier.isEmpty()) return newObject(out);
  const char* const utf8 = identifier.getCharBuf();
  if (!utf8) return 0;
  const icu::Locale locale(utf8);
  if (locale.isBogus()) return uerNoError(2);
  return make(locale, identifier, out);
}

int CLocaleDescriptor::newObject(unsigned languageID, CLocaleDescriptor** out) {
  CXString identifier;
  if (!locFindLocale(languageID, &identifier)) return uerNoError(1003);
  return newObject(identifier, out);
}

int CLocaleDescriptor::getLanguageID(const CXString& locale, unsigned* languageID) {
  CuerSilentScope silent;
  CLocaleDescriptor* descriptor = nullptr;
  *languageID = kFallbackLanguageID;
  if (newObject(locale, &descriptor)) {
    descriptor->getLanguageID(languageID);
    descriptor->Release();
  }
  return 1;
}

int CLocaleDescriptor::getLocale(unsigned languageID, CXString* locale) {
  CuerSilentScope silent;
  CLocaleDescriptor* descriptor = nullptr;
  *locale = CXString(kFallbackLocale);
  if (newObject(languageID, &descriptor)) {
    descriptor->getLocale(locale);
    descriptor->Release();
  }
  return 1;
}

int CLocaleDescriptor::isFullySupported(unsigned languageID, int* value) {
  if (!locFindFullSupport(languageID, value)) *value = 0;
  return 1;
}

int CLocaleDescriptor::getInstalledLanguageIDs(CStdSet<unsigned>* languageIDs) {
  return locInstalledLanguageIDs(languageIDs);
}

int CLocaleDescriptor::getLocale(CXString* locale) const {
  *locale = m_identifier;
  return 1;
}

int CLocaleDescriptor::getLanguageID(unsigned* languageID) const {
  const std::string language = m_locale.getLanguage();
  const std::string language3 = m_locale.getISO3Language();
  const std::string country = m_locale.getCountry();
  const CXString candidates[] = {
      m_identifier,
      CXString(language.c_str()),
      CXString(language3.c_str()),
      CXString((language + "_" + country).c_str()),
      CXString((language3 + "_" + country).c_str()),
  };
  for (const CXString& candidate : candidates) {
    if (locFindLanguageID(candidate, languageID)) return 1;
  }
  *languageID = kFallbackLanguageID;
  return 1;
}

int CLocaleDescriptor::getMonthName(unsigned month, CXString* name) const {
  if (month > kLastMonth) return uerNoError(505);
  UErrorCode status = U_ZERO_ERROR;
  const icu::DateFormatSymbols symbols(m_locale, status);
  if (U_FAILURE(status)) return uerNoError(2);
  int32_t count = 0;
  const icu::UnicodeString* const months =
      symbols.getMonths(count, icu::DateFormatSymbols::STANDALONE, icu::DateFormatSymbols::WIDE);
  if (!months || int32_t(month) >= count) return 0;
  *name = fromICUString(months[month]);
  return 1;
}

template <class Name>
int CLocaleDescriptor::displayText(CLocaleDescriptor* inLanguage, CXString* out, Name name) const {
  CLocaleDescriptor* made = nullptr;
  if (!inLanguage) {
    if (!newObject(uiuGetModuleDefaultLanguage(), &made)) return 0;
    inLanguage = made;
  }
  icu::UnicodeString text;
  name(inLanguage->m_locale, text);
  if (made) made->Release();
  *out = fromICUString(text);
  return 1;
}

int CLocaleDescriptor::getDisplayName(CLocaleDescriptor* inLanguage, CXString* name) const {
  return displayText(inLanguage, name,
                     [&](const icu::Locale& in, icu::UnicodeString& text) { m_locale.getDisplayName(in, text); });
}

int CLocaleDescriptor::getDisplayLanguage(CLocaleDescriptor* inLanguage, CXString* name) const {
  return displayText(inLanguage, name,
                     [&](const icu::Locale& in, icu::UnicodeString& text) { m_locale.getDisplayLanguage(in, text); });
}

int CLocaleDescriptor::getDisplayCountry(CLocaleDescriptor* inLanguage, CXString* name) const {
  return displayText(inLanguage, name,
                     [&](const icu::Locale& in, icu::UnicodeString& text) { m_locale.getDisplayCountry(in, text); });
}
