// The generated texts of the Word and Excel benchmarks: paragraphs of
// words with table rows and INCLUDEPICTURE fields for documents, and
// workbooks of one worksheet whose rows hold a shared string, a label, a
// number, an RK integer and a formula's string result, made by the tests'
// document and workbook writers.

#ifndef BENCH_OFFICE_BENCH_CORPORA_H
#define BENCH_OFFICE_BENCH_CORPORA_H

#include <iterator>
#include <string>

#include "ExcelWorkbookBuilder.h"
#include "OrvanTypes.h"

inline const char* const kOfficeBenchWords[] = {"asset",  "catalog", "preview", "north",  "harbour", "ledger",
                                                "quartz", "meadow",  "signal",  "copper", "velvet",  "orbit",
                                                "timber", "canvas",  "lantern", "river"};

// Paragraphs of words, a table row every 16th and a field every 7th, to
// at least `characters` units.
inline std::u16string officeBenchParagraphs(unsigned seed, size_t characters) {
  std::u16string text;
  u32 state = seed * 2654435761u + 7;
  for (unsigned paragraph = 0; text.size() < characters; ++paragraph) {
    if (paragraph % 16 == 15) {
      text +=
          u"cell\x07"
          u"row\x07\x07";
      continue;
    }
    if (paragraph % 7 == 6) text += u"\x13 INCLUDEPICTURE \"pic.jpg\" \x14picture\x15 ";
    for (int word = 0; word < 60; ++word) {
      state = state * 1103515245u + 12345u;
      for (const char* c = kOfficeBenchWords[(state >> 16) % std::size(kOfficeBenchWords)]; *c; ++c) {
        text += char16_t(*c);
      }
      text += u' ';
    }
    text += u'\r';
  }
  return text;
}

// Four words and the number.
inline std::string officeBenchPhrase(unsigned seed) {
  std::string text;
  for (unsigned word = 0; word < 4; ++word) text += std::string(kOfficeBenchWords[(seed * 7 + word * 5) % 16]) + " ";
  return text + std::to_string(seed);
}

// Workbook `k`: `rows` rows of five cells over `sharedStrings` shared
// strings (few enough for one SST record, at most 8,224 bytes, as the
// writer lays it down).
inline ExcelWorkbook officeBenchWorkbook(unsigned k, u16 rows, u16 sharedStrings) {
  ExcelWorkbook book;
  ExcelSheet sheet;
  sheet.name = "Sheet " + std::to_string(k);
  for (u16 row = 0; row < sharedStrings; ++row) book.sharedStrings.push_back(officeBenchPhrase(k * rows + row));
  for (u16 row = 0; row < rows; ++row) {
    sheet.rows.push_back(rowOf(
        row, {labelSSTCell(row, 0, row % sharedStrings), labelCell(row, 1, officeBenchPhrase(row + 7)),
              numberCell(row, 2, row * 1.25 + k), rkCell(row, 3, rkInteger(row * 3)),
              formulaCell(row, 4, std::string("\0\0\0\0\0\0\xff\xff", 8)) + stringRecord(officeBenchPhrase(row + 11))}));
  }
  book.sheets.push_back(sheet);
  return book;
}

#endif  // BENCH_OFFICE_BENCH_CORPORA_H
