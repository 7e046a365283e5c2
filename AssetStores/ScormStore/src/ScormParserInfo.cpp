// The element stack of a SCORM parse (ScormParserInfo.h).

#include "ScormParserInfo.h"

namespace {

constexpr u32 kCountMask = 0xFFFF;

}  // namespace

void CParserInfo::init(CSCORMInfo* filled) {
  m_nodes.clear();
  info = filled;
  resource = CSCORMResource();
}

void CParserInfo::appendNode(u32 state) {
  // A count that is full would carry into the state code: the deeper
  // elements get an unrecognised entry of their own instead, which ends
  // with them as the count would.
  if (state == kScormStateUnrecognised && !m_nodes.empty() && (m_nodes.back() & kCountMask) != kCountMask) {
    ++m_nodes.back();
    return;
  }
  m_nodes.push_back(state << 16);
}

void CParserInfo::removeNode() {
  if (m_nodes.empty()) return;
  if (m_nodes.back() & kCountMask) {
    --m_nodes.back();
  } else {
    m_nodes.pop_back();
  }
}

u32 CParserInfo::getLastNode() const { return m_nodes.empty() ? 0 : m_nodes.back(); }
