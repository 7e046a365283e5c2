// The extension and MIME type table behind utlGetMacTypeAndCreator. Not
// exported.

#ifndef UTL_TYPE_MAP_H
#define UTL_TYPE_MAP_H

#include <cstddef>

struct tTypeMapEntry {
  char type[5];  // four-character code and a terminator
  char creator[5];
  const char* extension;  // lower case, without the dot; null for none
  const char* mimeType;   // lower case; null for none
};

constexpr size_t kTypeMapRows = 313;
extern const tTypeMapEntry g_TypeMap[kTypeMapRows];

#endif  // UTL_TYPE_MAP_H
