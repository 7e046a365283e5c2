// Symbol-font characters of Word documents (MSWordReader.h): the character
// property bin table, the 512-byte character property pages (FKPs) and
// their property modifiers (sprms), and the two Symbol maps. A page is
// decoded through the bounded reader over its own 512 bytes, so no run
// count, offset or operand length from it reaches outside the page.

#include <algorithm>
#include <array>
#include <functional>

#include "CByteReader.h"
#include "MSWordReader.h"
#include "ommMemory.h"

namespace {

constexpr u16 kSprmCSymbol = 0x6A09;

// The Symbol font's codes from 0x20 that have a Unicode counterpart: each
// range maps to consecutive values from `unicode`.
struct tSymbolRange {
  u8 first, last;
  u16 unicode;
};
constexpr tSymbolRange kSymbolRanges[] = {
    {0x20, 0x21, 0x0020}, {0x22, 0x22, 0x2200}, {0x23, 0x23, 0x0023}, {0x24, 0x24, 0x2203}, {0x25, 0x26, 0x0025},
    {0x27, 0x27, 0x220B}, {0x28, 0x29, 0x0028}, {0x2A, 0x2A, 0x2217}, {0x2B, 0x2C, 0x002B}, {0x2D, 0x2D, 0x2212},
    {0x2E, 0x3F, 0x002E}, {0x40, 0x40, 0x2245}, {0x41, 0x42, 0x0391}, {0x43, 0x43, 0x03A7}, {0x44, 0x45, 0x0394},
    {0x46, 0x46, 0x03A6}, {0x47, 0x47, 0x0393}, {0x48, 0x48, 0x0397}, {0x49, 0x49, 0x0399}, {0x4A, 0x4A, 0x03D1},
    {0x4B, 0x4E, 0x039A}, {0x4F, 0x50, 0x039F}, {0x51, 0x51, 0x0398}, {0x52, 0x52, 0x03A1}, {0x53, 0x55, 0x03A3},
    {0x56, 0x56, 0x03C2}, {0x57, 0x57, 0x03A9}, {0x58, 0x58, 0x039E}, {0x59, 0x59, 0x03A8}, {0x5A, 0x5A, 0x0396},
    {0x5B, 0x5B, 0x005B}, {0x5C, 0x5C, 0x2234}, {0x5D, 0x5D, 0x005D}, {0x5E, 0x5E, 0x22A5}, {0x5F, 0x5F, 0x005F},
    {0x60, 0x60, 0xF8E5}, {0x61, 0x62, 0x03B1}, {0x63, 0x63, 0x03C7}, {0x64, 0x65, 0x03B4}, {0x66, 0x66, 0x03C6},
    {0x67, 0x67, 0x03B3}, {0x68, 0x68, 0x03B7}, {0x69, 0x69, 0x03B9}, {0x6A, 0x6A, 0x03D5}, {0x6B, 0x6E, 0x03BA},
    {0x6F, 0x70, 0x03BF}, {0x71, 0x71, 0x03B8}, {0x72, 0x72, 0x03C1}, {0x73, 0x75, 0x03C3}, {0x76, 0x76, 0x03D6},
    {0x77, 0x77, 0x03C9}, {0x78, 0x78, 0x03BE}, {0x79, 0x79, 0x03C8}, {0x7A, 0x7A, 0x03B6}, {0x7B, 0x7D, 0x007B},
    {0x7E, 0x7E, 0x223C}, {0xA0, 0xA0, 0x20AC}, {0xA1, 0xA1, 0x03D2}, {0xA2, 0xA2, 0x2032}, {0xA3, 0xA3, 0x2264},
    {0xA4, 0xA4, 0x2215}, {0xA5, 0xA5, 0x221E}, {0xA6, 0xA6, 0x0192}, {0xA7, 0xA7, 0x2663}, {0xA8, 0xA8, 0x2666},
    {0xA9, 0xA9, 0x2665}, {0xAA, 0xAA, 0x2660}, {0xAB, 0xAB, 0x2194}, {0xAC, 0xAF, 0x2190}, {0xB0, 0xB1, 0x00B0},
    {0xB2, 0xB2, 0x2033}, {0xB3, 0xB3, 0x2265}, {0xB4, 0xB4, 0x00D7}, {0xB5, 0xB5, 0x221D}, {0xB6, 0xB6, 0x2202},
    {0xB7, 0xB7, 0x2022}, {0xB8, 0xB8, 0x00F7}, {0xB9, 0xBA, 0x2260}, {0xBB, 0xBB, 0x2248}, {0xBC, 0xBC, 0x2026},
    {0xBD, 0xBE, 0xF8E6}, {0xBF, 0xBF, 0x21B5}, {0xC0, 0xC0, 0x2135}, {0xC1, 0xC1, 0x2111}, {0xC2, 0xC2, 0x211C},
    {0xC3, 0xC3, 0x2118}, {0xC4, 0xC4, 0x2297}, {0xC5, 0xC5, 0x2295}, {0xC6, 0xC6, 0x2205}, {0xC7, 0xC8, 0x2229},
    {0xC9, 0xC9, 0x2283}, {0xCA, 0xCA, 0x2287}, {0xCB, 0xCB, 0x2284}, {0xCC, 0xCC, 0x2282}, {0xCD, 0xCD, 0x2286},
    {0xCE, 0xCF, 0x2208}, {0xD0, 0xD0, 0x2220}, {0xD1, 0xD1, 0x2207}, {0xD2, 0xD2, 0x00AE}, {0xD3, 0xD3, 0x00A9},
    {0xD4, 0xD4, 0x2122}, {0xD5, 0xD5, 0x220F}, {0xD6, 0xD6, 0x221A}, {0xD7, 0xD7, 0x22C5}, {0xD8, 0xD8, 0x00AC},
    {0xD9, 0xDA, 0x2227}, {0xDB, 0xDB, 0x21D4}, {0xDC, 0xDF, 0x21D0}, {0xE0, 0xE0, 0x25CA}, {0xE1, 0xE1, 0x003C},
    {0xE2, 0xE2, 0x00AE}, {0xE3, 0xE3, 0x00A9}, {0xE4, 0xE4, 0x2122}, {0xE5, 0xE5, 0x2211}, {0xE6, 0xEF, 0xF8EB},
    {0xF1, 0xF1, 0x232A}, {0xF2, 0xF2, 0x222B}, {0xF3, 0xF3, 0x2320}, {0xF4, 0xF4, 0xF8F5}, {0xF5, 0xF5, 0x2321},
    {0xF6, 0xFE, 0xF8F6}};

// Where the second map differs from the first.
constexpr struct {
  u8 code;
  u16 unicode;
} kSecondSymbolMap[] = {{0x6D, 0x00B5}, {0xA4, 0x2044}, {0xD2, 0xF6DA}, {0xD3, 0xF6D9}, {0xD4, 0xF6DB},
                        {0xE1, 0x2329}, {0xE2, 0xF8E8}, {0xE3, 0xF8E9}, {0xE4, 0xF8EA}};

// Code to Unicode for every byte, 0 where the font has no entry.
constexpr std::array<u16, 256> symbolTable() {
  std::array<u16, 256> table{};
  for (const tSymbolRange& range : kSymbolRanges) {
    for (unsigned code = range.first; code <= range.last; ++code) table[code] = u16(range.unicode + code - range.first);
  }
  return table;
}
constexpr std::array<u16, 256> kSymbolTable = symbolTable();

// The character the properties `sprms` set in the Symbol font, if any.
bool symbolOf(CByteReader sprms, unsigned short* character) {
  while (sprms.left() >= 2) {
    const u16 sprm = sprms.readLE16();
    u32 length = 0;
    CMSWordReader::getSPRMLength(sprm, &length);
    if (length == 0) length = sprms.readU8();
    CByteReader operand = sprms.subReader(length);
    if (sprms.failed()) return false;
    if (sprm == kSprmCSymbol) {
      operand.skip(2);  // the font index
      const u16 code = operand.readLE16();
      if (operand.failed()) return false;
      *character = CMSWordReader::wvConvertSymbolToUnicode(u16(code + 0x1000));
      return true;
    }
  }
  return false;
}

}  // namespace

unsigned short CMSWordReader::wvConvertSymbolToUnicode(unsigned short character) {
  if (character < 0x20 || character > 0xFE || kSymbolTable[character] == 0) return character;
  return kSymbolTable[character];
}

unsigned short CMSWordReader::convertSymbolToUnicode(unsigned short character) {
  for (const auto& entry : kSecondSymbolMap) {
    if (entry.code == character) return entry.unicode;
  }
  return wvConvertSymbolToUnicode(character);
}

int CMSWordReader::getSPRMLength(u16 sprm, u32* length) {
  static constexpr u32 kLengths[8] = {1, 1, 2, 4, 2, 2, 0, 3};
  *length = kLengths[sprm >> 13];
  return 1;
}

// ---- Bin table and pages

void CMSWordReader::loadBinTable() {
  const u32 fc = m_fib.get32(kFIBfcPlcfbteChpx);
  const u32 lcb = m_fib.get32(kFIBfcPlcfbteChpx + kFIBlcbAfterfc);
  u64 size = 0;
  if (lcb < 12 || m_table->getSize(&size) != kcomSuccess || u64(fc) + lcb > size) return;
  const u32 count = (lcb - 4) / 8;
  const u32 bytes = (2 * count + 1) * 4;
  u8* raw = nullptr;
  if (!ommNewPtr(bytes, reinterpret_cast<void**>(&raw))) return;
  if (m_table->setPos(fc) == kcomSuccess && m_table->read(raw, bytes) == kcomSuccess &&
      ommNewPtr(bytes, reinterpret_cast<void**>(&m_bins))) {
    CByteReader reader(raw, u64(bytes));
    for (u32 i = 0; i < 2 * count + 1; ++i) m_bins[i] = reader.readLE32();
    // A table whose positions do not grow cannot be searched: its
    // characters keep their own code.
    if (std::adjacent_find(m_bins, m_bins + count + 1, std::greater_equal<u32>()) == m_bins + count + 1) {
      m_binCount = count;
    }
  }
  ommDisposePtr(raw);
}

int CMSWordReader::getCHPX_FKP_PageNumber(u32 position, u32* page) const {
  if (m_binCount == 0) return 0;
  const u32* begin = m_bins;
  const u32* end = begin + m_binCount + 1;
  const u32* above = std::upper_bound(begin, end, position);
  if (above == begin || above == end) return 0;
  *page = m_bins[m_binCount + 1 + u32(above - begin) - 1];
  return 1;
}

int CMSWordReader::getFKP(u32 page, u8* buffer) {
  return m_document->setPos(u64(page) * kFKPSize) == kcomSuccess && m_document->read(buffer, kFKPSize) == kcomSuccess;
}

int CMSWordReader::getSymbol(u32 position, const u8* fkp, unsigned short* character) {
  CByteReader page(fkp, u64(kFKPSize));
  const u32 runs = fkp[kFKPSize - 1];
  // The run count is the page's last byte: its positions and offsets must
  // lie before it.
  if (u64(runs + 1) * 4 + runs >= kFKPSize) return 1;
  for (u32 i = 0; i < runs; ++i) {
    page.seek(4 * i);
    const u32 from = page.readLE32(), to = page.readLE32();
    if (position < from || position >= to) continue;
    page.seek(4 * (runs + 1) + i);
    const u32 offset = 2 * u32(page.readU8());
    if (offset == 0) return 1;
    page.seek(offset);
    const u32 length = page.readU8();
    // The properties end before the run count.
    if (page.failed() || offset + 1 + length >= kFKPSize) return 1;
    symbolOf(page.subReader(length), character);
    return 1;
  }
  return 1;
}

void CMSWordReader::applySymbol(u32 position, unsigned short* character) {
  u32 page = 0;
  u8 fkp[kFKPSize];
  if (getCHPX_FKP_PageNumber(position, &page) && getFKP(page, fkp)) getSymbol(position, fkp, character);
}
