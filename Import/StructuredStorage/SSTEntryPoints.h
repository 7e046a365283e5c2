// The entry points of the compound-file library: open a root storage on a
// source (an IDataStream, or an IAssetAccess with a data stream), lay a new
// empty file down, and probe a source's header and root class. Each answers
// 0 or 0x80000008.

#ifndef SST_ENTRY_POINTS_H
#define SST_ENTRY_POINTS_H

#include "IStructStorage.h"

// `parent`, `exclude` and `reserved` are accepted and ignored.
tResultCode sstOpenStorage(IUnknown* source, IStructStorage* parent, unsigned mode, unsigned short** exclude,
                           unsigned reserved, IStructStorage** storage);
// Truncates the source's data stream and writes a new empty file (1536
// bytes) before opening it.
tResultCode sstCreateDocfile(IUnknown* source, int mode, unsigned reserved, IStructStorage** storage);
// `isStorage` 1 when the header passes the check, else 0; fails when the
// source has no data stream or fewer than 512 bytes.
tResultCode sstIsStructuredStorage(IUnknown* source, unsigned* isStorage);
// The root entry's class ID, read where a 512-byte header area puts it.
tResultCode sstGetClassStorage(IUnknown* source, _GUID* clsid);

#endif  // SST_ENTRY_POINTS_H
