// The FTP reply and listing reader: reply lines, PWD and PASV replies, and
// Unix, classic Mac and DOS listing lines as tables, with the lines it
// rejects.

#include "CFTPParser.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "FTPTestSupport.h"
#include "TestErrors.h"
#include "URLCommonUtils.h"
#include "URLTestSupport.h"

namespace {

int thisYear() {
  const std::time_t now = std::time(nullptr);
  std::tm fields{};
  localtime_r(&now, &fields);
  return fields.tm_year + 1900;
}

// One entry of a folder listing as the test compares it.
struct Entry {
  std::string name;
  tFileType type;
  u64 size;
  u32 date;
  bool operator==(const Entry&) const = default;
};

void PrintTo(const Entry& e, std::ostream* out) {
  *out << "{" << e.name << ", type " << e.type << ", " << e.size << " bytes, " << e.date << "}";
}

PtrReference<CFileInfo> infoFor(const char* url) { return PtrReference<CFileInfo>(new CFileInfo(heldURL(url))); }

// Parses `listing` for the folder ftp://h/pub/; the result and the entries.
int listFolder(const std::string& listing, std::vector<Entry>* entries, bool fallback = false) {
  PtrReference<CFileInfo> folder = infoFor("ftp://h/pub/");
  folder->getURL()->setFileType(kFileTypeFolder);
  CommHdlOwner handle(newHandleOf(listing));
  const int result = fallback ? CFTPParser::parseFileList(handle.get(), folder)
                              : CFTPParser::parseFTPList(handle.get(), folder);
  u32 count = 0;
  folder->getNbRelatedAssets(&count);
  for (u32 i = 0; i < count; ++i) {
    PtrReference<CFileInfo> entry;
    folder->getIndFileInfo(i, entry);
    const PtrReference<CURL>& url = entry->getURL();
    const std::string name = url->getFileType() == kFileTypeFolder
                                 ? utf8(url->getPath()).substr(5)  // after "/pub/"
                                 : utf8(url->getFilename());
    entries->push_back({name, url->getFileType(), entry->getDataSize(), entry->getModificationDate()});
  }
  return result;
}

struct ListingCase {
  const char* what;
  std::string line;
  Entry expected;
};

TEST(FTPParserTest, ListingLinesOfEachFormBecomeEntries) {
  const WestOfGreenwichScope zone;
  const u32 jan5Now = createTime(thisYear(), 1, 5, 12, 30, 0);
  const ListingCase cases[] = {
      {"Unix folder, time without year", "drwxr-xr-x 2 owner group 4096 Jan 5 12:30 My Folder\r\n",
       {"My Folder/", kFileTypeFolder, 4096, jan5Now}},
      {"Unix file with year", "-rw-r--r-- 1 owner group 1234 Jan 5 2009 a.txt\r\n",
       {"a.txt", kFileTypeFile, 1234, createTime(2009, 1, 5, 0, 0, 0)}},
      {"Unix file without group", "-rw-r--r-- 1 owner 1234 Jan 5 2009 a.txt\r\n",
       {"a.txt", kFileTypeFile, 1234, createTime(2009, 1, 5, 0, 0, 0)}},
      {"classic Mac folder", "drwxrwxrwx folder 3 Jan 5 12:30 Stuff\r\n",
       {"Stuff/", kFileTypeFolder, 3, jan5Now}},
      {"DOS folder", "01-05-09 02:30PM <DIR> Stuff\r\n",
       {"Stuff/", kFileTypeFolder, 0, createTime(2009, 1, 5, 14, 30, 0)}},
      {"DOS file, year of the 1900s", "01-05-95 02:30AM 1234 a.txt\r\n",
       {"a.txt", kFileTypeFile, 1234, createTime(1995, 1, 5, 2, 30, 0)}},
      {"DOS noon", "01-05-09 12:10PM 1 noon.txt\n", {"noon.txt", kFileTypeFile, 1, createTime(2009, 1, 5, 12, 10, 0)}},
      {"DOS midnight", "01-05-09 12:10AM 1 night.txt\n",
       {"night.txt", kFileTypeFile, 1, createTime(2009, 1, 5, 0, 10, 0)}},
      {"link keeps its target in the name", "lrwxrwxrwx 1 o g 7 Feb 28 2010 latest -> v2.tar\n",
       {"latest -> v2.tar", kFileTypeLink, 7, createTime(2010, 2, 28, 0, 0, 0)}},
      {"seconds in the time, tabs between columns", "-rw-r--r--\t1\to\tg\t5\tMar\t9\t08:07:06\tx y\n",
       {"x y", kFileTypeFile, 5, createTime(thisYear(), 3, 9, 8, 7, 6)}},
      {"size beyond 32 bits", "-rw-r--r-- 1 o g 8589934592 Jan 5 2009 big.iso\n",
       {"big.iso", kFileTypeFile, 8589934592ull, createTime(2009, 1, 5, 0, 0, 0)}},
      {"one-letter name", "-rw-r--r-- 1 o g 1 Jan 5 2009 a\n", {"a", kFileTypeFile, 1, createTime(2009, 1, 5, 0, 0, 0)}},
  };
  for (const ListingCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Entry> entries;
    EXPECT_EQ(1, listFolder(c.line, &entries));
    EXPECT_EQ(std::vector<Entry>{c.expected}, entries);
  }
}

TEST(FTPParserTest, TotalAndDotEntriesMakeNoEntriesAndEmptyListingsSucceed) {
  std::vector<Entry> entries;
  EXPECT_EQ(1, listFolder("total 12\r\n"
                          "drwxr-xr-x 2 o g 4096 Jan 5 2009 .\r\n"
                          "drwxr-xr-x 2 o g 4096 Jan 5 2009 ..\r\n"
                          "-rw-r--r-- 1 o g 10 Jan 5 2009 one\r\n"
                          "01-05-09 02:30PM <DIR> two\r\n",
                          &entries));
  ASSERT_EQ(2u, entries.size());
  EXPECT_EQ("one", entries[0].name);
  EXPECT_EQ("two/", entries[1].name);

  for (const char* empty : {"", "total 0\r\n", "no line end at all"}) {
    entries.clear();
    EXPECT_EQ(1, listFolder(empty, &entries)) << empty;
    EXPECT_TRUE(entries.empty()) << empty;
  }
}

TEST(FTPParserTest, RejectedLinesFailTheFolderListingWithError14) {
  const char* const rejected[] = {
      "srwxrwxrwx 1 o g 0 Jan 5 2009 socket\n",       // socket kind
      "crw-rw-rw- 1 o g 0 Jan 5 2009 tty\n",          // device kind
      "-rw-r--r--+ 1 o g 10 Jan 5 2009 acl\n",        // eleventh mark
      "-rw-r--R-- 1 o g 10 Jan 5 2009 caps\n",        // capital mode
      "-rw-r--r-- one o g 10 Jan 5 2009 a\n",         // link count not a number
      "-rw-r--r-- 1 o g 10 Foo 5 2009 a\n",           // no month
      "-rw-r--r-- 1 o g ten Jan 5 2009 a\n",          // size not a number, group not one either
      "-rw-r--r-- 1 o g 10 Jan 32 2009 a\n",          // day
      "-rw-r--r-- 1 o g 10 Jan 5 noon a\n",           // neither time nor year
      "-rw-r--r-- 1 o g 10 Jan 5 2009\n",             // no name
      "-rw-r--r-- 1 o g 10 Jan 5 2009   \n",          // only blanks for a name
      "13-05-09 02:30PM 1 a\n",                       // month 13
      "01-05-09 14:30 1 a\n",                         // no AM/PM
      "01-05-09 13:30PM 1 a\n",                       // hour
      "01-05-09 02:30PM <dir> a\n",                   // lower-case dir mark
      "random text\n",
      "\n",
  };
  for (const char* line : rejected) {
    SCOPED_TRACE(line);
    std::vector<Entry> entries;
    uerResetError();
    EXPECT_EQ(0, listFolder(std::string("-rw-r--r-- 1 o g 1 Jan 5 2009 before\n") + line, &entries));
    EXPECT_EQ(kFTPErrBadListing, takeError());
    // The entries before the bad line stay.
    ASSERT_EQ(1u, entries.size());
  }
}

TEST(FTPParserTest, AFileListingFillsTheFileFromItsFirstLine) {
  const WestOfGreenwichScope zone;
  PtrReference<CFileInfo> file = infoFor("ftp://h/pub/a.txt");
  file->getURL()->setFileType(kFileTypeFile);
  CommHdlOwner handle(newHandleOf("-rw-r--r-- 1 o g 1234 Jan 5 2009 a.txt\r\nnot a listing line\r\n"));
  EXPECT_EQ(1, CFTPParser::parseFTPList(handle.get(), file));
  EXPECT_EQ(1234u, file->getDataSize());
  EXPECT_EQ(createTime(2009, 1, 5, 0, 0, 0), file->getModificationDate());
  u32 count = 9;
  file->getNbRelatedAssets(&count);
  EXPECT_EQ(0u, count);
  EXPECT_EQ("/pub/a.txt", utf8(file->getURL()->getPath()));
}

TEST(FTPParserTest, AURLOfUnknownTypeTakesTheTypeOfTheLastLine) {
  PtrReference<CFileInfo> info = infoFor("ftp://h/pub/thing");
  ASSERT_EQ(kFileTypeUnknown, info->getURL()->getFileType());
  CommHdlOwner handle(newHandleOf("-rw-r--r-- 1 o g 10 Jan 5 2009 thing\r\n"));
  EXPECT_EQ(1, CFTPParser::parseFTPList(handle.get(), info));
  EXPECT_EQ(kFileTypeFile, info->getURL()->getFileType());
  EXPECT_EQ(10u, info->getDataSize());
}

TEST(FTPParserTest, TheFallbackListingFindsTheFileByName) {
  PtrReference<CFileInfo> file = infoFor("ftp://h/pub/b.txt");
  file->getURL()->setFileType(kFileTypeFile);
  CommHdlOwner handle(newHandleOf("total 3\r\n"
                                  "-rw-r--r-- 1 o g 1 Jan 5 2009 a.txt\r\n"
                                  "garbage b.txt\r\n"
                                  "-rw-r--r-- 1 o g 22 Jan 5 2009 b.txt\r\n"));
  uerResetError();
  EXPECT_EQ(1, CFTPParser::parseFileList(handle.get(), file));
  EXPECT_EQ(22u, file->getDataSize());
  EXPECT_EQ(0u, takeError());

  PtrReference<CFileInfo> missing = infoFor("ftp://h/pub/c.txt");
  missing->getURL()->setFileType(kFileTypeFile);
  CommHdlOwner other(newHandleOf("-rw-r--r-- 1 o g 1 Jan 5 2009 a.txt\r\ngarbage c.txt\r\n"));
  EXPECT_EQ(0, CFTPParser::parseFileList(other.get(), missing));

  // A Windows server lists names in cp1252: the name is looked for in it.
  PtrReference<CFileInfo> accented = infoFor("ftp://h/pub/caf%C3%A9.txt");
  accented->getURL()->setFileType(kFileTypeFile);
  accented->getURL()->setEncoding(kURLWindowsEncoding);
  CommHdlOwner windows(newHandleOf("-rw-r--r-- 1 o g 1 Jan 5 2009 cafe.txt\r\n"
                                   "-rw-r--r-- 1 o g 4 Jan 5 2009 caf\xE9.txt\r\n"));
  EXPECT_EQ(1, CFTPParser::parseFileList(windows.get(), accented));
  EXPECT_EQ(4u, accented->getDataSize());

  std::vector<Entry> entries;
  EXPECT_EQ(1, listFolder("-rw-r--r-- 1 o g 1 Jan 5 2009 a\r\n01-05-09 02:30PM <DIR> b\r\n", &entries, true));
  EXPECT_EQ(2u, entries.size());
}

struct ReplyCase {
  std::string bytes;
  int result;
  unsigned short code;
  int continued;
  std::string text;
};

TEST(FTPParserTest, ReplyLinesGiveCodeContinuationAndText) {
  const ReplyCase cases[] = {
      {"220 Service ready\r\n", 1, 220, 0, "220 Service ready"},
      {"220-Welcome\r\n", 1, 220, 1, "220-Welcome"},
      {"230 Logged in\nmore\n", 1, 230, 0, "230 Logged in"},
      {"200\r\n", 1, 200, 0, "200"},
      {"22 short\r\n", 0, 0, 0, ""},
      {"Hello\r\n", 0, 0, 0, ""},
      {"220 no line end", 0, 0, 0, ""},
      {"", 0, 0, 0, ""},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.bytes);
    CommHdlOwner handle(newHandleOf(c.bytes));
    unsigned short code = 0;
    int continued = 0;
    CXString text("left over");
    EXPECT_EQ(c.result, CFTPParser::parseFTPReply(handle.get(), &code, &continued, text));
    if (!c.result) continue;
    EXPECT_EQ(c.code, code);
    EXPECT_EQ(c.continued, continued);
    EXPECT_EQ(c.text, utf8(text));
  }
}

TEST(FTPParserTest, PwdRepliesGiveTheQuotedFolder) {
  CommHdlOwner handle(newHandleOf("257 \"/pub\" is the current directory\r\n"));
  CXString path;
  EXPECT_EQ(1, CFTPParser::getPwd(handle.get(), path));
  EXPECT_EQ("/pub", utf8(path));
  for (const char* bad : {"257 /pub\r\n", "257 \"/pub\r\n"}) {
    uerResetError();
    CommHdlOwner other(newHandleOf(bad));
    EXPECT_EQ(0, CFTPParser::getPwd(other.get(), path)) << bad;
    EXPECT_EQ(kFTPErrNoQuotedPath, takeError()) << bad;
  }
}

TEST(FTPParserTest, PassiveRepliesGiveAddressAndPort) {
  struct {
    const char* reply;
    int result;
    unsigned address;  // host order
    unsigned short port;
  } const cases[] = {
      {"227 Entering Passive Mode (10,0,0,1,19,137)\r\n", 1, 0x0A000001u, 19 * 256 + 137},
      {"227 =127,0,0,1,255,255\r\n", 1, 0x7F000001u, 65535},
      {"227 Entering Passive Mode (10,0,0,1,19)\r\n", 0, 0, 0},
      {"227 (10,0,0,256,1,1)\r\n", 0, 0, 0},
      {"227 (10,0,0,1,1,1000)\r\n", 0, 0, 0},
      {"", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    CommHdlOwner handle(newHandleOf(c.reply));
    PtrReference<CSockInAddr> address;
    EXPECT_EQ(c.result, CFTPParser::getRemoteAddr(handle.get(), address));
    if (!c.result) continue;
    EXPECT_EQ(c.address, ntohl(address->getAddress()));
    EXPECT_EQ(c.port, address->getPort());
  }
}

}  // namespace
