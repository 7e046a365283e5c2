// What the Photoshop filter hands to its sub-filters when it reads a
// document, and how it writes their answers back: the XMP and EXIF records
// as windows onto the document, the IPTC data behind the envelope header,
// and a rewritten resource block that leaves every other byte of the file
// as it was, or, when a write fails, the whole document. The filter's class
// is compiled into the program; its sub-filter calls are answered with
// bytes the test chooses (ScriptedSubFilters.h).

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AssetAccessStub.h"
#include "CInterfacePtr.h"
#include "IDataStream.h"
#include "JpegTestDoubles.h"
#include "OptionsDouble.h"
#include "PsdComponents.h"
#include "PsdFileBuilder.h"
#include "PsdImport.h"
#include "RasterFilterOptions.h"
#include "ResourceForkBuilder.h"
#include "ScriptedSubFilters.h"
#include "SubFilterClassIDs.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "TestUnknown.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"

namespace {

using psd_builder::record;
using psd_file::tDocument;
using psd_file::u32be;

// A document whose data stream stays the same over every open, with a
// resource fork when given and dates.
class CStoredAsset final : public CDatedAssetStub {
 public:
  explicit CStoredAsset(const std::string& bytes, std::string fork = "")
      : stream(std::make_unique<CFaultyStream>(bytes)), m_fork(std::move(fork)) {}

  std::string bytes() { return bytesOf(stream.get()); }
  void replaceBytes(const std::string& bytes) {
    EXPECT_EQ(kcomSuccess, stream->setSize(0));
    EXPECT_EQ(kcomSuccess, stream->setPos(0));
    EXPECT_EQ(kcomSuccess, stream->write(bytes.data(), bytes.size()));
  }

  int hasDataStream() override { return 1; }
  tResultCode getDataStream(int, IDataStream** out) override {
    // The extra reference is for the caller to release. The stream itself belongs to the
    // unique_ptr and must still be there for the next open and for bytes().
    stream->AddRef();
    *out = stream.get();
    // Each open hands out the same stream with one shared position, so it is rewound here.
    // Otherwise a second open would start where the last reader or writer stopped.
    return stream->setPos(0);
  }
  tResultCode getRsrcStream(int, IDataStream** out) override {
    *out = nullptr;
    // An empty fork counts as no fork at all: the open fails and the out pointer stays null,
    // instead of giving an empty stream.
    if (m_fork.empty() || createMemoryStreamInstance(out) != kcomSuccess) return kcomFailure;
    return (*out)->write(m_fork.data(), m_fork.size());
  }
  tResultCode getAssetDates(unsigned* createdOut, unsigned* modifiedOut) override {
    *createdOut = created;
    *modifiedOut = modified;
    return kcomSuccess;
  }
  std::unique_ptr<CFaultyStream> stream;
  // The two dates differ so that a test can tell from the value which one was put back.
  u32 created = 100, modified = 200;

 private:
  std::string m_fork;
};

// The Photoshop filter with scripted sub-filters, initialised with a host
// that offers nothing.
class CScriptedPsdImport final : public CScriptedSubFilters<CPsdImport> {
 public:
  void initializeWith(IOptions* options) {
    // Static, so that the host is still alive for every filter that was given its address,
    // whichever test made it.
    static CTestUnknown host;
    initialize(&host, options);
  }
};

// The length is spelled out because the last byte is zero. Built from the bare literal, the string
// would stop after three bytes.
const std::string kHeader("\x1C\x01\x3C\x00", 4);
// Five bytes of prefix, ending in the length 00 07, and the seven letters of the text make 12. The
// literal is split because "C" and "a" are hex digits and would otherwise be read as part of \x07.
const std::string kIPTC(
    "\x1C\x02\x78\x00\x07"
    "Caption",
    12);
// 26 bytes, an even length, so its record needs no pad byte. The size sums further down depend on
// that.
const std::string kXMP = "<x:xmpmeta>one</x:xmpmeta>";

// A 2 x 1 RGB document with the resources given and a layer section, so
// that bytes follow the resource block.
tDocument document(const std::string& resources) {
  tDocument built;
  built.width = 2;
  built.resources = resources;
  // The smallest layer that still has pixels: 1 x 1, with one byte for each of its three channels.
  psd_file::tLayer layer;
  layer.bottom = 1;
  layer.right = 1;
  layer.channels = {{0, "a"}, {1, "b"}, {2, "c"}};
  built.layers = psd_file::layerSection({layer});
  built.image({"\x10\x20", "\x30\x40", "\x50\x60"});
  return built;
}

class PsdSubFilters : public ::testing::Test {
 protected:
  void SetUp() override {
    registerPsdTestComponents();
    filter = new CScriptedPsdImport;
  }
  // TearDown runs before the fixture's members are destroyed, so the filter lets go of its options
  // while they still exist. It is released through its count, not deleted.
  void TearDown() override { filter->ExternalRelease(); }

  // Copies the matching calls in the order they were made. The filter's list grows over the whole
  // test, so a test that expects one call per round has to clear it in between.
  std::vector<CScriptedPsdImport::tCall> callsTo(const std::string& subFilter) const {
    std::vector<CScriptedPsdImport::tCall> found;
    for (const auto& call : filter->calls) {
      if (call.subFilter == subFilter) found.push_back(call);
    }
    return found;
  }

  CScriptedPsdImport* filter = nullptr;
  // Outlive the filter, which holds the last ones given.
  COptionsDouble options[3];
};

// ---- Reading

TEST_F(PsdSubFilters, XmpAndExifAreWindowsOfExactlyTheirBytes) {
  // 8 bytes and 9 bytes make 17, counted by hand because of the zeros inside. The odd length
  // matters: the record is padded to an even size, and the window must not include the pad byte.
  const std::string exif(
      "MM\0*\0\0\0\x08"
      "exif-body",
      17);
  // Another record follows the EXIF one, so a window that runs too far would pick up foreign bytes
  // and fail the comparison.
  CStoredAsset asset(
      document(record(1060, kXMP) + record(1058, exif) + record(1005, psd_builder::resolution(72 << 16, 72 << 16)))
          .bytes());
  RecordingInformation information;
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(&asset, 0, &information));
  for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"XMP", kXMP}, {"EXIF", exif}}) {
    SCOPED_TRACE(name);
    const auto calls = callsTo(name);
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ("window", calls[0].how);
    EXPECT_EQ(bytes, calls[0].bytes);
    EXPECT_EQ(0, calls[0].write);
  }
  // With neither an IPTC record nor a resource fork there is nothing to read, and the sub-filter
  // is not called at all. Writing differs: there it is called with the bare header.
  EXPECT_TRUE(callsTo("IPTC").empty());
}

TEST_F(PsdSubFilters, IptcComesFromItsRecordElseTheResourceForkBehindTheHeader) {
  // The fork's data ends in an extra "fork", so the bytes handed over show which source they came
  // from. The first case offers both sources and expects the record to win.
  const std::string fork = rsrc_builder::forkBytes({{"ANPA", 10000, "", kIPTC + "fork"}});
  const struct {
    const char* label;
    std::string resources;
    std::string fork;
    std::string expected;
  } cases[] = {
      {"record", record(1028, kIPTC), fork, kHeader + kIPTC},
      {"resource fork", "", fork, kHeader + kIPTC + "fork"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.label);
    // The cases share one filter. Without this the second case would count the first one's call as
    // well and find two.
    filter->calls.clear();
    CStoredAsset asset(document(test.resources).bytes(), test.fork);
    RecordingInformation information;
    ASSERT_EQ(kcomSuccess, filter->readAssetInformation(&asset, 0, &information));
    const auto calls = callsTo("IPTC");
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ("handle", calls[0].how);
    EXPECT_EQ(test.expected, calls[0].bytes);
  }
}

// ---- Write-back

u32 sectionLength(const std::string& file) {
  // The colour data's length stands big-endian at offset 26, after the fixed header. The casts to
  // u8 keep bytes of 0x80 and above from being sign-extended into the higher ones.
  const u32 colourData = u8(file[26]) << 24 | u8(file[27]) << 16 | u8(file[28]) << 8 | u8(file[29]);
  // The resource block's own length field follows the colour data. With a colour length of 0 it is
  // the four bytes from offset 30.
  const size_t at = 30 + colourData;
  return u8(file[at]) << 24 | u8(file[at + 1]) << 16 | u8(file[at + 2]) << 8 | u8(file[at + 3]);
}

TEST_F(PsdSubFilters, UnchangedValuesWriteNothing) {
  const std::string original = document(record(1028, kIPTC) + record(1060, kXMP)).bytes();
  CStoredAsset asset(original);
  // The replies equal what the document already holds. For IPTC that means with the header in
  // front, although the record stores the data without it.
  filter->replies = {{"IPTC", kHeader + kIPTC}, {"XMP", kXMP}};
  RecordingInformation information;
  EXPECT_EQ(kcomSuccess, filter->writeAssetInformation(&information, 0, &asset));
  // The count shows more than the comparison below: writing the same bytes over themselves would
  // leave the file equal but still fail here.
  EXPECT_EQ(0u, asset.stream->written);
  EXPECT_EQ(original, asset.bytes());
  ASSERT_EQ(1u, callsTo("XMP").size());
  EXPECT_EQ("pointer", callsTo("XMP")[0].how);
  EXPECT_EQ(1, callsTo("XMP")[0].write);
}

TEST_F(PsdSubFilters, AChangedXmpPacketMovesTheRestOfTheFileByTheDifference) {
  const tDocument before = document(record(1028, kIPTC) + record(1060, kXMP));
  const std::string original = before.bytes();
  // One packet grows the block and one shrinks it. 26 + 37 gives 63 bytes, padded to 64, so the
  // file gets 38 longer; "<s/>" has 4 bytes and makes it 22 shorter.
  for (const std::string& packet : {std::string(kXMP.size() + 37, 'g'), std::string("<s/>")}) {
    SCOPED_TRACE(packet.size());
    CStoredAsset asset(original);
    // IPTC has no reply here, and the expected document still holds its old record: a sub-filter
    // without an answer leaves its data alone.
    filter->replies = {{"XMP", packet}};
    RecordingInformation information;
    ASSERT_EQ(kcomSuccess, filter->writeAssetInformation(&information, 0, &asset));
    const std::string written = asset.bytes();
    const tDocument after = document(record(1028, kIPTC) + record(1060, packet));
    EXPECT_EQ(after.bytes(), written);
    EXPECT_EQ(int64_t(original.size()) + int64_t(packet.size()) - int64_t(kXMP.size()) + int64_t(packet.size() % 2) -
                  int64_t(kXMP.size() % 2),
              int64_t(written.size()));
    EXPECT_EQ(after.resources.size(), sectionLength(written));
  }
}

TEST_F(PsdSubFilters, NewIptcInADocumentWithoutItIsAddedAsCaption) {
  CStoredAsset asset(document(record(1060, kXMP)).bytes());
  filter->replies = {{"IPTC", kHeader + kIPTC}, {"XMP", kXMP}};
  RecordingInformation information;
  ASSERT_EQ(kcomSuccess, filter->writeAssetInformation(&information, 0, &asset));
  ASSERT_EQ(1u, callsTo("IPTC").size());
  // The document has no IPTC yet, so the sub-filter is given the header with nothing behind it.
  EXPECT_EQ(kHeader, callsTo("IPTC")[0].bytes);
  // A record new to the block goes in front.
  EXPECT_EQ(document(record(1028, kIPTC, "Caption") + record(1060, kXMP)).bytes(), asset.bytes());
}

TEST_F(PsdSubFilters, ResourceForkDocumentsAndTheWrongVersionAreNotTouched) {
  tDocument psb = document(record(1060, kXMP));
  psb.version = 2;
  psb.layers = psd_file::layerSection({}, true);
  const std::string fork = rsrc_builder::forkBytes({{"8BIM", 1000, "", std::string(10, '\1')}});
  const struct {
    const char* label;
    std::string data, fork;
  } cases[] = {{"PSB as PSD", psb.bytes(), ""}, {"resource-fork document", std::string(16, '\x7F'), fork}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.label);
    CStoredAsset asset(test.data, test.fork);
    filter->replies = {{"XMP", "<changed/>"}};
    RecordingInformation information;
    EXPECT_EQ(kcomFailure, filter->writeAssetInformation(&information, 0, &asset));
    // Refusal has to come before the first write, not be undone afterwards, so the count must be
    // zero too.
    EXPECT_EQ(0u, asset.stream->written);
    EXPECT_EQ(test.data, asset.bytes());
  }
}

TEST_F(PsdSubFilters, TheModificationDateIsPutBackWhenTheOptionSaysSo) {
  const struct {
    const char* label;
    std::optional<int> updateDate;
    size_t datesSet;
  } cases[] = {{"option 0", 0, 1}, {"option 1", 1, 0}, {"no option", std::nullopt, 0}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.label);
    // The pointer difference is the case's index, so each case has its own options object. The
    // last one is never set and really lacks the option.
    COptionsDouble& options = this->options[&test - cases];
    if (test.updateDate) options.setInteger(oidUpdateDate, *test.updateDate);
    filter->initializeWith(&options);
    CStoredAsset asset(document(record(1060, kXMP)).bytes());
    filter->replies = {{"XMP", "<changed/>"}};
    RecordingInformation information;
    ASSERT_EQ(kcomSuccess, filter->writeAssetInformation(&information, 0, &asset));
    ASSERT_EQ(test.datesSet, asset.datesSet.size());
    if (test.datesSet) {
      // The creation date is passed as 0, not as the asset's 100, and the modification date is the
      // 200 it had before the write.
      EXPECT_EQ((std::pair<u32, u32>{0, 200}), asset.datesSet[0]);
    }
  }
}

TEST_F(PsdSubFilters, AFailedWriteLeavesTheDocumentAsItWas) {
  const std::string original = document(record(1028, kIPTC) + record(1060, kXMP)).bytes();
  // 100 bytes longer than the old packet, so the file has to grow and a failure must also take the
  // added length back.
  const std::string packet(kXMP.size() + 100, 'g');
  u64 allWritten = 0;
  {
    CStoredAsset asset(original);
    filter->replies = {{"XMP", packet}};
    RecordingInformation information;
    ASSERT_EQ(kcomSuccess, filter->writeAssetInformation(&information, 0, &asset));
    // A successful run first measures how many bytes the rewrite writes, which gives the loop
    // below its upper bound.
    allWritten = asset.stream->written;
  }
  // The length field alone takes 4 bytes. More than that shows that the block was written as well
  // and that the loop has real steps to fail.
  ASSERT_GT(allWritten, 4u);
  // Every write of the rewrite in turn fails, the length field's last.
  for (u64 failingAfter = 0; failingAfter < allWritten; ++failingAfter) {
    SCOPED_TRACE(failingAfter);
    CStoredAsset asset(original);
    // The limit stays below the full count, so each round falls at least one byte short. The
    // replies set for the measuring run still apply.
    asset.stream->failingAfter = failingAfter;
    RecordingInformation information;
    EXPECT_EQ(kcomFailure, filter->writeAssetInformation(&information, 0, &asset));
    EXPECT_EQ(original, asset.bytes());
    EXPECT_TRUE(asset.datesSet.empty());
  }
}

// ---- The written document as other readers see it

TEST_F(PsdSubFilters, ImageMagickAndExiv2ReadTheWrittenDocument) {
  const std::string xmp =
      "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
      "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:CreatorTool=\"Velmora test\"/>"
      "</rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>";
  // The first entry has 5 + 2 bytes and the second 5 + 11, together 23. Being odd, this record has
  // to be padded before the next one starts.
  const std::string iptc(
      "\x1C\x02\x00\x00\x02\x00\x04"
      "\x1C\x02\x78\x00\x0B"
      "Hello there",
      23);
  // Starts with a short XMP packet and no IPTC, so a single write has to replace one record and
  // add another.
  CStoredAsset asset(document(record(1060, "<old/>")).bytes());
  filter->replies = {{"IPTC", kHeader + iptc}, {"XMP", xmp}};
  RecordingInformation information;
  ASSERT_EQ(kcomSuccess, filter->writeAssetInformation(&information, 0, &asset));
  const TestFolder folder;
  const std::string path = folder.path("written_back.psd");
  // The temporary stream closes at the end of this statement, so the file is complete on disk
  // before the programs below open it.
  std::ofstream(path, std::ios::binary) << asset.bytes();
  // Error output is merged in and the whole text compared, so even a warning about the file's
  // structure fails the test. The [0] picks the first image, the merged one, and leaves out the
  // layer.
  EXPECT_EQ("PSD 2x1\n",
            commandOutput(std::string(IDENTIFY_PROGRAM) + " -format '%m %wx%h\\n' '" + path + "[0]' 2>&1"));
  EXPECT_NE(std::string::npos,
            commandOutput(std::string(EXIV2_PROGRAM) + " -pi '" + path + "' 2>&1").find("Hello there"));
  EXPECT_NE(std::string::npos,
            commandOutput(std::string(EXIV2_PROGRAM) + " -px '" + path + "' 2>&1").find("Velmora test"));
}

}  // namespace
