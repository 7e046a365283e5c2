// The aliases of the standard XMP schemas. The XMP library resolves them
// when it reads but neither names the actual property nor lists them, so
// the wrapper (MyMetaXAP.h) keeps the table itself.

#ifndef XMP_ALIASES_H
#define XMP_ALIASES_H

#include <span>
#include <string_view>

struct tXmpAlias {
  const char* aliasNamespace;
  const char* aliasName;
  const char* actualNamespace;
  const char* actualPath;  // the item of an array for aliases of one item
  unsigned actualForm;     // option bits of the actual property's array form
};

// Every alias of the standard schemas.
std::span<const tXmpAlias> xmpAliases();

// The alias `name` of `ns`, or null when it is none.
const tXmpAlias* findXmpAlias(std::string_view ns, std::string_view name);

#endif  // XMP_ALIASES_H
