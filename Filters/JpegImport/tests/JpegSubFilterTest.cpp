// What the JPEG filter hands to its sub-filters: the XMP and EXIF blocks
// as windows onto the file or concatenated, and the IPTC data, found in
// their order of precedence, behind the envelope header and with the
// file's resource fork. The filter's class is compiled into the program;
// a subclass records the temporary assets and the sub-filter calls that
// the filter manager would serve.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "FieldIdentifiers.h"
#include "IDataStream.h"
#include "JpegImport.h"
#include "JpegTestDoubles.h"
#include "JpegTestFiles.h"
#include "PhotoshopResourcesBuilder.h"
#include "ResourceForkBuilder.h"
#include "SubFilterClassIDs.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "ommMemory.h"

namespace {

std::string bytesOf(IDataStream* stream) {
  u64 size = 0;
  if (!stream || stream->getSize(&size) != kcomSuccess || stream->setPos(0) != kcomSuccess) return "<none>";
  std::string bytes(size, '\0');
  return stream->read(bytes.data(), size) == kcomSuccess ? bytes : "<unread>";
}

// A filter whose temporary assets and sub-filter calls are recorded. Each
// temporary asset is an asset over the bytes handed in.
class CRecordingJpegImport final : public CJpegImport {
 public:
  struct tBlock {
    std::string how;  // "window" or "handle"
    std::string bytes;
    std::string fork;  // the resource fork's bytes, or "<none>"
  };
  struct tCall {
    _GUID subFilter;
    tBlock block;
    int write;
  };

  tResultCode createAssetAccessFromStream(IDataStream* data, IDataStream* fork, IAssetAccess** asset) override {
    return made({"window", bytesOf(data), fork ? bytesOf(fork) : "<none>"}, asset);
  }
  tResultCode createAssetAccessFromHdl(unsigned char** data, IDataStream* fork, IAssetAccess** asset) override {
    return made({"handle", std::string(reinterpret_cast<const char*>(*data), ommGetHdlSize(data)),
                 fork ? bytesOf(fork) : "<none>"},
                asset);
  }
  tResultCode callSubFilter(_GUID subFilter, IAssetAccess* asset, int write, IAssetInformation*) override {
    for (size_t i = 0; i < m_assets.size(); ++i) {
      if (m_assets[i].get() == asset) calls.push_back({subFilter, m_blocks[i], write});
    }
    return subFilterAnswer;
  }

  // The calls to `subFilter`.
  std::vector<tCall> callsTo(const _GUID& subFilter) const {
    std::vector<tCall> found;
    for (const tCall& call : calls) {
      if (call.subFilter == subFilter) found.push_back(call);
    }
    return found;
  }

  std::vector<tCall> calls;
  tResultCode subFilterAnswer = kcomSuccess;

 private:
  tResultCode made(tBlock block, IAssetAccess** asset) {
    m_blocks.push_back(std::move(block));
    m_assets.push_back(std::make_unique<JpegAsset>(m_blocks.back().bytes));
    *asset = m_assets.back().get();
    (*asset)->AddRef();
    return kcomSuccess;
  }

  std::vector<tBlock> m_blocks;
  std::vector<std::unique_ptr<JpegAsset>> m_assets;
};

const std::string kHeader("\x1C\x01\x3C\x00", 4);
// An IIM caption dataset; its length holds a zero byte, so the bytes are counted.
const std::string kIPTC = std::string("\x1C\x02\x78\x00\x07", 5) + "Caption";

class JpegSubFilters : public ::testing::Test {
 protected:
  void SetUp() override {
    const osFileSpec components(ORVANCOMPONENTS_MODULE_PATH);
    ASSERT_EQ(1, comregRegisterModule(&components));
    filter = new CRecordingJpegImport;
  }
  void TearDown() override { filter->ExternalRelease(); }

  void read(const std::string& file, const std::string& fork = "") {
    JpegAsset asset(file, fork);
    RecordingInformation information;
    EXPECT_EQ(kcomSuccess, filter->readAssetInformation(&asset, 0, &information));
  }

  CRecordingJpegImport* filter = nullptr;
};

TEST_F(JpegSubFilters, OneSegmentIsAWindowAndSeveralAreConcatenated) {
  const std::string exif = exifBlock({exifShort(0x0112, 1)});
  // Item offsets count from the file's start, also behind 128 bytes.
  for (const std::string& prefix : {std::string(), std::string(128, 'M')}) {
    SCOPED_TRACE(prefix.size());
    filter->calls.clear();
    read(JpegFile(16, 16).xmp("<one/>").exif(exif).bytes(prefix));
    ASSERT_EQ(1u, filter->callsTo(CLSID_XMPFilter).size());
    EXPECT_EQ("window", filter->callsTo(CLSID_XMPFilter)[0].block.how);
    EXPECT_EQ("<one/>", filter->callsTo(CLSID_XMPFilter)[0].block.bytes);
    EXPECT_EQ(0, filter->callsTo(CLSID_XMPFilter)[0].write);
    ASSERT_EQ(1u, filter->callsTo(CLSID_EXIFFilter).size());
    EXPECT_EQ("window", filter->callsTo(CLSID_EXIFFilter)[0].block.how);
    EXPECT_EQ(exif, filter->callsTo(CLSID_EXIFFilter)[0].block.bytes);
  }

  filter->calls.clear();
  read(JpegFile(16, 16).xmp("<first>").xmp("</first>").exif(exif).exif("more").bytes());
  ASSERT_EQ(1u, filter->callsTo(CLSID_XMPFilter).size());
  EXPECT_EQ("handle", filter->callsTo(CLSID_XMPFilter)[0].block.how);
  EXPECT_EQ("<first></first>", filter->callsTo(CLSID_XMPFilter)[0].block.bytes);
  ASSERT_EQ(1u, filter->callsTo(CLSID_EXIFFilter).size());
  EXPECT_EQ(exif + "more", filter->callsTo(CLSID_EXIFFilter)[0].block.bytes);

  filter->calls.clear();
  read(JpegFile(16, 16).bytes());
  EXPECT_TRUE(filter->calls.empty()) << "no block, no call";
}

TEST_F(JpegSubFilters, FindsTheIPTCDataInTheirOrder) {
  using psd_builder::record;
  const std::string photoshop = record(1028, kIPTC + "PS");
  const std::string fork = rsrc_builder::forkBytes({{"ANPA", 10000, "", kIPTC + "fork"}});
  const auto withTrailer = [](const JpegFile& file, bool littleEndian) {
    const std::string bytes = file.bytes();
    return bytes + iptcTrailer(kIPTC + "trailer", u32(bytes.size()), littleEndian);
  };
  const struct {
    const char* name;
    std::string file;
    std::string fork;
    std::string iptc;  // "" for no call
  } cases[] = {
      {"Photoshop first",
       withTrailer(JpegFile(16, 16).photoshop(photoshop).comment(kIPTC + "COM"), true), fork, kIPTC + "PS"},
      {"then the comments, concatenated",
       withTrailer(JpegFile(16, 16).comment(kIPTC + "1").comment("plain text").comment("\x1C" "2"), true), fork,
       kIPTC + "1\x1C" "2"},
      {"then the little-endian trailer", withTrailer(JpegFile(16, 16), true), fork, kIPTC + "trailer"},
      {"or the big-endian one", withTrailer(JpegFile(16, 16), false), fork, kIPTC + "trailer"},
      {"then the resource fork", JpegFile(16, 16).bytes(), fork, kIPTC + "fork"},
      {"or none", JpegFile(16, 16).bytes(), "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    filter->calls.clear();
    read(c.file, c.fork);
    const std::vector<CRecordingJpegImport::tCall> calls = filter->callsTo(CLSID_IPTCFilter);
    if (c.iptc.empty()) {
      EXPECT_TRUE(calls.empty());
      continue;
    }
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(kHeader + c.iptc, calls[0].block.bytes);
    EXPECT_EQ(c.fork.empty() ? "<none>" : c.fork, calls[0].block.fork) << "the fork goes with the data";
    EXPECT_EQ(0, calls[0].write);
  }
}

TEST_F(JpegSubFilters, ADamagedTrailerCountsAsAbsent) {
  const std::string fork = rsrc_builder::forkBytes({{"ANPA", 10000, "", kIPTC + "fork"}});
  const std::string file = JpegFile(16, 16).bytes();
  const std::string trailer = iptcTrailer(kIPTC, u32(file.size()), true);
  // The tail's directory offset, the 'IPTC' entry's length and offset.
  const size_t tail = trailer.size() - 12, entry = trailer.size() - 12 - 12;
  const auto patched = [&](size_t at, u32 value) {
    std::string bytes = trailer;
    bytes.replace(at, 4, le32(value));
    return file + bytes;
  };
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"a directory beyond the file", patched(tail + 4, 0x7FFFFFF0)},
      {"a directory without room for its count", patched(tail + 4, u32(file.size() + trailer.size() - 4))},
      {"data longer than the file", patched(entry + 4, 0x7FFFFFF0)},
      {"data reaching into the directory", patched(entry + 4, u32(kIPTC.size() + 1))},
      {"data beyond the file", patched(entry + 8, 0x7FFFFFF0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    filter->calls.clear();
    read(c.file, fork);
    const std::vector<CRecordingJpegImport::tCall> calls = filter->callsTo(CLSID_IPTCFilter);
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(kHeader + kIPTC + "fork", calls[0].block.bytes);
  }
}

TEST_F(JpegSubFilters, AFailingSubFilterChangesNothingElse) {
  const std::string file = JpegFile(32, 16)
                               .jfif(1, 32, 32)
                               .xmp("<x/>")
                               .exif(exifBlock({exifXPText(0x9C9B, u"Title")}))
                               .comment(kIPTC)
                               .bytes();
  RecordingInformation succeeding;
  JpegAsset asset(file);
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(&asset, 0, &succeeding));
  // A failing sub-filter, and one that is not there.
  for (const tResultCode answer : {kcomFailure, kcomNotImplemented}) {
    SCOPED_TRACE(answer);
    filter->calls.clear();
    filter->subFilterAnswer = answer;
    RecordingInformation failing;
    ASSERT_EQ(kcomSuccess, filter->readAssetInformation(&asset, 0, &failing));
    EXPECT_EQ(3u, filter->calls.size()) << "XMP, EXIF and IPTC";
    EXPECT_EQ(succeeding.count(), failing.count());
    EXPECT_EQ("Title", failing.text(g_fidTitle));
    EXPECT_DOUBLE_EQ(1.0, failing.real(g_fidWidth));
  }
}

}  // namespace
