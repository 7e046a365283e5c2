// tItemIdentifier: the key of one item across catalogs, as multi-catalog
// collections and the Java bridge pass it.

#ifndef ITEM_IDENTIFIER_H
#define ITEM_IDENTIFIER_H

#include "OrvanTypes.h"

struct tItemIdentifier {
  int32 catalogID;
  int32 recordID;

  // Sets and maps order identifiers by catalog, then by record.
  bool operator<(const tItemIdentifier& other) const {
    return catalogID != other.catalogID ? catalogID < other.catalogID : recordID < other.recordID;
  }
  bool operator==(const tItemIdentifier& other) const = default;
};

#endif  // ITEM_IDENTIFIER_H
