// The code maps of PDF fonts.

#include "StringMaps.h"

// Two maps from character codes to UTF-16 text: CStringMap takes any code, CCMapCustom a fixed
// range that init must set up before set can store.
void CStringMap::put(u32 code, const u16* units, u32 count) { m_entries[code].assign(units, units + count); }

const tUTF16Text* CStringMap::get(u32 code) const {
  const auto found = m_entries.find(code);
  return found == m_entries.end() ? nullptr : &found->second;
}

int CCMapCustom::init(u16 first, u16 last) {
  if (first > last || last == 0) return 0;
  // Both ends count: 0x20 to 0x7E gives 95 entries.
  m_entries.assign(u32(last) - first + 1, tUTF16Text());
  m_first = first;
  m_last = last;
  return 1;
}

void CCMapCustom::reset() {
  // Swapping with an empty text also drops its storage; the range stays usable.
  for (tUTF16Text& entry : m_entries) tUTF16Text().swap(entry);
}

int CCMapCustom::set(u16 code, const u16* units, u32 count) {
  if (m_entries.empty() || code < m_first || code > m_last) return 0;
  m_entries[code - m_first].assign(units, units + count);
  return 1;
}

const tUTF16Text* CCMapCustom::get(u32 code) const {
  if (m_entries.empty() || code < m_first || code > m_last) return nullptr;
  const tUTF16Text& entry = m_entries[code - m_first];
  return entry.empty() ? nullptr : &entry;
}
