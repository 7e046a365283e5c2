// The map from the record fields the XMP filter fills to the XMP properties
// that hold them. Reading tries the rows of an entry in order; the list
// flag of a row tells a writer to write the text as array items.

#ifndef XMP_MAPS_H
#define XMP_MAPS_H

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

#endif  // XMP_MAPS_H
