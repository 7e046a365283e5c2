// The map from the record fields the XMP filter fills to the XMP properties
// that hold them. Reading tries the rows of an entry in order; the list
// flag of a row tells a writer to write the text as array items.

#ifndef XMP_MAPS_H
#define XMP_MAPS_H

#include <string>

#include "OrvanGUID.h"

struct tXmpMapRow {
  const char* ns;
  // A name with a slash names a field of a structure: structure, slash,
  // field, both in `ns`.
  const char* name;
  int isList;
};

struct tXmpMapEntry {
  _GUID field;
  unsigned rowCount;
  const tXmpMapRow* rows;
};

inline constexpr unsigned kXmpVelmoraMapCount = 91;
extern const tXmpMapEntry g_xmpVelmoraMap[kXmpVelmoraMapCount];

// The property path of a row, the structure field composed for a name with
// a slash; empty when the row's namespace has no prefix to compose with.
std::string xmpRowPath(const tXmpMapRow& row);

#endif  // XMP_MAPS_H
