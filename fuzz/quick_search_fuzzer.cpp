// Feeds arbitrary quick-search words, and an arbitrary replacement setting,
// to the steps of the quick-search conversion over a fixed field list: the
// input's first byte picks the default operator, the text up to the first
// NUL is the replacement setting, the rest the words. None may crash, trap
// or read outside the text. Every word must come back from its quoted form
// unchanged when the query text language reads it, and the query text is
// groups in parentheses or nothing.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "queries/CParseInput.h"
#include "QueryUtils.h"
#include "queries/QuickSearchQueryUtils.h"
#include "uerErrors.h"

namespace {

CXString textOf(const uint8_t* data, size_t size) {
  CXString text;
  text.setChars(reinterpret_cast<const char*>(data), u32(size), static_cast<const char*>(nullptr));
  return text;
}

// The quoted form of `words` read back as one item of the free form.
void checkQuotedFormReadsBack(const CXString& words) {
  const CXString quoted = escapeString(words);
  CParseInput input(quoted, 0);
  CXString item;
  if (!input.getNextItem(&item, 0) || item != words || input.hasMoreChars()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<tQuickSearchField> fields = {
      {CXString("{9A3B6D2C-0000-4000-8000-000000000001}"), true},
      {CXString("{9A3B6D2C-0000-4000-8000-000000000002}/{9A3B6D2C-0000-4000-8000-000000000003}"), false},
  };
  if (size == 0) return 0;
  CuerSilentScope silent;
  const tQueryBoolOperation operation = (data[0] & 1) ? kQueryOr : kQueryAnd;
  const uint8_t* rest = data + 1;
  const size_t restSize = size - 1;
  const void* nul = std::memchr(rest, 0, restSize);
  const size_t settingSize = nul ? size_t(static_cast<const uint8_t*>(nul) - rest) : 0;
  const size_t wordsStart = nul ? settingSize + 1 : 0;

  tQuickSearchReplacements table;
  if (!quParseQuickSearchReplacements(textOf(rest, settingSize), &table)) std::abort();
  CXString words = textOf(rest + wordsStart, restSize - wordsStart);
  checkQuotedFormReadsBack(words);
  quApplyQuickSearchReplacements(table, &words);
  const CXString text = quQuickSearchWordsToText(words, operation, fields);
  if (!text.isEmpty() && (text.charAt(0) != '(' || text.charAt(text.length() - 1) != ')')) std::abort();
  return 0;
}
