// The maps a font gives for turning its character codes into Unicode: a
// map of one-byte codes (from a font's /Differences) and a custom map of a
// contiguous range of 16-bit codes (from a /ToUnicode map). Each entry is a
// UTF-16 text, owned by the map.

#ifndef STRING_MAPS_H
#define STRING_MAPS_H

#include <map>
#include <vector>

#include "OrvanTypes.h"

typedef std::vector<u16> tUTF16Text;

class CStringMap {
 public:
  // Replaces an existing entry.
  void put(u32 code, const u16* units, u32 count);
  // The entry of `code`, or null.
  const tUTF16Text* get(u32 code) const;
  bool hasEntry(u32 code) const { return m_entries.count(code) != 0; }
  void removeAll() { m_entries.clear(); }

 private:
  std::map<u32, tUTF16Text> m_entries;
};

class CCMapCustom {
 public:
  virtual ~CCMapCustom() = default;
  // Empties the map and makes room for the codes first to last, each
  // mapped to nothing. 0 when first > last or last is 0.
  virtual int init(u16 first, u16 last);
  // Frees every string; the range stays.
  void reset();
  // 0 for a code outside the range.
  int set(u16 code, const u16* units, u32 count);
  // The entry of `code`, or null when it lies outside the range or maps to
  // nothing.
  const tUTF16Text* get(u32 code) const;
  u16 getFirst() const { return m_first; }
  u16 getLast() const { return m_last; }

 private:
  u16 m_first = 0;
  u16 m_last = 0;
  std::vector<tUTF16Text> m_entries;
};

#endif  // STRING_MAPS_H
