// The two forms of query text (QueryUtils.h): which one a text is in, and
// the tab form rewritten into the free form.

#include <vector>

#include "QueryUtils.h"

namespace {

constexpr unsigned kMostTabsOfALine = 3;

bool isLineEnd(unsigned short c) { return c == '\r' || c == '\n'; }

}  // namespace

// Lines of the tab form hold field, comparison and value (and, after the
// first line, the operator before them) between tabs. Lines ended by a
// carriage return are not checked for their tab count; only a line feed
// without one, and the last line, are.
int quIsComplexQuery(const CXString& text) {
  bool content = false;
  bool tabForm = true;
  unsigned tabs = 0;
  unsigned required = 1;
  unsigned short previous = 0;
  for (u32 i = 0; i < text.length() && tabForm; ++i) {
    const unsigned short c = text.charAt(i);
    if (isLineEnd(c)) {
      if (c == '\n' && previous != '\r' && tabs < required) tabForm = false;
      content = false;
      required = 2;
      tabs = 0;
    } else if (c == '\t') {
      if (++tabs > kMostTabsOfALine) tabForm = false;
    } else {
      content = true;
    }
    previous = c;
  }
  return !tabForm || (content && tabs < required);
}

int quConvertToComplexQuery(CXString& text) {
  CXString converted;
  u32 start = 0;
  for (u32 i = 0; i <= text.length(); ++i) {
    if (i < text.length() && text.charAt(i) != '\t' && !isLineEnd(text.charAt(i))) continue;
    if (i > start) {
      if (!converted.isEmpty()) converted = converted + " ";
      converted = converted + "\"" + text.substring(start, i - start) + "\"";
    }
    start = i + 1;
  }
  text = converted;
  return 1;
}
