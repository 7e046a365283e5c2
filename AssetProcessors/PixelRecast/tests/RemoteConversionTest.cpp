// Remote conversion through the converter component: requests handed to
// its server half as the asset-store manager's message sink hands them, the
// reply copied by handleMessage, and the client half asking the servers
// that remote modules of the test name, one of which hands the request to
// this world's converter.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <future>
#include <limits>
#include <string>
#include <vector>

#include "CPackUtils.h"
#include "AssetAccessStub.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAsset.h"
#include "IAssetStoreMgr.h"
#include "IPack.h"
#include "IPlugInModule.h"
#include "IPixelAssetConvert.h"
#include "IRemoteHandler.h"
#include "IRemoteModule.h"
#include "IVaultStoreAssetAccess.h"
#include "ImageFileReaders.h"
#include "PixelRecastTestSupport.h"
#include "PixelRecastWorld.h"
#include "RecordInformation.h"
#include "RemoteConversion.h"
#include "TestErrors.h"
#include "TestUnknown.h"
#include "COrvanCOM.h"
#include "comsComponentsFactory.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kParameterError = 51012;
constexpr char kCaption[] = "Harbour at dawn";

// The asset-reference bytes of the folder's file, as a record keeps them.
std::string referenceOf(PixelRecastWorld& world, const std::string& name) {
  CInterfacePtr<IAsset> asset;
  const tStreamRef stream = memoryStream();
  EXPECT_EQ(kcomSuccess, world.env->assetStoreMgr->createAsset(&asset));
  EXPECT_EQ(kcomSuccess, asset->setAccess(world.access(name))) << takeError();
  EXPECT_EQ(kcomSuccess, asset->saveToStream(stream));
  return streamBytes(stream);
}

// A conversion request of the folder's file; `parameters` null leaves
// 'Parm' out.
CInterfacePtr<IPack> requestFor(const std::string& reference, const char* parameters, u32 message = "Conv"_4cc) {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
  EXPECT_EQ(kcomSuccess, pack->putLong("Mess"_4cc, int(message)));
  std::string bytes = reference;
  EXPECT_EQ(kcomSuccess, pack->putByteArray("ARef"_4cc, reinterpret_cast<unsigned char*>(bytes.data()),
                                            unsigned(bytes.size())));
  if (parameters) {
    EXPECT_EQ(kcomSuccess, pack->putString("Parm"_4cc, CXString(parameters)));
  }
  return pack;
}

// The pack in the wire byte order, as a client sends it.
tStreamRef wireOf(IPack* pack) {
  const tStreamRef stream = memoryStream();
  EXPECT_EQ(1, CPackUtils::writePackToDataStream(pack, stream));
  return stream;
}

tStreamRef streamHolding(const std::string& bytes) {
  const tStreamRef stream = memoryStream();
  EXPECT_EQ(kcomSuccess, stream->write(bytes.data(), bytes.size()));
  return stream;
}

struct tServed {
  tResultCode result;
  unsigned error;
  tStreamRef reply;
};

tServed serve(PixelRecastWorld& world, IDataStream* request, const _GUID& classID = CLSID_PixelRecast) {
  const CInterfacePtr<IRemoteHandler2> handler = world.as<IRemoteHandler2>(IID_IRemoteHandler2);
  uerResetError();
  tServed served{kcomSuccess, 0, tStreamRef()};
  served.result = handler->handleOpenDataStream(classID, nullptr, request, 0, &served.reply);
  served.error = takeError();
  return served;
}

// The temporary files under /tmp that this process has open.
std::vector<std::string> openTemporaryFiles() {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ignored;
    const std::string target = std::filesystem::read_symlink(entry.path(), ignored).string();
    if (target.rfind("/tmp/Orvan", 0) == 0) files.push_back(target);
  }
  return files;
}

// Remote modules of the test: the servers it names, in order; "world"
// hands requests to the world's converter, "empty" replies with nothing and
// any other fails.
class CTestServers final : public CTestCounted<IRemoteModule>, public IRemoteModule4 {
 public:
  CTestServers(IRemoteHandler2* converter, std::vector<std::string> names)
      : CTestCounted(IID_IRemoteModule), m_converter(converter), m_names(std::move(names)) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid == IID_IRemoteModule4) {
      *out = static_cast<IRemoteModule4*>(this);
      AddRef();
      return kcomSuccess;
    }
    return CTestCounted::QueryInterface(iid, out);
  }
  u32 AddRef() override { return CTestCounted::AddRef(); }
  u32 Release() override { return CTestCounted::Release(); }

  tResultCode selectRemoteModule(_GUID, unsigned short**, unsigned short**, unsigned short**) override {
    return kcomNotImplemented;
  }
  tResultCode sendMessage(unsigned short*, _GUID, IDataStream*, IDataStream**) override { return kcomNotImplemented; }
  tResultCode isRemoteModuleAccessible(unsigned short*, _GUID, int*) override { return kcomNotImplemented; }
  tResultCode getNextRemoteModule(_GUID moduleClassID, unsigned short* after, unsigned short** server) override {
    *server = nullptr;
    if (moduleClassID != CLSID_PixelRecast) return kcomFailure;
    size_t next = 0;
    if (after && *after) {
      const std::string previous = CXString(after).getUTF8String();
      while (next < m_names.size() && m_names[next] != previous) ++next;
      ++next;
    }
    // As the manager answers: an empty name when no further server offers
    // the module.
    const std::string name = next < m_names.size() ? m_names[next] : std::string();
    return CXString(name.c_str()).getNewUString(server) ? kcomSuccess : kcomFailure;
  }

  tResultCode openDataStream(unsigned short* server, _GUID moduleClassID, IDataStream* request, int write,
                             IDataStream** stream) override {
    *stream = nullptr;
    const std::string name = CXString(server).getUTF8String();
    asked.push_back(name);
    // An error left here must not reach the client's caller.
    uerNoError(kParameterError);
    if (name == "world") return m_converter->handleOpenDataStream(moduleClassID, server, request, write, stream);
    if (name != "empty") return kcomFailure;
    const tStreamRef nothing = memoryStream();
    *stream = nothing;
    nothing->AddRef();
    return kcomSuccess;
  }

  std::vector<std::string> asked;

 private:
  void released(u32) override {}

  IRemoteHandler2* m_converter;
  std::vector<std::string> m_names;
};

// An access that answers the interfaces of its kind: a native file, an
// asset inside `host`, or a vault asset on `server` (and `alternate`);
// plain answers none of them.
class CLocalityAccess final : public CAssetAccessStub,
                              public INativeFileAssetAccess,
                              public IAssetAccessInAsset,
                              public IVault_StoreAssetAccess,
                              public IVault_StoreAssetAcces2 {
 public:
  enum tKind { kPlain, kNative, kInside, kVault };
  CLocalityAccess(tKind kind, IAssetAccess* host = nullptr, const char* server = nullptr,
                  const char* alternate = nullptr)
      : m_kind(kind), m_host(host), m_server(server), m_alternate(alternate) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IAssetAccess) *out = static_cast<IAssetAccess*>(this);
    if (m_kind == kNative && iid == IID_INativeFileAssetAccess) *out = static_cast<INativeFileAssetAccess*>(this);
    if (m_kind == kInside && iid == IID_IAssetAccessInAsset) *out = static_cast<IAssetAccessInAsset*>(this);
    if (m_kind == kVault && iid == IID_IVault_StoreAssetAccess) *out = static_cast<IVault_StoreAssetAccess*>(this);
    if (m_kind == kVault && m_alternate && iid == IID_IVault_StoreAssetAcces2)
      *out = static_cast<IVault_StoreAssetAcces2*>(this);
    return *out ? kcomSuccess : kcomNoInterface;
  }
  // On the test's stack.
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }
  int hasDataStream() override { return 0; }

  tResultCode getFileAssetAccess(IAssetAccess**) override { return kcomNotImplemented; }
  tResultCode getFolderStructure(tFolderStructure*) override { return kcomNotImplemented; }
  tResultCode getHostAssetAccess(IAssetAccess** out) override {
    *out = m_host;
    if (!m_host) return kcomFailure;
    m_host->AddRef();
    return kcomSuccess;
  }
  tResultCode getServerName(unsigned short** name) override { return nameOf(m_server, name); }
  tResultCode getAlternateServerName(unsigned short** name) override { return nameOf(m_alternate, name); }
  tResultCode getUserName(unsigned short**) override { return kcomNotImplemented; }
  tResultCode getAssetName(unsigned short**) override { return kcomNotImplemented; }
  tResultCode getVersion(u32*) override { return kcomNotImplemented; }
  tResultCode setServerName(unsigned short*) override { return kcomNotImplemented; }
  tResultCode setUserName(unsigned short*) override { return kcomNotImplemented; }
  tResultCode setAssetName(unsigned short*) override { return kcomNotImplemented; }
  tResultCode setVersion(u32) override { return kcomNotImplemented; }
  tResultCode getMaxVersion(u32*) override { return kcomNotImplemented; }

 private:
  static tResultCode nameOf(const char* text, unsigned short** name) {
    *name = nullptr;
    return text && CXString(text).getNewUString(name) ? kcomSuccess : kcomFailure;
  }

  tKind m_kind;
  IAssetAccess* m_host;
  const char* m_server;
  const char* m_alternate;
};

// The machine is "here".
class CHere final : public CTestCounted<IRemoteModule3> {
 public:
  CHere() : CTestCounted(IID_IRemoteModule3) {}
  tResultCode isAddressLocal(unsigned short* address, int* local) override {
    *local = CXString(address).getUTF8String() == "here";
    return kcomSuccess;
  }

 private:
  void released(u32) override {}
};

// A request of a few bytes whose size is asked only when the test lets it:
// a server reading it stops there, inside its conversion.
class CLatchedRequest final : public CTestCounted<IDataStream> {
 public:
  CLatchedRequest() : CTestCounted(IID_IDataStream) {}
  int32 getSize(u64* size) override {
    reached.set_value();
    m_open.get_future().wait();
    return m_bytes->getSize(size);
  }
  int32 setSize(u64 size) override { return m_bytes->setSize(size); }
  int32 getPos(u64* position) override { return m_bytes->getPos(position); }
  int32 setPos(u64 position) override { return m_bytes->setPos(position); }
  int32 movePos(int64 distance) override { return m_bytes->movePos(distance); }
  int32 read(void* buffer, u64 count) override { return m_bytes->read(buffer, count); }
  int32 write(const void* buffer, u64 count) override { return m_bytes->write(buffer, count); }
  int32 flush() override { return m_bytes->flush(); }

  void open() { m_open.set_value(); }
  std::promise<void> reached;

 private:
  void released(u32) override {}

  tStreamRef m_bytes = streamHolding("not a pack");
  std::promise<void> m_open;
};

// A second converter, initialised as the manager initialises its module.
CInterfacePtr<IRemoteHandler2> anotherConverter(PixelRecastWorld& world) {
  CInterfacePtr<IPlugInModule> module;
  CInterfacePtr<IRemoteHandler2> handler;
  EXPECT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_PixelRecast, IID_IPlugInModule,
                                                              reinterpret_cast<void**>(&module)));
  EXPECT_EQ(kcomSuccess, module->initialize(world.env->assetStoreMgr, nullptr));
  EXPECT_EQ(kcomSuccess, module->QueryInterface(IID_IRemoteHandler2, reinterpret_cast<void**>(&handler)));
  return handler;
}

// A record of the file `name` with its reference and caption.
void describe(PixelRecastWorld& world, const std::string& name, CRecordInformation* record) {
  std::string reference = referenceOf(world, name);
  ASSERT_EQ(kcomSuccess, record->setFieldBinaryValue(g_fidAssetReference, reference.data(), int(reference.size())));
  const CXString caption(kCaption);
  ASSERT_EQ(kcomSuccess, record->setFieldStringValue(
                             g_fidCaption, const_cast<unsigned short*>(caption.getUCharPtrReadOnlyTerminated())));
}

}  // namespace

// The reply is the converted file, over a temporary file that goes with
// the reply's last reference.
TEST(RemoteConversion, ServesTheConversionOfAFileOfThisMachine) {
  inPixelRecastWorld([](PixelRecastWorld& world) {
    world.folder.writeFile("photo.jpg", jpegFile(world, 40, 20));
    const std::vector<std::string> before = openTemporaryFiles();
    tServed served = serve(world, wireOf(requestFor(referenceOf(world, "photo.jpg"), "Format=PNG Width=50% Height=50%")));
    ASSERT_EQ(kcomSuccess, served.result) << served.error;
    const tPNGFile png = readPNG(streamBytes(served.reply));
    ASSERT_TRUE(png.read);
    EXPECT_EQ(20u, png.width);
    EXPECT_EQ(10u, png.height);
    std::vector<std::string> added;
    for (const std::string& file : openTemporaryFiles())
      if (std::find(before.begin(), before.end(), file) == before.end()) added.push_back(file);
    ASSERT_EQ(1u, added.size());
    served.reply = nullptr;
    EXPECT_FALSE(std::filesystem::exists(added[0]));
  });
}

// Each bad request fails with no reply, and the server goes on serving.
TEST(RemoteConversion, RefusesBadRequestsWithoutAReply) {
  inPixelRecastWorld([](PixelRecastWorld& world) {
    world.folder.writeFile("photo.jpg", jpegFile(world, 40, 20));
    const std::string reference = referenceOf(world, "photo.jpg");
    CInterfacePtr<IPack> list, noMessage = requestFor(reference, "Format=PNG");
    ASSERT_EQ(kcomSuccess, createPackInstance(&list));
    ASSERT_EQ(kcomSuccess, list->initList());
    ASSERT_EQ(kcomSuccess, list->appendString(CXString("Conv")));
    ASSERT_EQ(kcomSuccess, noMessage->deleteItem("Mess"_4cc));
    const struct {
      const char* what;
      tStreamRef request;
      unsigned error;
    } cases[] = {
        {"another message", wireOf(requestFor(reference, "Format=PNG", "Open"_4cc)), kParameterError},
        {"no message", wireOf(noMessage), kParameterError},
        {"bytes that are no pack", streamHolding("not a pack at all"), 0},
        {"a list pack", wireOf(list), 0},
        {"parameters that do not parse", wireOf(requestFor(reference, "JPEGQuality=11")), kParameterError},
        {"no parameters", wireOf(requestFor(reference, nullptr)), 0},
        {"a reference that resolves to nothing", wireOf(requestFor("no reference", "Format=PNG")), 0},
        {"an empty request", memoryStream(), 0},
    };
    for (const auto& c : cases) {
      const tServed served = serve(world, c.request);
      EXPECT_EQ(kcomFailure, served.result) << c.what;
      EXPECT_FALSE(served.reply) << c.what;
      if (c.error) {
        EXPECT_EQ(c.error, served.error) << c.what;
      }
    }
    const tServed other = serve(world, wireOf(requestFor(reference, "Format=PNG")), CLSID_CAssetStoreMgr);
    EXPECT_EQ(kcomFailure, other.result);
    EXPECT_FALSE(other.reply);
    EXPECT_EQ(kcomSuccess, serve(world, wireOf(requestFor(reference, "Format=PNG"))).result);
  });
}

// A converter serves one request at a time; another converter serves
// beside it.
TEST(RemoteConversion, OneConverterServesOneRequestAtATime) {
  inPixelRecastWorld([](PixelRecastWorld& world) {
    const CInterfacePtr<IRemoteHandler2> converter = world.as<IRemoteHandler2>(IID_IRemoteHandler2);
    const CInterfacePtr<IRemoteHandler2> other = anotherConverter(world);
    CLatchedRequest first, second, beside;
    auto serveOn = [](IRemoteHandler2* handler, IDataStream* request) {
      return std::async(std::launch::async, [=] {
        CInterfacePtr<IDataStream> reply;
        return handler->handleOpenDataStream(CLSID_PixelRecast, nullptr, request, 0, &reply);
      });
    };
    auto firstServed = serveOn(converter, &first);
    first.reached.get_future().wait();
    auto secondServed = serveOn(converter, &second);
    auto besideServed = serveOn(other, &beside);
    // The other converter reaches its request while the first holds its own.
    EXPECT_EQ(std::future_status::ready, beside.reached.get_future().wait_for(std::chrono::seconds(30)));
    auto secondReached = second.reached.get_future();
    EXPECT_EQ(std::future_status::timeout, secondReached.wait_for(std::chrono::milliseconds(300)));
    first.open();
    EXPECT_EQ(kcomFailure, firstServed.get());
    secondReached.wait();
    second.open();
    beside.open();
    EXPECT_EQ(kcomFailure, secondServed.get());
    EXPECT_EQ(kcomFailure, besideServed.get());
  });
}

// A Resolution below 1 takes the item's resolutions from the request, 150
// dots per inch where it has none or one that no parameter string could
// give.
TEST(RemoteConversion, AResolutionOfZeroIsTheItemsOr150) {
  inPixelRecastWorld([](PixelRecastWorld& world) {
    world.folder.writeFile("photo.jpg", jpegFile(world, 40, 20, 72));
    const std::string reference = referenceOf(world, "photo.jpg");
    const struct {
      double horizontal, vertical;  // 0: left out
      unsigned density;
    } cases[] = {{0, 0, 150},
                 {300, 0, 300},
                 {0, 96, 150},
                 {200, 240, 240},
                 {std::nan(""), 0, 150},
                 {std::numeric_limits<double>::infinity(), 240, 240},
                 {1e12, 96, 150}};
    for (const auto& c : cases) {
      const CInterfacePtr<IPack> request = requestFor(reference, "Format=JPEG Resolution=0");
      if (c.horizontal) {
        ASSERT_EQ(kcomSuccess, request->putDouble("ResH"_4cc, c.horizontal));
      }
      if (c.vertical) {
        ASSERT_EQ(kcomSuccess, request->putDouble("ResV"_4cc, c.vertical));
      }
      const tServed served = serve(world, wireOf(request));
      ASSERT_EQ(kcomSuccess, served.result) << served.error;
      const tJPEGFile jpeg = readJPEG(streamBytes(served.reply));
      ASSERT_TRUE(jpeg.read);
      EXPECT_EQ(c.density, jpeg.xDensity) << c.horizontal << " " << c.vertical;
      EXPECT_EQ(c.density, jpeg.yDensity);
    }
  });
}

// handleMessage leaves exactly the reply in the caller's stream, however
// much it held before and however large the reply.
TEST(RemoteConversion, AMessagesReplyReplacesWhatTheAnswerHeld) {
  inPixelRecastWorld([](PixelRecastWorld& world) {
    world.folder.writeFile("photo.jpg", jpegFile(world, 200, 200));
    const CInterfacePtr<IPack> request = requestFor(referenceOf(world, "photo.jpg"), "Format=TIFF");
    const tServed served = serve(world, wireOf(request));
    ASSERT_EQ(kcomSuccess, served.result) << served.error;
    const std::string expected = streamBytes(served.reply);
    ASSERT_GT(expected.size(), 100000u);
    const CInterfacePtr<IRemoteHandler> handler = world.as<IRemoteHandler>(IID_IRemoteHandler);
    const tStreamRef answer = streamHolding(std::string(expected.size() + 5000, 'x'));
    ASSERT_EQ(kcomSuccess, handler->handleMessage(CLSID_PixelRecast, nullptr, wireOf(request), answer));
    EXPECT_EQ(expected, streamBytes(answer));
    EXPECT_EQ(kcomFailure, handler->handleMessage(CLSID_PixelRecast, nullptr, memoryStream(), answer));
  });
}

// A file with a path and a native file are local; an asset inside another
// is as local as its host, at any depth; a vault asset is local when its
// server, or else its second name, is this machine; nothing else is.
TEST(RemoteConversion, AnAssetIsLocalWhenItsDataLiesOnThisMachine) {
  inPixelRecastWorld([](PixelRecastWorld& world) {
    world.folder.writeFile("photo.jpg", "x");
    const CInterfacePtr<IAssetAccess> file = world.access("photo.jpg");
    CHere here;
    CLocalityAccess plain(CLocalityAccess::kPlain), native(CLocalityAccess::kNative);
    CLocalityAccess inFile(CLocalityAccess::kInside, file), inPlain(CLocalityAccess::kInside, &plain);
    CLocalityAccess inInFile(CLocalityAccess::kInside, &inFile), orphan(CLocalityAccess::kInside);
    CLocalityAccess vaultHere(CLocalityAccess::kVault, nullptr, "here");
    CLocalityAccess vaultAway(CLocalityAccess::kVault, nullptr, "away");
    CLocalityAccess vaultAlternate(CLocalityAccess::kVault, nullptr, "away", "here");
    CLocalityAccess vaultBothAway(CLocalityAccess::kVault, nullptr, "away", "elsewhere");
    const struct {
      const char* what;
      IAssetAccess* asset;
      int local;
    } cases[] = {
        {"a file", file, 1},
        {"a native file", &native, 1},
        {"inside a file", &inFile, 1},
        {"inside an asset inside a file", &inInFile, 1},
        {"inside a plain asset", &inPlain, 0},
        {"inside no host", &orphan, 0},
        {"a vault asset here", &vaultHere, 1},
        {"a vault asset away", &vaultAway, 0},
        {"a vault asset whose second name is here", &vaultAlternate, 1},
        {"a vault asset away by both names", &vaultBothAway, 0},
        {"a plain asset", &plain, 0},
        {"no asset", nullptr, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.local, isLocalAsset(c.asset, &here)) << c.what;
    EXPECT_EQ(0, isLocalAsset(&vaultHere, nullptr)) << "no remote module to ask";
  });
}

// The client asks the servers in turn, past failing and empty replies; it
// sends the record's IPTC when StoreIPTC asks, and fails when no server
// converts or the item has no reference. The servers' errors stay theirs.
TEST(RemoteConversion, TheClientTakesTheFirstServerThatConverts) {
  inPixelRecastWorld([](PixelRecastWorld& world) {
    world.folder.writeFile("photo.jpg", jpegFile(world, 40, 20));
    CRecordInformation record({&g_fidAssetReference, &g_fidCaption});
    describe(world, "photo.jpg", &record);
    const CInterfacePtr<IRemoteHandler2> converter = world.as<IRemoteHandler2>(IID_IRemoteHandler2);
    const CInterfacePtr<IFilterMgr> filterMgr = world.env->filterMgr;

    CTestServers servers(converter, {"broken", "empty", "world", "never"});
    const tRemoteConversionHosts hosts = {world.env->assetStoreMgr, filterMgr, &servers, &servers};
    const tStreamRef output = streamHolding("old bytes");
    const int mode = uerGetMode();
    uerResetError();
    ASSERT_EQ(1, callRemoteModule(hosts, &record, CXString("Format=JPEG StoreIPTC=1"), output));
    EXPECT_EQ(0u, takeError());
    EXPECT_EQ(mode, uerGetMode());
    EXPECT_EQ((std::vector<std::string>{"broken", "empty", "world"}), servers.asked);
    const std::string jpeg = streamBytes(output);
    EXPECT_TRUE(readJPEG(jpeg).read);
    EXPECT_NE(std::string::npos, jpeg.find(kCaption));

    CTestServers none(converter, {"broken", "empty"});
    const tRemoteConversionHosts noServer = {world.env->assetStoreMgr, filterMgr, &none, &none};
    EXPECT_EQ(0, callRemoteModule(noServer, &record, CXString("Format=PNG"), output));
    EXPECT_EQ(mode, uerGetMode());
    EXPECT_EQ(jpeg, streamBytes(output)) << "an unconverted output keeps what it held";

    CRecordInformation unreferenced({&g_fidAssetReference});
    CTestServers unasked(converter, {"world"});
    const tRemoteConversionHosts hostsOfUnasked = {world.env->assetStoreMgr, filterMgr, &unasked, &unasked};
    EXPECT_EQ(0, callRemoteModule(hostsOfUnasked, &unreferenced, CXString("Format=PNG"), output));
    EXPECT_TRUE(unasked.asked.empty());
  });
}
