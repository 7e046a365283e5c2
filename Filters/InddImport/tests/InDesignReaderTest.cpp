// The InDesign document reader (CInDesignUtils.h, CInDesignPixmap.h),
// compiled in, over documents the builder lays out byte by byte: the
// document test, the walk of the contiguous objects for the XMP packet,
// the information pack from the packet or from the side-car bridge, the
// page links and the preview pixmap. Packs and pixmaps come from the
// built OrvanComponents, which the filter fixture registers; temporary
// assets from the filter tests' host.

#include <string>

#include "AssetAccessStub.h"
#include "CInDesignPixmap.h"
#include "CInDesignUtils.h"
#include "IAssetMetadata.h"
#include "IPack.h"
#include "IPlugInModule.h"
#include "InddTestSupport.h"
#include "TestFileAsset.h"
#include "TestStreamAsset.h"

namespace {

using namespace indd_builder;
using indd_test::fillPage;
using indd_test::memoryStreamOf;
using indd_test::widthOf;

const std::string kPacket = xmpPacket("<rdf:RDF/>");

struct tScan {
  bool ok = false;
  CXMPObjectData object;
  unsigned long long end = 0;
  bool bigEndian = false;
};

tScan scan(const std::string& bytes) {
  tScan result;
  const CInterfacePtr<IDataStream> stream = memoryStreamOf(bytes);
  result.ok = CInDesignUtils::parseStreamForXMP(stream, &result.object, &result.end, &result.bigEndian) != 0;
  return result;
}

// The bytes of an asset's data stream.
std::string dataOf(IAssetAccess* asset) {
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  if (!asset || asset->getDataStream(0, &stream) != kcomSuccess || stream->getSize(&size) != kcomSuccess) return "";
  std::string bytes(size_t(size), '\0');
  stream->setPos(0);
  if (size) stream->read(bytes.data(), size);
  return bytes;
}

// The side-car bridge as the reader meets it: a plug-in answering
// IExternalMetadata whose side-car holds `sideCar`, counting the asks.
class CSideCarBridge final : public IPlugInModule, public IExternalMetadata {
 public:
  explicit CSideCarBridge(std::string sideCar) : m_sideCar(std::move(sideCar)) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IPlugInModule) *out = static_cast<IPlugInModule*>(this);
    if (iid == IID_IExternalMetadata) *out = static_cast<IExternalMetadata*>(this);
    if (!*out) return kcomNoInterface;
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_references; }
  u32 Release() override {
    const u32 left = --m_references;
    if (left == 0) delete this;
    return left;
  }
  tResultCode initialize(IUnknown*, IOptions*) override { return kcomSuccess; }
  tResultCode getUIName(unsigned, unsigned short**) override { return kcomNotImplemented; }
  tResultCode getVersion(unsigned*) override { return kcomNotImplemented; }
  tResultCode showAboutDialog() override { return kcomNotImplemented; }
  tResultCode hasSetup() override { return 1; }
  tResultCode showSetupDialog(int*) override { return kcomNotImplemented; }
  tResultCode isExternalMetadata(IAssetAccess*, int* is) override {
    *is = 0;
    return kcomSuccess;
  }
  tResultCode getExternalMetadata(IAssetAccess*, int, IAssetAccess** sideCar) override {
    ++asks;
    *sideCar = CTestStreamAsset::create(memoryStreamOf(m_sideCar), nullptr);
    return kcomSuccess;
  }

  unsigned asks = 0;

 private:
  ~CSideCarBridge() = default;

  std::string m_sideCar;
  u32 m_references = 1;
};

class InDesignReader : public indd_test::InddImportTest {
 protected:
  struct tFound {
    CInterfacePtr<IAssetAccess> xmp;
    CInterfacePtr<IPack> pack;
  };
  tFound find(const std::string& bytes) {
    CTestFileAsset document(file(bytes));
    tFound found;
    CInDesignUtils::getXMPAssetAndInDesignPack(host.unknown(), &document, &found.xmp, &found.pack);
    return found;
  }
  static int pageWidthOf(IPack* pack) {
    CInterfacePtr<IPack> pages, first;
    int width = 0;
    if (!pack || pack->getPack(kInddPageListKey, &pages) != kcomSuccess ||
        pages->getIndPack(0, &first) != kcomSuccess || first->getLong(kInddWidthKey, &width) != kcomSuccess)
      return -1;
    return width;
  }
};

// ---- The document test

TEST_F(InDesignReader, TellsDocumentsByEitherLayout) {
  std::string older(128 + 8, '\0');
  const tMasterPage none;
  for (const auto& [offset, value] : std::vector<std::pair<int, u32>>{
           {4, 0x56}, {16, 0x41}, {20, 0x4C}, {24, 0x49}, {32, 0x44}, {40, 0x41}, {48, 0x54}, {56, 0x31}}) {
    older.replace(offset, 4, le32(value));
  }
  older.replace(92, 8, "DOCUMENT");
  std::string brokenOlder = older;
  brokenOlder.replace(56, 4, le32(0x32));
  const std::string current = masterPage(none);
  const struct {
    const char* what;
    std::string bytes;
    int expected;
  } cases[] = {
      {"a master page", current, 1},
      {"the older layout", older, 1},
      {"the older layout with one word wrong", brokenOlder, 0},
      {"only 128 bytes", current.substr(0, 128), 0},
      {"no DOCUMENT", std::string(4, '\x06') + current.substr(4, 12) + "DOCUMENX" + current.substr(24), 0},
      {"empty", "", 0},
  };
  for (const auto& c : cases) {
    CTestFileAsset asset(file(c.bytes));
    EXPECT_EQ(c.expected, CInDesignUtils::isInDesignAsset(&asset, 0)) << c.what;
  }
}

// ---- The XMP walk

TEST_F(InDesignReader, TheMasterPageOfTheHigherSequenceDecidesByteOrderAndPageCount) {
  // The first master page says two pages, little-endian; the second, the
  // current one, three pages and big-endian objects.
  std::string bytes = masterPage({5, 2, 1}) + masterPage({7, 3, 2});
  bytes.resize(3 * kInddPageSize, '\0');
  bytes += object(11, 0x201, xmpStream(kPacket, true));
  const tScan found = scan(bytes);
  ASSERT_TRUE(found.ok);
  EXPECT_EQ(3u * kInddPageSize + 36, found.object.xmpOffset);
  EXPECT_EQ(kPacket.size(), found.object.xmpLength);
  EXPECT_EQ(11u, found.object.objectUID);
  EXPECT_EQ(0x201u, found.object.objectClassID);
  EXPECT_EQ(36u, found.object.headerSize);
  EXPECT_EQ(32u, found.object.trailerSize);
  EXPECT_TRUE(found.bigEndian);
  EXPECT_EQ(bytes.size(), found.end);

  // On a tie the first master page is current: its two pages put the
  // walk on zeros, which hold no object.
  std::string tie = masterPage({7, 2, 1}) + masterPage({7, 3, 2});
  tie.resize(3 * kInddPageSize, '\0');
  tie += object(11, 0x201, xmpStream(kPacket, false));
  const tScan tied = scan(tie);
  ASSERT_TRUE(tied.ok);
  EXPECT_EQ(0u, tied.object.xmpOffset);
  EXPECT_FALSE(tied.bigEndian);
  EXPECT_EQ(2u * kInddPageSize, tied.end);
}

TEST_F(InDesignReader, TheLastXMPObjectWinsAndMisfitObjectsArePassedOver) {
  const std::string other = object(1, 0x100, std::string(40, 'x'));
  const std::string first = object(2, 0x201, xmpStream(kPacket));
  const std::string second = object(3, 0x202, xmpStream(kPacket + " "));
  // The stream length is one more than packet + 4.
  const std::string misfit = object(4, 0x203, xmpStream(kPacket) + "z");
  const std::string notXMP = object(5, 0x204, xmpStream(std::string(kPacket.size(), 'q')));
  const u64 objects = 2 * kInddPageSize;

  const tScan two = scan(document({other, first, second, misfit, notXMP}));
  ASSERT_TRUE(two.ok);
  EXPECT_EQ(objects + other.size() + first.size() + 36, two.object.xmpOffset);
  EXPECT_EQ(kPacket.size() + 1, two.object.xmpLength);
  EXPECT_EQ(3u, two.object.objectUID);
  EXPECT_EQ(objects + other.size() + first.size() + second.size() + misfit.size() + notXMP.size(), two.end);

  const tScan skipped = scan(document({misfit, first}));
  ASSERT_TRUE(skipped.ok);
  EXPECT_EQ(objects + misfit.size() + 36, skipped.object.xmpOffset);
}

TEST_F(InDesignReader, DamagedFilesHaveNoPacket) {
  const std::string good = document({object(2, 0x201, xmpStream(kPacket))});
  std::string noGUID = good;
  noGUID[kInddPageSize] ^= 1;
  // The header's stream length runs far past the end: the walk stops.
  const std::string runaway = document({object(2, 0x201, xmpStream(kPacket), 0xFFFFFFF0)});
  // The packet's first bytes lie past the end of the file.
  std::string cut = masterPage({}) + masterPage({0, 2, 1}) + object(2, 0x201, xmpStream(kPacket));
  cut.resize(2 * kInddPageSize + 70);
  const struct {
    const char* what;
    std::string bytes;
    bool ok;
  } cases[] = {
      {"fewer than 8192 bytes", good.substr(0, 8191), false},
      {"the second master page without its GUID", noGUID, false},
      {"a runaway stream length", runaway, true},
      {"a packet cut short", cut, false},
  };
  for (const auto& c : cases) {
    const tScan found = scan(c.bytes);
    EXPECT_EQ(c.ok, found.ok) << c.what;
    EXPECT_EQ(0u, found.object.xmpOffset) << c.what;
  }
}

// ---- The information pack

TEST_F(InDesignReader, FindsThePackInsideThePacket) {
  CPackHandle pack, pages(true), page;
  fillPage(&page, 0, 612, 792, 0);
  pages.append(page);
  pack.putPack(kInddPageListKey, pages);
  for (const bool bigEndian : {false, true}) {
    const tFound found = find(documentWithPack(pack, bigEndian));
    ASSERT_TRUE(found.xmp) << bigEndian;
    EXPECT_EQ(612, pageWidthOf(found.pack)) << bigEndian;
    EXPECT_EQ(0, dataOf(found.xmp).rfind("<?xpacket begin=", 0)) << "exactly the packet";
  }
}

TEST_F(InDesignReader, ABrokenMetadataElementLeavesThePackToTheSideCar) {
  CPackHandle inner, sideCar;
  inner.putLong(kInddWidthKey, 300).putBytes(kInddXMPPacketKey, kPacket);
  sideCar.putPack(kInddSideCarKey, inner);
  // The host keeps its reference until it goes, after the test's own.
  CSideCarBridge& bridge = *new CSideCarBridge(sideCar.streamBytes());
  CInterfacePtr<IPlugInModule> held;
  held = &bridge;
  bridge.Release();
  host.offerModule(CLSID_TagMetaBridge, &bridge);

  CPackHandle good;
  good.putLong(kInddWidthKey, 100);
  const std::string hexPack = hex(good.streamBytes());
  const struct {
    const char* what;
    std::string content;
  } broken[] = {
      {"an odd number of digits", hexPack.substr(1)},
      {"a letter that is no hexadecimal digit", "G" + hexPack.substr(1)},
      {"a space inside", hexPack.substr(0, 4) + " " + hexPack.substr(4)},
      {"no content", ""},
      {"digits that are no pack", "0011223344556677"},
  };
  for (const auto& c : broken) {
    const unsigned asked = bridge.asks;
    const std::string packet = xmpPacket(metadataElement(c.content));
    const tFound found = find(document({object(1, 0x201, xmpStream(packet))}));
    EXPECT_EQ(asked + 1, bridge.asks) << c.what;
    int width = 0;
    ASSERT_TRUE(found.pack) << c.what;
    EXPECT_EQ(kcomSuccess, found.pack->getLong(kInddWidthKey, &width));
    EXPECT_EQ(300, width) << c.what;
    EXPECT_EQ(packet, dataOf(found.xmp)) << "the document's own packet stays the XMP asset: " << c.what;
  }
  // Without a packet in the document the side-car's copy is the XMP asset.
  const tFound fromSideCar = find(document({}));
  EXPECT_EQ(kPacket, dataOf(fromSideCar.xmp));

  // The hexadecimal pack itself.
  const tFound whole = find(document({object(1, 0x201, xmpStream(xmpPacket(metadataElement(hexPack))))}));
  int width = 0;
  ASSERT_TRUE(whole.pack);
  EXPECT_EQ(kcomSuccess, whole.pack->getLong(kInddWidthKey, &width));
  EXPECT_EQ(100, width);
}

TEST_F(InDesignReader, WithoutPacketOrSideCarNothingIsHandedOut) {
  tFound found = find(document({}));
  EXPECT_FALSE(found.xmp);
  EXPECT_FALSE(found.pack);
  // The element ends the data: no content follows the match.
  const std::string packet = std::string("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>") +
                             std::string(10, ' ') + "<a:OrvanMetadata>";
  found = find(document({object(1, 0x201, xmpStream(packet))}));
  EXPECT_TRUE(found.xmp);
  EXPECT_FALSE(found.pack);
}

// ---- Links

TEST_F(InDesignReader, JoinsThePageLinksByLineFeeds) {
  CPackHandle page, links(true);
  links.appendText("Mac HD:Images:one.tif").appendItem("Long"_4cc, le32(5)).appendText("x").appendText("/two.jpg");
  page.putPack(kInddPathLinksKey, links);
  CPackHandle stored;
  stored.putPack("page"_4cc, page);
  CInterfacePtr<IPack> pack, pagePack;
  ASSERT_EQ(kcomSuccess, createPackInstance(&pack));
  const std::string bytes = stored.streamBytes();
  ASSERT_EQ(kcomSuccess, pack->readFromBuffer(reinterpret_cast<const unsigned char*>(bytes.data()), unsigned(bytes.size())));
  ASSERT_EQ(kcomSuccess, pack->swap(0));
  ASSERT_EQ(kcomSuccess, pack->getPack("page"_4cc, &pagePack));
  CXString text;
  ASSERT_EQ(1, CInDesignUtils::getPathLinksList(pagePack, &text));
  EXPECT_EQ("Mac HD:Images:one.tif\nx\n/two.jpg", text.getUTF8String()) << "one-unit paths are kept, longs skipped";
  EXPECT_EQ(0, CInDesignUtils::getPathLinksList(pack, &text)) << "no 'PLNK' list";
  EXPECT_TRUE(text.isEmpty());
}

// ---- The preview pixmap

class InDesignPixmap : public InDesignReader {
 protected:
  CInterfacePtr<IPack> packOf(const CPackHandle& handle) {
    CInterfacePtr<IPack> pack;
    EXPECT_EQ(kcomSuccess, createPackInstance(&pack));
    const std::string bytes = handle.streamBytes();
    EXPECT_EQ(kcomSuccess,
              pack->readFromBuffer(reinterpret_cast<const unsigned char*>(bytes.data()), unsigned(bytes.size())));
    EXPECT_EQ(kcomSuccess, pack->swap(0));
    return pack;
  }
};

TEST_F(InDesignPixmap, ShowsOnePageAfterTheOther) {
  CPackHandle pack, pages(true), first, second, broken;
  fillPage(&first, 0, 10, 10, 24);
  fillPage(&second, 1, 10, 10, 16);
  broken.putBytes(kInddPreviewJPEGKey, "not a JPEG");
  pages.append(first).append(second).append(broken);
  pack.putPack(kInddPageListKey, pages).putBytes(kInddDocumentJPEGKey, encodedImage(40, 8, 24));
  const CInterfacePtr<IPack> info = packOf(pack);

  CInterfacePtr<IPixmap> pixmap;
  ASSERT_EQ(1, CInDesignPixmap::createPixmap(info, 0, &pixmap));
  EXPECT_EQ(24u, widthOf(pixmap));
  CInterfacePtr<IMultiPage> pagesOf;
  ASSERT_EQ(kcomSuccess, pixmap->QueryInterface(IID_IMultiPage, reinterpret_cast<void**>(&pagesOf)));
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, pagesOf->getPageCount(&count));
  EXPECT_EQ(3u, count);
  EXPECT_EQ(kcomSuccess, pagesOf->setPage(1));
  EXPECT_EQ(16u, widthOf(pixmap));
  EXPECT_EQ(kcomFailure, pagesOf->setPage(7)) << "no such page";
  EXPECT_EQ(16u, widthOf(pixmap)) << "the picture stays";
  EXPECT_EQ(kcomFailure, pagesOf->setPage(2)) << "a preview that does not decode";
  unsigned depth = 0, width = 0, height = 0;
  EXPECT_EQ(kcomFailure, pixmap->getInfo(&depth, &width, &height)) << "left without a picture";
  EXPECT_EQ(kcomSuccess, pagesOf->setPage(1)) << "the page held before is shown anew";
  EXPECT_EQ(16u, widthOf(pixmap));
  EXPECT_EQ(kcomNotImplemented, pagesOf->getMaxSizes(&width, &height));

  CInterfacePtr<IPixmap> document;
  ASSERT_EQ(1, CInDesignPixmap::createPixmap(info, 1, &document));
  EXPECT_EQ(40u, widthOf(document));
}

TEST_F(InDesignPixmap, APackWithoutPageListHasOnePicture) {
  CPackHandle pack;
  pack.putBytes(kInddPreviewJPEGKey, "garbage").putBytes(kInddPreviewJPEGKey + 1, encodedImage(8, 8, 24));
  EXPECT_EQ(0, [&] {
    CInterfacePtr<IPixmap> pixmap;
    return CInDesignPixmap::createPixmap(packOf(pack), 0, &pixmap);
  }()) << "the only 'JPGP' does not decode";
  pack.putBytes(kInddPreviewJPEGKey, encodedImage(32, 8, 24));
  CInterfacePtr<IPixmap> pixmap;
  ASSERT_EQ(1, CInDesignPixmap::createPixmap(packOf(pack), 0, &pixmap));
  EXPECT_EQ(32u, widthOf(pixmap));
  void* multi = reinterpret_cast<void*>(1);
  EXPECT_EQ(kcomNoInterface, pixmap->QueryInterface(IID_IMultiPage, &multi));
  EXPECT_EQ(nullptr, multi);
  CInterfacePtr<IPixmap> none;
  EXPECT_EQ(0, CInDesignPixmap::createPixmap(packOf(pack), 1, &none)) << "no 'SJPG'";
}

}  // namespace
