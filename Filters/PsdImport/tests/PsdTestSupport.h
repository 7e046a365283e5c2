// What the Photoshop tests share: an asset over a document's data fork
// (and, for old documents, a resource fork), the description made from it,
// and the pixels of a pixmap as bytes.

#ifndef PSD_IMPORT_TESTS_PSD_TEST_SUPPORT_H
#define PSD_IMPORT_TESTS_PSD_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "AssetAccessStub.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "PhotoshopInfo.h"
#include "PhotoshopPixmap.h"
#include "TestUnknown.h"
#include "comsComponentsFactory.h"

// An asset whose data fork holds `data` and whose resource fork, when
// given, holds `fork`; each open gives a new memory stream.
class CPsdAsset final : public CTestCounted<CAssetAccessStub> {
 public:
  explicit CPsdAsset(std::string data, std::optional<std::string> fork = {})
      : CTestCounted(IID_IUnknown), m_data(std::move(data)), m_fork(std::move(fork)) {}

  int hasDataStream() override { return 1; }
  tResultCode getDataStream(int, IDataStream** out) override { return streamOf(m_data, out); }
  tResultCode getRsrcStream(int, IDataStream** out) override {
    *out = nullptr;
    return m_fork ? streamOf(*m_fork, out) : kcomFailure;
  }

 private:
  static tResultCode streamOf(const std::string& bytes, IDataStream** out) {
    if (createMemoryStreamInstance(out) != kcomSuccess) return kcomFailure;
    if ((*out)->write(bytes.data(), bytes.size()) != kcomSuccess) return kcomFailure;
    return (*out)->setPos(0);
  }
  void released(u32) override {}

  std::string m_data;
  std::optional<std::string> m_fork;
};

// A document's asset and its description, released when the test ends.
struct tDescribed {
  explicit tDescribed(std::string data, std::optional<std::string> fork = {}, u32 formatIndex = 0)
      : asset(std::move(data), std::move(fork)) {
    quickTestResult = quickTest(&asset, formatIndex, 0, &info);
    if (quickTestResult == kcomSuccess) informationResult = getInformation(&info);
  }
  ~tDescribed() { closePhotoshopInfo(&info); }
  tDescribed(const tDescribed&) = delete;
  tDescribed& operator=(const tDescribed&) = delete;

  bool ok() const { return quickTestResult == kcomSuccess && informationResult == kcomSuccess; }

  CPsdAsset asset;
  tPhotoshopInfo info;
  tResultCode quickTestResult = kcomFailure;
  tResultCode informationResult = kcomFailure;
};

// The rectangle's pixels of any of the pixmap interfaces, empty on failure.
template <class Pixmap>
std::vector<u8> pixelsOf(Pixmap* pixmap, unsigned bits, unsigned left, unsigned top, unsigned right, unsigned bottom) {
  std::vector<u8> pixels(size_t(pixmapRowBytes(right - left, bits) * (bottom - top)) + 1);
  if (pixmap->getPixelsInRect(left, top, right, bottom, unsigned(pixels.size()), pixels.data()) != kcomSuccess) {
    return {};
  }
  pixels.pop_back();
  return pixels;
}

enum tForm { kPlain, kColorManaged };

struct tMerged {
  bool created = false;
  unsigned bits = 0, width = 0, height = 0;
  tICCColorSpace colorSpace = 0;
  std::vector<u8> pixels;
};

// The whole merged image of a file through one of the two forms: the
// IPixmap of CPhotoshopPixmap, or the IICCPixmap of CPSColorSyncPixmap.
inline tMerged readMerged(const std::string& file, u32 formatIndex, tForm form) {
  tDescribed described(file, {}, formatIndex);
  tMerged merged;
  EXPECT_TRUE(described.ok());
  if (form == kPlain) {
    CInterfacePtr<IPixmap> pixmap;
    if (CPhotoshopPixmap::createPixmap(described.info, 0, &pixmap) != kcomSuccess) return merged;
    merged.created = pixmap->getInfo(&merged.bits, &merged.width, &merged.height) == kcomSuccess;
    merged.pixels = pixelsOf(static_cast<IPixmap*>(pixmap), merged.bits, 0, 0, merged.width, merged.height);
    return merged;
  }
  void* out = nullptr;
  if (CPSColorSyncPixmap::createPixmap(described.info, &out) != kcomSuccess) return merged;
  CInterfacePtr<IColorSyncPixmap> colorSync;
  colorSync = static_cast<IColorSyncPixmap*>(out);
  static_cast<IColorSyncPixmap*>(out)->Release();
  CInterfacePtr<IICCPixmap> icc;
  EXPECT_EQ(kcomSuccess, colorSync->QueryInterface(IID_IICCPixmap, reinterpret_cast<void**>(&icc)));
  merged.created = icc->getInfo(&merged.bits, &merged.width, &merged.height, &merged.colorSpace) == kcomSuccess;
  merged.pixels = pixelsOf(static_cast<IICCPixmap*>(icc), merged.bits, 0, 0, merged.width, merged.height);
  return merged;
}

inline std::vector<u8> bytesOf(const std::string& text) { return std::vector<u8>(text.begin(), text.end()); }

#endif  // PSD_IMPORT_TESTS_PSD_TEST_SUPPORT_H
