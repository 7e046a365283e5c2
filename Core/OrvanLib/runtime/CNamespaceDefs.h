// The namespace prefixes in scope while a DOM tree is written (xmlWrite.cpp):
// each node opens a scope enclosed by its parent's, and a namespace defined
// in a scope is seen by every scope inside it. The XML namespace is bound to
// the prefix "xml" in every scope, without a declaration, and neither "xml"
// nor "xmlns" is ever given to another namespace. Comparisons are exact.
// Not exported.

#ifndef CNAMESPACE_DEFS_H
#define CNAMESPACE_DEFS_H

#include "CListOf.h"
#include "CXString.h"

// The namespace that the prefix "xml" is bound to by definition.
constexpr char kxmlXMLNamespaceURI[] = "http://www.w3.org/XML/1998/namespace";

struct tNamespace {
  CXString uri;
  CXString prefix;
};

class CNamespaceDefs {
 public:
  // `enclosing` (null for the outermost scope) must outlive this scope.
  explicit CNamespaceDefs(const CNamespaceDefs* enclosing) : m_enclosing(enclosing) {}
  CNamespaceDefs(const CNamespaceDefs&) = delete;
  CNamespaceDefs& operator=(const CNamespaceDefs&) = delete;

  // The prefix of the first definition of `uri` in this scope, else in the
  // enclosing ones: 1, or 0 when there is none.
  int getPrefix(const CXString& uri, CXString* prefix) const;
  // Whether a definition in this scope or an enclosing one has `prefix`.
  bool usesPrefix(const CXString& prefix) const;
  // Defines `uri` in this scope under `suggested` ("ns" when empty), or
  // under the first of that base followed by 1, 2, 3 ... that is not used
  // in scope: 1, or 0 when the list cannot grow.
  int defineNamespace(const CXString& uri, const CXString& suggested, CXString* prefix);

 private:
  // The first definition in this scope or an enclosing one for which
  // `matches` holds, or null.
  template <class Matches>
  const tNamespace* find(Matches matches) const;

  CListOf<tNamespace> m_definitions;
  const CNamespaceDefs* m_enclosing;
};

#endif  // CNAMESPACE_DEFS_H
