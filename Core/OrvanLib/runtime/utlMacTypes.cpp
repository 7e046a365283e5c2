// Type and creator lookup in the extension and MIME type table.

#include "utlMacTypes.h"

#include <cstring>
#include <string>

#include "CXString.h"
#include "utlTypeMap.h"

namespace {

// The text in UTF-8 with ASCII letters lowered: the table is ASCII, and the
// lookup must not depend on the locale's case rules.
std::string asciiLower(const CXString& text) {
  std::string lowered = text.getUTF8String();
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return lowered;
}

// The first row whose field `column` equals `key`; null when none does or
// the key is empty.
const tTypeMapEntry* findRow(const std::string& key, const char* tTypeMapEntry::*column) {
  if (key.empty()) return nullptr;
  for (const tTypeMapEntry& row : g_TypeMap) {
    if (row.*column && key == row.*column) return &row;
  }
  return nullptr;
}

}  // namespace

int utlGetMacTypeAndCreator(const CXString& mimeType, const CXString& extension, CXString* type, CXString* creator) {
  const tTypeMapEntry* row = findRow(asciiLower(mimeType), &tTypeMapEntry::mimeType);
  if (!row) row = findRow(asciiLower(extension), &tTypeMapEntry::extension);
  if (!row) return 0;
  *type = row->type;
  *creator = row->creator;
  return 1;
}
