// Writing back into JPEG files: the IPTC, XMP and EXIF values and the
// Photoshop URL replace their segments, the scan data stay byte for byte
// and decode to the same pixels, and nothing reaches the file unless every
// step succeeded. The filter's class is compiled into the program over
// real files; the XMP and IPTC sub-filters answer with bytes the test
// chooses (ScriptedSubFilters.h), while EXIF goes through the real TIFF
// filter of the built TiffImport module, found through a host's filter
// manager.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "AssetAccessStub.h"
#include "CInterfacePtr.h"
#include "CMemoryAssetInformation.h"
#include "COrvanCOM.h"
#include "FieldIdentifiers.h"
#include "FilterMgrStub.h"
#include "IDataStream.h"
#include "IFilterMgr.h"
#include "IPlugInModule.h"
#include "InstalledLocales.h"
#include "JPEGTestData.h"
#include "JpegImport.h"
#include "JpegTestFiles.h"
#include "OptionsDouble.h"
#include "PhotoshopResourcesBuilder.h"
#include "RasterFilterOptions.h"
#include "ScriptedSubFilters.h"
#include "SubFilterClassIDs.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "TestUnknown.h"
#include "WriteBackFileAsset.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "osFileSpec.h"
#include "uStringUtils.h"

namespace {

using psd_builder::record;

const std::string kHeader("\x1C\x01\x3C\x00", 4);
const std::string kIPTC(
    "\x1C\x02\x78\x00\x07"
    "Caption",
    12);
const std::string kNewIPTC(
    "\x1C\x02\x78\x00\x0B"
    "New caption",
    16);
const std::string kXMPIdentifier("http://ns.adobe.com/xap/1.0/\0", 29);
const std::string kXMP = "<x:xmpmeta>old</x:xmpmeta>";
const std::string kNewXMP = "<x:xmpmeta>new</x:xmpmeta>";

// The host's filter manager: it hands out the TIFF filter of the built
// module when `withTIFFFilter` is set, and offers nothing else.
class CTIFFFilterMgr final : public CTestCounted<CFilterMgrStub> {
 public:
  CTIFFFilterMgr() : CTestCounted(IID_IFilterMgr) {}

  tResultCode getFilterModuleByClassID(_GUID classID, IPlugInModule** module) override {
    *module = nullptr;
    if (!withTIFFFilter || classID != CLSID_TiffImport) return kcomFailure;
    return comGetFramework()->CoCreateInstance(classID, IID_IPlugInModule, reinterpret_cast<void**>(module));
  }

  bool withTIFFFilter = true;

 private:
  void released(u32) override {}
};

typedef CScriptedSubFilters<CJpegImport> CScriptedJpegImport;

// The segments in front of the first scan, as marker and payload.
std::vector<std::pair<u8, std::string>> segmentsOf(const std::string& jpeg) {
  std::vector<std::pair<u8, std::string>> found;
  size_t at = 2;
  while (at + 4 <= jpeg.size() && u8(jpeg[at]) == 0xFF && u8(jpeg[at + 1]) != 0xDA) {
    const size_t length = size_t(u8(jpeg[at + 2])) << 8 | u8(jpeg[at + 3]);
    found.push_back({u8(jpeg[at + 1]), jpeg.substr(at + 4, length - 2)});
    at += 2 + length;
  }
  return found;
}

// The payloads of the segments of `marker` that begin with `signature`.
std::vector<std::string> payloadsOf(const std::string& jpeg, u8 marker, const std::string& signature) {
  std::vector<std::string> found;
  for (const auto& [code, payload] : segmentsOf(jpeg)) {
    if (code == marker && payload.compare(0, signature.size(), signature) == 0) found.push_back(payload);
  }
  return found;
}

// From the first start-of-scan to the end: what a write-back never changes.
std::string scanData(const std::string& jpeg) {
  const std::vector<size_t> scans = markerOffsets(jpeg, 0xDA);
  return scans.empty() ? std::string() : jpeg.substr(scans.front());
}

class JpegWriteBack : public InstalledLocales {
 protected:
  void SetUp() override {
    InstalledLocales::SetUp();
    ASSERT_EQ(1, xStringInit());
    const osFileSpec components(ORVANCOMPONENTS_MODULE_PATH);
    ASSERT_EQ(1, comregRegisterModule(&components));
    const osFileSpec tiff(TIFF_IMPORT_MODULE);
    ASSERT_EQ(1, comregRegisterModule(&tiff));
    filter = new CScriptedJpegImport;
    ASSERT_EQ(kcomSuccess, filter->initialize(&manager, &options));
    freshInformation();
  }
  void TearDown() override {
    filter->ExternalRelease();
    information = nullptr;
    xStringExit();
    InstalledLocales::TearDown();
  }

  // An information that takes the URL and the exposure time, without values.
  void freshInformation() {
    CStdSet<_GUID> fields;
    fields.add(g_fidImageURL);
    fields.add(g_fidExposureTime);
    information = nullptr;
    ASSERT_EQ(1, CMemoryAssetInformation::newObject(fields, &information));
  }

  std::string path() const { return folder.path("written.jpg"); }

  void setURL(const char* url) {
    unsigned short* text = nullptr;
    ASSERT_EQ(0, uStringNewFromCharString(url, &text));
    EXPECT_EQ(kcomSuccess, information->setFieldStringValue(g_fidImageURL, text));
    uStringDispose(text);
  }

  // What the filter's own reading hands the sub-filter `name` from `jpeg`;
  // "<none>" when it makes no call.
  std::string readBack(const std::string& jpeg, const std::string& name) {
    CScriptedJpegImport* const reader = new CScriptedJpegImport;
    CFileAsset asset(path() + ".read", jpeg);
    CInterfacePtr<IAssetInformation> read;
    EXPECT_EQ(1, CMemoryAssetInformation::newObject(CStdSet<_GUID>(), &read));
    EXPECT_EQ(kcomSuccess, reader->readAssetInformation(&asset, 0, read));
    const auto calls = reader->callsTo(name);
    reader->ExternalRelease();
    return calls.size() == 1 ? calls[0].bytes : "<none>";
  }

  // Expects `written` to be a valid JPEG with the scan and pixels of
  // `original`.
  void expectSameImage(const std::string& original, const CFileAsset& asset) {
    const std::string written = asset.bytes();
    EXPECT_EQ(scanData(original), scanData(written));
    EXPECT_EQ(referenceRows(original, 1), referenceRows(written, 1));
    // jpeginfo ends its line with OK, or with WARNING or ERROR and why.
    const std::string report = commandOutput(std::string(JPEGINFO_PROGRAM) + " -c '" + asset.path + "' 2>&1");
    EXPECT_EQ(report.find_last_not_of(" \n") - 1, report.rfind("OK")) << report;
  }

  CTIFFFilterMgr manager;
  COptionsDouble options;
  CScriptedJpegImport* filter = nullptr;
  CInterfacePtr<IAssetInformation> information;
  // The written files, private to the test: other test processes may run the same test.
  TestFolder folder;
};

TEST_F(JpegWriteBack, ValuesEqualToTheFilesLeaveItAndItsDateAlone) {
  const std::string resources = record(1028, kIPTC) + record(1035, "http://example.org/a");
  const std::string exif = exifBlock({exifShort(0x0112, 1)});
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"every kind",
       JpegFile(24, 16).jfif(1, 72, 72).exif(exif).xmp(kXMP).photoshop(resources).icc(std::string(200, 'p')).bytes()},
      {"behind 128 bytes", JpegFile(24, 16).xmp(kXMP).exif(exif).photoshop(resources).bytes(std::string(128, 'M'))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CFileAsset asset(path(), c.file);
    filter->calls.clear();
    filter->replies = {{"IPTC", kHeader + kIPTC}, {"XMP", kXMP}};
    setURL("http://example.org/a");
    EXPECT_EQ(kcomSuccess, filter->writeAssetInformation(information, 0, &asset));
    EXPECT_EQ(c.file, asset.bytes());
    EXPECT_EQ(0u, asset.faulty->written);
    EXPECT_EQ(kTestFileDate, asset.modifiedDate());
    ASSERT_EQ(1u, filter->callsTo("IPTC").size());
    EXPECT_EQ(kHeader + kIPTC, filter->callsTo("IPTC")[0].bytes);
    EXPECT_EQ(1, filter->callsTo("IPTC")[0].write);
  }
}

// Sub-filters that give back what they were handed, over every mix of the
// segments that carry no value of their own to change.
TEST_F(JpegWriteBack, EveryMixOfSegmentsStaysAsItWasWhenNothingChanged) {
  const std::string exif = exifBlock({exifShort(0x0112, 6)});
  setURL("http://example.org/a");
  for (unsigned mix = 0; mix < 64; ++mix) {
    SCOPED_TRACE(mix);
    JpegFile built(16, 8);
    if (mix & 1) built.jfif(1, 300, 300);
    if (mix & 2) built.icc(std::string(40, 'i')).icc(std::string(30, 'j'));
    if (mix & 4) built.comment(kIPTC);
    std::string resources;
    if (mix & 8) resources += record(1028, kIPTC);
    if (mix & 16) resources += record(1035, "http://example.org/a");
    if (!resources.empty()) built.photoshop(resources);
    built.exif(exif).xmp(kXMP);
    const std::string file = built.bytes(mix & 32 ? std::string(128, 'M') : std::string());
    CFileAsset asset(path(), file);
    filter->replies.clear();
    ASSERT_EQ(kcomSuccess, filter->writeAssetInformation(information, 0, &asset));
    EXPECT_EQ(file, asset.bytes());
    EXPECT_EQ(kTestFileDate, asset.modifiedDate());
  }
}

TEST_F(JpegWriteBack, IptcGoesIntoTheResourcesWithAJfifSegmentWhenThereWasNone) {
  const std::string resolution = record(1005, psd_builder::resolution(u32(150.6 * 65536), 96 << 16));
  const std::string jfif72("JFIF\0\x01\x02\x01\0\x48\0\x48\0\0", 14);
  const std::string jfif151("JFIF\0\x01\x02\x01\0\x97\0\x60\0\0", 14);
  const std::string ownJFIF("JFIF\0\x01\x02\x02\0\x10\0\x10\0\0", 14);
  const struct {
    const char* name;
    std::string file;
    std::string jfif;       // the first segment's payload after writing
    std::string resources;  // the APP13 segment's resources after writing
  } cases[] = {
      {"no resources, no JFIF", JpegFile(16, 16).bytes(), jfif72, record(1028, kNewIPTC, "Caption")},
      {"its own JFIF", JpegFile(16, 16).jfif(2, 16, 16).bytes(), ownJFIF, record(1028, kNewIPTC, "Caption")},
      {"the Photoshop resolution", JpegFile(16, 16).photoshop(resolution).bytes(), jfif151,
       record(1028, kNewIPTC, "Caption") + resolution},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CFileAsset asset(path(), c.file);
    filter->replies = {{"IPTC", kHeader + kNewIPTC}, {"XMP", std::string(g_kEmptyXMPPacket, kEmptyXMPPacketSize)}};
    ASSERT_EQ(kcomSuccess, filter->writeAssetInformation(information, 0, &asset));
    ASSERT_EQ(1u, filter->callsTo("IPTC").size());
    EXPECT_EQ(kHeader, filter->callsTo("IPTC")[0].bytes) << "an empty record to begin with";
    filter->calls.clear();
    const std::string written = asset.bytes();
    const auto segments = segmentsOf(written);
    ASSERT_FALSE(segments.empty());
    EXPECT_EQ(0xE0, segments[0].first);
    EXPECT_EQ(c.jfif, segments[0].second);
    EXPECT_EQ((std::vector<std::string>{std::string("Photoshop 3.0\0", 14) + c.resources}),
              payloadsOf(written, 0xED, "Photoshop"));
    EXPECT_EQ(std::string::npos, written.find(kHeader)) << "the envelope header stays out of the file";
    EXPECT_EQ(kHeader + kNewIPTC, readBack(written, "IPTC"));
    expectSameImage(c.file, asset);
  }
}

TEST_F(JpegWriteBack, IptcFromCommentsGoesIntoACommentAndTheResources) {
  const std::string file = JpegFile(16, 16).jfif(1, 72, 72).comment("plain text").comment(kIPTC).bytes();
  CFileAsset asset(path(), file);
  filter->replies = {{"IPTC", kHeader + kNewIPTC}, {"XMP", kXMP}};
  ASSERT_EQ(kcomSuccess, filter->writeAssetInformation(information, 0, &asset));
  ASSERT_EQ(1u, filter->callsTo("IPTC").size());
  EXPECT_EQ(kHeader + kIPTC, filter->callsTo("IPTC")[0].bytes);
  const std::string written = asset.bytes();
  EXPECT_EQ((std::vector<std::string>{kNewIPTC, "plain text"}), payloadsOf(written, 0xFE, ""));
  EXPECT_EQ((std::vector<std::string>{std::string("Photoshop 3.0\0", 14) + record(1028, kNewIPTC, "Caption")}),
            payloadsOf(written, 0xED, "Photoshop"));
  expectSameImage(file, asset);
}

TEST_F(JpegWriteBack, AChangedUrlReplacesItsResourceAndAnEmptyOneRemovesIt) {
  const std::string others = record(1005, psd_builder::resolution(72 << 16, 72 << 16));
  const std::string file = JpegFile(16, 16).jfif(1, 72, 72).photoshop(record(1035, "http://old") + others).bytes();
  const struct {
    const char* name;
    const char* url;  // null: the field has no value
    std::string resources;
  } cases[] = {
      {"changed", "http://new/page", record(1035, "http://new/page") + others},
      {"empty", nullptr, others},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CFileAsset asset(path(), file);
    freshInformation();
    if (c.url) setURL(c.url);
    filter->replies = {{"IPTC", kHeader}, {"XMP", kXMP}};
    ASSERT_EQ(kcomSuccess, filter->writeAssetInformation(information, 0, &asset));
    const std::string written = asset.bytes();
    EXPECT_EQ((std::vector<std::string>{std::string("Photoshop 3.0\0", 14) + c.resources}),
              payloadsOf(written, 0xED, "Photoshop"));
    expectSameImage(file, asset);
  }
}

TEST_F(JpegWriteBack, XmpReplacesEveryOldSegmentAndLongPacketsAreSplit) {
  const std::string longPacket = "<x:xmpmeta>" + std::string(100000 - 23, 'x') + "</x:xmpmeta>";
  const struct {
    const char* name;
    std::string file;
    std::string packet;
    size_t segments;
  } cases[] = {
      {"none before", JpegFile(16, 16).jfif(1, 72, 72).bytes(), kNewXMP, 1},
      {"two before", JpegFile(16, 16).jfif(1, 72, 72).xmp("<x:xmpmeta>").xmp("</x:xmpmeta>").bytes(), kNewXMP, 1},
      {"100000 bytes", JpegFile(16, 16).jfif(1, 72, 72).xmp(kXMP).bytes(), longPacket, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CFileAsset asset(path(), c.file);
    filter->calls.clear();
    filter->replies = {{"IPTC", kHeader}, {"XMP", c.packet}};
    ASSERT_EQ(kcomSuccess, filter->writeAssetInformation(information, 0, &asset));
    const std::string written = asset.bytes();
    const std::vector<std::string> segments = payloadsOf(written, 0xE1, kXMPIdentifier.substr(0, 28));
    ASSERT_EQ(c.segments, segments.size());
    std::string joined;
    for (const std::string& segment : segments) {
      EXPECT_EQ(kXMPIdentifier, segment.substr(0, 29));
      joined += segment.substr(29);
    }
    EXPECT_EQ(c.packet, joined);
    EXPECT_EQ(c.packet, readBack(written, "XMP"));
    expectSameImage(c.file, asset);
  }
  ASSERT_EQ(1u, filter->callsTo("XMP").size());
  EXPECT_EQ(kXMP, filter->callsTo("XMP")[0].bytes);
}

TEST_F(JpegWriteBack, AFailingXmpSubFilterLeavesTheXmpAndTheRestGoesOn) {
  const std::string file = JpegFile(16, 16).jfif(1, 72, 72).xmp(kXMP).bytes();
  CFileAsset asset(path(), file);
  filter->failing = "XMP";
  filter->replies = {{"IPTC", kHeader + kNewIPTC}};
  ASSERT_EQ(kcomSuccess, filter->writeAssetInformation(information, 0, &asset));
  const std::string written = asset.bytes();
  EXPECT_EQ((std::vector<std::string>{kXMPIdentifier + kXMP}), payloadsOf(written, 0xE1, kXMPIdentifier));
  EXPECT_EQ(1u, payloadsOf(written, 0xED, "Photoshop").size());
}

TEST_F(JpegWriteBack, ExifIsWrittenByTheTiffFilterIntoOneSegment) {
  const std::string oldExif = exifBlock({exifShort(0x0112, 1), exifRational(0x829A, 1, 100)});
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"two EXIF segments before", JpegFile(16, 16).jfif(1, 72, 72).exif(oldExif).exif("more").bytes()},
      {"none before", JpegFile(16, 16).jfif(1, 72, 72).bytes()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CFileAsset asset(path(), c.file);
    freshInformation();
    EXPECT_EQ(kcomSuccess, information->setFieldRealValue(g_fidExposureTime, 1.0 / 60));
    filter->replies = {{"IPTC", kHeader}, {"XMP", kXMP}};
    ASSERT_EQ(kcomSuccess, filter->writeAssetInformation(information, 0, &asset));
    const std::string written = asset.bytes();
    const std::vector<std::string> exif = payloadsOf(written, 0xE1, std::string("Exif\0\0", 6));
    ASSERT_EQ(1u, exif.size());
    const std::string block = exif[0].substr(6);
    EXPECT_EQ(block, readBack(written, "EXIF"));
    // 1/60 as the rational of ExposureTime (0x829A, RATIONAL) in the block.
    EXPECT_NE(std::string::npos, block.find(le32(1) + le32(60)));
    EXPECT_EQ(std::string("II*\0", 4), block.substr(0, 4));
    expectSameImage(c.file, asset);
  }
}

TEST_F(JpegWriteBack, WithoutTheTiffFilterTheExifStaysAndTheWriteSucceeds) {
  const std::string file = JpegFile(16, 16).jfif(1, 72, 72).exif(exifBlock({exifShort(0x0112, 1)})).bytes();
  CFileAsset asset(path(), file);
  manager.withTIFFFilter = false;
  EXPECT_EQ(kcomSuccess, information->setFieldRealValue(g_fidExposureTime, 1.0 / 60));
  filter->replies = {{"IPTC", kHeader}, {"XMP", kNewXMP}};
  ASSERT_EQ(kcomSuccess, filter->writeAssetInformation(information, 0, &asset));
  const std::string written = asset.bytes();
  EXPECT_EQ(payloadsOf(file, 0xE1, "Exif"), payloadsOf(written, 0xE1, "Exif"));
  EXPECT_EQ(kNewXMP, readBack(written, "XMP"));
}

TEST_F(JpegWriteBack, AllFourComeInTheirOrderBehindTheFirstAPP0) {
  const std::string file = JpegFile(16, 16)
                               .jfif(1, 72, 72)
                               .segment(0xE5, "unknown application data")
                               .icc(std::string(300, 'c'))
                               .exif(exifBlock({exifShort(0x0112, 1)}))
                               .xmp(kXMP)
                               .photoshop(record(1035, "http://old"))
                               .comment(kIPTC)
                               .bytes();
  CFileAsset asset(path(), file);
  setURL("http://new");
  EXPECT_EQ(kcomSuccess, information->setFieldRealValue(g_fidExposureTime, 1.0 / 60));
  filter->replies = {{"IPTC", kHeader + kNewIPTC}, {"XMP", kNewXMP}};
  ASSERT_EQ(kcomSuccess, filter->writeAssetInformation(information, 0, &asset));
  const std::string written = asset.bytes();
  const auto segments = segmentsOf(written);
  std::vector<std::string> order;
  for (const auto& [marker, payload] : segments) {
    char name[16];
    std::snprintf(name, sizeof name, "%02X %.4s", marker, payload.c_str());
    order.push_back(name);
  }
  const std::vector<std::string> expected = {"E0 JFIF",      "ED Phot", "E1 Exif", "E1 http",
                                             "FE \x1C\x02x", "E5 unkn", "E2 ICC_"};
  ASSERT_LE(expected.size(), order.size());
  EXPECT_EQ(expected, std::vector<std::string>(order.begin(), order.begin() + expected.size()));
  EXPECT_EQ(payloadsOf(file, 0xE2, ""), payloadsOf(written, 0xE2, ""));
  EXPECT_EQ(payloadsOf(file, 0xE5, ""), payloadsOf(written, 0xE5, ""));
  expectSameImage(file, asset);
}

TEST_F(JpegWriteBack, FailuresLeaveTheFileAsItWas) {
  const std::string file = JpegFile(16, 16).jfif(1, 72, 72).xmp(kXMP).bytes();
  const struct {
    const char* name;
    std::string file;
    bool readOnly;
    std::string refusingAfterWrite;
    bool xmpCalled;
  } cases[] = {
      {"a change behind 128 bytes", JpegFile(16, 16).xmp(kXMP).bytes(std::string(128, 'M')), false, "", true},
      {"a read-only file", file, true, "", false},
      {"the IPTC result unreadable", file, false, "IPTC", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CFileAsset asset(path(), c.file);
    asset.readOnly = c.readOnly;
    filter->calls.clear();
    filter->replies = {{"IPTC", kHeader}, {"XMP", kNewXMP}};
    filter->refusingAfterWrite = c.refusingAfterWrite;
    EXPECT_EQ(kcomFailure, filter->writeAssetInformation(information, 0, &asset));
    EXPECT_EQ(c.file, asset.bytes());
    EXPECT_EQ(kTestFileDate, asset.modifiedDate());
    EXPECT_EQ(c.xmpCalled, !filter->callsTo("XMP").empty());
  }
}

TEST_F(JpegWriteBack, AFinalWriteThatFailsPutsTheOldBytesBack) {
  const std::string file = JpegFile(16, 16).jfif(1, 72, 72).xmp(std::string(5000, 'o')).bytes();
  filter->replies = {{"IPTC", kHeader}, {"XMP", kNewXMP}};
  u64 imageSize = 0;
  {
    CFileAsset asset(path(), file);
    ASSERT_EQ(kcomSuccess, filter->writeAssetInformation(information, 0, &asset));
    imageSize = asset.faulty->written;
    ASSERT_LT(imageSize, file.size()) << "a shorter image: the size change cuts the file";
  }
  const struct {
    const char* name;
    std::optional<u64> failingAfter;  // bytes written before the fault
    bool failingSize;
  } cases[] = {
      {"at the start", 0, false},
      {"in the middle", imageSize / 2, false},
      {"at the end", imageSize - 1, false},
      {"the size change", std::nullopt, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CFileAsset asset(path(), file);
    asset.failingAfter = c.failingAfter;
    asset.failingSize = c.failingSize;
    filter->replies = {{"IPTC", kHeader}, {"XMP", kNewXMP}};
    EXPECT_EQ(kcomFailure, filter->writeAssetInformation(information, 0, &asset));
    EXPECT_EQ(file, asset.bytes());
    EXPECT_TRUE(asset.datesSet.empty());
  }
}

TEST_F(JpegWriteBack, TheFormerModificationDateComesBackWhenTheOptionSaysSo) {
  const struct {
    const char* name;
    std::optional<int> updateDate;
    bool keepsDate;
  } cases[] = {{"option 0", 0, true}, {"option 1", 1, false}, {"no option", std::nullopt, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    COptionsDouble dated;
    if (c.updateDate) dated.setInteger(oidUpdateDate, *c.updateDate);
    CScriptedJpegImport* const writer = new CScriptedJpegImport;
    ASSERT_EQ(kcomSuccess, writer->initialize(&manager, &dated));
    writer->replies = {{"IPTC", kHeader}, {"XMP", kNewXMP}};
    CFileAsset asset(path(), JpegFile(16, 16).jfif(1, 72, 72).bytes());
    EXPECT_EQ(kcomSuccess, writer->writeAssetInformation(information, 0, &asset));
    writer->ExternalRelease();
    EXPECT_EQ(c.keepsDate, kTestFileDate == asset.modifiedDate());
    if (c.keepsDate) {
      EXPECT_EQ((std::vector<std::pair<u32, u32>>{{0, kTestFileDate}}), asset.datesSet);
    }
  }
}

}  // namespace
