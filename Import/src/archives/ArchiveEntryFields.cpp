// The field values every archive store gives its entries
// (ArchiveEntryFields.h).

#include "ArchiveEntryFields.h"

#include <algorithm>

#include "AssetInformationText.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "InterfaceQueries.h"

void setArchiveEntryDates(IAssetAccess* entry, IAssetInformation* information) {
  u32 created = 0;
  u32 modified = 0;
  if (entry->getAssetDates(&created, &modified) != kcomSuccess) return;
  setFieldStringValue(information, g_fidAssetModificationID, CXString(unsigned(modified)));
  information->setFieldDateValue(g_fidAssetCreationDate, created);
  information->setFieldDateValue(g_fidAssetModificationDate, modified);
}

void setArchiveEntryDataSize(u64 size, IAssetInformation* information) {
  if (const CInterfacePtr<IAssetInformation4> wide = partOf<IAssetInformation4>(information, IID_IAssetInformation4)) {
    wide->setFieldInt64Value(g_fidAssetDataSize64Bit, (long long)(size));
  }
  information->setFieldIntegerValue(g_fidAssetDataSize, int(u32(size)));
}

void setArchiveCounts(u64 entries, u64 decodedSize, IAssetInformation* information) {
  information->setFieldIntegerValue(g_fidNumberOfEntries, int(std::min<u64>(entries, 0x7FFFFFFF)));
  if (const CInterfacePtr<IAssetInformation4> wide = partOf<IAssetInformation4>(information, IID_IAssetInformation4)) {
    wide->setFieldInt64Value(g_fidAssetSizeDecompressed, (long long)(decodedSize));
  }
}
