// The catalog's reference pack in the file byte order, as the metadata
// bridges take it to tell which catalog a record reference belongs to.

#ifndef VELMORA_CLASSES_ITEMS_CATALOG_REFERENCE_BYTES_H
#define VELMORA_CLASSES_ITEMS_CATALOG_REFERENCE_BYTES_H

#include "CCatalog.h"
#include "CInterfacePtr.h"
#include "IPack.h"
#include "session/ComponentResult.h"

// Calls `call(bytes, size)` over the pack's locked bytes and unlocks them
// afterwards; 1 when the pack could be had and the call succeeded.
template <class Call>
int withCatalogReferenceBytes(CCatalog* catalog, Call call) {
  CInterfacePtr<IPack> reference;
  unsigned size = 0;
  const unsigned char* bytes = nullptr;
  if (!catalog->getCatalogReference(&reference) || !succeeded(reference->swap(1)) ||
      !succeeded(reference->getSize(&size)) || !succeeded(reference->getPtr(&bytes)))
    return 0;
  const tResultCode result = call(const_cast<unsigned char*>(bytes), size);
  reference->releasePtr();
  return succeeded(result);
}

#endif  // VELMORA_CLASSES_ITEMS_CATALOG_REFERENCE_BYTES_H
