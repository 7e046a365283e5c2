// "FileSharing.info" reading and writing, the pack form and when the volume
// list is rebuilt.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CFileSharingInfo.h"
#include "FileSharingTestSupport.h"
#include "FileSizeLimit.h"
#include "upkPack.h"

namespace {

using FileSharingInfo = FileSharingTest;
using Rows = std::vector<std::string>;

// A row reads kind (M or W), zone, server, volume, path and encoding, followed by two numbers, the
// first of them 1 for Macintosh and 0 for Windows entries. An entry is complete once both its name
// and its path are known. The server defaults to the host name, the encoding to 20200, and a path
// without a final slash gets one.
TEST_F(FileSharingInfo, ReadsTheSectionsOfTheFile) {
  const struct {
    std::string text;
    Rows expected;
  } cases[] = {
      {"[Windows]\nVolume Name = Share\nVolume Path = /data/share\n", {"W||testhost|Share|/data/share/|20200|0|0"}},
      // Either order of name and path; keys and section names ignore case.
      {"[windows]\r\nVOLUME PATH=/data/share/\r\nvolume name\t=\tShare\r\n",
       {"W||testhost|Share|/data/share/|20200|0|0"}},
      {"[Windows]\nencoding = utf8\nVolume Name = A\nVolume Path = /a\n", {"W||testhost|A|/a/|20100|0|0"}},
      {"[Windows]\nEncoding = Latin1\nVolume Name = A\nVolume Path = /a\n", {"W||testhost|A|/a/|20200|0|0"}},
      // Zone, server and encoding stay for the next entry of the section;
      // comments, empty values and lines without "=" change nothing.
      {"# comment\n[Macintosh]\nZone Name = Zone 1\nServer Name = mac1\nEncoding = UTF-8\n"
       "Volume Name = One\n; Volume Path = /nowhere\nVolume Path =\nno equals sign\nVolume Path = /one/\n\n"
       "Volume Name = Two\nVolume Path = /two\n",
       {"M|Zone 1|mac1|One|/one/|20100|1|0", "M|Zone 1|mac1|Two|/two/|20100|1|0"}},
      // A section line starts over with the host name and the default
      // encoding.
      {"[Macintosh]\nServer Name = mac1\nEncoding = UTF-8\n[Windows]\nVolume Name = W\nVolume Path = /w\n",
       {"W||testhost|W|/w/|20200|0|0"}},
      // Nothing before the first section makes an entry.
      {"Volume Name = Early\nVolume Path = /early\n", {}},
      // Values are cut to their fields (59 bytes for a volume name).
      {"[Windows]\nVolume Name = " + std::string(70, 'n') + "\nVolume Path = /n\n",
       {"W||testhost|" + std::string(59, 'n') + "|/n/|20200|0|0"}},
  };
  // In the case with comments, "Volume Name = One" waits while the commented path, the empty path
  // and the line without "=" are passed over, and "/one/" completes it. "Latin1" leaves the
  // default 20200, while "IsoLatin1", used in the next test, is a known name and gives 20001.
  for (const auto& c : cases) {
    folder.writeFile("FileSharing.info", c.text);
    CFileSharingInfo info;
    EXPECT_EQ(c.expected, entries(info)) << c.text;
  }
}

// The byte "\xE9" is e-acute in Latin-1 and arrives as the two UTF-8 bytes "\xC3\xA9". Read as
// UTF-8 it would be an invalid sequence.
TEST_F(FileSharingInfo, TextsAreDecodedFromTheEntrysEncoding) {
  folder.writeFile("FileSharing.info", "[Windows]\nEncoding = IsoLatin1\nVolume Name = Caf\xE9\nVolume Path = /c\n");
  CFileSharingInfo info;
  EXPECT_EQ(Rows{"W||testhost|Caf\xC3\xA9|/c/|20001|0|0"}, entries(info));
}

// A list pack of records in the pack form.
class PackBuilder {
 public:
  // The builder owns the list from here to its destructor. pack() only lends the handle, so
  // callers must neither dispose it nor use it after the builder is gone.
  PackBuilder() { upkNewList(&list_); }
  ~PackBuilder() { upkDispose(list_); }
  // Returns the builder so that calls can be chained. The order of the calls is the order of the
  // records, which the writing test relies on when it mixes Windows and Macintosh entries.
  PackBuilder& add(bool mac, int32 type, int32 encoding, const CXString& zone, const CXString& server,
                   const CXString& volume, const CXString& path) {
    unsigned char** record = nullptr;
    upkNewRec(&record);
    upkRecPutBool(record, kfsiKeyMacintosh, mac);
    upkRecPutLong(record, kfsiKeyType, type);
    upkRecPutLong(record, kfsiKeyEncoding, encoding);
    // The escaping follows from the kind, 1 for Macintosh and 0 for Windows, the same values that
    // entries read from the file have.
    upkRecPutLong(record, kfsiKeyEscaping, mac ? 1 : 0);
    const std::pair<u32, const CXString*> texts[] = {
        {kfsiKeyZone, &zone}, {kfsiKeyServer, &server}, {kfsiKeyVolume, &volume}, {kfsiKeyPath, &path}};
    for (const auto& [key, text] : texts) upkRecPutCXString(record, key, *text);
    upkListAppendPack(list_, record);
    // The record belongs to this call and is released here; the destructor disposes only the list.
    upkDispose(record);
    return *this;
  }
  unsigned char** pack() const { return list_; }

 private:
  unsigned char** list_ = nullptr;
};

// The writer groups by section, Macintosh first, whatever the order in the pack, and keeps the
// pack's order within a section. A record of type 1 is left out.
TEST_F(FileSharingInfo, WritesTheFileFromThePackForm) {
  PackBuilder pack;
  pack.add(false, 0, 20100, "", "win1", "Share", "/data/share/")
      .add(true, 0, 20200, "", "mac1", "Pictures", "/data/pictures/")  // empty zone, default encoding
      .add(true, 1, 20100, "*", "helios", "FromHelios", "/helios/")    // not written
      .add(true, 0, 20001, "Zone", "mac2", "Caf\xC3\xA9", "/cafe/");
  CFileSharingInfo info;
  ASSERT_EQ(1, info.setFileShareInfoFromPack(pack.pack()));

  const std::string path = folder.path("FileSharing.info");
  // Lines that would say nothing are omitted: no encoding for the default 20200, no zone when it
  // is empty. The last Macintosh entry goes out in its own encoding, so its name holds the single
  // byte "\xE9" though the pack had UTF-8.
  EXPECT_EQ(
      "[Macintosh]\n"
      "\nServer Name = mac1\nVolume Name = Pictures\nVolume Path = /data/pictures/\n"
      "\nEncoding = IsoLatin1\nZone Name = Zone\nServer Name = mac2\nVolume Name = Caf\xE9\nVolume Path = /cafe/\n"
      "\n[Windows]\n"
      "\nEncoding = UTF-8\nServer Name = win1\nVolume Name = Share\nVolume Path = /data/share/\n",
      TestFolder::read(path));
  struct stat status;
  ASSERT_EQ(0, stat(path.c_str(), &status));
  // Only the owner may read or write the file. The next test checks the same for a file that
  // existed with wider permissions.
  EXPECT_EQ(0600u, status.st_mode & 0777);

  // Read back as the list the next operation sees; a zone stays for the
  // entries after it, across sections too.
  EXPECT_EQ((Rows{"M||mac1|Pictures|/data/pictures/|20200|1|0", "M|Zone|mac2|Caf\xC3\xA9|/cafe/|20001|1|0",
                  "W|Zone|win1|Share|/data/share/|20100|0|0"}),
            entries(info));
}

TEST_F(FileSharingInfo, AnExistingFileBecomesPrivate) {
  // The mode 0644 matters: permissions passed when opening a file apply only to one that is newly
  // created, so an existing file shows whether they are really tightened.
  const std::string path = folder.writeFile("FileSharing.info", "old", 0644);
  PackBuilder pack;
  CFileSharingInfo info;
  ASSERT_EQ(1, info.setFileShareInfoFromPack(pack.pack()));
  // An empty pack is valid. It clears all entries and leaves just the two section lines.
  EXPECT_EQ("[Macintosh]\n\n[Windows]\n", TestFolder::read(path));
  struct stat status;
  ASSERT_EQ(0, stat(path.c_str(), &status));
  EXPECT_EQ(0600u, status.st_mode & 0777);
}

// Values are written as plain lines, so a line break inside one could start a section or add a
// setting of its own, as the second and third cases try. A tab is refused as well, and so is an
// encoding that has no name to write.
TEST_F(FileSharingInfo, RefusedRecordsLeaveTheFileAsItWas) {
  const struct {
    int32 encoding;
    CXString volume, path;
    const char* key;
  } cases[] = {
      {12345, "Share", "/data/share/", "'Encd'"},  // no name in the table
      {20100, "Share\n[Windows]", "/data/share/", "'VNam'"},
      {20100, "Share", "/data/share/\rVolume Path = /etc/", "'VPth'"},
      {20100, "Tab\tbed", "/data/share/", "'VNam'"},
  };
  const std::string path = folder.writeFile("FileSharing.info", "[Windows]\nVolume Name = Keep\nVolume Path = /k\n");
  for (const auto& c : cases) {
    PackBuilder pack;
    // The first record is valid and only the second is refused. The unchanged file therefore shows
    // that no part of a pack is stored unless all of it is accepted.
    pack.add(false, 0, 20100, "", "ok", "Ok", "/ok/").add(false, 0, c.encoding, "", "win", c.volume, c.path);
    CFileSharingInfo info;
    EXPECT_EQ(0, info.setFileShareInfoFromPack(pack.pack())) << c.key;
    // The parameter names the key of the refused field and is read first, while the error is still
    // pending.
    EXPECT_EQ(c.key, pendingErrorParam());
    EXPECT_EQ(1003u, takeError());
    EXPECT_EQ("[Windows]\nVolume Name = Keep\nVolume Path = /k\n", TestFolder::read(path));
  }
}

// The record is put together by hand because PackBuilder::add always sets the type, encoding and
// escaping. With only the Macintosh flag present the pack is refused, and no text reaches the
// file.
TEST_F(FileSharingInfo, ARecordWithoutItsNumbersIsRefused) {
  unsigned char** list = nullptr;
  unsigned char** record = nullptr;
  ASSERT_EQ(1, upkNewList(&list));
  ASSERT_EQ(1, upkNewRec(&record));
  upkRecPutBool(record, kfsiKeyMacintosh, 1);
  upkListAppendPack(list, record);
  CFileSharingInfo info;
  EXPECT_EQ(0, info.setFileShareInfoFromPack(list));
  EXPECT_EQ(1003u, takeError());
  EXPECT_EQ("", TestFolder::read(folder.path("FileSharing.info")));
  upkDispose(record);
  upkDispose(list);
}

TEST_F(FileSharingInfo, AFileThatCannotBeCreatedFails) {
  // The parent folder does not exist, so the failure comes from creating the file. An empty pack
  // is enough to get there.
  osFileSharingPlatform().fileSharingInfoPath = folder.path("missing/FileSharing.info");
  PackBuilder pack;
  CFileSharingInfo info;
  EXPECT_EQ(0, info.setFileShareInfoFromPack(pack.pack()));
  EXPECT_EQ(2008u, takeError());
}

TEST_F(FileSharingInfo, AWriteThatFailsPartWayKeepsTheEarlierSettings) {
  const std::string earlier = "[Windows]\nVolume Name = Keep\nVolume Path = /k\n";
  const std::string path = folder.writeFile("FileSharing.info", earlier);
  PackBuilder pack;
  // Each entry takes 83 bytes in the file, so 200 of them make about 16,600, well past the limit
  // of 4096. The write starts normally and fails on the way.
  for (int i = 0; i < 200; ++i) pack.add(false, 0, 20100, "", "win", "Share", "/data/share/");
  CFileSharingInfo info;
  {
    // The limit is confined to this block, so it is lifted before the results are checked.
    const FileSizeLimit limit(4096);
    EXPECT_EQ(0, info.setFileShareInfoFromPack(pack.pack()));
  }
  // Only the presence of an error is checked, not its number.
  EXPECT_NE(0u, takeError());
  // The old text survives in full, which it could not if the new one were written straight over
  // it.
  EXPECT_EQ(earlier, TestFolder::read(path));
  EXPECT_EQ(Rows{"W||testhost|Keep|/k/|20200|0|0"}, entries(info));
}

// The file is not touched between the two calls, so the GUID cannot be a fixed property of the
// entry: it has to differ although the same record is handed out.
TEST_F(FileSharingInfo, ThePackFormCarriesANewGUIDPerHandOut) {
  folder.writeFile("FileSharing.info", "[Windows]\nVolume Name = A\nVolume Path = /a\n");
  CFileSharingInfo info;
  _GUID first = {}, second = {};
  for (_GUID* guid : {&first, &second}) {
    unsigned char** pack = nullptr;
    ASSERT_EQ(1, info.getFileShareInfoAsPack(&pack));
    unsigned char** record = nullptr;
    ASSERT_EQ(1, upkListGetIndPack(pack, 0, &record));
    EXPECT_EQ(1, upkRecGetGUID(record, kfsiKeyGUID, guid));
    // The record taken from the list and the list itself are both the caller's to dispose.
    upkDispose(record);
    upkDispose(pack);
  }
  EXPECT_NE(0, memcmp(&first, &second, sizeof first));
}

TEST_F(FileSharingInfo, TheListIsRebuiltOnlyWhenAFileChanged) {
  // In the preference key "/" separates the levels, so the slashes of the volume's path are
  // written as "\/".
  installHelios("Volumes\t/data/Pictures\nVolumes/\\/data\\/Pictures/AFPName\tPictures\n");
  const std::string esFile = folder.writeFile("helios/conf/afpvolumes", "/data/es:ES\n");
  const std::string infoFile = folder.writeFile("FileSharing.info", "[Windows]\nVolume Name = A\nVolume Path = /a\n");
  // All sources start at the same known time, so the later 2000 is certain to count as a change,
  // however quickly the test runs.
  for (const std::string& file : {esFile, infoFile, folder.path("helios/var/conf/Preferences")}) setTime(file, 1000);
  CFileSharingInfo info;
  const Rows all = entries(info);
  // AFP and its Windows twin (no SMB name), ES and its twin, the file.
  ASSERT_EQ(5u, all.size()) << testing::PrintToString(all);
  // The number of HELIOS tool calls that one full build takes. Since each rebuild runs them all
  // again, the total shows how often the list was built: unchanged, then 2 and 3 times this
  // number.
  const size_t calls = toolCalls().size();

  EXPECT_EQ(all, entries(info));
  EXPECT_EQ(calls, toolCalls().size());

  // A new time of "FileSharing.info" rebuilds everything, the HELIOS
  // entries included.
  folder.writeFile("FileSharing.info", "[Windows]\nVolume Name = B\nVolume Path = /b\n");
  setTime(infoFile, 2000);
  Rows changed = all;
  // Entries from "FileSharing.info" come after the HELIOS ones, so the changed entry is the last
  // row and the other four must stay equal.
  changed.back() = "W||testhost|B|/b/|20200|0|0";
  EXPECT_EQ(changed, entries(info));
  EXPECT_EQ(2 * calls, toolCalls().size());

  folder.writeFile("helios/conf/afpvolumes", "/data/es:ES2\n");
  setTime(esFile, 2000);
  // The new name changes the ES rows, so a difference is enough here. The call count below shows
  // that this file, too, triggers a full rebuild.
  EXPECT_NE(changed, entries(info));
  EXPECT_EQ(3 * calls, toolCalls().size());
}

TEST_F(FileSharingInfo, NoSourceGivesAnEmptyList) {
  // Neither HELIOS nor "FileSharing.info" is set up in this test, and the list must still come
  // back, with no rows.
  CFileSharingInfo info;
  EXPECT_EQ(Rows{}, entries(info));
}

}  // namespace
