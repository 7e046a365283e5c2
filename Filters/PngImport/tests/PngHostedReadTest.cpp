// The PNG filter plug-in as the application runs it: loaded by class ID,
// initialised with a host whose format list leads to the sub-filter
// doubles (FilterTestHost.h), reading a file on disk whose resource fork
// lies in its side file. The packet of the file, the fork's XMP resource
// and its IPTC take the real road to the doubles: the filter's sub-filter
// calls, the host's format list and its temporary assets.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FieldIdentifiers.h"
#include "FilterPlugInTest.h"
#include "FilterTestHost.h"
#include "PngTestFiles.h"
#include "RecordingAssetInformation.h"
#include "ResourceForkBuilder.h"
#include "TestFileAsset.h"
#include "TestFolder.h"
#include "TestPaths.h"

namespace {

using png_files::image;
using png_files::iTXt;

// {FF23B391-3671-11D6-B624-0050BAEBA6C7}
constexpr _GUID kPngClass = {0xFF23B391, 0x3671, 0x11D6, {0xB6, 0x24, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

class PngHostedRead : public FilterPlugInTest {
 protected:
  PngHostedRead() : FilterPlugInTest(PNG_IMPORT_MODULE, kPngClass) {}
};

TEST_F(PngHostedRead, TheFileAndItsForkReachTheSubFiltersThroughTheHost) {
  CFilterTestHost testHost;
  useThumbnails(0, 64, testHost.unknown());
  TestFolder folder;
  ASSERT_TRUE(folder.ok());
  const std::string packet = "<x:xmpmeta>\n<rdf:RDF/>\n</x:xmpmeta>";
  const std::string iptc("\x1C\x02\x78\x00\x07" "Caption", 12);
  const std::string path = folder.writeFile("screen.png", image(2, 2, {iTXt("XML:com.adobe.xmp", packet)}));
  folder.writeFile("screen.png.rsrc", rsrc_builder::forkBytes({{"8BIM", 2, "XMP", "<fork/>"},
                                                                {"STR ", 0, "", "\x06" "Editor"},
                                                                {"ANPA", 10000, "", iptc}}));
  CTestFileAsset asset(path);
  CRecordingAssetInformation information(CRecordingAssetInformation::fieldsOf(filter));
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(&asset, 0, &information));

  const std::vector<CRecordingSubFilter::tCall> xmp = testHost.xmp().calls(), iptcCalls = testHost.iptc().calls();
  ASSERT_EQ(2u, xmp.size());
  EXPECT_EQ(packet, xmp[0].data) << "the packet as it stands in the file";
  EXPECT_EQ("<fork/>", xmp[1].data) << "then the fork's resource";
  ASSERT_EQ(1u, iptcCalls.size());
  EXPECT_EQ(std::string("\x1C\x01\x3C\x00", 4) + iptc, iptcCalls[0].data);
  EXPECT_TRUE(testHost.exif().calls().empty());
  EXPECT_EQ("Editor", information.text(g_fidCreatingSoftware)) << "the fork's 'STR ' 0";
  EXPECT_EQ("PNG Image", information.text(g_fidFileFormat));
  EXPECT_EQ(0u, asset.held());
  filter = nullptr;
  EXPECT_EQ(0u, testHost.held()) << "the filter gives its host back";
}

}  // namespace
