// The entry access over archives that zip and Python's zipfile make: names
// and paths, the decoded data in memory or in a temporary file, the first
// bytes for the format tests, encrypted
// entries, the Macintosh data of the extra blocks and of AppleDouble
// companions, deleting an entry from the archive file, and comparing
// entries.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppleDoubleBuilder.h"
#include "AssetLeadingBytes.h"
#include "CZipDataStream.h"
#include "IMacFileAssetAccess2.h"
#include "ZipAssetAccess.h"
#include "ZipStoreErrors.h"
#include "ZipCrypt.h"
#include "ZipStoreTestSupport.h"

namespace zip_asset_access_test {

// An archive that counts the entries asked for by name and the stored
// bytes handed out (one for each decoding of an entry), and passes every
// call to the real one.
class CountingArchive : public IArchive {
 public:
  // Holds the real archive through an interface pointer, so that stays alive as long as this
  // wrapper does.
  explicit CountingArchive(IArchive* inner) : m_inner(inner) {}
  // An interface obtained this way belongs to the real archive, and calls made through it pass the
  // counters by.
  tResultCode QueryInterface(const _GUID& iid, void** out) override { return m_inner->QueryInterface(iid, out); }
  // The wrapper lives on the test's stack and its counts are fixed, so a reference to it does not
  // keep it alive: it has to be declared before the accesses made over it, to be destroyed after
  // them.
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode getEntriesCount(u64* count) override { return m_inner->getEntriesCount(count); }
  tResultCode getAccessByIndex(int decrypt, u64 index, IAssetAccess** out) override {
    return m_inner->getAccessByIndex(decrypt, index, out);
  }
  tResultCode getAccessByName(int decrypt, const CXString& name, IAssetAccess** out) override {
    ++byName;
    return m_inner->getAccessByName(decrypt, name, out);
  }
  tResultCode getHostAsset(IAssetAccess** out) override { return m_inner->getHostAsset(out); }
  tResultCode getCompressedStreamByName(const CXString& name, IDataStream** out) override {
    ++storedStreams;
    return m_inner->getCompressedStreamByName(name, out);
  }
  tResultCode isCompressedStreamByName(const CXString& name, int* compressed) override {
    return m_inner->isCompressedStreamByName(name, compressed);
  }
  tResultCode getUncompressedSizeByName(const CXString& name, u64* size) override {
    return m_inner->getUncompressedSizeByName(name, size);
  }
  tResultCode getCommentByName(const CXString& name, u16** comment) override {
    return m_inner->getCommentByName(name, comment);
  }
  tResultCode getDatesByName(const CXString& name, u32* created, u32* modified) override {
    return m_inner->getDatesByName(name, created, modified);
  }
  tResultCode getExtraFieldByName(const CXString& name, u8** field, u32* size) override {
    return m_inner->getExtraFieldByName(name, field, size);
  }
  tResultCode deleteEntryByName(const CXString& name) override { return m_inner->deleteEntryByName(name); }
  tResultCode getArchiveComment(CXString* comment) override { return m_inner->getArchiveComment(comment); }

  int byName = 0;
  int storedStreams = 0;

 private:
  CInterfacePtr<IArchive> m_inner;
};

// Turns what an entry access answers into plain strings, so that the tests can compare whole
// tables of expectations. The getters are expected to succeed even where there is nothing to tell:
// an entry without an extension gives an empty text, not a failure.
class ZipAssetAccessTest : public ZipStoreTest {
 protected:
  // Takes the getter as a pointer to member, so one helper serves getNameInContainer and
  // getFileNameExtension, which have the same signature.
  static std::string text(tResultCode (IAssetAccess::*get)(unsigned short**), IAssetAccess* access) {
    unsigned short* units = nullptr;
    EXPECT_EQ(kcomSuccess, (access->*get)(&units));
    return takeText(units);
  }
  static std::string pathOf(IAssetAccess* access) {
    unsigned short* units = nullptr;
    EXPECT_EQ(kcomSuccess, part<IZipAssetAccess>(access, IID_IZipAssetAccess)->getPathname(&units));
    return takeText(units);
  }
  static std::string containerPath(IAssetAccess* access) {
    std::string path;
    tAccessRef container;
    EXPECT_EQ(kcomSuccess, access->getContainer(&container));
    // Climbs from the innermost folder outwards and puts each name in front: for a/b/c.tar.gz the
    // path is "b" and then "a/b". The nameless container of a top-level entry adds nothing, so its
    // path stays empty.
    while (container) {
      const std::string name = text(&IAssetAccess::getNameInContainer, container);
      if (!name.empty()) path = path.empty() ? name : name + "/" + path;
      tAccessRef above;
      // The climb ends at any answer other than kcomSuccess, as the outermost folder gives; a
      // success with a null access would end it too, through the loop's condition.
      if (container->getContainer(&above) != kcomSuccess) break;
      container = above;
    }
    return path;
  }
  // Type, creator and Finder flags ("-" when there are none).
  static std::string macInfo(IAssetAccess* access) {
    unsigned short *type = nullptr, *creator = nullptr;
    EXPECT_EQ(kcomSuccess, access->getMacFileInfo(&type, &creator));
    u16 flags = 0;
    // Flags that are zero and flags that are missing must stay apart: the first show as "0", the
    // second as "-". An entry without any Macintosh data thus reads "//-".
    const tResultCode flagsResult =
        part<IMacFileAssetAccess2>(access, IID_IMacFileAssetAccess2)->getFinderFlags(&flags);
    return takeText(type) + "/" + takeText(creator) + "/" +
           (flagsResult == kcomSuccess ? std::to_string(flags) : std::string("-"));
  }
  static std::string python3Bytes(const std::string& bytes) {
    std::string literal = "b'";
    // Every byte is written as an escape, 0x41 as \x41, so quotes, zeros and line ends in the data
    // cannot break the script. The loop variable must be unsigned: a negative char would widen to
    // eight hex digits and be cut off by the buffer, which holds four characters and the
    // terminator.
    for (unsigned char c : bytes) {
      char hex[5];
      snprintf(hex, sizeof hex, "\\x%02x", c);
      literal += hex;
    }
    return literal + "'";
  }
};

TEST_F(ZipAssetAccessTest, NamesExtensionsAndContainerPaths) {
  ASSERT_TRUE(python("names.zip",
                     "for n in ['a/b/c.tar.gz', 'old.files/readme', 'readme', 'top.txt']:\n"
                     "  z.writestr(n, n)\n"));
  // The extension is what follows the last dot of the name, "gz" for c.tar.gz, and the dot in the
  // folder old.files must not give readme one.
  struct Case {
    const char* path;
    const char* name;
    const char* extension;
    const char* container;
  } cases[] = {
      {"a/b/c.tar.gz", "c.tar.gz", "gz", "a/b"},
      {"old.files/readme", "readme", "", "old.files"},
      {"readme", "readme", "", ""},
      {"top.txt", "top.txt", "txt", ""},
  };
  for (const Case& c : cases) {
    const tAccessRef access = entry("names.zip", c.path);
    ASSERT_TRUE(access) << c.path;
    EXPECT_EQ(c.name, text(&IAssetAccess::getNameInContainer, access)) << c.path;
    EXPECT_EQ(c.extension, text(&IAssetAccess::getFileNameExtension, access)) << c.path;
    EXPECT_EQ(c.container, containerPath(access)) << c.path;
    unsigned short* folder = nullptr;
    // The folder as one text has to agree with the path put together from the container chain,
    // without a slash at its end.
    EXPECT_EQ(kcomSuccess, part<IAssetFolderInAsset>(access, IID_IAssetFolderInAsset)->getFolderInHost(&folder));
    EXPECT_EQ(c.container, takeText(folder)) << c.path;
    EXPECT_EQ(c.path, pathOf(access));
  }
}

TEST_F(ZipAssetAccessTest, StoredPathBytesIntoABuffer) {
  ASSERT_TRUE(python("path.zip", "z.writestr('dir/file.txt', 'x')\n"));
  const CInterfacePtr<IZipAssetAccess2> access =
      part<IZipAssetAccess2>(entry("path.zip", "dir/file.txt"), IID_IZipAssetAccess2);
  unsigned length = 0;
  ASSERT_EQ(kcomSuccess, access->getPathnameLength(&length));
  EXPECT_EQ(12u, length);
  // The buffer is filled like strncpy does: at 12 the path just fits and gets no terminator, at 5
  // it is cut without one, and at 15 the three bytes left over become zero. The '#' filling shows
  // that nothing behind the given size is touched.
  struct Case {
    unsigned size;
    std::string expected;
  } cases[] = {
      {12, "dir/file.txt" + std::string(4, '#')},
      {5, "dir/f" + std::string(11, '#')},
      {15, "dir/file.txt" + std::string(3, '\0') + "#"},
  };
  for (const Case& c : cases) {
    std::string buffer(16, '#');
    EXPECT_EQ(kcomSuccess, access->getPathname(buffer.data(), c.size));
    EXPECT_EQ(c.expected, buffer) << c.size;
  }
}

TEST_F(ZipAssetAccessTest, NamesWithoutTheUTF8FlagUseTheStoresEncoding) {
  // zipfile writes names it cannot write in ASCII as UTF-8, with the flag:
  // the cp437 name is put in afterwards, a byte for a byte.
  ASSERT_TRUE(pythonIn(folder,
                       "z = zipfile.ZipFile('names.zip', 'w')\n"
                       "z.writestr('X.txt', 'cp437')\n"
                       "z.writestr('\\u00c4-utf8.txt', 'utf8')\n"
                       "z.close()\n"
                       "d = open('names.zip', 'rb').read().replace(b'X.txt', b'\\x8e.txt')\n"
                       "open('names.zip', 'wb').write(d)\n"));
  // The replacement changed the name in both the local header and the central directory and kept
  // its length, so the archive's offsets still hold. Byte 0x8e is the same letter in cp437 that
  // the other entry stores as UTF-8, so both names have to come out with the bytes c3 84 in front.
  const CInterfacePtr<IArchive> opened = archiveOf(archive("names.zip"));
  std::vector<std::string> names;
  for (u64 i = 0; i < 2; ++i) {
    tAccessRef access;
    ASSERT_EQ(kcomSuccess, opened->getAccessByIndex(0, i, &access));
    names.push_back(text(&IAssetAccess::getNameInContainer, access));
    // Both entries lie at the top level, so path and name must be equal; a name that was decoded
    // wrongly is compared with "?" and fails here as well.
    EXPECT_EQ(names.back().substr(0, 2) == "\xc3\x84" ? names.back() : "?", pathOf(access));
  }
  EXPECT_EQ((std::vector<std::string>{"\xc3\x84.txt", "\xc3\x84-utf8.txt"}), names);
}

// A deflated entry larger than the memory bound decodes into one temporary
// file per access, gone with the access; a smaller one and a stored one
// make none.
TEST_F(ZipAssetAccessTest, DataIsDecodedOncePerAccessIntoMemoryOrATemporaryFile) {
  // The closing "end" lies past the memory bound, so reading it proves that the data are complete
  // and that positions beyond the bound can be reached.
  const std::string text(size_t(CZipDataStream::kMemoryBound) + 1000, 'q');
  folder.writeFile("big.txt", text + "end");
  folder.writeFile("small.txt", std::string(1000, 's') + "end");
  folder.writeFile("stored.txt", "stored bytes");
  ASSERT_TRUE(runIn(folder, "zip -q -9 data.zip big.txt small.txt && zip -q -0 data.zip stored.txt"));
  // Taken before any entry is opened, so that temporary files the process already has open do not
  // disturb the counts, which are given relative to this set.
  const std::set<std::string> before = openTemporaryFiles();
  {
    const tAccessRef deflated = entry("data.zip", "big.txt");
    // Both streams come from one access and share its decoded data but not a position: the first
    // jumps to text.size() and reads "end", while the second still starts at 0 and reads "qqq".
    CInterfacePtr<IDataStream> first, second;
    ASSERT_EQ(kcomSuccess, deflated->getDataStream(0, &first));
    ASSERT_EQ(kcomSuccess, deflated->getDataStream(0, &second));
    char head[3] = {}, tail[3] = {};
    ASSERT_EQ(kcomSuccess, first->setPos(text.size()));
    ASSERT_EQ(kcomSuccess, first->read(tail, 3));
    ASSERT_EQ(kcomSuccess, second->read(head, 3));
    EXPECT_EQ("end", std::string(tail, 3));
    EXPECT_EQ("qqq", std::string(head, 3));
    EXPECT_EQ(text + "end", streamBytes(second));
    // One more file than before, though two streams were made: the second stream did not decode
    // the entry again.
    EXPECT_EQ(before.size() + 1, openTemporaryFiles().size());
    CInterfacePtr<IDataStream> mode1;
    // Only mode 0 opens the data of an entry; mode 1 is refused, and no stream is made for it.
    EXPECT_EQ(kcomFailure, deflated->getDataStream(1, &mode1));

    const tAccessRef small = entry("data.zip", "small.txt");
    EXPECT_EQ(std::string(1000, 's') + "end", data(small));
    const tAccessRef stored = entry("data.zip", "stored.txt");
    EXPECT_EQ("stored bytes", data(stored));
    // Still the one file of big.txt, whose access is alive in this block: small.txt was decoded in
    // memory and stored.txt needed no decoding.
    EXPECT_EQ(before.size() + 1, openTemporaryFiles().size());
    u64 compressed = 0, uncompressed = 0;
    ASSERT_EQ(kcomSuccess, part<IZipAssetAccess>(stored, IID_IZipAssetAccess)->getSizes(&compressed, &uncompressed));
    EXPECT_EQ(12u, compressed);
    EXPECT_EQ(12u, uncompressed);
  }
  // The accesses and streams were released at the end of the block, and the temporary file has to
  // go with them.
  EXPECT_EQ(before, openTemporaryFiles());
  for (const std::string& file : openTemporaryFiles()) EXPECT_TRUE(before.count(file));
}

// The format tests' first bytes of an entry decoded into memory come
// through a stream that goes when they are read (the data stream made
// afterwards decodes the entry anew), and the first kAssetLeadingBytesKept
// of them, or the whole data when shorter, are served again without one;
// an entry read from the archive file or through a temporary file keeps the
// stream its first ask made.
TEST_F(ZipAssetAccessTest, LeadingBytesLetAnEntryDecodedIntoMemoryGo) {
  std::string letters;
  // A repeating alphabet rather than one letter, so that bytes served from a wrong offset show up
  // as a difference unless they are off by a multiple of 26.
  for (int i = 0; i < 6000; ++i) letters += char('a' + i % 26);
  const std::string big(size_t(CZipDataStream::kMemoryBound) + 1000, 'b');
  const std::string tiny(200, 't');
  folder.writeFile("letters.txt", letters);
  folder.writeFile("big.txt", big);
  folder.writeFile("tiny.txt", tiny);
  folder.writeFile("stored.txt", letters);
  ASSERT_TRUE(runIn(folder, "zip -q -9 lead.zip letters.txt big.txt tiny.txt && zip -q -0 lead.zip stored.txt"));
  const tAccessRef opened = archive("lead.zip");
  // For letters.txt with 4 bytes, the first ask takes one stored stream, the second is served from
  // the kept bytes, and the data stream takes another: 1, then 2. With 5000 bytes each ask decodes
  // again: 2, then 3. big.txt and stored.txt keep their first stream, so both counts are 1.
  struct Case {
    const char* name;
    const std::string& bytes;
    tCompressionMethod method;
    u64 ask;
    // Stored streams handed out after two asks, and after the data stream.
    int afterAsks;
    int afterData;
  } cases[] = {
      {"letters.txt", letters, kzipDeflated, 4, 1, 2},
      {"letters.txt", letters, kzipDeflated, kAssetLeadingBytesKept, 1, 2},
      // Beyond what is kept each ask decodes again.
      {"letters.txt", letters, kzipDeflated, 5000, 2, 3},
      // The whole data are kept: an ask past their end is served too.
      {"tiny.txt", tiny, kzipDeflated, 300, 1, 2},
      {"big.txt", big, kzipDeflated, 4, 1, 1},
      {"stored.txt", letters, kzipStored, 4, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " ask " + std::to_string(c.ask));
    // A new counter for each case, over the same opened archive. It must stay declared before the
    // access, which is destroyed first and may still use it.
    CountingArchive counting(archiveOf(opened));
    const u32 crc = zipCrc32(0, c.bytes.data(), c.bytes.size());
    tAccessRef access;
    // The access is made directly and not through the archive, because only then is the counting
    // archive the one it asks. The method and the checksum of the decoded data, which an archive
    // would supply from its entry list, therefore have to be given here.
    ASSERT_EQ(1, CZipAssetAccess::createZipAssetAccess(&counting, c.name, 10437, c.method, 0, {0, 0, 0}, crc, &access));
    const std::string expected = c.bytes.substr(0, size_t(c.ask));
    const auto leading = [&] {
      std::string buffer(size_t(c.ask), '\0');
      u64 got = 0;
      EXPECT_EQ(1, readAssetLeadingBytes(access, buffer.data(), c.ask, &got));
      // Fewer bytes than asked for are no error: tiny.txt is asked for 300 and gives 200, and the
      // buffer is cut to that, just as substr() shortens the expected text.
      return buffer.substr(0, size_t(got));
    };
    EXPECT_EQ(expected, leading());
    EXPECT_EQ(expected, leading());
    EXPECT_EQ(c.afterAsks, counting.storedStreams);
    EXPECT_EQ(c.bytes, data(access));
    // Asked once more after the data stream exists: even the 5000 bytes beyond what is kept must
    // now come without another decoding, so the count below is the one the data stream left.
    EXPECT_EQ(expected, leading());
    EXPECT_EQ(c.afterData, counting.storedStreams);
  }
}

TEST_F(ZipAssetAccessTest, EncryptedEntryNeedsItsKey) {
  folder.writeFile("secret.txt", "the plain words");
  ASSERT_TRUE(runIn(folder, "zip -q -P secret crypt.zip secret.txt"));
  // Without a key the access itself can still be made and can tell that it is encrypted; it is the
  // data stream that is refused, with kzipErrNoKey.
  const tAccessRef locked = entry("crypt.zip", "secret.txt");
  int crypted = 0;
  ASSERT_EQ(kcomSuccess, part<IZipAssetAccess>(locked, IID_IZipAssetAccess)->isCrypted(&crypted));
  EXPECT_EQ(1, crypted);
  CInterfacePtr<IDataStream> stream;
  uerResetError();
  EXPECT_EQ(kcomFailure, locked->getDataStream(0, &stream));
  EXPECT_EQ(unsigned(kzipErrNoKey), lastError());

  store.password = "secret";
  // The entry is fetched anew after the password is set, so the key is obtained for a new access;
  // the one made without a key is not used again.
  EXPECT_EQ("the plain words", data(entry("crypt.zip", "secret.txt")));
  // The archive's check byte lets one wrong key in 256 through (the header
  // is random with each archive): the entry then opens, and its bytes fail
  // their check when read. A wrong key never gives the plain words.
  store.password = "wrong";
  CInterfacePtr<IDataStream> guessed;
  uerResetError();
  if (entry("crypt.zip", "secret.txt")->getDataStream(0, &guessed) == kcomSuccess && guessed) {
    // Fifteen bytes are the whole entry. The checksum covers all of the data, so the read has to
    // reach the end for a wrong key to be noticed.
    std::string bytes(15, '\0');
    EXPECT_NE(kcomSuccess, guessed->read(bytes.data(), bytes.size()));
    EXPECT_NE("the plain words", bytes);
  } else {
    EXPECT_EQ(unsigned(kzipErrNoKey), lastError());
  }
}

// The extra blocks of Macintosh archivers, each as the only block of an
// entry, and the companion entry of Mac OS X archivers.
TEST_F(ZipAssetAccessTest, MacintoshTypeCreatorAndFlags) {
  const std::string companion =
      appleDoubleBytes({{kAppleEntryFinderInfo, finderInfoBytes("PDF ", "prvw", 0x0400) + std::string(16, '\0')},
                        {kAppleEntryResourceFork, "resource fork bytes"}});
  // The blocks differ in what precedes the type and creator: a tag, a tag with a counted name
  // (\x03 and abc), or six bytes before a pair without a tag. Flags follow the pair in some of
  // them as two bytes, high byte first, so \x01\x02 is 258 and \x00\x20 is 32.
  ASSERT_TRUE(python("mac.zip",
                     "def put(name, extra):\n"
                     "  i = zipfile.ZipInfo(name)\n"
                     "  i.extra = extra\n"
                     "  z.writestr(i, name)\n"
                     "def block(tag, data):\n"
                     "  return struct.pack('<HH', tag, len(data)) + data\n"
                     "put('jlee.txt', block(0x07C8, b'JLEETEXTttxt\\x01\\x02'))\n"
                     "put('jlee-short.txt', block(0x07C8, b'JLEETEXTttx'))\n"
                     "put('zpit-name.txt', block(0x2605, b'ZPIT\\x03abcAPPLMACS'))\n"
                     "put('zpit.txt', block(0x2705, b'ZPITJPEG8BIM\\x00\\x20'))\n"
                     "put('smart.txt', block(0x334D, b'\\0' * 6 + b'GIFfogle'))\n"
                     "put('dzip.txt', block(0x4D63, b'dZipTIFF8BIM'))\n"
                     "put('later.txt', block(0x4D63, b'dZipTIFF8BIM') + block(0x2705, b'ZPITJPEGGKON\\x00\\x07'))\n"
                     "put('flagless.txt', block(0x07C8, b'JLEETEXTttxt\\x00\\x00'))\n"
                     "z.writestr('__MACOSX/._flagless.txt', " +
                         python3Bytes(companion) +
                         ")\n"
                         "z.writestr('companion.pdf', 'pdf')\n"
                         "z.writestr('__MACOSX/._companion.pdf', " +
                         python3Bytes(companion) +
                         ")\n"
                         "z.writestr('nothing.txt', 'x')\n"));
  // jlee-short.txt ends one byte before its creator does, and the whole block is ignored. In
  // later.txt the second block replaces the first. flagless.txt keeps type and creator from its
  // block, but its zero flags are filled from the companion: 0x0400 is 1024. companion.pdf has no
  // block and takes all three values from there.
  struct Case {
    const char* name;
    const char* expected;
  } cases[] = {
      {"jlee.txt", "TEXT/ttxt/258"}, {"jlee-short.txt", "//-"},          {"zpit-name.txt", "APPL/MACS/-"},
      {"zpit.txt", "JPEG/8BIM/32"},  {"smart.txt", "GIFf/ogle/-"},       {"dzip.txt", "TIFF/8BIM/-"},
      {"later.txt", "JPEG/GKON/7"},  {"flagless.txt", "TEXT/ttxt/1024"}, {"companion.pdf", "PDF /prvw/1024"},
      {"nothing.txt", "//-"},
  };
  for (const Case& c : cases) {
    const tAccessRef access = entry("mac.zip", c.name);
    ASSERT_TRUE(access) << c.name;
    EXPECT_EQ(c.expected, macInfo(access)) << c.name;
  }
  // The resource fork comes from the companion entry, decoded out of its AppleDouble form, and
  // like the data it can be opened in mode 0 but not in mode 1.
  CInterfacePtr<IDataStream> fork;
  ASSERT_EQ(kcomSuccess, entry("mac.zip", "companion.pdf")->getRsrcStream(0, &fork));
  EXPECT_EQ("resource fork bytes", streamBytes(fork));
  EXPECT_EQ(kcomFailure, entry("mac.zip", "companion.pdf")->getRsrcStream(1, &fork));
}

TEST_F(ZipAssetAccessTest, CompanionIsSearchedOnceInItsThreeForms) {
  const std::string companion = appleDoubleBytes(
      {{kAppleEntryFinderInfo, finderInfoBytes("TEXT", "R*ch", 0x0100)}, {kAppleEntryResourceFork, "fork"}});
  // Same contents, but the fork's record carries figures of 4000 where only four bytes of fork
  // exist, so the companion cannot be used.
  const std::string damaged = appleDoubleBytes({{kAppleEntryFinderInfo, finderInfoBytes("TEXT", "R*ch", 0x0100)},
                                                {kAppleEntryResourceFork, "fork", 4000, 4000}});
  ASSERT_TRUE(
      python("forms.zip", "c = " + python3Bytes(companion) + "\nd = " + python3Bytes(damaged) +
                              "\n"
                              "for n in ['d/upper.txt', 'd/lower.txt', 'd/beside.txt', 'd/first.txt', 'd/none.txt',\n"
                              "          'd/damaged.txt']:\n"
                              "  z.writestr(n, n)\n"
                              "z.writestr('__MACOSX/d/._upper.txt', c)\n"
                              "z.writestr('__macosx/d/._lower.txt', c)\n"
                              "z.writestr('d/._beside.txt', c)\n"
                              "z.writestr('__macosx/d/._first.txt', d)\n"
                              "z.writestr('__MACOSX/d/._first.txt', c)\n"
                              "z.writestr('__MACOSX/d/._damaged.txt', d)\n"));
  // One name for each place a companion may lie: under __MACOSX, under __macosx, and beside the
  // entry. For first.txt the damaged companion in lower case must not hide the good one in upper
  // case; damaged.txt has nothing but a damaged one and gets no fork, the same as none.txt.
  struct Case {
    const char* name;
    const char* fork;
  } cases[] = {
      {"d/upper.txt", "fork"}, {"d/lower.txt", "fork"}, {"d/beside.txt", "fork"},
      {"d/first.txt", "fork"}, {"d/none.txt", nullptr}, {"d/damaged.txt", nullptr},
  };
  for (const Case& c : cases) {
    CInterfacePtr<IDataStream> fork;
    const tResultCode result = entry("forms.zip", c.name)->getRsrcStream(0, &fork);
    if (c.fork) {
      ASSERT_EQ(kcomSuccess, result) << c.name;
      EXPECT_EQ(c.fork, streamBytes(fork)) << c.name;
    } else {
      EXPECT_EQ(kcomFailure, result) << c.name;
    }
  }

  // Without a companion: two empty texts, no fork, one search.
  const tAccessRef opened = archive("forms.zip");
  CountingArchive counting(archiveOf(opened));
  tAccessRef access;
  ASSERT_EQ(
      1, CZipAssetAccess::createZipAssetAccess(&counting, "d/none.txt", 10437, kzipStored, 0, {0, 0, 0}, 0, &access));
  EXPECT_EQ("//-", macInfo(access));
  CInterfacePtr<IDataStream> fork;
  EXPECT_EQ(kcomFailure, access->getRsrcStream(0, &fork));
  // One lookup for each of the three forms. Type and creator, flags and fork were asked for in
  // turn, so a search repeated for each question would give nine: the access has to remember that
  // it found nothing.
  EXPECT_EQ(3, counting.byName);
}

TEST_F(ZipAssetAccessTest, DeletingAnEntryRewritesTheArchiveFile) {
  ASSERT_TRUE(python("del.zip",
                     "z.writestr('keep.txt', 'kept bytes')\n"
                     "z.writestr('d/gone.txt', 'gone')\n"
                     "z.writestr('__MACOSX/d/._gone.txt', 'companion')\n"
                     "z.writestr('also.txt', 'also kept', zipfile.ZIP_DEFLATED)\n"));
  const tAccessRef gone = entry("del.zip", "d/gone.txt");
  // Deleting the entry takes its companion under __MACOSX along, as the listing below shows; left
  // behind, it would describe a file that no longer exists.
  ASSERT_EQ(kcomSuccess, gone->deleteAsset());
  // unzip -t reads and checks the remaining entries with a program other than the store itself,
  // and zipinfo runs only if that succeeds.
  ASSERT_TRUE(runIn(folder, "unzip -tq del.zip && zipinfo -1 del.zip > listed.txt"));
  EXPECT_EQ("keep.txt\nalso.txt\n", TestFolder::read(folder.path("listed.txt")));
  EXPECT_EQ("kept bytes", data(entry("del.zip", "keep.txt")));
  // also.txt lay behind the two removed entries, so its data moved forward in the file; reading it
  // proves that its offset in the directory was adjusted.
  EXPECT_EQ("also kept", data(entry("del.zip", "also.txt")));

  // After the deletion the access still knows its name but has given up its archive: data and a
  // second deletion fail from then on, the data with kzipErrNoArchive.
  EXPECT_EQ("gone.txt", text(&IAssetAccess::getNameInContainer, gone));
  CInterfacePtr<IDataStream> stream;
  uerResetError();
  EXPECT_EQ(kcomFailure, gone->getDataStream(0, &stream));
  EXPECT_EQ(unsigned(kzipErrNoArchive), lastError());
  EXPECT_EQ(kcomFailure, gone->deleteAsset());

  // Removed by someone else meanwhile: the file stays as it is.
  const tAccessRef stale = entry("del.zip", "keep.txt");
  // stale was made before this command, so it still stands for an entry that the file no longer
  // has. The comparison of bytes below shows that a failed deletion leaves no half-written
  // archive; also.txt remains in it.
  ASSERT_TRUE(runIn(folder, "zip -q -d del.zip keep.txt"));
  const std::string before = TestFolder::read(folder.path("del.zip"));
  EXPECT_EQ(kcomFailure, stale->deleteAsset());
  EXPECT_EQ(before, TestFolder::read(folder.path("del.zip")));
}

TEST_F(ZipAssetAccessTest, SameAssetIsTheSamePathOfTheSameHost) {
  ASSERT_TRUE(python("same.zip", "z.writestr('A.txt', 'upper')\nz.writestr('a.txt', 'lower')\n"));
  ASSERT_TRUE(python("copy.zip", "z.writestr('A.txt', 'upper')\n"));
  const tAccessRef upper = entry("same.zip", "A.txt");
  // Paths are compared with regard to case, and the host counts too: A.txt in copy.zip has the
  // same path and contents but lies in another file.
  struct Case {
    const char* what;
    tAccessRef other;
    int same;
  } cases[] = {
      {"same path, another archive object", entry("same.zip", "A.txt"), 1},
      {"another case", entry("same.zip", "a.txt"), 0},
      {"same path in another file", entry("copy.zip", "A.txt"), 0},
      {"the archive file itself", host("same.zip"), 0},
  };
  for (const Case& c : cases) {
    int same = -1;
    // The comparison succeeds even with an asset that is no ZIP entry, such as the plain archive
    // file; the answer is then 0 and not an error.
    EXPECT_EQ(kcomSuccess, upper->isSameAsset(c.other, &same)) << c.what;
    EXPECT_EQ(c.same, same) << c.what;
  }
}

}  // namespace zip_asset_access_test
