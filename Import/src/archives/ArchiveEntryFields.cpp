// The field values every archive store gives its entries
// (ArchiveEntryFields.h).

#include "ArchiveEntryFields.h"

#include "AssetInformationText.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"

void setArchiveEntryDates(IAssetAccess* entry, IAssetInformation* information) {
  u32 created = 0;
  u32 modified = 0;
  if (entry->getAssetDates(&created, &modified) != kcomSuccess) return;
  setFieldStringValue(information, g_fidAssetModificationID, CXString(unsigned(modified)));
  information->setFieldDateValue(g_fidAssetCreationDate, created);
  information->setFieldDateValue(g_fidAssetModificationDate, modified);
}

void setArchiveEntryDataSize(u64 size, IAssetInformation* information) {
  CInterfacePtr<IAssetInformation4> wide;
  if (information->QueryInterface(IID_IAssetInformation4, reinterpret_cast<void**>(&wide)) == kcomSuccess && wide) {
    wide->setFieldInt64Value(g_fidAssetDataSize64Bit, (long long)(size));
  }
  information->setFieldIntegerValue(g_fidAssetDataSize, int(u32(size)));
}
