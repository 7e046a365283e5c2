// The THM companion bridge (ThmMetaBridge.h) as the asset-store manager
// loads it: real files in a test folder, the recording filter manager where
// the real filters would hide who was called, and the real JPEG filter with
// its EXIF sub-filter for the read of a companion that ImageMagick and
// exiftool make. Its frame is tested with the XMP side-car bridge's.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "CFieldDefinition.h"
#include "CMemoryAssetInformation.h"
#include "CStdSet.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "FilterSideCarBridgeTestSupport.h"
#include "IAssetInformation.h"
#include "IFilterMgr.h"
#include "TestErrors.h"
#include "osFileSpec.h"
#include "uStringUtils.h"

namespace {

constexpr int kRecordID = 7;
// A JPEG start-of-image marker, the first byte of an application marker
// and a little more.
const std::string kJpegLead = "\xFF\xD8\xFF\xE0 jfif";

std::string textOf(IAssetInformation* info, const _GUID& field) {
  unsigned short* units = nullptr;
  // A failed read and a null string both become "<unset>", so tests can compare one text and need
  // not handle a missing value apart.
  if (info->getFieldStringValue(field, &units) != kcomSuccess || !units) return "<unset>";
  const std::string text = CXString(units).getUTF8String();
  uStringDispose(units);
  return text;
}

unsigned dateOf(IAssetInformation* info, const _GUID& field) {
  // The getter's result is ignored: the date stays 0 unless one is written, and the EXIF test
  // relies on that when it requires a date other than 0.
  unsigned date = 0;
  info->getFieldDateValue(field, &date);
  return date;
}

CInterfacePtr<IAssetInformation> newCameraInformation() {
  CStdSet<_GUID> fields;
  fields.add(g_fidCameraModel);
  fields.add(g_fidDateTimeOriginal);
  CInterfacePtr<IAssetInformation> info;
  // newObject answers 1 on success, not a tResultCode, hence the comparison with 1.
  EXPECT_EQ(1, CMemoryAssetInformation::newObject(fields, &info));
  return info;
}

class ThmMetaBridgeTest : public FilterSideCarBridgeTest {
 protected:
  void withThmBridge(const std::function<void()>& body) { withBridge(CLSID_ThmMetaBridge, body); }
};

TEST_F(ThmMetaBridgeTest, NamesTheCompanionByOverwritingTheLastFourCharacters) {
  const struct {
    const char* asset;
    const char* companion;  // written as a JPEG
    const char* expected;
  } cases[] = {
      {"IMG_0001.CRW", "IMG_0001.THM", "IMG_0001.THM"},
      {"photo.jpeg", "photo..THM", "photo..THM"},
      {"IMG_0001.THM", "IMG_0001.THM", "IMG_0001.THM"},
      {"abcde", "a.THM", "a.THM"},
      {"a.cr", ".THM", "<none>"},
      // A file system that tells case apart has no IMG_0001.THM here.
      {"IMG_0001.CRW", "IMG_0001.thm", "<none>"},
  };
  int folder = 0;
  for (const auto& c : cases) {
    // Each case gets a folder of its own. Several use the same names, and the IMG_0001.THM of one
    // case would otherwise be found in the last, which expects none.
    const std::string place = "case" + std::to_string(folder++);
    ASSERT_EQ(0, mkdir(m_folder.path(place).c_str(), 0755));
    ASSERT_TRUE(writeFile(place + "/" + c.companion, kJpegLead));
    // When the asset is its own companion there is one file, already written as a JPEG. Writing
    // "raw" over it would take away the bytes it is recognised by.
    if (std::string(c.asset) != c.companion) {
      ASSERT_TRUE(writeFile(place + "/" + c.asset, "raw"));
    }
  }
  withThmBridge([&] {
    // Counts through the table in the same order as the loop that made the folders, so each case
    // finds its own.
    int index = 0;
    for (const auto& c : cases) {
      const std::string place = "case" + std::to_string(index++);
      EXPECT_EQ(c.expected, sideCarNameOf(asset(place + "/" + c.asset))) << place << " " << c.asset;
    }
  });
}

TEST_F(ThmMetaBridgeTest, RecognisesAThmFileThatStartsAsAJpeg) {
  // Both name and data have to fit. c.THM holds just the three bytes looked for and is enough,
  // d.THM is one byte short, f.THM differs in the third byte, and i.THM.bak has the ending in the
  // wrong place.
  const struct {
    const char* name;
    std::string bytes;
    int companion;
  } cases[] = {
      {"a.THM", kJpegLead, 1},  {"b.thm", kJpegLead, 1},    {"c.THM", "\xFF\xD8\xFF", 1},
      {"d.THM", "\xFF\xD8", 0}, {"e.THM", "GIF89a....", 0}, {"f.THM", "\xFF\xD8\x00\xE0", 0},
      {"g.THM", "", 0},         {"h.jpg", kJpegLead, 0},    {"i.THM.bak", kJpegLead, 0},
  };
  for (const auto& c : cases) ASSERT_TRUE(writeFile(c.name, c.bytes));
  ASSERT_TRUE(writeFile("large.THM", kJpegLead + std::string(64 * 1024, '\0')));
  withThmBridge([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      const CInterfacePtr<IAssetAccess> file = asset(c.name);
      EXPECT_EQ(c.companion, isSideCar(file));
      // Not being a companion is an ordinary answer, even for the empty file, and leaves no error.
      EXPECT_EQ(0u, takeError());
      // The store interface refuses to read a companion as an asset in its own right and leaves
      // error 8. For other files it answers success.
      EXPECT_EQ(c.companion ? kcomFailure : kcomSuccess, m_store->readAssetInformation(file, nullptr));
      EXPECT_EQ(c.companion ? 8u : 0u, takeError());
    }
    // Recognition may read the three bytes of the signature and no more, although 64 KB follow.
    // The check for more than 0 shows that the reads really passed through the counting asset.
    CountedAsset counted(asset("large.THM"), nullptr);
    EXPECT_EQ(1, isSideCar(&counted));
    EXPECT_GT(counted.bytesRead(), 0u);
    EXPECT_LE(counted.bytesRead(), 3u);
  });
}

TEST_F(ThmMetaBridgeTest, ReadsTheCompanionThroughTheFilterManagerAndNeverWritesIt) {
  ASSERT_TRUE(writeFile("IMG_0001.CRW", "raw"));
  ASSERT_TRUE(writeFile("IMG_0001.THM", kJpegLead));
  ASSERT_TRUE(writeFile("IMG_0002.CRW", "raw"));
  ASSERT_TRUE(writeFile("IMG_0002.THM", "not a JPEG"));
  withThmBridge([&] {
    const CInterfacePtr<IAssetInformation> info = newCameraInformation();
    // The bridge is run against a filter manager that offers IFilterMgr3 and one that does not,
    // and has to reach the companion through either.
    for (const bool answersFilterMgr3 : {true, false}) {
      RecordingFilters filters(m_manager, answersFilterMgr3);
      const BridgeHost hosted(m_plugIn, &filters);
      for (const char* name : {"IMG_0001.CRW", "IMG_0002.CRW"}) {
        const CInterfacePtr<IAssetAccess> raw = asset(name);
        EXPECT_EQ(kcomSuccess, m_metadata->readAssetInformation(raw, nullptr, 0, kRecordID, info)) << name;
        EXPECT_EQ(0u, takeError()) << name;
        EXPECT_EQ(kcomNotImplemented, m_metadata->writeAssetInformation(nullptr, 0, kRecordID, info, raw)) << name;
      }
      // Two raw files were read but one call arrived: IMG_0002.THM does not begin as a JPEG and is
      // not handed on. The read of its raw file still succeeds without an error.
      ASSERT_EQ(1u, filters.calls.size());
      EXPECT_EQ(answersFilterMgr3 ? "IFilterMgr3 read IMG_0001.THM" : "IFilterMgr read IMG_0001.THM",
                filters.calls[0].text);
      // The filter is given the caller's own information object, so what it reads lands there
      // without a copy in between.
      EXPECT_EQ(static_cast<IAssetInformation*>(info), filters.calls[0].info);
    }
    EXPECT_EQ(kJpegLead, contentOf("IMG_0001.THM"));
  });
}

TEST_F(ThmMetaBridgeTest, MakesAnEmptyCompanionOnlyWhereNoFileHasItsName) {
  ASSERT_TRUE(writeFile("IMG_0001.CRW", "raw"));
  ASSERT_TRUE(writeFile("IMG_0002.CRW", "raw"));
  ASSERT_TRUE(writeFile("IMG_0002.THM", "somebody's notes"));
  withThmBridge([&] {
    const CInterfacePtr<IAssetAccess> first = asset("IMG_0001.CRW");
    EXPECT_EQ("<none>", sideCarNameOf(first, 0));
    EXPECT_FALSE(exists("IMG_0001.THM"));
    CInterfacePtr<IAssetAccess> made;
    ASSERT_EQ(kcomSuccess, m_external->getExternalMetadata(first, 1, &made)) << takeError();
    ASSERT_TRUE(made);
    // Named as looked for, not with the extension added once more.
    ASSERT_TRUE(exists("IMG_0001.THM"));
    EXPECT_EQ("", contentOf("IMG_0001.THM"));
    unsigned short* extension = nullptr;
    ASSERT_EQ(kcomSuccess, made->getFileNameExtension(&extension));
    EXPECT_EQ("THM", CXString(extension).getUTF8String());
    uStringDispose(extension);
    EXPECT_EQ(0, isSideCar(made));
    EXPECT_EQ("<none>", sideCarNameOf(first, 0));

    // Even with creation asked for, a file of that name with other content is neither returned nor
    // emptied.
    EXPECT_EQ("<none>", sideCarNameOf(asset("IMG_0002.CRW"), 1));
    EXPECT_EQ("somebody's notes", contentOf("IMG_0002.THM"));
  });
}

TEST_F(ThmMetaBridgeTest, ARawFilesRecordReceivesTheCompanionsExifThroughTheJpegFilter) {
  const std::string jpeg = m_folder.path("shot.jpg");
  // The paths are put in single quotes because the command goes through a shell, which would split
  // them at blanks.
  ASSERT_TRUE(shell(std::string(CONVERT_PROGRAM) + " -size 16x12 xc:blue '" + jpeg + "'"));
  ASSERT_TRUE(shell(std::string(EXIFTOOL_PROGRAM) +
                    " -q -overwrite_original -EXIF:Model=Lumen -EXIF:ExposureTime=1/250"
                    " '-EXIF:DateTimeOriginal=2024:05:06 07:08:09' '" +
                    jpeg + "'"));
  // The companion is a byte copy of shot.jpg, so both reads below start from the same EXIF.
  ASSERT_TRUE(shell("cp '" + jpeg + "' '" + m_folder.path("IMG_0001.THM") + "'"));
  ASSERT_TRUE(writeFile("IMG_0001.CRW", "a raw file's stand-in"));
  withThmBridge([&] {
    // The same JPEG read as itself, for the date as the filters give it.
    CInterfacePtr<IFilterMgr> filters;
    ASSERT_EQ(kcomSuccess, m_manager->QueryInterface(IID_IFilterMgr, reinterpret_cast<void**>(&filters)));
    const CInterfacePtr<IAssetInformation> anchor = newCameraInformation();
    ASSERT_EQ(kcomSuccess, filters->readAssetInformation(asset("shot.jpg"), anchor)) << takeError();
    // These checks on the plain JPEG come first: if the tools or the JPEG filter failed, the test
    // stops here and the bridge is not blamed.
    ASSERT_EQ("Lumen", textOf(anchor, g_fidCameraModel));
    ASSERT_NE(0u, dateOf(anchor, g_fidDateTimeOriginal));

    withRecord({{&g_fidCameraModel, kFieldTypeString},
                {&g_fidDateTimeOriginal, kFieldTypeDate},
                {&g_fidExposureTime, kFieldTypeReal}},
               [&](IAssetInformation* tag, CItem* item) {
                 // The manager is asked as an application would ask it, with the raw file. It has
                 // to find the bridge, and the bridge the companion. The values are then read from
                 // the record's item, not from the tag they were written through.
                 ASSERT_EQ(kcomSuccess, m_manager->readAssetInformationFromMetadata(asset("IMG_0001.CRW"), nullptr, 0,
                                                                                    kRecordID, tag))
                     << takeError();
                 CXString model;
                 unsigned date = 0;
                 EXPECT_EQ(1, item->getStringValue(g_fidCameraModel, &model));
                 EXPECT_EQ("Lumen", model.getUTF8String());
                 EXPECT_EQ(1, item->getDateValue(g_fidDateTimeOriginal, &date));
                 // Compared with the anchor's date, so the test does not depend on how the filters
                 // turn the EXIF text into a number.
                 EXPECT_EQ(dateOf(anchor, g_fidDateTimeOriginal), date);
                 double exposure = 0;
                 EXPECT_EQ(1, item->getRealValue(g_fidExposureTime, &exposure));
                 // 1/250 is 0.004, which binary floating point cannot hold exactly, so the
                 // comparison allows for a few units of rounding.
                 EXPECT_DOUBLE_EQ(1.0 / 250, exposure);
               });
  });
}

}  // namespace
