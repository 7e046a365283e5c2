// The resource words for boolean values (BooleanWords.h).

#include "session/BooleanWords.h"

#include "CLocaleDescriptor.h"
#include "CStdSet.h"
#include "ModuleIdentity.h"

namespace {

// Both numbers also appear in s_boolValueMappingTab of the query vocabulary, so they must change
// together.
constexpr unsigned kTrueWordResource = 1115;
constexpr unsigned kFalseWordResource = 1116;

}  // namespace

CXString booleanWord(int value, unsigned language) {
  CXString word;
  word.loadRsrc(getModuleRsrcFile(), value ? kTrueWordResource : kFalseWordResource, language);
  return word;
}

bool isFalseWordOfInstalledLanguage(const CXString& text) {
  CStdSet<unsigned> languages;
  // Without the language list no word can be compared, so the text counts as not false.
  if (!CLocaleDescriptor::getInstalledLanguageIDs(&languages)) return false;
  CStdSet<unsigned>::CIterator it;
  languages.iterator(&it);
  unsigned language = 0;
  while (it.next(&language)) {
    // A language without the word is skipped; otherwise empty text would match it.
    const CXString word = booleanWord(0, language);
    if (!word.isEmpty() && text.equals(word, kStringCompareIgnoreCase)) return true;
  }
  return false;
}
