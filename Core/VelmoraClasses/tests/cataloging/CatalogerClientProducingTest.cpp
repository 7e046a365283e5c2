// The worker commands that produce assets, in this process over the test
// asset store (AssetTestSupport.h): file conversions with their versions
// through the converter of the tests, preview pixmap files from the
// previews of the filter manager double, the converter lookup by name, and
// what becomes of a produced file that cannot be reported. Tool mode is
// read from the captured output, worker mode from the frames of a parent
// channel of the test. Each case runs in a child process of its own, which
// is the command-line tool unless the case says otherwise.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "CCatalogerClient.h"
#include "CVelmoraSession.h"
#include "ChildProcess.h"
#include "IAssetConvert.h"
#include "IPixmap.h"
#include "TestErrors.h"
#include "cataloging/WorkerClientProcess.h"
#include "items/AssetTestSupport.h"
#include "updProductInfo.h"

namespace {

constexpr unsigned kUnrecognisedPreview = 28;
constexpr unsigned kNoSuchModule = 265;

// {5E0C1F42-7A31-4C5B-9D08-2B61E4A7C3F5}: the converter of the tests.
constexpr _GUID kConverterID = {0x5E0C1F42, 0x7A31, 0x4C5B, {0x9D, 0x08, 0x2B, 0x61, 0xE4, 0xA7, 0xC3, 0xF5}};
// {0B7E2D11-93C4-4F6A-8E25-7C1D90A4B3E6}: installed nowhere.
constexpr _GUID kMissingModuleID = {0x0B7E2D11, 0x93C4, 0x4F6A, {0x8E, 0x25, 0x7C, 0x1D, 0x90, 0xA4, 0xB3, 0xE6}};
// {1A2B3C4D-0001-4000-8000-000000000001}: the filter whose preview the
// filter manager double hands out.
constexpr _GUID kPreviewFilter = {0x1A2B3C4D, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 1}};

void recordProduct(const char* name) {
  tProductInfo info{};
  strncpy(info.productName, name, sizeof info.productName - 1);
  info.productKind = kupdKindDesktopClient;
  info.isAnyClient = 1;
  ASSERT_EQ(1, updSetInfo(&info));
}

std::string contentsOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The store's copy processor as the converter of the tests: it also
// records the version of `watched` in use (0: the newest) and then runs
// `afterCopy`, and fails when `fails` is set.
class TestConverter : public TestStoreModule {
 public:
  explicit TestConverter(TestAssetStore* store)
      : TestStoreModule(store, kCopyProcessor, "Test Converter"), m_store(store) {
    answersConvert2 = true;
  }
  tResultCode convertAssetInContainer(IAssetAccess* asset, IAssetInformation* info, unsigned short* parameters,
                                      IAssetAccess* container, IAssetAccess** converted) override {
    {
      std::lock_guard<std::mutex> guard(m_store->lock);
      versionsInUse.push_back(m_store->inUse[watched]);
    }
    if (fails) return kcomFailure;
    const tResultCode result = TestStoreModule::convertAssetInContainer(asset, info, parameters, container, converted);
    if (afterCopy) afterCopy();
    return result;
  }

  std::string watched;
  std::vector<u32> versionsInUse;
  bool fails = false;
  std::function<void()> afterCopy;

 private:
  TestAssetStore* const m_store;
};

// A preview whose row y holds the bytes 16 y + 1, 16 y + 2, ...; answering
// `kind`, which is IID_IPixmap, IID_IICCPixmap or neither.
template <class Pixmap>
class TestPreview : public CStackCounted<Pixmap> {
 public:
  TestPreview(const _GUID& kind, unsigned bits, unsigned width, unsigned height)
      : CStackCounted<Pixmap>(kind), m_bits(bits), m_width(width), m_height(height) {}

  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned size,
                              void* buffer) override {
    const u64 rowBytes = pixmapRowBytes(right - left, m_bits);
    if (right > m_width || bottom > m_height || bottom != top + 1 || size < rowBytes) return kcomFailure;
    if (duringRead) duringRead();
    for (u64 index = 0; index < rowBytes; ++index)
      static_cast<unsigned char*>(buffer)[index] = u8(16 * top + index + 1);
    return kcomSuccess;
  }
  tResultCode info(unsigned* bits, unsigned* width, unsigned* height) {
    *bits = m_bits;
    *width = m_width;
    *height = m_height;
    return kcomSuccess;
  }

  std::function<void()> duringRead;

 private:
  const unsigned m_bits, m_width, m_height;
};

class PlainPreview : public TestPreview<IPixmap> {
 public:
  using TestPreview::TestPreview;
  tResultCode getInfo(unsigned* bits, unsigned* width, unsigned* height) override { return info(bits, width, height); }
  tResultCode getQuality(int*) override { return kcomFailure; }
  tResultCode setQuality(int) override { return kcomFailure; }
};

class ProfiledPreview : public TestPreview<IICCPixmap> {
 public:
  ProfiledPreview(unsigned bits, unsigned width, unsigned height, tICCColorSpace space, std::string profile)
      : TestPreview(IID_IICCPixmap, bits, width, height), m_space(space), m_profile(std::move(profile)) {}
  tResultCode getProfileSize(unsigned* size) override {
    *size = unsigned(m_profile.size());
    return kcomSuccess;
  }
  tResultCode getProfileData(void* buffer, unsigned size) override {
    memcpy(buffer, m_profile.data(), std::min<size_t>(size, m_profile.size()));
    return kcomSuccess;
  }
  tResultCode getProfileDataPtr(const unsigned char**) override { return kcomFailure; }
  tResultCode releaseProfileDataPtr() override { return kcomFailure; }
  tResultCode getInfo(unsigned* bits, unsigned* width, unsigned* height, tICCColorSpace* space) override {
    *space = m_space;
    return info(bits, width, height);
  }

 private:
  const tICCColorSpace m_space;
  const std::string m_profile;
};

// The asset world with the converter of the tests, whose sets the local
// session has as well, and whose local environments go before the managers.
struct ClientWorld : AssetWorld {
  ClientWorld() {
    managers.manager.modules.add(kConverterID, &converter);
    library.localOptions.tree = photosSetTree();
    folder.makeFolder("out");
    photo = folder.writeFile("photo.tif", "tiff");
    converter.watched = photo;
  }
  ~ClientWorld() {
    CInterfacePtr<CVelmoraSession> local;
    if (CVelmoraSession::getLocalVelmoraSession(&local)) local->clearAllAppEnvs();
  }
  // The preview of the test filter that the filter manager hands out.
  void offer(IUnknown* preview) { managers.manager.filters.previews.push_back({kPreviewFilter, preview}); }

  TestConverter converter{&store};
  std::string photo;
};

void inWorld(const char* product, const std::function<void(ClientWorld&)>& body) {
  inChildProcess([&] {
    ClientWorld world;
    ASSERT_TRUE(world.session);
    // After the library's start, which records the test program's.
    recordProduct(product);
    body(world);
  });
}

std::string converted(ClientWorld& world) { return world.folder.path("out/photo.tif.converted"); }

}  // namespace

TEST(CatalogerClientProducing, FileConversionsUseTheAskedVersionAndGoBackToTheKeptOne) {
  struct {
    u32 version;
    u32 versions;   // 0: the file keeps none
    u32 converted;  // the version in use while converting, 0 the newest
  } const cases[] = {{0, 5, 0}, {CCatalogerClient::kccCurrentVersion, 5, 0}, {3, 5, 3}, {3, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.version << " of " << c.versions);
    inWorld("VelmoraTool", [&](ClientWorld& world) {
      if (c.versions) world.store.addVersions("photo.tif", c.versions);
      CCatalogerClient client;
      testing::internal::CaptureStdout();
      const int done =
          client.convertAsset(CXString("Photos"), CXString(world.photo.c_str()),
                              CXString(world.folder.path("out").c_str()), CXString("q=1"), kConverterID, c.version);
      const std::string out = testing::internal::GetCapturedStdout();
      ASSERT_EQ(1, done) << takeError();
      EXPECT_EQ("V\t" + world.photo + "\t" + converted(world) + "\n", out);
      EXPECT_EQ("tiff", contentsOf(converted(world)));
      EXPECT_EQ(std::vector<u32>{c.converted}, world.converter.versionsInUse);
      std::lock_guard<std::mutex> guard(world.store.lock);
      EXPECT_NE(3u, world.store.inUse[world.photo]) << "the kept version is in use again";
    });
  }

  // A failed conversion of version 3 goes back as well, and prints the
  // source's error line.
  inWorld("VelmoraTool", [](ClientWorld& world) {
    world.store.addVersions("photo.tif", 5);
    world.converter.fails = true;
    CCatalogerClient client;
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, client.convertAsset(CXString("Photos"), CXString(world.photo.c_str()),
                                     CXString(world.folder.path("out").c_str()), CXString(), kConverterID, 3));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(0u, out.rfind("E\t" + world.photo + "\t", 0)) << out;
    EXPECT_EQ(std::vector<u32>{3}, world.converter.versionsInUse);
    takeError();
    std::lock_guard<std::mutex> guard(world.store.lock);
    EXPECT_NE(3u, world.store.inUse[world.photo]);
  });
}

TEST(CatalogerClientProducing, AWorkerReportsTheConvertedFileAsOneUTF8TextWithItsNul) {
  inWorld("VelmoraTool", [](ClientWorld& world) {
    const std::string folder = world.folder.makeFolder("Zielordner-\xC3\xBC");
    tInProcessWorker worker;
    ASSERT_EQ(1, worker.client.convertAsset(CXString("Photos"), CXString(world.photo.c_str()), CXString(folder.c_str()),
                                            CXString(), kConverterID, 0))
        << takeError();
    EXPECT_EQ(u32(kConvertingFile), worker.reply().command);
    const tFrame result = worker.reply();
    EXPECT_EQ(u32(kProgressing), result.command);
    const std::string expected = folder + "/photo.tif.converted";
    EXPECT_EQ(std::vector<unsigned char>(expected.c_str(), expected.c_str() + expected.size() + 1), result.payload);
  });
}

// The parent goes while the file is converted: the worker cannot tell it
// of the file, so the file goes as well and the request fails.
TEST(CatalogerClientProducing, AConversionThatCannotBeReportedLeavesNoFileInTheWorker) {
  inWorld("VelmoraTool", [](ClientWorld& world) {
    tInProcessWorker worker;
    world.converter.afterCopy = [&] { worker.parent.destroy(); };
    EXPECT_EQ(0, worker.client.convertAsset(CXString("Photos"), CXString(world.photo.c_str()),
                                            CXString(world.folder.path("out").c_str()), CXString(), kConverterID, 0));
    takeError();
    EXPECT_EQ(std::vector<u32>{0}, world.converter.versionsInUse) << "the conversion ran";
    EXPECT_FALSE(std::filesystem::exists(converted(world)));
  });
}

TEST(CatalogerClientProducing, PreviewFilesHoldTheHeaderTheRowsAndTheProfileByteForByte) {
  auto header = [](u32 bits, u32 width, u32 height, u32 space) {
    const u32 values[4] = {bits, width, height, space};
    return std::string(reinterpret_cast<const char*>(values), sizeof values);
  };
  struct tPreviewCase {
    const char* name;
    IUnknown* preview;
    std::string file;
  };
  PlainPreview eightBit(IID_IPixmap, 8, 3, 2);
  PlainPreview oneBit(IID_IPixmap, 1, 9, 1);
  ProfiledPreview profiled(24, 1, 2, 6, "PROFILE");
  PlainPreview neither(IID_IUnknown, 8, 3, 2);
  const tPreviewCase previews[] = {
      {"8-bit plain 3 x 2", &eightBit, header(8, 3, 2, 0) + "\x01\x02\x03\x11\x12\x13"},
      {"1-bit plain 9 x 1", &oneBit, header(1, 9, 1, 0) + "\x01\x02"},
      {"ICC 24-bit 1 x 2 with a profile", &profiled, header(24, 1, 2, 6) + "\x01\x02\x03\x11\x12\x13" + "PROFILE"},
      {"neither kind", &neither, ""},
  };
  for (const tPreviewCase& c : previews) {
    SCOPED_TRACE(c.name);
    inWorld("VelmoraTool", [&](ClientWorld& world) {
      world.offer(c.preview);
      const std::string file = world.folder.path("out/photo.tif");
      CCatalogerClient client;
      testing::internal::CaptureStdout();
      const int done = client.getAssetPixmap(CXString(world.photo.c_str()), CXString(world.folder.path("out").c_str()),
                                             kPreviewFilter, 0);
      const std::string out = testing::internal::GetCapturedStdout();
      if (c.file.empty()) {
        EXPECT_EQ(0, done);
        EXPECT_EQ(kUnrecognisedPreview, takeError());
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_EQ(0u, out.rfind("E\t" + world.photo + "\t", 0)) << out;
        return;
      }
      ASSERT_EQ(1, done) << takeError();
      EXPECT_EQ("V\t" + world.photo + "\t" + file + "\n", out);
      EXPECT_EQ(c.file, contentsOf(file));
    });
  }
}

// A preview file that the parent is never told of goes in a worker, and
// stays in the desktop client, which can show it to its user.
TEST(CatalogerClientProducing, APreviewThatCannotBeReportedGoesUnlessThisIsTheDesktopClient) {
  for (const auto& [product, stays] : {std::pair<const char*, bool>{"VelmoraTool", false}, {"Velmora", true}}) {
    SCOPED_TRACE(product);
    inWorld(product, [&, stays = stays](ClientWorld& world) {
      tInProcessWorker worker;
      PlainPreview preview(IID_IPixmap, 8, 3, 2);
      preview.duringRead = [&] { worker.parent.destroy(); };
      world.offer(&preview);
      EXPECT_EQ(0, worker.client.getAssetPixmap(CXString(world.photo.c_str()),
                                                CXString(world.folder.path("out").c_str()), kPreviewFilter, 0));
      takeError();
      EXPECT_EQ(stays, std::filesystem::exists(world.folder.path("out/photo.tif")));
    });
  }
}

TEST(CatalogerClientProducing, ConverterModulesAreFoundByTheirClassIDTextOrTheirExactName) {
  inWorld("VelmoraTool", [](ClientWorld& world) {
    const std::string converterText = CXString(kConverterID).getUTF8String();
    const std::string missingText = CXString(kMissingModuleID).getUTF8String();
    struct {
      std::string name;
      bool found;
    } const cases[] = {{converterText, true},     {"Test Converter", true}, {"test converter", false},
                       {"TEST CONVERTER", false}, {"Nothing", false},       {missingText, false}};
    CCatalogerClient client;
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      _GUID id{};
      EXPECT_EQ(c.found ? 1 : 0, client.findConverterModule(CXString("Photos"), -1, c.name.c_str(), &id));
      EXPECT_EQ(c.found ? 0u : kNoSuchModule, takeError());
      if (c.found) {
        EXPECT_TRUE(id == kConverterID);
      }
    }
  });
}
