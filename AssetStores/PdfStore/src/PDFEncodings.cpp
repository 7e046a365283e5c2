// The built-in code tables. The base characters of WinAnsiEncoding and
// MacRomanEncoding come from ICU's converters for windows-1252 and the
// Macintosh Roman character set; PDFDocEncoding is Latin-1 outside the
// codes it redefines; the approximations below then replace what lies
// beyond Latin-1, exactly as listed for each table.

#include "PDFEncodings.h"

#include <unicode/ucnv.h>

#include <cstring>
#include <initializer_list>

namespace {

struct tApproximation {
  u8 code;
  const char* latin1;  // Latin-1 bytes, each one unit
};

struct tUnitApproximation {
  u8 code;
  u16 unit;
};

class CEncodingTable {
 public:
  tEncodingEntry entries[256] = {};

  void set(u8 code, const char* latin1) {
    tEncodingEntry& entry = entries[code];
    entry.count = 0;
    for (const char* c = latin1; *c && entry.count < 4; ++c) entry.units[entry.count++] = u8(*c);
  }
  void setUnit(u8 code, u16 unit) { entries[code] = {{unit, 0, 0, 0}, unit ? 1u : 0u}; }
  void apply(std::initializer_list<tApproximation> list) {
    for (const tApproximation& a : list) set(a.code, a.latin1);
  }
  void applyUnits(std::initializer_list<tUnitApproximation> list) {
    for (const tUnitApproximation& a : list) setUnit(a.code, a.unit);
  }
  void latin1(u32 first, u32 last) {
    for (u32 code = first; code <= last; ++code) setUnit(u8(code), u16(code));
  }
  // Codes 0x20 to 0xFF through the ICU converter named; a code it does not
  // map stays empty. Without the converter, Latin-1 stands in.
  void fromConverter(const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name, &status);
    if (U_FAILURE(status)) {
      latin1(0x20, 0xFF);
      return;
    }
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    for (u32 code = 0x20; code <= 0xFF; ++code) {
      const char byte = char(code);
      UChar units[4];
      status = U_ZERO_ERROR;
      const int32_t count = ucnv_toUChars(converter, units, 4, &byte, 1, &status);
      if (U_SUCCESS(status) && count == 1) setUnit(u8(code), units[0]);
    }
    ucnv_close(converter);
  }
};

// Double quote, written out where the lists name it.
constexpr const char* kQuote = "\"";

void buildPDFDoc(CEncodingTable& t) {
  t.setUnit(0x09, 0x09);
  t.setUnit(0x0A, 0x0A);
  t.setUnit(0x0D, 0x0D);
  t.latin1(0x20, 0xFF);
  t.apply({{0x18, "~"},    {0x19, "~"},     {0x1A, "^"},    {0x1B, "'"},    {0x1C, "~"},    {0x1D, "."},
           {0x1E, "\xB0"}, {0x1F, "~"},     {0x80, "\xB7"}, {0x81, "+"},    {0x82, "#"},    {0x83, "..."},
           {0x84, "-"},    {0x85, "-"},     {0x86, "f"},    {0x87, "/"},    {0x88, "<"},    {0x89, ">"},
           {0x8A, "-"},    {0x8B, "%\xBA"}, {0x8C, kQuote}, {0x8D, kQuote}, {0x8E, kQuote}, {0x91, "'"},
           {0x92, "(TM)"}, {0x93, "fi"},    {0x94, "fl"},   {0x95, "L"},    {0x96, "OE"},   {0x97, "S"},
           {0x98, "\xDD"}, {0x9A, "i"},     {0x9B, "l"},    {0x9C, "oe"},   {0x9D, "s"},    {0x7F, ""},
           {0x9F, ""},     {0xAD, ""}});
  t.applyUnits({{0x8F, 0x2018}, {0x90, 0x2019}, {0x99, 0x017D}, {0x9E, 0x017E}, {0xA0, 0x20AC}});
}

void buildWinAnsi(CEncodingTable& t) {
  t.fromConverter("windows-1252");
  t.applyUnits({{0x81, 0x81}, {0x8D, 0x8D}, {0x8F, 0x8F}, {0x90, 0x90}, {0x9D, 0x9D}});
  t.apply({{0x82, "'"},    {0x83, "f"},     {0x84, kQuote}, {0x85, "..."}, {0x86, "+"},  {0x87, "#"},
           {0x88, "^"},    {0x89, "%\xBA"}, {0x8A, "S"},    {0x8B, "<"},   {0x8C, "OE"}, {0x93, kQuote},
           {0x94, kQuote}, {0x95, "\xB7"},  {0x96, "-"},    {0x97, "-"},   {0x98, "~"},  {0x99, "(TM)"},
           {0x9A, "s"},    {0x9B, ">"},     {0x9C, "oe"},   {0x9F, "\xDD"}});
}

void buildMacRoman(CEncodingTable& t) {
  t.fromConverter("macintosh");
  t.apply({{0xA0, "+"},  {0xA5, "\xB7"}, {0xAA, "(TM)"},  {0xAD, "?"}, {0xB0, "?"},    {0xB2, "?"},    {0xB3, "?"},
           {0xB6, "?"},  {0xB7, "?"},    {0xB8, "?"},     {0xBA, "?"}, {0xBD, "?"},    {0xC3, "?"},    {0xC5, "?"},
           {0xC6, "?"},  {0xD7, "?"},    {0xF0, "?"},     {0xB9, "p"}, {0xC4, "f"},    {0xC9, "..."},  {0xCA, " "},
           {0xCE, "OE"}, {0xCF, "oe"},   {0xD0, "-"},     {0xD1, "-"}, {0xD2, kQuote}, {0xD3, kQuote}, {0xD9, "\xDD"},
           {0xDA, "/"},  {0xDB, "\xA4"}, {0xDC, "<"},     {0xDD, ">"}, {0xDE, "fi"},   {0xDF, "fl"},   {0xE0, "#"},
           {0xE2, "'"},  {0xE3, kQuote}, {0xE4, "%\xBA"}, {0xF5, "i"}, {0xF6, "^"},    {0xF7, "~"},    {0xF9, "~"},
           {0xFD, "~"},  {0xFA, "'"},    {0xFB, "\xB0"},  {0xFE, "."}, {0xFF, "~"}});
}

// MacExpertEncoding has no converter: the codes whose glyphs have a plain
// counterpart are listed here; the rest (accents, leaders, currency
// variants) stay empty.
void buildMacExpert(CEncodingTable& t) {
  t.apply({{0x20, " "},   {0x2C, ","},    {0x2D, "-"},    {0x2E, "."},    {0x2F, "/"},  {0x3A, ":"},  {0x3B, ";"},
           {0x21, "!"},   {0x26, "&"},    {0x3F, "?"},    {0x28, "("},    {0x29, ")"},  {0x5B, "("},  {0x5D, ")"},
           {0x5F, "-"},   {0x47, "\xBC"}, {0x48, "\xBD"}, {0x49, "\xBE"}, {0x56, "ff"}, {0x57, "fi"}, {0x58, "fl"},
           {0x59, "ffi"}, {0x5A, "ffl"},  {0x23, "\xA2"}, {0x24, "$"},    {0x25, "$"}});
  // Old-style figures, superior and inferior figures.
  for (u32 i = 0; i < 10; ++i) t.setUnit(u8(0x30 + i), u16('0' + i));
  t.apply({{0xDA, "1"}, {0xDB, "2"}, {0xDC, "3"}, {0xDD, "4"}, {0xDE, "5"}, {0xDF, "6"}, {0xE0, "7"},
           {0xA1, "8"}, {0xE1, "9"}, {0xE2, "0"}, {0xC1, "1"}, {0xAA, "2"}, {0xA3, "3"}, {0xA2, "4"},
           {0xB0, "5"}, {0xA4, "6"}, {0xA6, "7"}, {0xA5, "8"}, {0xBB, "9"}, {0xBC, "0"}, {0x7C, "1"}});
  // Small capitals, the accented ones as Latin-1 capitals.
  for (u32 i = 0; i < 26; ++i) t.setUnit(u8(0x61 + i), u16('A' + i));
  t.apply({{0x87, "\xC1"}, {0x88, "\xC0"}, {0x89, "\xC2"}, {0x8A, "\xC4"}, {0x8B, "\xC3"}, {0x8C, "\xC5"},
           {0x8D, "\xC7"}, {0x8E, "\xC9"}, {0x8F, "\xC8"}, {0x90, "\xCA"}, {0x91, "\xCB"}, {0x92, "\xCD"},
           {0x93, "\xCC"}, {0x94, "\xCE"}, {0x95, "\xCF"}, {0x96, "\xD1"}, {0x97, "\xD3"}, {0x98, "\xD2"},
           {0x99, "\xD4"}, {0x9A, "\xD6"}, {0x9B, "\xD5"}, {0x9C, "\xDA"}, {0x9D, "\xD9"}, {0x9E, "\xDB"},
           {0x9F, "\xDC"}, {0xB4, "\xDD"}, {0xB9, "\xDE"}, {0xBE, "\xC6"}, {0xBF, "\xD8"}, {0x44, "\xD0"},
           {0xA7, "S"},    {0xBD, "Z"},    {0xC2, "L"},    {0xCF, "OE"},   {0xD8, "Y"}});
}

struct CEncodingTables {
  CEncodingTable pdfDoc, winAnsi, macRoman, macExpert;
  CEncodingTables() {
    buildPDFDoc(pdfDoc);
    buildWinAnsi(winAnsi);
    buildMacRoman(macRoman);
    buildMacExpert(macExpert);
  }
};

}  // namespace

const tEncodingEntry* pdfEncodingTable(tFontEncoding encoding) {
  static const CEncodingTables tables;
  switch (encoding) {
    case kPDFDocEncoding:
      return tables.pdfDoc.entries;
    case kWinAnsiEncoding:
      return tables.winAnsi.entries;
    case kMacExpertEncoding:
      return tables.macExpert.entries;
    default:
      return tables.macRoman.entries;
  }
}
