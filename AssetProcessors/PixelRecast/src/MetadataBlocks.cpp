// The IPTC and XMP blocks of a conversion (MetadataBlocks.h).

#include "MetadataBlocks.h"

#include <cstring>

#include "CInterfacePtr.h"
#include "IAssetAccess.h"
#include "IAssetStoreMgr.h"
#include "IDataStream.h"
#include "IFilterMgr.h"
#include "comsComponentsFactory.h"
#include "uStringUtils.h"
#include "uerErrors.h"

// Produces temporary assets that carry an item's metadata blocks. Both getters differ only in
// asset name and seed and go through writeAssetInfo, which puts the seed into a memory stream,
// wraps that as an asset and lets the filter manager write the item's values into it. The result
// pointer is cleared first and set after the last step, so callers get a filled asset or null.
int writeAssetInfo(IAssetStoreMgr* storeMgr, IFilterMgr* filterMgr, IAssetInformation* information,
                   const CXString& name, const void* initial, u32 length, IAssetAccess** out) {
  *out = nullptr;
  CuerSilentScope silent;
  CInterfacePtr<IDataStream> stream;
  CInterfacePtr<IAssetAccess> temporary;
  unsigned short* text = nullptr;
  // The name's string is fetched last, so a failure in an earlier step leaves nothing to dispose
  // of.
  if (!storeMgr || !filterMgr || createMemoryStreamInstance(&stream) != kcomSuccess ||
      stream->setPos(0) != kcomSuccess || stream->write(initial, length) != kcomSuccess || !name.getNewUString(&text))
    return 0;
  const tResultCode made = storeMgr->createTempAssetAccessFromData(&text, stream, nullptr, nullptr, nullptr, nullptr,
                                                                   nullptr, nullptr, &temporary);
  // Disposed of before the result is tested, so the failing path frees it too.
  uStringDispose(text);
  if (made != kcomSuccess || !temporary || filterMgr->writeAssetInformation(information, temporary) != kcomSuccess)
    return 0;
  *out = temporary.detach();
  return 1;
}

int getIPTCInfo(IAssetStoreMgr* storeMgr, IFilterMgr* filterMgr, IAssetInformation* information, IAssetAccess** out) {
  return writeAssetInfo(storeMgr, filterMgr, information, CXString("VlmIPTC"), kIPTCSeed, sizeof kIPTCSeed, out);
}

int getXMPInfo(IAssetStoreMgr* storeMgr, IFilterMgr* filterMgr, IAssetInformation* information, IAssetAccess** out) {
  // The length leaves out the closing NUL, which must not enter the packet.
  const char* packet = xmpEmptyPacket();
  return writeAssetInfo(storeMgr, filterMgr, information, CXString("VlmXMP"), packet, u32(std::strlen(packet)), out);
}

const char* xmpEmptyPacket() {
  return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
         "</x:xmpmeta>\n"
         "<?xpacket end=\"w\"?>";
}
