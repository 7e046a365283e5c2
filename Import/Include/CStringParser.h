// CStringParser: the reply tokenizer of the URL store. It cuts a byte text
// into lines and lines into tokens at configurable separators, reading
// every byte through a bounded reader, and never copies the text, which
// must outlive the parser and its tokens. The FTP, HTTP and WebDAV reply
// readers derive from it or use it.
//
// Line separators (setLineSeparator flags), tested in the order 32, 16, 1,
// 2: 1 a carriage return, 2 a line feed, 16 the separator text, 32 the last
// byte of the text (it ends the last line and belongs to no line).
//
// Token separators (setTokenSeparator flags), tested in the order 64, 8,
// 4, 16, 128, 1, 2: 1 a carriage return, 2 a line feed, 4 a tab, 8 a space,
// 16 the separator text, 64 the last byte of the line (the token runs to
// the line's end and includes it), 128 a space or tab at the start of the
// token (leading blanks).
//
// Tokens: separators at a token's start are skipped, so they never make
// empty tokens. Without flag 64, the bytes after the last separator of a
// line are a token only when they are at least two: a one-byte last token
// is read only with flag 64. A line that ends in separators gives, after
// its last token, one call that answers the empty token.

#ifndef C_STRING_PARSER_H
#define C_STRING_PARSER_H

#include "CToken.h"

class CStringParser {
 public:
  static constexpr unsigned kLineCR = 1;
  static constexpr unsigned kLineLF = 2;
  static constexpr unsigned kLineText = 16;
  static constexpr unsigned kLineLastByte = 32;

  static constexpr unsigned kTokenCR = 1;
  static constexpr unsigned kTokenLF = 2;
  static constexpr unsigned kTokenTab = 4;
  static constexpr unsigned kTokenSpace = 8;
  static constexpr unsigned kTokenText = 16;
  static constexpr unsigned kTokenLineEnd = 64;
  static constexpr unsigned kTokenLeadingBlanks = 128;

  // No text, no separators.
  CStringParser();
  // The `length` bytes of `text`, no separators.
  CStringParser(const char* text, unsigned length);
  // The token as the current line, ready for getNextToken: the token's
  // bytes only are read.
  explicit CStringParser(CToken& token);
  CStringParser(const CStringParser&) = delete;
  CStringParser& operator=(const CStringParser&) = delete;

  // Keep the flags and the text (which must outlive the parser). Flag 16
  // with a null text answers 0.
  int setLineSeparator(unsigned flags, const char* text);
  int setTokenSeparator(unsigned flags, const char* text);

  // The next line, without its separator: 1, or 0 when no separator ends
  // another line (bytes after the last separator are not a line). An empty
  // line answers 1 and the empty token.
  int getNextLine(CToken& line);
  // The next token of the current line: 1 with the token (the empty token
  // when only separators remained), or 0 when nothing, or a single byte
  // without flag 64, remained. A token ended by flag 64 is answered again by
  // every further call.
  int getNextToken(CToken& token);

  // Whether the `length` bytes of `text` stand at `position`.
  int match(unsigned position, const char* text, unsigned length) const;
  // The bytes between the next `startText` and the `endText` after it; the
  // next token is read after the end text.
  int getNextToken(const char* startText, const char* endText, CToken& token);
  // The bytes up to the next `separator` (no bytes when it stands right
  // there); the next token is read from the separator.
  int getNextToken(const char* separator, CToken& token);

 protected:
  const char* text() const { return m_text; }
  unsigned textEnd() const { return m_textEnd; }

  // Left free for derived readers' own state; 0 here.
  u32 m_spare = 0;

 private:
  enum class tSeparator { kNone, kLineEnd, kOther };

  // The byte at `position`; 0 at or past the end of the text.
  char byteAt(unsigned position) const;
  // Whether a line separator starts at `position`; *next after it.
  bool lineSeparatorAt(unsigned position, unsigned* next) const;
  tSeparator tokenSeparatorAt(unsigned position, unsigned tokenStart, unsigned* next) const;
  // The first `text` at or after `from`; kNotFound when none.
  unsigned find(const char* text, unsigned from) const;

  unsigned m_lineStart = 0;
  // One past the line's last byte, so that a line of no bytes needs no
  // position before the text.
  unsigned m_lineLimit = 0;
  unsigned m_nextLine = 0;
  unsigned m_tokenStart = 0;
  unsigned m_tokenEnd = 0;
  unsigned m_nextToken = 0;
  unsigned m_textEnd = 0;
  const char* m_text;
  const char* m_lineSeparator = nullptr;
  const char* m_tokenSeparator = nullptr;
  unsigned m_lineFlags = 0;
  unsigned m_tokenFlags = 0;
  unsigned m_lineSeparatorLength = 0;
  unsigned m_tokenSeparatorLength = 0;
};

#endif  // C_STRING_PARSER_H
