// Feeds arbitrary UTF-8 text to the readers of query text that need no
// catalog: the form test, the tab form's converter, the item reader of both
// forms read to the end, the operator vocabulary, and the date-value reader
// (with a formatter cache kept across inputs, as one parse keeps it). None
// may crash, trap or read outside the text, whatever it holds.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "queries/CParseInput.h"
#include "queries/CParserLanguages.h"
#include "QueryUtils.h"
#include "queries/QueryVocabulary.h"
#include "uerErrors.h"

namespace {

// Reads every item of the text in one form, as the parser would, taking
// the operators and comparisons out of the vocabulary on the way.
void readItems(const CXString& text, int tabForm, const CParserLanguages& languages) {
  CParseInput input(text, tabForm);
  unsigned steps = 0;
  while (input.hasMoreChars()) {
    CXString item;
    if (!input.getNextItem(&item, steps & 1)) std::abort();
    tQueryBoolOperation operation = kQueryAnd;
    unsigned comparisonID = 0;
    tQueryFindOperation find = kQueryFindEqual;
    boolOperationFromItem(item, languages, &operation);
    comparisonFromItem(item, comp_AllOperations, languages, &comparisonID, &find);
    // An empty item leaves the position where it was: step over one
    // character, as the parser's syntax errors end the parse there.
    unsigned short c = 0;
    if (item.isEmpty() && !input.getNextChar(&c)) break;
    if (++steps > text.length() + 1) std::abort();  // every step moves forward
  }
  input.rest();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const CParserLanguages languages(CXString("en_US"));
  static tDateFormatCache formats;
  CuerSilentScope silent;
  CXString text;
  text.setChars(reinterpret_cast<const char*>(data), u32(size), static_cast<const char*>(nullptr));

  const int freeForm = quIsComplexQuery(text);
  readItems(text, !freeForm, languages);
  CXString converted = text;
  // A converted text is in the free form unless nothing is left of it.
  if (!quConvertToComplexQuery(converted) || quIsComplexQuery(converted) != !converted.isEmpty()) std::abort();
  readItems(converted, 0, languages);

  unsigned time = 0;
  unsigned options = 0;
  quDateValueFromString(text, CXString("en_US"), &time, &options, &formats);
  if (options & ~1u) std::abort();  // only the flag of a time of day
  return 0;
}
