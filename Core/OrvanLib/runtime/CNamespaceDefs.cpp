// Namespace scopes of the DOM serialiser (CNamespaceDefs.h).

#include "CNamespaceDefs.h"

namespace {

// Finds and assigns namespace prefixes across nested scopes, each linked to the one enclosing it.
// Lookups go through find, while defineNamespace adds only to its own scope. It does not check
// whether the URI already has a prefix, so a caller that wants to reuse one asks getPrefix first.
const CXString& xmlNamespace() {
  static const CXString uri(kxmlXMLNamespaceURI);
  return uri;
}

bool isReservedPrefix(const CXString& prefix) { return prefix == CXString("xml") || prefix == CXString("xmlns"); }

}  // namespace

// Searches from the innermost scope outwards, and within a scope in order of definition. The
// pointer returned leads into a scope's list.
template <class Matches>
const tNamespace* CNamespaceDefs::find(Matches matches) const {
  for (const CNamespaceDefs* scope = this; scope; scope = scope->m_enclosing) {
    const CListOf<tNamespace>& definitions = scope->m_definitions;
    for (u32 i = 0; i < definitions.count; ++i) {
      if (matches(definitions.elements[i])) return &definitions.elements[i];
    }
  }
  return nullptr;
}

int CNamespaceDefs::getPrefix(const CXString& uri, CXString* prefix) const {
  if (uri == xmlNamespace()) {
    *prefix = "xml";
    return 1;
  }
  const tNamespace* const definition = find([&](const tNamespace& each) { return each.uri == uri; });
  if (!definition) return 0;
  *prefix = definition->prefix;
  return 1;
}

bool CNamespaceDefs::usesPrefix(const CXString& prefix) const {
  return isReservedPrefix(prefix) || find([&](const tNamespace& each) { return each.prefix == prefix; });
}

int CNamespaceDefs::defineNamespace(const CXString& uri, const CXString& suggested, CXString* prefix) {
  const CXString base = suggested.isEmpty() ? CXString("ns") : suggested;
  CXString candidate = base;
  // With "a" and "a1" in scope, a suggested "a" becomes "a2"; a suggested "xml" is reserved and
  // becomes "xml1" if that is free. Testing the enclosing scopes too keeps an inner definition
  // from hiding an outer prefix.
  for (int suffix = 1; usesPrefix(candidate); ++suffix) candidate = base + CXString(suffix);
  tNamespace definition;
  definition.uri = uri;
  definition.prefix = candidate;
  if (!m_definitions.append(definition)) return 0;
  *prefix = candidate;
  return 1;
}
