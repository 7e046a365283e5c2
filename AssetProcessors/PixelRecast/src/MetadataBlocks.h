// The item's IPTC and XMP blocks for a conversion: a temporary asset named
// "VlmIPTC" or "VlmXMP", seeded with the bytes of an empty block, into
// which the filter manager's metadata filters write the item's values. The
// converter embeds the asset's data. Every step runs with the thread's
// errors silenced: a block that cannot be had is left out, and the error
// object stays as it was.

#ifndef PIXELRECAST_METADATA_BLOCKS_H
#define PIXELRECAST_METADATA_BLOCKS_H

#include "CXString.h"
#include "OrvanTypes.h"

class IAssetAccess;
class IAssetInformation;
class IAssetStoreMgr;
class IFilterMgr;

// The seed of "VlmIPTC": four leading bytes before the datasets.
inline constexpr unsigned char kIPTCSeed[] = {0x1C, 0x01, 0x3C, 0x00};

// The temporary asset `name` over a memory stream holding `initial`
// (`length` bytes), after the filter manager wrote `information` into it;
// one reference in *out. 1, or 0 with *out null when a step fails.
int writeAssetInfo(IAssetStoreMgr* storeMgr, IFilterMgr* filterMgr, IAssetInformation* information,
                   const CXString& name, const void* initial, u32 length, IAssetAccess** out);
// "VlmIPTC" seeded with kIPTCSeed.
int getIPTCInfo(IAssetStoreMgr* storeMgr, IFilterMgr* filterMgr, IAssetInformation* information, IAssetAccess** out);
// "VlmXMP" seeded with the empty XMP packet (xmpEmptyPacket).
int getXMPInfo(IAssetStoreMgr* storeMgr, IFilterMgr* filterMgr, IAssetInformation* information, IAssetAccess** out);
// The standard empty packet: four lines, no line feed after the last.
const char* xmpEmptyPacket();

#endif  // PIXELRECAST_METADATA_BLOCKS_H
