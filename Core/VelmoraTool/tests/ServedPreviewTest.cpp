// A preview rendered on the server, read by a client: the client's
// asset-store manager asks the served instance's manager over loopback for
// the preview of a file on the server (by its reference, or through the
// server's access to it), the server's worker pool has the tool write the
// preview pixmap file, and the client reads that file's pixels by
// rectangles through the pixmap server.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <unistd.h>

#include "CAppEnv.h"
#include "CAssetReference.h"
#include "CInterfacePtr.h"
#include "CServer.h"
#include "CVelmoraSession.h"
#include "IAssetAccess.h"
#include "IAssetStoreMgr.h"
#include "IPack.h"
#include "IPixmap.h"
#include "IRemoteAssetAccess.h"
#include "IRemoteModule.h"
#include "ServedClient.h"
#include "ServedInstance.h"

namespace fs = std::filesystem;

namespace {

constexpr char kRenderFolder[] = "/tmp";
constexpr auto kDeletionWait = std::chrono::seconds(10);
// 24-bit rectangles travel as JPEG: the sample's rectangle comes back off
// by a few levels on average, where a rectangle one pixel off is off by
// more than 20.
constexpr double kJPEGMeanError = 8;

// A sample image and its size.
struct tSample {
  std::string path;
  unsigned width = 0, height = 0;
};

// The first sample of the manifest that writeSamples wrote into `folder`.
tSample firstSample(const std::string& folder) {
  std::ifstream manifest(folder + "/manifest.tsv");
  std::string line;
  std::getline(manifest, line);
  std::istringstream fields(line);
  tSample sample;
  std::getline(fields, sample.path, '\t');
  sample.path = folder + "/" + sample.path;
  fields >> sample.width >> sample.height;
  return sample;
}

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The regular files of the render folder whose names start with `stem`.
std::set<std::string> renderedFiles(const std::string& stem) {
  std::set<std::string> found;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(kRenderFolder, error)) {
    if (entry.is_regular_file(error) && entry.path().filename().string().rfind(stem, 0) == 0)
      found.insert(entry.path().string());
  }
  return found;
}

// The pack form of the asset reference of the file `path`, made in
// `session`.
CInterfacePtr<IPack> referencePackOf(CVelmoraSession* session, const std::string& path) {
  CInterfacePtr<CAssetReference> reference;
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(1, CAssetReference::newObject(session, CXString(path.c_str()), CXString(), &reference)) << takeError();
  if (reference) {
    EXPECT_EQ(1, reference->getAsPack(&pack)) << takeError();
  }
  return pack;
}

// The rows of the rectangle as the preview file holds them: `file` is the
// whole file, its rows `rowBytes` long after the 16-byte header.
std::string fileRect(const std::string& file, unsigned depth, uint64_t rowBytes, unsigned left, unsigned top,
                     unsigned right, unsigned bottom) {
  std::string rows;
  for (unsigned y = top; y < bottom; ++y)
    rows += file.substr(16 + y * rowBytes + left * (depth / 8), pixmapRowBytes(right - left, depth));
  return rows;
}

// The mean difference of the bytes of two texts of one length.
double meanError(const std::string& expected, const std::string& read) {
  EXPECT_EQ(expected.size(), read.size());
  if (expected.size() != read.size() || read.empty()) return 256;
  double total = 0;
  for (size_t i = 0; i < read.size(); ++i) total += std::abs(int(uint8_t(read[i])) - int(uint8_t(expected[i])));
  return total / double(read.size());
}

// Checks the preview of `sample` that the server rendered into a new file
// of the render folder (one that is not among `before`), then lets it go
// (`preview` is emptied) and checks that the server deletes the file.
void expectServedPreview(CInterfacePtr<IUnknown>& preview, const tSample& sample, const std::string& stem,
                         const std::set<std::string>& before) {
  ASSERT_TRUE(preview);
  CInterfacePtr<IPixmap> pixmap;
  ASSERT_EQ(kcomSuccess, preview->QueryInterface(IID_IPixmap, reinterpret_cast<void**>(&pixmap)));
  unsigned depth = 0, width = 0, height = 0;
  ASSERT_EQ(kcomSuccess, pixmap->getInfo(&depth, &width, &height)) << takeError();
  EXPECT_EQ(24u, depth);
  ASSERT_EQ(sample.width, width);
  ASSERT_EQ(sample.height, height);

  std::set<std::string> rendered = renderedFiles(stem);
  for (const std::string& old : before) rendered.erase(old);
  ASSERT_EQ(1u, rendered.size()) << "the worker's preview file in " << kRenderFolder;
  const std::string renderedPath = *rendered.begin();
  const std::string file = fileBytes(renderedPath);
  const uint64_t rowBytes = pixmapRowBytes(width, depth);
  ASSERT_GE(file.size(), 16 + rowBytes * height);
  // A plain pixmap: no colour space.
  const uint32_t header[4] = {depth, width, height, 0};
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(header), sizeof header), file.substr(0, sizeof header));

  const struct {
    unsigned left, top, right, bottom;
  } rects[] = {{0, 0, width, 1}, {3, 2, width - 5, 9}, {width - 1, height - 1, width, height}};
  for (const auto& r : rects) {
    SCOPED_TRACE(testing::Message() << r.left << "," << r.top << " - " << r.right << "," << r.bottom);
    std::string read(pixmapRowBytes(r.right - r.left, depth) * (r.bottom - r.top), '\0');
    ASSERT_EQ(kcomSuccess,
              pixmap->getPixelsInRect(r.left, r.top, r.right, r.bottom, unsigned(read.size()), read.data()))
        << takeError();
    EXPECT_LE(meanError(fileRect(file, depth, rowBytes, r.left, r.top, r.right, r.bottom), read), kJPEGMeanError);
  }

  pixmap = nullptr;
  preview = nullptr;
  const auto giveUp = std::chrono::steady_clock::now() + kDeletionWait;
  while (fs::exists(renderedPath) && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(fs::exists(renderedPath)) << "the server kept " << renderedPath;
}

// The preview that the server makes of the asset of `reference`, asked
// for as the client's manager asks for one: none, with the error left,
// when the server refuses it.
CInterfacePtr<IUnknown> previewOfReference(IAssetStoreMgr* manager, IPack* reference) {
  CInterfacePtr<IRemoteModule6> asker;
  CInterfacePtr<IUnknown> preview;
  EXPECT_EQ(kcomSuccess, manager->QueryInterface(IID_IRemoteModule6, reinterpret_cast<void**>(&asker)));
  if (asker && comFailed(asker->getRemotePreview(reference, IID_IPixmap, &preview))) preview = nullptr;
  return preview;
}

// The same through the server's access to the asset.
CInterfacePtr<IUnknown> previewOfServedAccess(IAssetStoreMgr* manager, IPack* reference) {
  CInterfacePtr<IRemoteModule5> asker;
  CInterfacePtr<IAssetAccess> access;
  CInterfacePtr<IRemoteAssetAccess> remote;
  CInterfacePtr<IUnknown> preview;
  EXPECT_EQ(kcomSuccess, manager->QueryInterface(IID_IRemoteModule5, reinterpret_cast<void**>(&asker)));
  if (!asker || comFailed(asker->getRemoteAssetAccess(reference, &access))) return preview;
  EXPECT_EQ(kcomSuccess, access->QueryInterface(IID_IRemoteAssetAccess, reinterpret_cast<void**>(&remote)));
  if (remote && comFailed(remote->getRemotePreview(IID_IPixmap, &preview))) preview = nullptr;
  return preview;
}

}  // namespace

// The client's manager reaches the manager of the server it logged in to,
// its preferred server, and asks it for the preview of a file's reference,
// or for an access to the file and that access for its preview. Either way
// the rectangles come from the file the worker wrote, which stays until
// the client lets the preview go; a file outside the folders the server
// serves assets from is refused both ways, before anything is rendered.
TEST(ServedPreview, AClientReadsTheWorkerRenderedPreviewOfAServedFileByRectangles) {
  const ServedInstance instance;
  ASSERT_TRUE(instance.serving());
  // The installation's assets folder, the one folder a server serves
  // assets from by default.
  const std::string served = instance.writeSamples("Assets", 1), outside = instance.writeSamples("Outside", 1);
  ASSERT_FALSE(served.empty() || outside.empty());
  tSample sample = firstSample(served);
  ASSERT_TRUE(fs::exists(sample.path)) << sample.path;
  // The worker renders into the machine's shared temporary folder under the
  // asset's name: a name of this process's own keeps the previews of other
  // runs on the machine out of the count.
  const fs::path original(sample.path);
  const std::string stem = original.stem().string() + "-" + std::to_string(getpid());
  sample.path = (original.parent_path() / (stem + original.extension().string())).string();
  fs::rename(original, sample.path);
  const std::set<std::string> before = renderedFiles(stem);

  asClient(
      [&] {
        const CInterfacePtr<CServer> server = administratorConnection(instance);
        CInterfacePtr<CVelmoraSession> session;
        CInterfacePtr<CAppEnv> env;
        ASSERT_TRUE(server);
        ASSERT_EQ(1, server->getVelmoraSession(&session)) << takeError();
        ASSERT_EQ(1, session->getAppEnv(CXString(), CXString(), 0, 0, nullptr, &env)) << takeError();
        const CInterfacePtr<IPack> reference = referencePackOf(session, sample.path),
                                   refused = referencePackOf(session, firstSample(outside).path);
        ASSERT_TRUE(reference && refused);
        const struct {
          const char* road;
          CInterfacePtr<IUnknown> (*ask)(IAssetStoreMgr* manager, IPack* reference);
        } roads[] = {{"the manager's preview of a reference", previewOfReference},
                     {"a served access's preview", previewOfServedAccess}};
        for (const auto& r : roads) {
          SCOPED_TRACE(r.road);
          CInterfacePtr<IUnknown> preview = r.ask(env->assetStoreMgr, reference);
          expectServedPreview(preview, sample, stem, before);
          EXPECT_FALSE(r.ask(env->assetStoreMgr, refused));
          EXPECT_EQ(27u, takeError());
        }
        EXPECT_EQ(before, renderedFiles(stem));
        env = nullptr;
        session = nullptr;
        server->reset();
      },
      instance.root());
}
