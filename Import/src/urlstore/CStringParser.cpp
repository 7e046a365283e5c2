// The reply tokenizer: lines and tokens by separator flags, over a text
// read through a bounded reader.

#include "CStringParser.h"

#include <cstring>

#include "CByteReader.h"

namespace {

const char kNoText[] = "";

bool isBlank(char byte) { return byte == ' ' || byte == '\t'; }

}  // namespace

CStringParser::CStringParser() : m_text(kNoText) {}

CStringParser::CStringParser(const char* text, unsigned length)
    : m_textEnd(text ? length : 0), m_text(text ? text : kNoText) {}

CStringParser::CStringParser(CToken& token)
    : m_lineStart(token.getStart()),
      m_lineLimit(token.getStart() + token.getLength()),
      m_nextLine(m_lineLimit),
      m_tokenStart(token.getStart()),
      m_tokenEnd(token.getStart()),
      m_nextToken(token.getStart()),
      m_textEnd(m_lineLimit),
      m_text(token.getText()) {}

int CStringParser::setLineSeparator(unsigned flags, const char* text) {
  m_lineFlags = flags;
  m_lineSeparator = text;
  if ((flags & kLineText) && !text) return 0;
  m_lineSeparatorLength = text ? unsigned(std::strlen(text)) : 0;
  return 1;
}

int CStringParser::setTokenSeparator(unsigned flags, const char* text) {
  m_tokenFlags = flags;
  m_tokenSeparator = text;
  if ((flags & kTokenText) && !text) return 0;
  m_tokenSeparatorLength = text ? unsigned(std::strlen(text)) : 0;
  return 1;
}

char CStringParser::byteAt(unsigned position) const {
  CByteReader reader(m_text, m_textEnd);
  reader.seek(position);
  return char(reader.readU8());
}

int CStringParser::match(unsigned position, const char* text, unsigned length) const {
  if (u64(position) + length > m_textEnd) return 0;
  CByteReader reader(m_text, m_textEnd);
  reader.seek(position);
  return reader.startsWith(text, length);
}

unsigned CStringParser::find(const char* text, unsigned from) const {
  const unsigned length = unsigned(std::strlen(text));
  for (unsigned position = from; u64(position) + length <= m_textEnd; ++position) {
    if (match(position, text, length)) return position;
  }
  return CToken::kNotFound;
}

bool CStringParser::lineSeparatorAt(unsigned position, unsigned* next) const {
  if ((m_lineFlags & kLineLastByte) && position + 1 == m_textEnd) {
    *next = m_textEnd;
    return true;
  }
  if ((m_lineFlags & kLineText) && m_lineSeparatorLength &&
      match(position, m_lineSeparator, m_lineSeparatorLength)) {
    *next = position + m_lineSeparatorLength;
    return true;
  }
  const char byte = byteAt(position);
  if (((m_lineFlags & kLineCR) && byte == '\r') || ((m_lineFlags & kLineLF) && byte == '\n')) {
    *next = position + 1;
    return true;
  }
  return false;
}

CStringParser::tSeparator CStringParser::tokenSeparatorAt(unsigned position, unsigned tokenStart,
                                                          unsigned* next) const {
  const char byte = byteAt(position);
  *next = position + 1;
  if (((m_tokenFlags & kTokenSpace) && byte == ' ') || ((m_tokenFlags & kTokenTab) && byte == '\t'))
    return tSeparator::kOther;
  if ((m_tokenFlags & kTokenText) && m_tokenSeparatorLength &&
      match(position, m_tokenSeparator, m_tokenSeparatorLength)) {
    *next = position + m_tokenSeparatorLength;
    return tSeparator::kOther;
  }
  if ((m_tokenFlags & kTokenLeadingBlanks) && position == tokenStart && isBlank(byte)) return tSeparator::kOther;
  if (((m_tokenFlags & kTokenCR) && byte == '\r') || ((m_tokenFlags & kTokenLF) && byte == '\n'))
    return tSeparator::kOther;
  if ((m_tokenFlags & kTokenLineEnd) && position + 1 == m_lineLimit) {
    *next = position;
    return tSeparator::kLineEnd;
  }
  return tSeparator::kNone;
}

int CStringParser::getNextLine(CToken& line) {
  line = CToken();
  m_lineStart = m_tokenStart = m_tokenEnd = m_nextToken = m_nextLine;
  for (unsigned position = m_lineStart; position < m_textEnd; ++position) {
    unsigned next = 0;
    if (!lineSeparatorAt(position, &next)) continue;
    if (position > m_lineStart) line = CToken(m_lineStart, position - 1, m_text);
    m_lineLimit = position;
    m_nextLine = next;
    return 1;
  }
  return 0;
}

int CStringParser::getNextToken(CToken& token) {
  token = CToken();
  if (m_nextToken >= m_lineLimit) return 0;
  unsigned start = m_nextToken;
  for (unsigned position = start; position < m_lineLimit;) {
    unsigned next = 0;
    const tSeparator separator = tokenSeparatorAt(position, start, &next);
    if (separator == tSeparator::kNone) {
      ++position;
      continue;
    }
    if (separator == tSeparator::kOther && position == start) {
      start = position = next;
      continue;
    }
    if (separator == tSeparator::kLineEnd) {
      // The position stays, so that every further call answers this token.
      m_tokenEnd = position;
      m_nextToken = start;
    } else {
      m_tokenEnd = position - 1;
      m_nextToken = next;
    }
    m_tokenStart = start;
    token = CToken(start, m_tokenEnd, m_text);
    return 1;
  }
  m_tokenStart = start;
  if (start >= m_lineLimit) {
    // Only separators were left: answered once, as the empty token.
    m_nextToken = start;
    return 1;
  }
  if (m_lineLimit - start < 2) return 0;
  m_tokenEnd = m_lineLimit - 1;
  m_nextToken = m_tokenEnd;
  token = CToken(start, m_tokenEnd, m_text);
  return 1;
}

int CStringParser::getNextToken(const char* startText, const char* endText, CToken& token) {
  token = CToken();
  const unsigned opening = find(startText, m_nextToken);
  if (opening == CToken::kNotFound) return 0;
  const unsigned inner = opening + unsigned(std::strlen(startText));
  const unsigned closing = find(endText, inner);
  if (closing == CToken::kNotFound) return 0;
  token = CToken(inner, closing - 1, m_text);
  m_nextToken = closing + unsigned(std::strlen(endText));
  return 1;
}

int CStringParser::getNextToken(const char* separator, CToken& token) {
  token = CToken();
  const unsigned found = find(separator, m_nextToken);
  if (found == CToken::kNotFound) return 0;
  token = CToken(m_nextToken, found - 1, m_text);
  m_nextToken = found;
  return 1;
}
