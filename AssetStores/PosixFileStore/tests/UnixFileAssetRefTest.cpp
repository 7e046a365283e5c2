// The POSIX file reference: its stored bytes, its display text, loading
// and saving through streams, and resolving it to an access of the file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "CXString.h"
#include "IAssetStore.h"
#include "TestErrors.h"
#include "TestStreams.h"
#include "UnixFileAssetRef.h"
#include "UnixFileTestSupport.h"
#include "uerErrors.h"

namespace unix_file_asset_ref_test {

// Checks the reference mainly through the bytes it saves and loads. Expected packs are put
// together by hand as "reco", a big-endian item count and the items, using be32, utf16BE and item;
// they are compared with saved() or fed to load(). The machine's own host name goes into them,
// since setting a path stores it too. Each test gets a fresh, empty ref from SetUp, and failing
// calls are followed by a look at the pending error.
std::string hostName() {
  char host[1024] = {};
  // One byte less than the buffer is offered, so the zeroed last byte ends the name even if it
  // fills the rest.
  gethostname(host, sizeof host - 1);
  return host;
}

// Highest byte first: be32(3) gives 00 00 00 03.
std::string be32(u32 value) {
  return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

std::string utf16BE(const std::string& ascii) {
  std::string units;
  // The braces are needed: they make a two-byte string, so 'a' becomes 00 61, while parentheses
  // would mean zero copies of c. The zero high byte holds for ASCII only.
  for (char c : ascii) units += std::string{0, c};
  return units;
}

// One stored item: length, key, type, data, zero bytes up to 4.
std::string item(const char* key, const char* type, const std::string& data) {
  // The length counts the data without its padding. The outer % 4 keeps data that already fits
  // from getting four extra bytes: 16 bytes get none, 2 bytes get two.
  return be32(u32(data.size())) + key + type + data + std::string((4 - data.size() % 4) % 4, '\0');
}

class UnixFileRef : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.ok());
    uerResetError();
    ref = new CUnixFileAssetRef(nullptr, nullptr);
  }
  void TearDown() override { ref->ExternalRelease(); }

  // Needs a reference that holds a path, because saving an empty one fails and would count against
  // the test.
  std::string saved() {
    MemoryStream stream;
    EXPECT_EQ(kcomSuccess, ref->saveToStream(&stream));
    return stream.bytes;
  }
  tResultCode load(const std::string& bytes) {
    MemoryStream stream;
    stream.bytes = bytes;
    return ref->loadFromStream(&stream);
  }
  std::string displayText() {
    unsigned short* label = nullptr;
    unsigned short* text = nullptr;
    EXPECT_EQ(kcomSuccess, ref->getDisplayString(&label, &text));
    // The label must be there, but its wording is not checked.
    EXPECT_NE(nullptr, label);
    takeText(label);
    return takeText(text);
  }

  TestFolder folder;
  CUnixFileAssetRef* ref = nullptr;
};

TEST_F(UnixFileRef, EightBitPathStoresServerUnixAndLocalItemsBigEndian) {
  ASSERT_EQ(kcomSuccess, ref->setPathname("/Users/ann/a.jpg"));
  const std::string host = hostName();
  const std::string expected = std::string("reco") + be32(3) + item("Srvr", "UChr", utf16BE(host)) +
                               item("Unix", "text", "/Users/ann/a.jpg") +
                               item("Locl", "UChr", utf16BE("/Users/ann/a.jpg"));
  EXPECT_EQ(expected, saved());
  EXPECT_EQ(host + ":/Users/ann/a.jpg", displayText());

  // The UTF-16 path through the reference's own interface.
  CInterfacePtr<IUnixFileAssetRef> file;
  ASSERT_EQ(kcomSuccess, ref->ExternalQueryInterface(IID_IUnixFileAssetRef, reinterpret_cast<void**>(&file)));
  std::vector<unsigned short> path = utf16("/Users/ann/b.jpg");
  ASSERT_EQ(kcomSuccess, file->setPathname(path.data()));
  // The count drops from 3 to 2: a UTF-16 path must also remove the "Unix" item of the earlier
  // path, or the pack would name two files.
  EXPECT_EQ(std::string("reco") + be32(2) + item("Srvr", "UChr", utf16BE(host)) +
                item("Locl", "UChr", utf16BE("/Users/ann/b.jpg")),
            saved());
  unsigned short* local = nullptr;
  ASSERT_EQ(kcomSuccess, file->getPathname(&local));
  EXPECT_EQ("/Users/ann/b.jpg", takeText(local));
}

TEST_F(UnixFileRef, SavingOverALongerStreamLeavesExactlyTheNewPack) {
  ASSERT_EQ(kcomSuccess, ref->setPathname("/a"));
  MemoryStream stream;
  // The pack for "/a" takes 52 bytes plus the padded UTF-16 host name, 72 in all for a name of 10
  // characters, so here 28 of the old bytes would have to go.
  stream.bytes.assign(100, 'x');
  ASSERT_EQ(kcomSuccess, ref->saveToStream(&stream));
  EXPECT_EQ(saved(), stream.bytes);
  EXPECT_LT(stream.bytes.size(), 100u);
}

TEST_F(UnixFileRef, DamagedBytesFailWithErrorThreeAndKeepTheOldPack) {
  ASSERT_EQ(kcomSuccess, ref->setPathname("/kept"));
  const std::string before = saved();
  // In turn: a header without a count, a last item cut short, a wrong tag and no bytes at all.
  // Cutting 6 bytes takes the 2 padding bytes of "/kept" and 4 bytes of its data.
  for (const std::string& bytes : {std::string("reco"), before.substr(0, before.size() - 6),
                                   std::string("junk") + before.substr(4), std::string()}) {
    SCOPED_TRACE(bytes.size());
    EXPECT_EQ(kcomFailure, load(bytes));
    EXPECT_EQ(3u, takeError());
    // Loading may replace the old pack only once the new one has proved readable.
    EXPECT_EQ(before, saved());
  }
}

TEST_F(UnixFileRef, AnEmptyReferenceHasNothingToShowSaveOrResolve) {
  unsigned short* label = nullptr;
  unsigned short* text = nullptr;
  EXPECT_EQ(kcomFailure, ref->getDisplayString(&label, &text));
  EXPECT_EQ(51012u, takeError());
  unsigned short* path = nullptr;
  EXPECT_EQ(kcomFailure, ref->getPathname(&path));
  EXPECT_EQ(51012u, takeError());
  tAccessRef access;
  // For resolving and saving, only the failure is checked, not its error number.
  EXPECT_EQ(kcomFailure, ref->getAccess(&access));
  EXPECT_FALSE(access);
  MemoryStream stream;
  EXPECT_EQ(kcomFailure, ref->saveToStream(&stream));
}

TEST_F(UnixFileRef, ResolvesToTheFileAndAMovedFileFailsWithErrorThree) {
  folder.writeFile("a.jpg", "abc");
  ASSERT_EQ(kcomSuccess, ref->setPathname(folder.path("a.jpg").c_str()));
  tAccessRef access;
  ASSERT_EQ(kcomSuccess, ref->getAccess(&access));
  EXPECT_EQ(folder.path("a.jpg"), pathOf(access));
  // Emptied first, so that the last check shows the failed call handed nothing out.
  access = nullptr;

  // The reference holds a path and not an open file, so it does not follow the rename.
  ASSERT_EQ(0, rename(folder.path("a.jpg").c_str(), folder.path("b.jpg").c_str()));
  EXPECT_EQ(kcomFailure, ref->getAccess(&access));
  EXPECT_EQ(3u, takeError());
  EXPECT_FALSE(access);
}

// A pack of another store loads; what it lacks shows when it is resolved.
// A "Unix" item that is not a usable path fails rather than hand out an
// access without one.
TEST_F(UnixFileRef, PacksWithoutAUsablePathLoadButFailToResolve) {
  folder.writeFile("a.jpg", "abc");
  const std::string file = folder.path("a.jpg");
  struct tCase {
    const char* name;
    std::string items;
    u32 count;
  };
  // Two cases add a good "Locl" item to show that a bad "Unix" item is not passed over in its
  // favour. In the NUL case the part before the NUL names an existing file, so a path cut off
  // there would wrongly resolve.
  const tCase cases[] = {
      {"another store's items", item("Name", "UChr", utf16BE("a.jpg")), 1},
      {"a Unix item of another type", item("Unix", "UChr", utf16BE(file)) + item("Locl", "UChr", utf16BE(file)), 2},
      {"a Unix item of 1024 bytes", item("Unix", "text", "/" + std::string(1023, 'a')) + item("Locl", "UChr", utf16BE(file)),
       2},
      {"a Unix item with a NUL byte", item("Unix", "text", file + std::string(1, '\0') + "x"), 1},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(kcomSuccess, load(std::string("reco") + be32(c.count) + c.items));
    tAccessRef access;
    EXPECT_EQ(kcomFailure, ref->getAccess(&access));
    EXPECT_FALSE(access);
    // The error number is not part of this test, so it is dropped before the next case.
    uerResetError();
  }
  // With no "Unix" item in the pack, "Locl" alone is enough to find the file.
  ASSERT_EQ(kcomSuccess, load(std::string("reco") + be32(1) + item("Locl", "UChr", utf16BE(file))));
  tAccessRef access;
  ASSERT_EQ(kcomSuccess, ref->getAccess(&access));
  EXPECT_EQ(file, pathOf(access));
}

}  // namespace unix_file_asset_ref_test
