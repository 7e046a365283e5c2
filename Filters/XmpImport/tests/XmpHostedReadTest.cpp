// The XMP filter plug-in reading a side-car on disk into an information
// whose stores into string-enumeration fields fail, as the asset tag
// refuses a text that names no value of a catalog's enumeration. Only the
// last such field read decides: when its store fails, the special readers
// are skipped and the read fails, though every other field is read and
// the packet kept.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FieldIdentifiers.h"
#include "RecordingAssetInformation.h"
#include "TestFileAsset.h"
#include "TestFolder.h"
#include "XmpPlugInFixture.h"
#include "XmpTestPackets.h"

namespace {

class XmpHostedRead : public XmpPlugInFixture {};

TEST_F(XmpHostedRead, OnlyAFailedStoreOfTheLastEnumerationSkipsTheSpecialReaders) {
  TestFolder folder;
  ASSERT_TRUE(folder.ok());
  CTestFileAsset asset(folder.writeFile(
      "side.xmp",
      xmpTestPacket("<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Sea</rdf:li></rdf:Alt></dc:title>"
                    "<xmp:Rating>4</xmp:Rating><photoshop:Urgency>2</photoshop:Urgency>"
                    "<xmp:Label>#00FF00</xmp:Label><tiff:Make>Velmora</tiff:Make>"
                    "<exif:Flash rdf:parseType=\"Resource\"><exif:Fired>True</exif:Fired></exif:Flash>"
                    "<xmpTPg:Fonts><rdf:Bag><rdf:li rdf:parseType=\"Resource\"><stFnt:fontFamily>Serif"
                    "</stFnt:fontFamily></rdf:li></rdf:Bag></xmpTPg:Fonts>")));
  const CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
  CRecordingAssetInformation accepting(fields);
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(&asset, 0, &accepting));
  EXPECT_EQ("Flash fired", accepting.text(g_fidFlashMode));

  const struct {
    const char* what;
    std::vector<const _GUID*> failing;
    tResultCode result;
    bool specialReaders;
  } cases[] = {
      {"urgency and rating", {&g_fidUrgency, &g_fidRating}, kcomSuccess, true},
      {"the label, read last", {&g_fidLabel}, kcomFailure, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CRecordingAssetInformation refusing(fields);
    for (const _GUID* field : c.failing) refusing.failStores(*field);
    EXPECT_EQ(c.result, filter->readAssetInformation(&asset, 0, &refusing));
    for (const _GUID* field : c.failing) EXPECT_FALSE(refusing.has(*field));
    EXPECT_EQ("Sea", refusing.text(g_fidTitle));
    EXPECT_EQ("Velmora", refusing.text(g_fidCameraManufacturer));
    EXPECT_EQ(accepting.text(g_fidXMPMetaData), refusing.text(g_fidXMPMetaData)) << "the packet is kept";
    EXPECT_EQ(c.specialReaders, refusing.has(g_fidFlashMode));
    EXPECT_EQ(c.specialReaders, refusing.has(g_fidFontNames));
    EXPECT_EQ(accepting.count() - c.failing.size() - (c.specialReaders ? 0 : 2), refusing.count());
  }
  EXPECT_EQ(0u, asset.held());
}

}  // namespace
