// The field values that the archive stores (ZIP, TAR) give every entry the
// same way: its dates as the entry access answers them, and its data size
// in the 64-bit field and the low 32 bits in the 32-bit one; and what their
// filters give the archive itself, its count of entries and their decoded
// size. A field the information does not take is passed over.

#ifndef ARCHIVE_ENTRY_FIELDS_H
#define ARCHIVE_ENTRY_FIELDS_H

#include "OrvanTypes.h"

class IAssetAccess;
class IAssetInformation;

// The modification ID (the base library's date-time text of the
// modification time), the creation and the modification date, when the
// entry's getAssetDates succeeds; nothing otherwise.
void setArchiveEntryDates(IAssetAccess* entry, IAssetInformation* information);
// The 64-bit data size (only where the information answers
// IAssetInformation4) and the 32-bit one.
void setArchiveEntryDataSize(u64 size, IAssetInformation* information);
// The archive's "Number of entries" (held at 2^31 - 1) and, where the
// information answers IAssetInformation4, "Asset size decompressed".
void setArchiveCounts(u64 entries, u64 decodedSize, IAssetInformation* information);

#endif  // ARCHIVE_ENTRY_FIELDS_H
