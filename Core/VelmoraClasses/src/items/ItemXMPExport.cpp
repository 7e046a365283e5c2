// Exporting an item's values as an XMP packet (CItem.h): the item's own
// packet, or an empty one, is written into the caller's stream, and the
// XMP filter merges the item's field values into it through a temporary
// asset over the stream. No lock of its own: the getters lock.

#include <string>

#include "CAppEnv.h"
#include "CCatalog.h"
#include "CCatalogerAssetTag.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CVelmoraSession.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IAssetStoreMgr.h"
#include "IDataStream.h"
#include "IFilterMgr.h"
#include "IPlugInModule.h"
#include "SubFilterClassIDs.h"
#include "session/ComponentResult.h"

namespace {

// An XMP packet wrapper around an empty meta element, four lines without a
// final line feed; the begin attribute holds the UTF-8 byte-order mark.
const char g_emptyXMP[] =
    "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
    "</x:xmpmeta>\n"
    "<?xpacket end=\"w\"?>";
static_assert(sizeof(g_emptyXMP) - 1 == 123, "the empty packet is 123 bytes");

// The name of the temporary asset over the export stream.
unsigned short g_wszAssetName[] = {'X', 'M', 'P', 0};

// The item's packet, or the empty one when it has none.
int packetOf(CItem* item, std::string* packet) {
  int has = 0;
  CXString text;
  if (!item->hasValue(g_fidXMPMetaData, &has)) return 0;
  if (!has) {
    packet->assign(g_emptyXMP, sizeof(g_emptyXMP) - 1);
    return 1;
  }
  if (!item->getStringValue(g_fidXMPMetaData, &text)) return 0;
  *packet = text.getUTF8String();
  return 1;
}

}  // namespace

int CItem::exportToXMP(IDataStream* stream) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CItemCollection> collection;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CAppEnv> env;
  CInterfacePtr<IAssetAccess> asset;
  CInterfacePtr<IPlugInModule> module;
  CInterfacePtr<IFilter3> filter;
  CInterfacePtr<IAssetInformation> tag;
  std::string packet;
  u64 position = 0;
  unsigned short* name = g_wszAssetName;
  return checkConsistency(&session, &collection) && collection->getCatalog(&catalog) &&
         session->getAppEnv(CXString(), catalog, 0, 0, nullptr, &env) && succeeded(stream->getPos(&position)) &&
         packetOf(this, &packet) && succeeded(stream->write(packet.data(), packet.size())) &&
         succeeded(stream->setPos(position)) &&
         succeeded(env->assetStoreMgr->createTempAssetAccessFromData(&name, stream, nullptr, nullptr, nullptr,
                                                                     nullptr, nullptr, nullptr, &asset)) &&
         succeeded(env->filterMgr->getModule(CLSID_XMPFilter, &module)) &&
         succeeded(module->QueryInterface(IID_IFilter3, reinterpret_cast<void**>(&filter))) &&
         CCatalogerAssetTag::newObject(CXString(), CXString(), catalog, this, -1, kCatalogerAssetTagSavingMetadata,
                                       nullptr, nullptr, IID_IAssetInformation, reinterpret_cast<void**>(&tag)) &&
         succeeded(filter->writeAssetInformation(tag, 0, asset)) && succeeded(stream->flush());
}
