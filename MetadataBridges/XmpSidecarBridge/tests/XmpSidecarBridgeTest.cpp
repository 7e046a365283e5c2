// The XMP side-car bridge (XmpSidecarBridge.h) and the frame it shares with
// the THM companion bridge (CFilterSideCarBridge.h), as the asset-store
// manager loads them: real files in a test folder, the recording filter
// manager where the real filters would hide who was called, and the real
// XMP filter for the round trip of a side-car that exiftool writes and
// reads back.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "BridgeFrameChecks.h"
#include "CFieldDefinition.h"
#include "CMemoryAssetInformation.h"
#include "CStdSet.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "FilterSideCarBridgeTestSupport.h"
#include "IAssetConvert.h"
#include "IAssetInformation.h"
#include "TestErrors.h"
#include "uStringUtils.h"

namespace {

// The length is given explicitly, and the calls below pass data and size separately, so the bytes
// are never treated as a terminated string.
const std::string kCatalog("\x01\x02\x03", 3);
constexpr int kRecordID = 7;
// The shortest data that starts as a packet does.
const std::string kPacketLead = "<x:xmpmeta>";

// "<unset>" keeps a field without a value apart from one that holds an empty text.
std::string itemText(CItem* item, const _GUID& field) {
  CXString text;
  return item->getStringValue(field, &text) ? text.getUTF8String() : "<unset>";
}

// An information of no fields, which the filter doubles only pass along.
CInterfacePtr<IAssetInformation> newInformation() {
  CInterfacePtr<IAssetInformation> info;
  EXPECT_EQ(1, CMemoryAssetInformation::newObject(CStdSet<_GUID>(), &info));
  return info;
}

// What exiftool prints for one tag of `path`, without the line's end.
std::string exiftoolValue(const std::string& path, const std::string& tag) {
  // -s3 prints bare values and -sep joins the entries of a list, so the subjects boat and quay
  // come out as "boat,quay". The path stands in single quotes and must contain none itself.
  const std::string command = std::string(EXIFTOOL_PROGRAM) + " -s3 -sep ',' " + tag + " '" + path + "' 2>/dev/null";
  // Null means that the pipe or its process couldn't be made. A program the shell can't start
  // gives an empty output instead, since its message is dropped.
  std::FILE* const pipe = popen(command.c_str(), "r");
  if (!pipe) return "<no exiftool>";
  std::string output;
  // fgets takes at most 255 characters at a time; longer lines arrive in pieces and are joined by
  // the loop.
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  pclose(pipe);
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
  return output;
}

class XmpSidecarBridgeTest : public FilterSideCarBridgeTest {
 protected:
  void withXmpBridge(const std::function<void()>& body) { withBridge(CLSID_XmpSidecarBridge, body); }
};

// ---- The frame of both bridges

class FilterSideCarFrameTest : public FilterSideCarBridgeTest, public ::testing::WithParamInterface<const _GUID*> {};

// Runs once for each bridge, because the interfaces, the refusals and the error numbers belong to
// the frame they share.
TEST_P(FilterSideCarFrameTest, AnswersItsFourInterfacesAndRefusesTheStoreOperations) {
  withBridge(*GetParam(), [&] {
    const struct {
      const _GUID* iid;
      tResultCode expected;
    } interfaces[] = {
        {&IID_IPlugInModule, kcomSuccess},     {&IID_IAssetMetadata, kcomSuccess},
        {&IID_IAssetStore, kcomSuccess},       {&IID_IExternalMetadata, kcomSuccess},
        {&IID_IUnknown, kcomSuccess},          {&IID_IAssetMetadata2, kcomNoInterface},
        {&IID_IAssetConvert, kcomNoInterface},
    };
    // By COM's rule an object has one IUnknown pointer, so comparing these pointers tells whether
    // two interfaces belong to the same object.
    CInterfacePtr<IUnknown> identity;
    ASSERT_EQ(kcomSuccess, m_plugIn->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)));
    for (const auto& c : interfaces) {
      // Declared inside the loop, so both references are released before the next interface is
      // asked for.
      CInterfacePtr<IUnknown> part, partIdentity;
      EXPECT_EQ(c.expected, m_plugIn->QueryInterface(*c.iid, reinterpret_cast<void**>(&part)))
          << CXString(*c.iid).getUTF8String();
      // Every part, the frame's and the bridge's, is the same object.
      if (!part) continue;
      EXPECT_EQ(kcomSuccess, part->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&partIdentity)));
      EXPECT_EQ(static_cast<IUnknown*>(identity), static_cast<IUnknown*>(partIdentity))
          << CXString(*c.iid).getUTF8String();
    }

    expectTheFrameRefusesTheStoreOperations(m_plugIn, m_store);
    // The refusals above must leave no error on the thread, unlike the conversion that follows.
    EXPECT_EQ(0u, takeError());

    // The conversion is refused with the module's own error.
    CInterfacePtr<IAssetAccessCollection> assets;
    EXPECT_EQ(kcomFailure, m_store->convertToAssetAccessCollection(nullptr, &assets));
    EXPECT_EQ(507u, takeError());
    EXPECT_FALSE(assets);
  });
}

TEST_P(FilterSideCarFrameTest, InitializeKeepsTheHostAndReleasesTheOneBefore) {
  withBridge(*GetParam(), [&] {
    // Both hosts start with one reference, the test's own, so a count of 2 means that the bridge
    // holds the host.
    RecordingFilters first(m_manager, true), second(m_manager, true);
    {
      const BridgeHost hostedByFirst(m_plugIn, &first);
      EXPECT_EQ(2u, first.references);
      // Initializing again without a null in between takes the second host (1 to 2) and lets the
      // first go (2 to 1). At the end of the block hostedBySecond is destroyed first and brings
      // the second back to 1; hostedByFirst then passes null to a bridge that holds no host any
      // more.
      const BridgeHost hostedBySecond(m_plugIn, &second);
      EXPECT_EQ(1u, first.references);
      EXPECT_EQ(2u, second.references);
    }
    // The last host goes with a null one.
    EXPECT_EQ(1u, second.references);
  });
}

// The parameters are pointers to class IDs. The last argument names the runs, and gtest needs
// those names to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(BothBridges, FilterSideCarFrameTest,
                         ::testing::Values(&CLSID_XmpSidecarBridge, &CLSID_ThmMetaBridge),
                         [](const ::testing::TestParamInfo<const _GUID*>& info) {
                           // Compares the IDs themselves and not the addresses.
                           return *info.param == CLSID_XmpSidecarBridge ? std::string("Xmp") : std::string("Thm");
                         });

// ---- Naming and recognition

TEST_F(XmpSidecarBridgeTest, NamesTheSideCarByReplacingTheLastExtension) {
  // In ".profile" the only dot is the first character, so the whole name counts as the extension
  // and ".xmp" remains. For "photo.tif" the bridge looks for photo.xmp, so the photo.tif.xmp
  // beside it isn't found.
  const struct {
    const char* asset;
    const char* sideCar;  // written with a packet; null: none
    const char* expected;
  } cases[] = {
      {"IMG_0001.CRW", "IMG_0001.xmp", "IMG_0001.xmp"},
      {"archive.tar.gz", "archive.tar.xmp", "archive.tar.xmp"},
      {"README", "README.xmp", "README.xmp"},
      {".profile", ".xmp", ".xmp"},
      {"photo.tif", "photo.tif.xmp", "<none>"},
      // An asset that is itself a ".xmp" file has no side-car, not even
      // one that its name would give.
      {"photo.XMP", "photo.xmp", "<none>"},
      {"notes.xmp", "notes.xmp", "<none>"},
  };
  int folder = 0;
  for (const auto& c : cases) {
    // Each case gets a folder of its own, so that a side-car written for one asset can't be found
    // for another, as with the two assets named photo.
    const std::string place = "case" + std::to_string(folder++);
    ASSERT_EQ(0, mkdir(m_folder.path(place).c_str(), 0755));
    ASSERT_TRUE(writeFile(place + "/" + c.sideCar, kPacketLead));
    if (std::string(c.asset) != c.sideCar) {
      ASSERT_TRUE(writeFile(place + "/" + c.asset, "raw"));
    }
  }
  withXmpBridge([&] {
    // Counts through the same table in the same order as above, so each asset is looked for in the
    // folder made for it: index 3 is photo.tif in case3.
    int index = 0;
    for (const auto& c : cases) {
      const std::string place = "case" + std::to_string(index++);
      EXPECT_EQ(c.expected, sideCarNameOf(asset(place + "/" + c.asset))) << c.asset;
    }
  });
}

TEST_F(XmpSidecarBridgeTest, LooksInTheAssetsExternalMetadataContainer) {
  ASSERT_EQ(0, mkdir(m_folder.path("photos").c_str(), 0755));
  ASSERT_EQ(0, mkdir(m_folder.path("metadata").c_str(), 0755));
  ASSERT_TRUE(writeFile("photos/IMG_0002.CRW", "raw"));
  ASSERT_TRUE(writeFile("photos/IMG_0002.xmp", "not the one"));
  ASSERT_TRUE(writeFile("metadata/IMG_0002.xmp", kPacketLead));
  withXmpBridge([&] {
    // The file beside the asset holds no packet, so a name can come back only if the bridge looked
    // in the "metadata" folder.
    CountedAsset offering(asset("photos/IMG_0002.CRW"), asset("metadata"));
    EXPECT_EQ("IMG_0002.xmp", sideCarNameOf(&offering));
    // Without IAssetAccess4 the bridge looks beside the asset, where it finds only the file
    // without a packet.
    CountedAsset plain(asset("photos/IMG_0002.CRW"), nullptr);
    EXPECT_EQ("<none>", sideCarNameOf(&plain));
  });
}

TEST_F(XmpSidecarBridgeTest, RecognisesAPacketAtTheStartOfAnXmpFileOfElevenBytesOrMore) {
  // The first two rows are exactly 11 bytes long, the least that is accepted. The extension
  // matches in any case, as in "c.XMP", but the content doesn't: "<X:XMPMETA>" is refused. The
  // lead must be at byte 0, so a byte order mark, a space, a line break or an XML declaration
  // before it makes the file no side-car.
  const struct {
    const char* name;
    std::string bytes;
    int sideCar;
  } cases[] = {
      {"a.xmp", kPacketLead, 1},
      {"b.xmp", "<?xpacket b", 1},
      {"c.XMP", "<?xpacket begin='' id=''?>", 1},
      {"d.xmp", "<x:xmpmeta", 0},  // 10 bytes
      {"e.xmp", "\xEF\xBB\xBF" + kPacketLead, 0},
      {"f.xmp", " " + kPacketLead, 0},
      {"g.xmp", "\n<?xpacket begin?>", 0},
      {"h.xmp", "<?xml version='1.0'?><x:xmpmeta/>", 0},
      {"i.xmp", "<X:XMPMETA>", 0},
      {"j.xmp", "", 0},
      {"k.txt", kPacketLead, 0},
      {"l.xmp.bak", kPacketLead, 0},
  };
  for (const auto& c : cases) ASSERT_TRUE(writeFile(c.name, c.bytes));
  withXmpBridge([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      const CInterfacePtr<IAssetAccess> file = asset(c.name);
      EXPECT_EQ(c.sideCar, isSideCar(file));
      // Recognition leaves no error on the thread, whichever way it answers.
      EXPECT_EQ(0u, takeError());
      // The store reading operation refuses exactly the side-cars.
      EXPECT_EQ(c.sideCar ? kcomFailure : kcomSuccess, m_store->readAssetInformation(file, nullptr));
      // The refusal of a side-car comes with error 8; for the other files the call succeeds and
      // must leave nothing.
      EXPECT_EQ(c.sideCar ? 8u : 0u, takeError());
    }
  });
}

TEST_F(XmpSidecarBridgeTest, RecognitionReadsElevenBytesAtMost) {
  // One file is a side-car and one isn't, both above 64 KB, so the limit is checked for a match
  // and for a mismatch.
  ASSERT_TRUE(writeFile("large.xmp", kPacketLead + std::string(64 * 1024, ' ') + "</x:xmpmeta>"));
  ASSERT_TRUE(writeFile("other.xmp", std::string(64 * 1024, 'x')));
  withXmpBridge([&] {
    for (const char* name : {"large.xmp", "other.xmp"}) {
      CountedAsset counted(asset(name), nullptr);
      // The bool compares as 1 or 0, so the -1 of an unwritten flag would fail too.
      EXPECT_EQ(std::string(name) == "large.xmp", isSideCar(&counted)) << name;
      // Shows that the bridge did read through the counting stream; without this a count of 0
      // would pass the upper limit as well.
      EXPECT_GT(counted.bytesRead(), 0u) << name;
      // The count is of bytes asked for, so even one large read into a buffer would break the
      // limit.
      EXPECT_LE(counted.bytesRead(), 11u) << name;
    }
  });
}

// ---- Reading and writing through the filter manager

TEST_F(XmpSidecarBridgeTest, HandsTheSideCarToTheHostsFilterManager) {
  ASSERT_TRUE(writeFile("photo.tif", "tiff"));
  ASSERT_TRUE(writeFile("photo.xmp", kPacketLead));
  withXmpBridge([&] {
    const CInterfacePtr<IAssetAccess> photo = asset("photo.tif");
    const CInterfacePtr<IAssetInformation> info = newInformation();
    // A host that answers IFilterMgr3 is called through it, and one that doesn't through
    // IFilterMgr.
    const struct {
      bool answersFilterMgr3;
      const char* read;
      const char* write;
    } hosts[] = {
        {true, "IFilterMgr3 read photo.xmp", "IFilterMgr3 write photo.xmp"},
        {false, "IFilterMgr read photo.xmp", "IFilterMgr write photo.xmp"},
    };
    for (const auto& host : hosts) {
      SCOPED_TRACE(host.read);
      RecordingFilters filters(m_manager, host.answersFilterMgr3);
      // Declared after `filters` and so destroyed before it: the bridge lets go of the host while
      // the host still exists.
      const BridgeHost hosted(m_plugIn, &filters);
      // The filters fail with an error; the bridge answers 0 and leaves
      // none.
      EXPECT_EQ(kcomSuccess, m_metadata->readAssetInformation(photo, const_cast<char*>(kCatalog.data()),
                                                              unsigned(kCatalog.size()), kRecordID, info));
      EXPECT_EQ(0u, takeError());
      EXPECT_EQ(kcomSuccess, m_metadata->writeAssetInformation(const_cast<char*>(kCatalog.data()),
                                                               unsigned(kCatalog.size()), kRecordID, info, photo));
      EXPECT_EQ(0u, takeError());
      // Exactly one call for the read and one for the write: the bridge neither tries the second
      // interface after a failure nor repeats a call. It is an ASSERT because the lines below
      // index the list.
      ASSERT_EQ(2u, filters.calls.size());
      EXPECT_EQ(host.read, filters.calls[0].text);
      EXPECT_EQ(host.write, filters.calls[1].text);
      // The filter gets the caller's own information object, not a copy or a wrapper.
      EXPECT_EQ(static_cast<IAssetInformation*>(info), filters.calls[0].info);
      EXPECT_EQ(static_cast<IAssetInformation*>(info), filters.calls[1].info);
    }
  });
}

TEST_F(XmpSidecarBridgeTest, CallsNoFilterWithoutASideCarOrAHost) {
  ASSERT_TRUE(writeFile("lone.tif", "tiff"));
  ASSERT_TRUE(writeFile("other.tif", "tiff"));
  ASSERT_TRUE(writeFile("other.xmp", "some notes, not a packet"));
  ASSERT_TRUE(writeFile("photo.tif", "tiff"));
  ASSERT_TRUE(writeFile("photo.xmp", kPacketLead));
  withXmpBridge([&] {
    const CInterfacePtr<IAssetInformation> info = newInformation();
    RecordingFilters filters(m_manager, true);
    // Each case lacks one thing: lone.tif has no file of the side-car's name, other.tif has one
    // without a packet, and photo.tif has a good side-car but the bridge has no host.
    const struct {
      const char* asset;
      bool host;
    } cases[] = {{"lone.tif", true}, {"other.tif", true}, {"photo.tif", false}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.asset);
      const BridgeHost hosted(m_plugIn, c.host ? &filters : nullptr);
      const CInterfacePtr<IAssetAccess> file = asset(c.asset);
      // Having nothing to read or write counts as success here, and no error is left. The catalog
      // is null with size 0, which these calls have to accept.
      EXPECT_EQ(kcomSuccess, m_metadata->readAssetInformation(file, nullptr, 0, kRecordID, info));
      EXPECT_EQ(kcomSuccess, m_metadata->writeAssetInformation(nullptr, 0, kRecordID, info, file));
      EXPECT_EQ(0u, takeError());
    }
    // Checked after the loop, as the one `filters` object serves all cases.
    EXPECT_TRUE(filters.calls.empty());
    // The write makes no side-car, and leaves another file of its name.
    EXPECT_FALSE(exists("lone.xmp"));
    EXPECT_EQ("some notes, not a packet", contentOf("other.xmp"));
  });
}

// ---- Making side-cars

TEST_F(XmpSidecarBridgeTest, MakesAnEmptySideCarOnlyWhereNoFileHasItsName) {
  ASSERT_TRUE(writeFile("IMG_0001.CRW", "raw"));
  ASSERT_TRUE(writeFile("IMG_0002.CRW", "raw"));
  ASSERT_TRUE(writeFile("IMG_0002.xmp", "a text of somebody's"));
  ASSERT_TRUE(writeFile("IMG_0003.CRW", "raw"));
  ASSERT_TRUE(writeFile("IMG_0004.CRW", "raw"));
  // The link's target doesn't exist, so opening IMG_0004.xmp would fail although the name is
  // taken.
  ASSERT_EQ(0, symlink("nowhere", m_folder.path("IMG_0004.xmp").c_str()));
  withXmpBridge([&] {
    const CInterfacePtr<IAssetAccess> first = asset("IMG_0001.CRW");
    // With `create` 0 a missing side-car is only reported and never made.
    EXPECT_EQ("<none>", sideCarNameOf(first, 0));
    EXPECT_FALSE(exists("IMG_0001.xmp"));

    // Calls the bridge directly, since sideCarNameOf() would give only the name and the asset
    // itself is examined below.
    CInterfacePtr<IAssetAccess> made;
    ASSERT_EQ(kcomSuccess, m_external->getExternalMetadata(first, 1, &made)) << takeError();
    ASSERT_TRUE(made);
    // Has to come before the comparison of the content, because contentOf() gives "" for a missing
    // file too.
    ASSERT_TRUE(exists("IMG_0001.xmp"));
    EXPECT_EQ("", contentOf("IMG_0001.xmp"));
    unsigned short* extension = nullptr;
    ASSERT_EQ(kcomSuccess, made->getFileNameExtension(&extension));
    // The extension comes without its dot. The string belongs to the caller, hence the dispose
    // after the comparison.
    EXPECT_EQ("xmp", CXString(extension).getUTF8String());
    uStringDispose(extension);
    // Empty, it is no side-car until a filter has written a packet.
    EXPECT_EQ(0, isSideCar(made));
    // The file now exists, but its 0 bytes are fewer than the 11 needed, so a plain lookup still
    // finds no side-car.
    EXPECT_EQ("<none>", sideCarNameOf(first, 0));

    // Even with `create` 1 a foreign file of the name is neither taken as the side-car nor
    // overwritten.
    EXPECT_EQ("<none>", sideCarNameOf(asset("IMG_0002.CRW"), 1));
    EXPECT_EQ("a text of somebody's", contentOf("IMG_0002.xmp"));

    // A link to nothing holds the name: the store would make a numbered
    // file instead, which is nobody's side-car.
    EXPECT_EQ("<none>", sideCarNameOf(asset("IMG_0004.CRW"), 1));
    EXPECT_FALSE(exists("IMG_00041.xmp"));
    EXPECT_TRUE(exists("IMG_0004.xmp"));

    // Without a host there is no manager to make the side-car with.
    ASSERT_EQ(kcomSuccess, m_plugIn->initialize(nullptr, nullptr));
    // IMG_0003.xmp doesn't exist, so only the missing host can stop it from being made. asset()
    // still works, because it goes through the fixture's manager and not through the bridge. The
    // bridge stays without a host from here on, so checks that need one belong above.
    EXPECT_EQ("<none>", sideCarNameOf(asset("IMG_0003.CRW"), 1));
    EXPECT_FALSE(exists("IMG_0003.xmp"));
  });
}

// ---- End to end through the XMP filter

TEST_F(XmpSidecarBridgeTest, ARawFilesRecordReadsAndWritesItsSideCarThroughTheXmpFilter) {
  const std::string jpeg = m_folder.path("IMG_0001.jpg");
  const std::string sideCar = m_folder.path("IMG_0001.xmp");
  // The side-car is built in three steps: a small JPEG, the XMP properties written into it, and
  // then its metadata copied by exiftool into a new .xmp file.
  ASSERT_TRUE(shell(std::string(CONVERT_PROGRAM) + " -size 8x8 xc:red '" + jpeg + "'"));
  ASSERT_TRUE(shell(std::string(EXIFTOOL_PROGRAM) +
                    " -q -overwrite_original -XMP-dc:Title=Harbour -XMP-dc:Subject=boat -XMP-dc:Subject=quay"
                    " -XMP-dc:Creator=Ann '" +
                    jpeg + "'"));
  ASSERT_TRUE(shell(std::string(EXIFTOOL_PROGRAM) + " -q -o '" + sideCar + "' '" + jpeg + "'"));
  // The asset itself holds plain text, so none of the values expected below can come from it.
  ASSERT_TRUE(writeFile("IMG_0001.CRW", "a raw file's stand-in"));
  withXmpBridge([&] {
    // The record has fields for title and keywords only. The creator in the side-car has no field,
    // which the check after the write depends on.
    withRecord({{&g_fidTitle, kFieldTypeString}, {&g_fidKeywords, kFieldTypeString}}, [&](IAssetInformation* tag,
                                                                                          CItem* item) {
      const CInterfacePtr<IAssetAccess> raw = asset("IMG_0001.CRW");
      // Goes through the manager and not m_metadata, so that the way from the manager to the
      // bridge and on to the real filter is covered too.
      ASSERT_EQ(kcomSuccess, m_manager->readAssetInformationFromMetadata(raw, const_cast<char*>(kCatalog.data()),
                                                                         unsigned(kCatalog.size()), kRecordID, tag))
          << takeError();
      EXPECT_EQ("Harbour", itemText(item, g_fidTitle));
      // The record keeps a list as one text with a carriage return between the entries: the
      // subjects boat and quay become "boat\rquay".
      EXPECT_EQ("boat\rquay", itemText(item, g_fidKeywords));

      // The user changes the title in the record.
      ASSERT_EQ(1, item->setStringValue(g_fidTitle, CXString("Lighthouse"))) << takeError();
      // Uses the same tag as the read; it works on the record behind `item`, so the changed title
      // is what gets written.
      ASSERT_EQ(kcomSuccess, m_manager->writeAssetInformationToMetadata(const_cast<char*>(kCatalog.data()),
                                                                        unsigned(kCatalog.size()), kRecordID, tag, raw))
          << takeError();
      EXPECT_EQ("Lighthouse", exiftoolValue(sideCar, "-XMP-dc:Title"));
      // The keywords must be split again on writing; had they gone out as one entry, no comma
      // would stand between them here.
      EXPECT_EQ("boat,quay", exiftoolValue(sideCar, "-XMP-dc:Subject"));
      // No field of the record holds the creator, so it survives only if the write updates the
      // existing packet instead of replacing it with the record's values.
      EXPECT_EQ("Ann", exiftoolValue(sideCar, "-XMP-dc:Creator"));
      // The write goes to the side-car alone and leaves the asset's bytes as they were.
      EXPECT_EQ("a raw file's stand-in", contentOf("IMG_0001.CRW"));
    });
  });
}

}  // namespace
