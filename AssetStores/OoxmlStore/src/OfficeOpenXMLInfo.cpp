// The context of one package read (OfficeOpenXMLInfo.h).

#include "OfficeOpenXMLInfo.h"

#include <algorithm>
#include <new>

#include "CXMLReader.h"
#include "runtime/CXStringUTF8.h"

namespace {

constexpr u32 kDepthMask = 0xFFFF;

u32 codeOf(u32 entry) { return entry >> 16; }
u32 depthOf(u32 entry) { return entry & kDepthMask; }

bool isHighSurrogate(u16 unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

bool isZeroSize(double value) { return value > -0.1 && value < 0.1; }

}  // namespace

COXMLInfo::COXMLInfo(COpenXMLProperties* receiving, int maxChars)
    : properties(receiving), m_buffer(new (std::nothrow) u16[kOXMLTextBufferSize]), m_budget(maxChars) {}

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
  u32 count = utf8Decode(reinterpret_cast<const unsigned char*>(utf8), u32(length), m_units.data());
  if (budgeted && m_budget > 0) {
    if (count < u32(m_budget)) {
      m_budget -= int(count);
    } else {
      // The rest of the run is dropped; a character is not cut in half.
      count = u32(m_budget);
      if (isHighSurrogate(m_units[count - 1])) --count;
      m_budget = 0;
    }
  }
  addText(m_units.data(), count);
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
