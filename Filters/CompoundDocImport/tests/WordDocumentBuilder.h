// A test-only writer of Word 97 documents: the FIB fields the Word reader
// reads, 8-bit and UTF-16 pieces and their piece table, field tables,
// character property pages with sprmCSymbol runs, the text parts' counts,
// the sub-document table (SttbFnm) and the printer data, laid into a
// "WordDocument" and a table stream and then into a compound file through
// the compound-file tests' writer. Tests damage the streams through the
// positions it reports before the file is made.

#ifndef COMPOUND_DOC_TESTS_WORD_DOCUMENT_BUILDER_H
#define COMPOUND_DOC_TESTS_WORD_DOCUMENT_BUILDER_H

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "OrvanTypes.h"

// Characters in CP order, stored 8-bit (each unit one byte, so below
// 0x100) or as UTF-16.
struct WordPiece {
  std::u16string text;
  bool eightBit = true;
};

// One entry of a field table: the character at `cp` (relative to its part)
// and, for a begin character, the field type.
struct WordField {
  u32 cp = 0;
  u8 ch = 0x13;
  u8 type = 0;
};

// Characters [cpFrom, cpTo) set with sprmCSymbol of `code` in font 0.
struct WordSymbolRun {
  u32 cpFrom = 0, cpTo = 0;
  u16 code = 0;
};

// The text parts in CP order: main text, footnotes, headers and footers,
// annotations, endnotes, text boxes, header text boxes.
enum WordPart {
  kWordMainText,
  kWordFootnotes,
  kWordHeaders,
  kWordAnnotations,
  kWordEndnotes,
  kWordTextBoxes,
  kWordHeaderTextBoxes,
  kWordPartCount
};

struct WordDocument {
  u16 nFib = 193;
  // fExtChar, as Word 97 always sets it, and fWhichTblStm: the table
  // stream is "1Table".
  u16 flags = 0x1200;
  u8 envr = 0;
  u8 flags2 = 0;
  std::vector<WordPiece> pieces;
  // Without a piece table lcbClx is 0 and the text is the 8-bit bytes of
  // the pieces from fcMin.
  bool pieceTable = true;
  // A type-1 Clx entry of 6 bytes before the piece table.
  bool clxPrefix = false;
  // The parts' character counts; when all are 0 every character is main
  // text.
  std::array<u32, kWordPartCount> counts{};
  std::array<std::vector<WordField>, kWordPartCount> fields;
  std::vector<WordSymbolRun> symbols;
  std::vector<std::u16string> subDocuments;
  bool wideSubDocuments = true;
  u16 subDocumentExtraBytes = 0;
  std::string printDriver, portraitEnvironment, landscapeEnvironment;
  // The name the table stream is stored under; empty: the one the flags
  // name.
  std::u16string tableName;
};

struct WordStreams {
  std::string document, table;
  std::u16string tableName;
  // Where things were laid down: in "WordDocument" the first character
  // property page, in the table stream the piece table's CP array.
  u64 firstPage = 0, cpArray = 0;
};

// The field table of `text`: an entry for each field character, the
// begin characters taking their types from `types` in order (0 past its
// end).
std::vector<WordField> fieldTableOf(const std::u16string& text, const std::vector<u8>& types);
// The pieces of `text` in one 8-bit piece.
WordDocument wordText(const std::u16string& text);
WordStreams buildWordStreams(const WordDocument& document);
// The compound file of the streams (and nothing else).
std::string wordFile(const WordStreams& streams);
std::string wordFile(const WordDocument& document);

// Documents of each kind the reader's tests build, by name: plain 8-bit
// text without a piece table, mixed pieces, a table, fields with linked
// files, Symbol characters, every text part, sub-documents and printer
// data.
std::vector<std::pair<std::string, WordDocument>> sampleWordDocuments();

// The words of a text (runs of ASCII letters and digits) in order, as
// the tests and the benchmark compare a document's text with what other
// readers print.
std::vector<std::string> wordsOf(const std::string& text);

// Overwrites the 16- or 32-bit little-endian value at `at`.
void putLE16(std::string& bytes, u64 at, u16 value);
void putLE32(std::string& bytes, u64 at, u32 value);

#endif  // COMPOUND_DOC_TESTS_WORD_DOCUMENT_BUILDER_H
