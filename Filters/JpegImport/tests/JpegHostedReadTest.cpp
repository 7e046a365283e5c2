// The JPEG filter plug-in as the application runs it: loaded by class ID,
// initialised with a host whose format list leads to the sub-filter
// doubles (FilterTestHost.h), reading files on disk, resource forks kept
// in side files. What it hands its sub-filters takes the real road: the
// filter's own sub-filter call, the host's format list and the temporary
// assets of the host's asset-store manager.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FieldIdentifiers.h"
#include "FilterPlugInTest.h"
#include "FilterTestHost.h"
#include "IPixmap.h"
#include "RecordingAssetInformation.h"
#include "ResourceForkBuilder.h"
#include "SubFilterClassIDs.h"
#include "TestFileAsset.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "JpegTestFiles.h"

namespace {

// {2B2F4C50-C28B-11D3-8FE3-0080AD80C556}
constexpr _GUID kJpegImportClass = {0x2B2F4C50, 0xC28B, 0x11D3, {0x8F, 0xE3, 0x00, 0x80, 0xAD, 0x80, 0xC5, 0x56}};

const std::string kHeader("\x1C\x01\x3C\x00", 4);
// An IIM caption dataset; its length holds a zero byte, so the bytes are counted.
const std::string kIPTC = std::string("\x1C\x02\x78\x00\x07", 5) + "Caption";

class JpegHostedRead : public FilterPlugInTest {
 protected:
  JpegHostedRead() : FilterPlugInTest(JPEG_IMPORT_MODULE, kJpegImportClass) {}

  void SetUp() override {
    FilterPlugInTest::SetUp();
    ASSERT_TRUE(folder.ok());
    useThumbnails(0, 64, testHost.unknown());
  }
  void TearDown() override {
    FilterPlugInTest::TearDown();
    EXPECT_EQ(0u, testHost.held()) << "the filter gives its host back";
  }

  // A file named `name` in the test's folder, with a resource fork when
  // `fork` is not empty.
  std::string file(const std::string& name, const std::string& bytes, const std::string& fork = "") {
    const std::string path = folder.writeFile(name, bytes);
    if (!fork.empty()) folder.writeFile(name + ".rsrc", fork);
    return path;
  }

  tResultCode read(const std::string& path, CRecordingAssetInformation* information) {
    CTestFileAsset asset(path);
    const tResultCode result = filter->readAssetInformation(&asset, 0, information);
    EXPECT_EQ(0u, asset.held()) << "the filter gives the asset back";
    return result;
  }

  TestFolder folder;
  CFilterTestHost testHost;
};

TEST_F(JpegHostedRead, TheBlocksReachTheSubFiltersThroughTheHost) {
  const std::string exif = exifBlock({exifShort(0x0112, 1)});
  const std::string fork = rsrc_builder::forkBytes({{"ANPA", 10000, "", kIPTC + "fork"}});
  const std::string path = file("photo.jpg", JpegFile(16, 16).xmp("<one/>").exif(exif).bytes(), fork);
  CRecordingAssetInformation information(CRecordingAssetInformation::fieldsOf(filter));
  ASSERT_EQ(kcomSuccess, read(path, &information));

  const std::vector<CRecordingSubFilter::tCall> xmp = testHost.xmp().calls(), exifCalls = testHost.exif().calls(),
                                                iptc = testHost.iptc().calls();
  ASSERT_EQ(1u, xmp.size());
  EXPECT_EQ("<one/>", xmp[0].data) << "a window of exactly the segment's bytes";
  EXPECT_FALSE(xmp[0].fork);
  EXPECT_EQ(0, xmp[0].write);
  ASSERT_EQ(1u, exifCalls.size());
  EXPECT_EQ(exif, exifCalls[0].data);
  ASSERT_EQ(1u, iptc.size());
  EXPECT_EQ(kHeader + kIPTC + "fork", iptc[0].data) << "the fork's IPTC behind the envelope header";
  EXPECT_EQ(fork, iptc[0].fork.value_or("<none>")) << "the file's fork goes with it";
  EXPECT_EQ(3u, testHost.temporaryAssets());
  EXPECT_EQ("JPEG Image", information.text(g_fidFileFormat));
  EXPECT_TRUE(information.pixmap(g_fidThumbnail));
}

TEST_F(JpegHostedRead, AMissingOrFailingSubFilterChangesNothingElse) {
  const std::string path = file("photo.jpg", JpegFile(32, 16)
                                                 .jfif(1, 32, 32)
                                                 .xmp("<x/>")
                                                 .exif(exifBlock({exifXPText(0x9C9B, u"Title")}))
                                                 .comment(kIPTC)
                                                 .bytes());
  CRecordingAssetInformation served(CRecordingAssetInformation::fieldsOf(filter));
  ASSERT_EQ(kcomSuccess, read(path, &served));

  testHost.remove(CLSID_XMPFilter);
  testHost.exif().answer = kcomFailure;
  testHost.iptc().answer = kcomNotImplemented;
  CRecordingAssetInformation unserved(CRecordingAssetInformation::fieldsOf(filter));
  ASSERT_EQ(kcomSuccess, read(path, &unserved));
  EXPECT_EQ(1u, testHost.xmp().calls().size()) << "only the first read reached the XMP filter";
  EXPECT_EQ(2u, testHost.exif().calls().size());
  EXPECT_EQ(2u, testHost.iptc().calls().size());
  EXPECT_EQ(served.count(), unserved.count());
  EXPECT_EQ(served.setCalls(), unserved.setCalls()) << "the same fields in the same order";
  EXPECT_EQ("Title", unserved.text(g_fidTitle));
  EXPECT_DOUBLE_EQ(1.0, unserved.real(g_fidWidth));
}

TEST_F(JpegHostedRead, OnlyTheServedPreviewsOpenTheFile) {
  CTestFileAsset asset(file("photo.jpg", JpegFile(32, 16).bytes()));
  void* out = nullptr;
  EXPECT_EQ(kcomNotImplemented, filter->getPreview(&asset, 0, IID_IPixmapOperations, 0, 0, &out));
  EXPECT_EQ(nullptr, out);
  EXPECT_EQ(0u, asset.dataStreamOpens());
  ASSERT_EQ(kcomSuccess, filter->getPreview(&asset, 0, IID_IPixmap, 0, 0, &out));
  EXPECT_LT(0u, asset.dataStreamOpens());
  static_cast<IPixmap*>(out)->Release();
}

}  // namespace
