// CXmpPropertyIndex: the top-level properties of one parsed XMP packet, by
// namespace and name. The filter's field map asks a packet for a hundred
// properties, most of which it lacks, and the XMP library expands and walks
// every path it is asked for, found or not: with the index the wrapper
// (MyMetaXAP.h) answers those without asking the library.
//
// The index may name more than the packet holds (a deleted property stays
// named), never less: a property it does not name, under its own name or
// that of an alias standing for it, is not in the packet. While it knows
// nothing (before a walk, after a write), it holds everything.

#ifndef XMP_PROPERTY_INDEX_H
#define XMP_PROPERTY_INDEX_H

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CXmpPropertyIndex {
 public:
  CXmpPropertyIndex() = default;
  CXmpPropertyIndex(const CXmpPropertyIndex&) = delete;
  CXmpPropertyIndex& operator=(const CXmpPropertyIndex&) = delete;

  // Names the top-level properties of `xmp`; when the walk fails the index
  // knows nothing.
  void build(struct _Xmp* xmp);
  // Knows nothing until the next `build`: every property may be held.
  void forget();
  bool known() const { return m_known; }

  // False only when the property the path's first step names (an alias
  // taken for the property it stands for) cannot be in the packet. `path`
  // is of the XMP path syntax; its first step may carry a prefix.
  bool mayHold(const char* ns, const char* path) const;

 private:
  bool holds(std::string_view ns, std::string_view name) const;
  // Walks the packet's schemas and their top-level properties; false when
  // the walk did not reach the end.
  bool walk(struct _Xmp* xmp);
  void add(std::string_view name, uint32_t namespaceIndex);

  bool m_known = false;
  // A bit for each name held, by its hash: most names asked for are
  // absent, and their bit tells so without a search.
  uint64_t m_nameBits[4] = {};
  // The namespaces the properties are in, each once.
  std::vector<std::string> m_namespaces;
  // (name, index in m_namespaces), sorted by name.
  std::vector<std::pair<std::string, uint32_t>> m_properties;
};

#endif  // XMP_PROPERTY_INDEX_H
