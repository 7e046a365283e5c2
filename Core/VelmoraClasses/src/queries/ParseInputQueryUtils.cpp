// The reader over a query text (CParseInput.h).

#include "queries/CParseInput.h"

#include <vector>

#include "queries/QueryVocabulary.h"
#include "uerErrors.h"

namespace {

bool isWhiteSpace(unsigned short c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool endsPlainItem(unsigned short c) { return isWhiteSpace(c) || c == '(' || c == ')'; }

}  // namespace

CParseInput::CParseInput(const CXString& text, int tabForm) : m_text(text), m_tabForm(tabForm) {
  // Without a character pointer the length is forced to 0, so the readers below find nothing
  // instead of following a null pointer.
  m_chars = text.getUCharPtrReadOnly(&m_length);
  if (!m_chars) m_length = 0;
}

void CParseInput::skipWhiteSpace() {
  // Tabs and carriage returns separate the columns and rows of the tab form, so skipping them here
  // would lose the structure.
  if (m_tabForm) return;
  while (!atEnd() && isWhiteSpace(current())) ++m_position;
}

bool CParseInput::hasMoreChars() {
  skipWhiteSpace();
  return !atEnd();
}

bool CParseInput::startsWith(const CXString& text) const { return m_text.startsWith(text, m_position, kStringCompareExact); }

int CParseInput::getNextItem(CXString* item, int keepSingleQuotes) {
  skipWhiteSpace();
  if (m_tabForm) {
    readTabItem(item);
  } else {
    readFreeItem(item, keepSingleQuotes);
  }
  return 1;
}

// Stops in front of the tab or carriage return and leaves it for the caller to check; two
// separators in a row give an empty item.
void CParseInput::readTabItem(CXString* item) {
  const u32 start = m_position;
  while (!atEnd() && current() != '\t' && current() != '\r') ++m_position;
  *item = m_text.substring(start, m_position - start);
}

// An opening quote makes the item run to the same quote; otherwise white space or a bracket ends
// it. A backslash takes the next character literally in both cases: 'it\'s' gives it's, or 'it's'
// with its outer quotes when keepSingleQuotes is set.
void CParseInput::readFreeItem(CXString* item, int keepSingleQuotes) {
  std::vector<unsigned short> units;
  unsigned short quote = 0;
  if (!atEnd() && (current() == '"' || current() == '\'')) {
    quote = current();
    ++m_position;
    if (quote == '\'' && keepSingleQuotes) units.push_back(quote);
  }
  while (!atEnd()) {
    const unsigned short c = current();
    if (quote ? c == quote : endsPlainItem(c)) break;
    ++m_position;
    if (c == '\\') {
      if (atEnd()) break;
      units.push_back(current());
      ++m_position;
    } else {
      units.push_back(c);
    }
  }
  // A quoted item may also end with the text; then no closing quote is consumed or added.
  if (quote && !atEnd()) {
    ++m_position;
    if (quote == '\'' && keepSingleQuotes) units.push_back(quote);
  }
  item->setUChars(units.data(), u32(units.size()), 0);
}

bool CParseInput::nextCharIs(unsigned short c, int consume) {
  skipWhiteSpace();
  if (atEnd() || current() != c) return false;
  if (consume) ++m_position;
  return true;
}

int CParseInput::checkNextChar(unsigned short c, int consume) { return nextCharIs(c, consume) ? 1 : syntaxError(); }

int CParseInput::getNextChar(unsigned short* c) {
  skipWhiteSpace();
  if (atEnd()) return 0;
  *c = current();
  ++m_position;
  return 1;
}

CXString CParseInput::rest() const { return m_text.substring(m_position, m_length - m_position); }

// Passes the unread remainder as the error's parameter, so it shows where reading stopped.
int CParseInput::syntaxError() const {
  CXString param = rest();
  return uerNoErrorParam(kQuerySyntaxError, &param);
}
