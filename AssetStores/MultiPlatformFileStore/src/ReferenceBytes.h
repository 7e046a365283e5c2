// The bytes of a reference's stream form, through the memory streams of
// the components factory: what a multi-platform reference keeps of each
// platform's reference, and what a folder parameter keeps of the folder's.

#ifndef REFERENCE_BYTES_H
#define REFERENCE_BYTES_H

#include <vector>

#include "CInterfacePtr.h"
#include "IAssetRef.h"
#include "IDataStream.h"
#include "OrvanTypes.h"

// What `ref` writes with saveToStream; false when it fails or writes more
// than `limit` bytes.
bool savedRefBytes(IAssetRef* ref, u64 limit, std::vector<unsigned char>* bytes);
// A new memory stream holding `size` bytes, at position 0.
bool streamOfBytes(const void* bytes, u32 size, IDataStream** out);

#endif  // REFERENCE_BYTES_H
