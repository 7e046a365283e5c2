// The Photoshop filter plug-in as the application runs it: loaded by
// class ID, initialised with a host whose format list leads to the
// sub-filter doubles (FilterTestHost.h), writing back into documents on
// disk. The doubles answer with the bytes a test chooses; the document is
// then read from disk, by exiv2 too, and its modification date is the
// file system's own.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "FilterPlugInTest.h"
#include "FilterTestHost.h"
#include "PsdFileBuilder.h"
#include "RasterFilterOptions.h"
#include "RecordingAssetInformation.h"
#include "TestFileAsset.h"
#include "TestFolder.h"
#include "TestPaths.h"

namespace {

using psd_builder::record;

// {20E66B21-0617-11D4-9039-0080AD80C556}
constexpr _GUID kPsdClass = {0x20E66B21, 0x0617, 0x11D4, {0x90, 0x39, 0x00, 0x80, 0xAD, 0x80, 0xC5, 0x56}};

const std::string kEnvelope("\x1C\x01\x3C\x00", 4);
// A record version and a caption, as exiv2 reads them.
const std::string kIPTC("\x1C\x02\x00\x00\x02\x00\x04" "\x1C\x02\x78\x00\x0B" "Hello there", 23);
const std::string kXMP =
    "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
    "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:CreatorTool=\"On disk\"/>"
    "</rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>";
// A date long past, that no write of the test's can give the file.
constexpr time_t kOldDate = 1000000000;

// A 2 x 1 RGB document with `resources` and one layer, so that bytes
// follow the resource block.
std::string document(const std::string& resources) {
  psd_file::tDocument built;
  built.width = 2;
  built.resources = resources;
  psd_file::tLayer layer;
  layer.bottom = layer.right = 1;
  layer.channels = {{0, "r"}, {1, "g"}, {2, "b"}};
  built.layers = psd_file::layerSection({layer});
  built.image({"\x01\x02", "\x03\x04", "\x05\x06"});
  return built.bytes();
}

std::string contentsOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

time_t modifiedOf(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? status.st_mtime : 0;
}

std::string run(const std::string& command) {
  std::string output;
  FILE* const pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
  pclose(pipe);
  return output;
}

class PsdHostedWrite : public FilterPlugInTest {
 protected:
  PsdHostedWrite() : FilterPlugInTest(PSD_IMPORT_MODULE, kPsdClass) {}

  void SetUp() override {
    FilterPlugInTest::SetUp();
    ASSERT_TRUE(folder.ok());
  }

  // An old document on disk, written back with the doubles' answers under
  // the date option `updateDate`.
  tResultCode writeBack(const std::string& path, int updateDate) {
    options.setInteger(oidUpdateDate, updateDate);
    useThumbnails(0, 64, testHost.unknown());
    const timespec times[2] = {{kOldDate, 0}, {kOldDate, 0}};
    EXPECT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, 0));
    CInterfacePtr<IFilter3> writer;
    EXPECT_EQ(kcomSuccess, filter->QueryInterface(IID_IFilter3, reinterpret_cast<void**>(&writer)));
    CTestFileAsset asset(path);
    CRecordingAssetInformation information(CRecordingAssetInformation::fieldsOf(filter));
    return writer ? writer->writeAssetInformation(&information, 0, &asset) : kcomFailure;
  }

  TestFolder folder;
  CFilterTestHost testHost;
};

TEST_F(PsdHostedWrite, TheSubFiltersAnswersLandInTheFileWhichKeepsItsDate) {
  const std::string path = folder.writeFile("layered.psd", document(record(1060, std::string(400, 'x'))));
  testHost.iptc().replacement = kEnvelope + kIPTC;
  testHost.xmp().replacement = kXMP;
  ASSERT_EQ(kcomSuccess, writeBack(path, 0));

  ASSERT_EQ(1u, testHost.iptc().calls().size());
  EXPECT_EQ(kEnvelope, testHost.iptc().calls()[0].data) << "no IPTC yet: the envelope alone";
  EXPECT_EQ(1, testHost.iptc().calls()[0].write);
  ASSERT_EQ(1u, testHost.xmp().calls().size());
  EXPECT_EQ(std::string(400, 'x'), testHost.xmp().calls()[0].data);
  // The packet is shorter than the one it replaces: the file is cut.
  EXPECT_EQ(document(record(1028, kIPTC, "Caption") + record(1060, kXMP)), contentsOf(path));
  EXPECT_EQ(kOldDate, modifiedOf(path)) << "option 0 puts the former date back";
  EXPECT_NE(std::string::npos, run(std::string(EXIV2_PROGRAM) + " -pi '" + path + "' 2>&1").find("Hello there"));
  EXPECT_NE(std::string::npos, run(std::string(EXIV2_PROGRAM) + " -px '" + path + "' 2>&1").find("On disk"));
  EXPECT_EQ("PSD 2x1\n", run(std::string(IDENTIFY_PROGRAM) + " -format '%m %wx%h\\n' '" + path + "[0]' 2>&1"));
}

TEST_F(PsdHostedWrite, OptionOneLeavesTheNewDateAndUnchangedAnswersWriteNothing) {
  const std::string original = document(record(1028, kIPTC) + record(1060, kXMP));
  const std::string changed = folder.writeFile("changed.psd", original);
  testHost.xmp().replacement = kXMP + " ";
  ASSERT_EQ(kcomSuccess, writeBack(changed, 1));
  EXPECT_NE(kOldDate, modifiedOf(changed));
  EXPECT_EQ(document(record(1028, kIPTC) + record(1060, kXMP + " ")), contentsOf(changed));

  // The doubles hand back what they were given.
  const std::string unchanged = folder.writeFile("unchanged.psd", original);
  testHost.xmp().replacement.reset();
  ASSERT_EQ(kcomSuccess, writeBack(unchanged, 1));
  EXPECT_EQ(original, contentsOf(unchanged));
  EXPECT_EQ(kOldDate, modifiedOf(unchanged)) << "nothing written";
}

}  // namespace
