// CParseInput: the reader over one query text, in the free form or the
// older tab form. Its position only moves forward.

#ifndef C_PARSE_INPUT_H
#define C_PARSE_INPUT_H

#include "CXString.h"

class CParseInput {
 public:
  // `text` is borrowed and must outlive the input.
  CParseInput(const CXString& text, int tabForm);
  virtual ~CParseInput() = default;
  CParseInput(const CParseInput&) = delete;
  CParseInput& operator=(const CParseInput&) = delete;

  int isVelmora5Format() const { return m_tabForm; }
  // In the free form, moves past blanks, tabs and line ends.
  void skipWhiteSpace();
  // Skips white space; whether characters remain.
  bool hasMoreChars();
  bool startsWith(const CXString& text) const;
  // Skips white space and reads one item. In the tab form an item runs to
  // the next tab or carriage return, which stays. In the free form a quoted
  // item runs to its closing quote (consumed), any other to the next blank,
  // tab, line end or parenthesis (kept); a backslash takes the next
  // character literally. With `keepSingleQuotes` an item in single quotes
  // keeps them.
  int getNextItem(CXString* item, int keepSingleQuotes);
  // Skips white space; whether the next character is `c`, consumed when
  // `consume` is set and it is.
  bool nextCharIs(unsigned short c, int consume);
  // As nextCharIs; a different or missing character is error 45215 with
  // the rest of the input.
  int checkNextChar(unsigned short c, int consume);
  int getNextChar(unsigned short* c);
  // The text from the position on.
  CXString rest() const;
  // Error 45215 with the rest of the input; returns 0.
  int syntaxError() const;

 private:
  bool atEnd() const { return m_position >= m_length; }
  unsigned short current() const { return m_chars[m_position]; }
  void readTabItem(CXString* item);
  void readFreeItem(CXString* item, int keepSingleQuotes);

  const CXString& m_text;
  const unsigned short* m_chars;
  u32 m_length = 0;
  u32 m_position = 0;
  int m_tabForm;
};

#endif  // C_PARSE_INPUT_H
