// One module's string resources in one language: numbered texts read from
// the module's XML resource ("<base name>.xml", document type "strings",
// "string" elements with a decimal "id" and the text as content; elements
// with a "platform" attribute are skipped) and kept in a compiled cache
// ("<base name>.res", doc/resource_strings_format.md) while the cache is
// newer than the XML and was written for the same versions file.
//
// Not locked: the text class's cache of string lists (CXString::loadRsrc)
// builds and asks each list under its own lock.

#ifndef C_RESOURCE_STRINGS_H
#define C_RESOURCE_STRINGS_H

#include <vector>

#include "CXString.h"
#include "OrvanTypes.h"

struct tRsrcFileRec;
struct uisString255;

class CResourceStrings {
 public:
  // Loads the list from the valid cache, else from the XML (then writes the
  // cache). A missing or malformed XML gives an empty list.
  CResourceStrings(const tRsrcFileRec* file, unsigned language);
  CResourceStrings(const CResourceStrings&) = delete;
  CResourceStrings& operator=(const CResourceStrings&) = delete;

  // The text of `id`, or its error form; then adapted to the product.
  // Whether the ID was found.
  bool loadString(int id, CXString* text) const;
  // The same as a counted string of `size` bytes, not adapted.
  bool loadString(int id, uisString255* text, unsigned size) const;
  // Reads the list from the cache; whether the cache was valid.
  bool LoadStringList(const tRsrcFileRec* file, unsigned language);
  // Writes the cache; whether it was written.
  bool SaveStringList(const tRsrcFileRec* file, unsigned language) const;
  // "*** <id> ***".
  static void fillErrorString(int id, CXString* text);

  unsigned size() const { return unsigned(m_strings.size()); }
  // Whether the list was read whole, from the cache or the XML.
  bool loaded() const { return m_loaded; }

 private:
  struct tEntry {
    int32 id;
    CXString text;
  };
  // Reads the list from the XML; whether it was read whole.
  bool loadXML(const tRsrcFileRec* file, unsigned language);
  void sortByID();
  const tEntry* find(int id) const;

  std::vector<tEntry> m_strings;  // sorted by ID
  bool m_loaded = false;
};

#endif  // C_RESOURCE_STRINGS_H
