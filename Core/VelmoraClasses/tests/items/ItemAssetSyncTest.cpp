// An item's synchronisation with its asset over a real local catalog: the
// XMP export into a caller's stream through the XMP filter, the decision
// to write metadata into the asset, and an update run that cannot start.
// Each case runs in a child process with a started library.

#include <gtest/gtest.h>

#include <string>

#include "CItem.h"
#include "CItemCollection.h"
#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "IDataStream.h"
#include "IPlugInModule.h"
#include "SubFilterClassIDs.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "comsComponentsFactory.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "items/ItemSaveTestSupport.h"

namespace {

constexpr _GUID kRun = {0x5EED0177, 0x0001, 0x0002, {0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A}};

const std::string kEmptyPacket =
    "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
    "</x:xmpmeta>\n"
    "<?xpacket end=\"w\"?>";

// A filter module that answers IFilter3 while `answersFilter3`, counting
// the writes asked of it with their format index.
class XMPFilterDouble : public PlugInModuleDouble, public IFilter3 {
 public:
  explicit XMPFilterDouble(tEnvEvents* events) : PlugInModuleDouble(events) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid != IID_IFilter3 || !answersFilter3) return PlugInModuleDouble::QueryInterface(iid, out);
    AddRef();
    *out = static_cast<IFilter3*>(this);
    return kcomSuccess;
  }
  u32 AddRef() override { return PlugInModuleDouble::AddRef(); }
  u32 Release() override { return PlugInModuleDouble::Release(); }
  using PlugInModuleDouble::writeAssetInformation;
  tResultCode writeAssetInformation(IAssetInformation* tag, unsigned int format, IAssetAccess* asset) override {
    writes += tag && asset ? 1 : 100;
    lastFormat = format;
    return kcomSuccess;
  }

  bool answersFilter3 = true;
  int writes = 0;
  unsigned lastFormat = ~0u;
};

// The stream's whole content.
std::string contentOf(IDataStream* stream) {
  u64 size = 0;
  std::string bytes;
  if (stream->getSize(&size) != kcomSuccess || stream->setPos(0) != kcomSuccess) return "<unreadable>";
  bytes.resize(size);
  if (size && stream->read(bytes.data(), size) != kcomSuccess) return "<unreadable>";
  return bytes;
}

// A stream holding "head" with its position at the end.
CInterfacePtr<IDataStream> streamWithHead() {
  CInterfacePtr<IDataStream> stream;
  EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
  EXPECT_EQ(kcomSuccess, stream->write("head", 4));
  return stream;
}

}  // namespace

// The packet goes in from the stream's position on, before the filter is
// looked for: the item's own packet as it stands, else the empty one. The
// export needs the XMP filter with IFilter3, which writes once.
TEST(ItemAssetSync, TheXMPExportWritesThePacketAtThePositionThroughTheXMPFilter) {
  inChildProcess([] {
    OneItem scope;
    ASSERT_TRUE(scope.collection);
    addEngineField(engineTable(scope.client), g_fidXMPMetaData);
    CInterfacePtr<CItem> item = storedItem(scope.collection, scope.ids[0]);
    ASSERT_TRUE(item);
    TestFolder folder;
    TestAssetStore store(folder.root());
    scope.managers.manager.store = &store;
    XMPFilterDouble filter(&scope.managers.events);
    struct tCase {
      const char* what;
      bool registered;
      bool answersFilter3;
      const char* packet;
      int exported;
    } cases[] = {
        {"no XMP filter", false, true, nullptr, 0},
        {"an XMP filter without IFilter3", true, false, nullptr, 0},
        {"no packet of its own", true, true, nullptr, 1},
        {"a packet of its own", true, true, "<x:xmpmeta \xC3\xA9/>", 1},
    };
    for (const tCase& c : cases) {
      SCOPED_TRACE(c.what);
      if (c.registered) scope.managers.manager.filters.modules.add(CLSID_XMPFilter, &filter);
      filter.answersFilter3 = c.answersFilter3;
      filter.writes = 0;
      if (c.packet) {
        ASSERT_EQ(1, item->setStringValue(g_fidXMPMetaData, CXString(c.packet))) << takeError();
      }
      CInterfacePtr<IDataStream> stream = streamWithHead();
      EXPECT_EQ(c.exported, item->exportToXMP(stream));
      uerResetError();
      EXPECT_EQ("head" + (c.packet ? std::string(c.packet) : kEmptyPacket), contentOf(stream));
      EXPECT_EQ(c.exported, filter.writes);
      if (c.exported) {
        EXPECT_EQ(0u, filter.lastFormat);
      }
    }
    EXPECT_EQ(123u, kEmptyPacket.size());
  });
}

// A set that writes no metadata, or an item without asset, writes nothing
// and succeeds.
TEST(ItemAssetSync, NoMetadataWriteWithoutModeOrAssetReference) {
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    inChildProcess([mode] {
      OneItem scope(mode);
      ASSERT_TRUE(scope.item);
      scope.managers.events.clear();
      EXPECT_EQ(1, scope.item->updateAsset(CXString(), nullptr)) << takeError();
      for (const std::string& event : scope.managers.events) EXPECT_EQ(std::string::npos, event.find("write"));
    });
  }
}

// An update whose run cannot start (the item has no asset) fails and
// leaves no purpose with the collection; one without the out set asked
// deletes nothing.
TEST(ItemAssetSync, AnUpdateThatCannotRunWithdrawsItsPurpose) {
  inChildProcess([] {
    OneItem scope;
    ASSERT_TRUE(scope.item);
    CStdSet<int> gone;
    gone.add(77);
    EXPECT_EQ(0, scope.item->update(kRun, CXString(), CXString(), 1, 1, nullptr, &gone, nullptr));
    uerResetError();
    EXPECT_EQ(1u, 0u + gone.isEmpty()) << "the set is cleared and holds what the item contains: nothing";
    EXPECT_EQ(0, scope.collection->removeCatalogingProcessPurpose(kRun));
    EXPECT_EQ(0, scope.item->update(kRun, CXString(), CXString(), 0, 0, 1, nullptr, nullptr));
    uerResetError();
    EXPECT_EQ(0, scope.collection->removeCatalogingProcessPurpose(kRun));
    int count = 0;
    ASSERT_EQ(1, scope.collection->countItems(&count, nullptr));
    EXPECT_EQ(1, count);
  });
}
