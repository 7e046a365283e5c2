// The top-level property index of an XMP packet (XmpPropertyIndex.h), walked
// with exempi's iterator a level at a time.

#include "XmpPropertyIndex.h"

#include <exempi/xmp.h>

#include <algorithm>
#include <iterator>

#include "XmpAliases.h"

namespace {

// The option bit exempi's iterator sets on a schema node (its header leaves
// the name out).
constexpr uint32_t kXmpSchemaNode = 0x80000000u;

// The local name of a path's first step: up to the first structure field
// or array index, without the prefix.
std::string_view firstStepName(const char* path) {
  const char* name = path;
  const char* end = path;
  for (; *end && *end != '/' && *end != '['; ++end) {
    if (*end == ':') name = end + 1;
  }
  return std::string_view(name, size_t(end - name));
}

// A name's bit in a set of 256 bits: its length and its first and last
// letters, which tell the names of a packet apart well enough for a filter.
unsigned nameBit(std::string_view name) {
  if (name.empty()) return 0;
  return (unsigned(name.size()) * 61u + uint8_t(name.front()) * 7u + uint8_t(name.back())) % 256;
}

void setBit(uint64_t (&bits)[4], unsigned bit) { bits[bit / 64] |= uint64_t(1) << (bit % 64); }

bool hasBit(const uint64_t (&bits)[4], unsigned bit) { return (bits[bit / 64] >> (bit % 64)) & 1; }

// The bits of the aliases' names: a name without its bit is no alias.
struct tNameBits {
  uint64_t bits[4] = {};
};

const tNameBits& aliasNameBits() {
  static const tNameBits made = [] {
    tNameBits names;
    for (const tXmpAlias& alias : xmpAliases()) setBit(names.bits, nameBit(alias.aliasName));
    return names;
  }();
  return made;
}

// One level of exempi's iterator: the schemas of a packet, or the top-level
// properties of one schema. Only the level asked for is walked: an iterator
// over the whole tree would make an entry for every node of every subtree,
// however long its arrays, even when told to skip them.
class CXmpLevel {
 public:
  CXmpLevel(XmpPtr xmp, const char* schema)
      : m_iterator(xmp_iterator_new(xmp, schema, "", XMP_ITER_JUSTCHILDREN)), m_text(xmp_string_new()) {}
  ~CXmpLevel() {
    xmp_string_free(m_text);
    if (m_iterator) xmp_iterator_free(m_iterator);
  }
  CXmpLevel(const CXmpLevel&) = delete;
  CXmpLevel& operator=(const CXmpLevel&) = delete;

  // Calls `take(text)` with each schema's URI (`schemas`) or each
  // property's path; false when the walk did not reach the end.
  template <typename Take>
  bool walk(bool schemas, Take take) {
    if (!m_iterator) return false;
    uint32_t options = 0;
    while (xmp_iterator_next(m_iterator, schemas ? m_text : nullptr, schemas ? nullptr : m_text, nullptr, &options)) {
      if (((options & kXmpSchemaNode) != 0) == schemas) take(xmp_string_cstr(m_text));
    }
    // The iterator's end and its failure both stop the walk; only a failure
    // leaves an error behind.
    return xmp_get_error() == 0;
  }

 private:
  XmpIteratorPtr m_iterator;
  XmpStringPtr m_text;
};

}  // namespace

void CXmpPropertyIndex::build(struct _Xmp* xmp) {
  forget();
  try {
    m_known = walk(xmp);
  } catch (...) {
    m_known = false;
  }
  if (!m_known) forget();
}

void CXmpPropertyIndex::forget() {
  m_known = false;
  std::fill(std::begin(m_nameBits), std::end(m_nameBits), 0);
  m_namespaces.clear();
  m_properties.clear();
}

bool CXmpPropertyIndex::mayHold(const char* ns, const char* path) const {
  if (!m_known || !ns || !path) return true;
  const std::string_view name = firstStepName(path);
  const unsigned bit = nameBit(name);
  if (hasBit(m_nameBits, bit) && holds(ns, name)) return true;
  if (!hasBit(aliasNameBits().bits, bit)) return false;
  const tXmpAlias* const alias = findXmpAlias(ns, name);
  return alias && holds(alias->actualNamespace, firstStepName(alias->actualPath));
}

bool CXmpPropertyIndex::walk(struct _Xmp* xmp) {
  if (!CXmpLevel(xmp, "").walk(true, [&](const char* schema) { m_namespaces.emplace_back(schema); })) return false;
  for (uint32_t i = 0; i < m_namespaces.size(); ++i) {
    if (!CXmpLevel(xmp, m_namespaces[i].c_str()).walk(false, [&](const char* path) { add(firstStepName(path), i); }))
      return false;
  }
  std::sort(m_properties.begin(), m_properties.end());
  return true;
}

void CXmpPropertyIndex::add(std::string_view name, uint32_t namespaceIndex) {
  setBit(m_nameBits, nameBit(name));
  m_properties.emplace_back(std::string(name), namespaceIndex);
}

bool CXmpPropertyIndex::holds(std::string_view ns, std::string_view name) const {
  auto found = std::lower_bound(m_properties.begin(), m_properties.end(), name,
                                [](const auto& held, std::string_view wanted) { return held.first < wanted; });
  for (; found != m_properties.end() && found->first == name; ++found) {
    if (m_namespaces[found->second] == ns) return true;
  }
  return false;
}
