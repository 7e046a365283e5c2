// The context of one package read (OfficeOpenXMLInfo.h).

#include "OfficeOpenXMLInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <new>
#include <string>

#include "CXMLReader.h"
#include "runtime/CXStringUTF8.h"

namespace {

constexpr u32 kDepthMask = 0xFFFF;

u32 codeOf(u32 entry) { return entry >> 16; }
u32 depthOf(u32 entry) { return entry & kDepthMask; }

bool isHighSurrogate(u16 unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

bool isZeroSize(double value) { return value > -0.1 && value < 0.1; }

bool startsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// Whether a cell or anchor position lies inside the format's sheet.
bool insideSheet(u32 row, u32 column) { return row <= kOXMLMaxRow && column <= kOXMLMaxColumn; }

const char* attributeOf(const char** attributes, const char* name) {
  for (const char** attribute = attributes; attribute[0]; attribute += 2) {
    if (std::strcmp(attribute[0], name) == 0) return attribute[1];
  }
  return nullptr;
}

// A missing attribute keeps the value it had.
void readNumberAttribute(const char** attributes, const char* name, double* value) {
  if (const char* const text = attributeOf(attributes, name)) *value = UStringToFloat(text);
}

// What goes between two glyph runs: CR when the run does not continue the
// line, TAB across a wide gap, a blank across a small one or a change of
// font size, else nothing (0). The first run of a part has nothing to be
// separated from.
u16 separatorBetween(const COXMLGlyphRun& previous, const COXMLGlyphRun& run) {
  if (previous.length == 0) return 0;
  const double gap = run.x - previous.x;
  if (std::fabs(run.y - previous.y) > run.emSize / 2 || previous.x > run.x) return '\r';
  if (gap > (previous.length + 3) * previous.emSize / 2) return '\t';
  const bool sizeChanges = run.emSize > 2 * previous.emSize || previous.emSize > 2 * run.emSize;
  return gap > previous.length * previous.emSize / 2 || sizeChanges ? u16(' ') : u16(0);
}

template <typename Unit>
double leadingNumber(const Unit* text) {
  if (!text) return 0;
  const bool negative = *text == '-';
  if (negative) ++text;
  double value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + (*text - '0');
  if (*text == '.') {
    double scale = 0.1;
    for (++text; *text >= '0' && *text <= '9'; ++text, scale /= 10) value += (*text - '0') * scale;
  }
  return negative ? -value : value;
}

}  // namespace

COXMLInfo::COXMLInfo(COpenXMLProperties* receiving, int maxChars)
    : properties(receiving),
      m_buffer(new (std::nothrow) u16[kOXMLTextBufferSize]),
      m_budget(maxChars),
      m_maxChars(maxChars) {}

COXMLInfo::~COXMLInfo() = default;

int COXMLInfo::init(IAssetAccess* packageRels) {
  if (!packageRelations.init(packageRels, CXString())) return 0;
  if (!packageRelations.getTarget(CXString("officeDocument"), 1, &mainPart, nullptr) &&
      !packageRelations.getTarget(CXString("fixedrepresentation"), 1, &mainPart, nullptr)) {
    return 0;
  }
  return !mainPart.isEmpty();
}

void COXMLInfo::prepareForParsing() {
  m_nodes.clear();
  m_fill = 0;
  m_accumulator = CXString();
  mediaName = CXString();
  row = 1;
  column = 1;
  m_cellType = kCellNumber;
  m_cellValue = CXString();
  m_previousRun = COXMLGlyphRun();
}

void COXMLInfo::stopPart() {
  if (m_reader) m_reader->stopParsing();
}

// ---- Node stack

u32 COXMLInfo::topNode() const { return m_nodes.empty() ? kOXMLNodeNone : codeOf(m_nodes.back()); }

bool COXMLInfo::endsRecognised() const { return !m_nodes.empty() && depthOf(m_nodes.back()) == 0; }

void COXMLInfo::pushNode(u32 code) {
  try {
    if (code != kOXMLNodeUnknown) {
      m_nodes.push_back(code << 16);
      return;
    }
    if (m_nodes.empty()) m_nodes.push_back(kOXMLNodeNone << 16);
  } catch (...) {
    return stopPart();
  }
  // A count past 16 bits would carry into the node code and change which
  // table the elements below are matched against.
  if (depthOf(m_nodes.back()) >= kOXMLMaxUnknownDepth) return stopPart();
  ++m_nodes.back();
}

void COXMLInfo::popLevel() {
  if (m_nodes.empty()) return;
  if (depthOf(m_nodes.back()) > 0) {
    --m_nodes.back();
  } else {
    m_nodes.pop_back();
  }
}

// ---- Text

void COXMLInfo::flushText() {
  m_accumulator.append(m_buffer.get(), m_fill);
  m_fill = 0;
}

void COXMLInfo::addText(const u16* units, u32 count) {
  while (m_fill + u64(count) >= kOXMLTextBufferSize) {
    const u32 room = kOXMLTextBufferSize - 1 - m_fill;
    std::copy(units, units + room, m_buffer.get() + m_fill);
    m_fill += room;
    flushText();
    units += room;
    count -= room;
  }
  std::copy(units, units + count, m_buffer.get() + m_fill);
  m_fill += count;
}

void COXMLInfo::addTextChar(u16 unit, int force) {
  if (m_fill > kOXMLTextBufferSize - 2) flushText();
  if (!force && m_fill > 0 && m_buffer[m_fill - 1] == unit) return;
  m_buffer[m_fill++] = unit;
}

void COXMLInfo::addCharacterData(const char* utf8, int length, bool budgeted) {
  if (length <= 0 || (budgeted && m_budget == 0)) return;
  try {
    if (m_units.size() < size_t(length)) m_units.resize(size_t(length));
  } catch (...) {
    return stopPart();
  }
  const u32 count = utf8Decode(reinterpret_cast<const unsigned char*>(utf8), u32(length), m_units.data());
  if (budgeted) {
    addBudgetedText(m_units.data(), count);
  } else {
    addText(m_units.data(), count);
  }
}

void COXMLInfo::addBudgetedText(const u16* units, u32 count) {
  if (m_budget == 0 || count == 0) return;
  if (m_budget > 0) {
    if (count < u32(m_budget)) {
      m_budget -= int(count);
    } else {
      // The rest of the run is dropped; a character is not cut in half.
      count = u32(m_budget);
      if (isHighSurrogate(units[count - 1])) --count;
      m_budget = 0;
    }
  }
  addText(units, count);
}

// ---- Fonts

void COXMLInfo::setLanguage(const char* tag) {
  if (!tag) {
    languageClass = kLanguageAny;
    return;
  }
  static const char* const kComplexScripts[] = {"ar", "ur", "fa", "he", "th", "km"};
  static const char* const kEastAsian[] = {"ja", "ko", "zh"};
  const auto begins = [tag](const char* prefix) { return startsWith(tag, prefix); };
  if (std::any_of(std::begin(kComplexScripts), std::end(kComplexScripts), begins)) {
    languageClass = kLanguageComplexScript;
  } else if (std::any_of(std::begin(kEastAsian), std::end(kEastAsian), begins)) {
    languageClass = kLanguageEastAsian;
  } else {
    languageClass = kLanguageLatin;
  }
}

void COXMLInfo::addFont(int fontClass, const char* name) {
  if (!name || name[0] == '+') return;
  if (languageClass != kLanguageAny && languageClass != fontClass) return;
  if (!fonts.append(CXString(name))) stopPart();
}

// ---- Sheets

void COXMLInfo::updateCell(int type, u32 cellRow, u32 cellColumn) {
  m_cellType = type;
  if (!insideSheet(cellRow, cellColumn)) return;
  if (row < cellRow) column = 1;
  for (; row < cellRow; ++row) addTextChar('\r', 1);
  for (; column < cellColumn; ++column) addTextChar('\t', 1);
}

void COXMLInfo::addCellValue(const char* utf8, int length) {
  if (length <= 0) return;
  m_cellValue.append(CXString(std::string(utf8, size_t(length)).c_str()));
}

CXString COXMLInfo::cellText() const {
  if (m_cellValue.isEmpty()) return CXString();
  switch (m_cellType) {
    case kCellSharedString: {
      // An index that is not a number names no string (it would read as 0).
      if (m_cellValue.charAt(0) < '0' || m_cellValue.charAt(0) > '9') return CXString();
      const double index = std::floor(UStringToFloat(m_cellValue.getUCharPtrReadOnlyTerminated()) + 0.5);
      return index >= 0 && index < double(sharedStrings.size()) ? sharedStrings[size_t(index)] : CXString();
    }
    case kCellBoolean:
      return CXString(m_cellValue == CXString("0") ? "FALSE" : "TRUE");
    default:
      return m_cellValue;
  }
}

void COXMLInfo::addCellText() {
  const CXString text = cellText();
  m_cellValue = CXString();
  u32 count = 0;
  const u16* const units = text.getUCharPtrReadOnly(&count);
  if (units) addText(units, count);
}

int COXMLInfo::addSharedString() {
  flushText();
  try {
    sharedStrings.push_back(m_accumulator);
  } catch (...) {
    stopPart();
    return 0;
  }
  m_accumulator = CXString();
  return 1;
}

void COXMLInfo::adjustSheetRange() {
  if (!insideSheet(row, column)) return;
  u32 firstRow = row, firstColumn = column, lastRow = row, lastColumn = column;
  if (!range.isEmpty()) {
    const std::string text = range.getUTF8String();
    const size_t colon = text.find(':');
    readCellReference(text.substr(0, colon).c_str(), &firstRow, &firstColumn);
    readCellReference(colon == std::string::npos ? text.c_str() : text.c_str() + colon + 1, &lastRow, &lastColumn);
    firstRow = std::min(firstRow, row);
    firstColumn = std::min(firstColumn, column);
    lastRow = std::max(lastRow, row);
    lastColumn = std::max(lastColumn, column);
  }
  CXString first, last;
  rowColToCell(&first, firstRow, firstColumn);
  rowColToCell(&last, lastRow, lastColumn);
  range = first;
  range.append(CXString(":"));
  range.append(last);
}

// ---- XPS

void COXMLInfo::addXPSText(const char** attributes) {
  const char* const text = attributeOf(attributes, "UnicodeString");
  if (!text || text[0] == '\0' || std::strcmp(text, " ") == 0) return;
  COXMLGlyphRun run = m_previousRun;
  readNumberAttribute(attributes, "FontRenderingEmSize", &run.emSize);
  readNumberAttribute(attributes, "OriginX", &run.x);
  readNumberAttribute(attributes, "OriginY", &run.y);
  if (const u16 separator = separatorBetween(m_previousRun, run)) addTextChar(separator, 0);
  const CXString units(text);
  u32 count = 0;
  const u16* const data = units.getUCharPtrReadOnly(&count);
  if (data) addBudgetedText(data, count);
  run.length = count;
  m_previousRun = run;
}

// ---- Pages

int COXMLInfo::addPageToProps(const CXString& id) {
  if (!properties) return 1;
  COpenXMLPageProperties page;
  if (!isZeroSize(pageWidth) || !isZeroSize(pageHeight)) {
    page.width = pageWidth;
    page.height = pageHeight;
    if (isZeroSize(properties->width) && isZeroSize(properties->height)) {
      properties->width = pageWidth;
      properties->height = pageHeight;
    }
  } else {
    page.width = properties->width;
    page.height = properties->height;
  }
  page.id = id;
  page.text = pageText;
  page.notes = pageNotes;
  page.name = sheetName;
  page.range = range;
  if (!copyListOf(pageMedia, &page.mediaIndices) || !copyListOf(fonts, &page.fonts)) return 0;
  return properties->pageList.append(page);
}

void COXMLInfo::prepareForNextPage(CRelations* receiver, int keepFonts) {
  pageWidth = 0;
  pageHeight = 0;
  nameReceiver = receiver;
  pageText = CXString();
  pageNotes = CXString();
  sheetName = CXString();
  range = CXString();
  pageMedia.removeAll();
  if (!keepFonts) fonts.removeAll();
}

void rowColToCell(CXString* cell, unsigned row, unsigned column) {
  char letters[8];
  size_t count = 0;
  // Bijective base 26: there is no zero digit, Z is 26.
  for (; column > 0 && count < sizeof letters; column = (column - 1) / 26) letters[count++] = char('A' + (column - 1) % 26);
  std::string text(letters, count);
  std::reverse(text.begin(), text.end());
  text += std::to_string(row);
  *cell = CXString(text.c_str());
}

void readCellReference(const char* reference, u32* row, u32* column) {
  *row = 0;
  *column = 0;
  for (; *reference >= 'A' && *reference <= 'Z'; ++reference) {
    if (*column <= kOXMLMaxColumn) *column = *column * 26 + u32(*reference - 'A' + 1);
  }
  for (; *reference >= '0' && *reference <= '9'; ++reference) {
    if (*row <= kOXMLMaxRow) *row = *row * 10 + u32(*reference - '0');
  }
}

double UStringToFloat(const unsigned short* text) { return leadingNumber(text); }

double UStringToFloat(const char* text) { return leadingNumber(text); }
