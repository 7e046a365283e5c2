// The class IDs of the ImageServer processor's plug-in: the processor that
// converts assets through the OPI server's layout tool, and the store of
// the pages of page-layout documents as their XPV previews describe them.
// The processor's two halves (client and server) address each other by
// its class ID through the asset-store manager's remote modules.

#ifndef IMAGE_SERVER_PROCESSOR_IDS_H
#define IMAGE_SERVER_PROCESSOR_IDS_H

#include "IUnknown.h"

// {C69AA321-68D2-11D6-B650-0050BAEBA6C7}
inline constexpr _GUID CLSID_ImageServerProcessor = {
    0xC69AA321, 0x68D2, 0x11D6, {0xB6, 0x50, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};
// {5B4DC303-1DAB-4819-BE6F-B59026E45918}
inline constexpr _GUID CLSID_HeliosXPVAssetStore = {
    0x5B4DC303, 0x1DAB, 0x4819, {0xBE, 0x6F, 0xB5, 0x90, 0x26, 0xE4, 0x59, 0x18}};

#endif  // IMAGE_SERVER_PROCESSOR_IDS_H
