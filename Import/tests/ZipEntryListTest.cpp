// The ZIP entry list over archives made by zip and Python's zipfile, and
// over archives laid down byte by byte where they must lie: the reading
// rules (empty archives, comments, folder and nameless entries, ZIP64 and
// 16-bit counts, prefixed archives), hostile directories, finding and
// deleting by name, writing back (checked with unzip -t, zipinfo and
// Python's zipfile), appending, DOS dates under two time zones and archive
// recognition.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "BytesAsset.h"
#include "TestErrors.h"
#include "ZipRawArchive.h"
#include "ZipTestSupport.h"
#include "ummBytes.h"

namespace {

// An entry of `data` stored as `name`, its sizes and CRC-32 set.
tZipEntry storedEntry(const std::string& name, const std::string& data) {
  tZipEntry entry;
  entry.setName(CXString(name.c_str()));
  entry.setVersionNeeded(20);
  entry.setMethod(kzipStored);
  entry.setDosDateTime(0x5821, 0x6000);
  // The checksum covers the plain data. As the data is stored and not compressed, both sizes are
  // the same too.
  entry.setCrc32(zipCrc32(0, data.data(), data.size()));
  entry.setSizes(data.size(), data.size());
  return entry;
}

// Tests read one archive after another into the same list, so read() also shows that nothing of
// the earlier archive stays behind. The stream is a member so that it is still there when a test
// reads an entry's data through storedBytes.
class ZipEntryListTest : public ::testing::Test {
 protected:
  // The bytes of `name` after the Python script ran (helpers of
  // ZipRawArchive.h at hand).
  std::string python(const std::string& script, const std::string& name = "out.zip") {
    // The helpers go in front of the script, so that it can use raw(), zipfile and struct without
    // importing them.
    EXPECT_TRUE(pythonIn(folder, std::string(kZipRawArchivePython) + script));
    return fileBytes(folder.path(name));
  }
  std::string rawArchive(const std::string& arguments) {
    // The arguments are Python source, pasted as they are into the call of raw(), so quotes and
    // backslashes must be right for Python after C++ has read them.
    return python("open('out.zip', 'wb').write(raw(" + arguments + "))\n");
  }
  int read(const std::string& bytes) {
    stream = memoryStream(bytes);
    return list.initFromStream(stream, 10437);
  }
  std::vector<std::string> names() {
    std::vector<std::string> found;
    for (u64 i = 0; i < list.count(); ++i) {
      tZipEntry entry;
      EXPECT_EQ(1, list.get(i, &entry));
      found.push_back(textBytes(entry.getName()));
    }
    return found;
  }

  TestFolder folder;
  CInterfacePtr<IDataStream> stream;
  CZipEntryList list;
};

TEST_F(ZipEntryListTest, EmptyAndShortStreams) {
  // An empty stream counts as an archive without entries and is kept as the list's stream.
  // Appending to a new file relies on this.
  EXPECT_EQ(1, read(""));
  EXPECT_EQ(0u, list.count());
  EXPECT_EQ(stream.operator IDataStream*(), list.archiveStream());
  // The end record of a ZIP file takes at least 22 bytes, so 21 is the longest stream that cannot
  // hold one. After a failure the list must not keep the stream.
  for (size_t size : {1, 5, 21}) {
    EXPECT_EQ(0, read(std::string(size, 'P'))) << size;
    EXPECT_EQ(nullptr, list.archiveStream());
  }
}

TEST_F(ZipEntryListTest, ArchiveCommentIsFoundUpTo2048Bytes) {
  const std::string script =
      "for n in (2048, 2049):\n"
      "    with zipfile.ZipFile('c%d.zip' % n, 'w') as z:\n"
      "        z.writestr('a.txt', b'alpha')\n"
      "        z.comment = b'c' * n\n";
  // The one script writes both archives, and the second is read from the folder further down.
  python(script, "c2048.zip");
  EXPECT_EQ(1, read(fileBytes(folder.path("c2048.zip"))));
  EXPECT_EQ(std::vector<std::string>{"a.txt"}, names());
  CXString comment;
  list.getComment(&comment);
  EXPECT_EQ(std::string(2048, 'c'), textBytes(comment));
  // One byte more puts the end record out of reach. The read then fails as a whole, and the entry
  // of the archive before is gone from the list.
  EXPECT_EQ(0, read(fileBytes(folder.path("c2049.zip"))));
  EXPECT_EQ(0u, list.count());
}

TEST_F(ZipEntryListTest, FolderAndNamelessEntriesAreNotListed) {
  const std::string bytes = rawArchive(
      "[{'local': b'dir/', 'central': b'dir/'}, {'local': b'', 'central': b''},"
      " {'local': b'from-local.txt', 'central': b'', 'data': b'local'}, {'local': b'b', 'central': b'b', 'data': "
      "b'x'}]");
  // The folder "dir/" and the entry with no name in either header are passed over without failing
  // the read. The third entry has no name in the directory but one in its local header, and it is
  // listed under that.
  ASSERT_EQ(1, read(bytes));
  EXPECT_EQ((std::vector<std::string>{"from-local.txt", "b"}), names());
  tZipEntry entry;
  ASSERT_EQ(1, list.getEntryByName(CXString("from-local.txt"), &entry));
  EXPECT_EQ("local", storedBytes(entry));
}

TEST_F(ZipEntryListTest, Zip64ArchiveOf70000Entries) {
  python(
      "with zipfile.ZipFile('out.zip', 'w') as z:\n"
      "    for i in range(70000): z.writestr('e%d' % i, b'')\n");
  stream = fileStream(folder.path("out.zip"));
  ASSERT_EQ(1, list.initFromStream(stream, 10437));
  // 70000 is above 65535, the most a 16-bit count can hold, so the number must come from the ZIP64
  // end record.
  ASSERT_EQ(70000u, list.count());
  tZipEntry last;
  ASSERT_EQ(1, list.get(69999, &last));
  EXPECT_EQ("e69999", textBytes(last.getName()));
  for (const char* name : {"e0", "e12345", "e69999"}) EXPECT_EQ(1, list.getEntryByName(CXString(name), &last)) << name;
  EXPECT_EQ(0, list.getEntryByName(CXString("e70000"), &last));
}

TEST_F(ZipEntryListTest, SixteenBitCountOf0xFFFFWithoutZip64Records) {
  python(
      "with zipfile.ZipFile('out.zip', 'w') as z:\n"
      "    for i in range(65535): z.writestr('e%d' % i, b'')\n");
  // 65535 is both the largest plain count and the mark for "see the ZIP64 record". Python adds
  // that record only above this number, so here the value must be taken as a real count.
  ASSERT_EQ(1, read(fileBytes(folder.path("out.zip"))));
  EXPECT_EQ(65535u, list.count());
  // The same count over three headers: the directory cannot hold them.
  EXPECT_EQ(0, read(rawArchive("[{'local': b'a', 'central': b'a'}] * 3, count=0xFFFF")));
  EXPECT_EQ(0u, list.count());
}

TEST_F(ZipEntryListTest, Zip64ExtraBlockCountsOnlyWithZip64Records) {
  // The compressed size is 5 and the plain size is the mark 0xFFFFFFFF, with the real value 5 in
  // an extra block of tag 1 and 8 bytes.
  const std::string entry =
      "[{'local': b'a', 'central': b'a', 'data': b'hello', 'sizes': (5, 0xFFFFFFFF),"
      " 'central_extra': struct.pack('<HHQ', 1, 8, 5)}]";
  ASSERT_EQ(1, read(rawArchive(entry)));
  tZipEntry read32;
  ASSERT_EQ(1, list.get(0, &read32));
  // Without a ZIP64 end record the mark is taken as an ordinary number and the extra block is
  // ignored.
  EXPECT_EQ(0xFFFFFFFFu, read32.uncompressedSize);
  ASSERT_EQ(1, read(rawArchive(entry + ", zip64_end=True")));
  tZipEntry read64;
  ASSERT_EQ(1, list.get(0, &read64));
  EXPECT_EQ(5u, read64.uncompressedSize);
}

TEST_F(ZipEntryListTest, PrefixedArchiveOpens) {
  // Appending to a file that holds no archive writes one behind its bytes.
  python(
      "open('out.zip', 'wb').write(b'abc')\n"
      "with zipfile.ZipFile('out.zip', 'a') as z: z.writestr('a.txt', b'alpha')\n");
  ASSERT_TRUE(runIn(folder, "unzip -tq out.zip > /dev/null"));
  ASSERT_EQ(1, read(fileBytes(folder.path("out.zip"))));
  tZipEntry entry;
  ASSERT_EQ(1, list.getEntryByName(CXString("a.txt"), &entry));
  // The header lies behind the three bytes "abc", and offsets count from the start of the stream,
  // not from the start of the archive.
  EXPECT_EQ(3u, entry.localHeaderOffset);
}

TEST_F(ZipEntryListTest, HostileDirectoriesFailAndLeaveTheListEmpty) {
  // Two sound entries. Most cases below spoil one number around them, so a failure can be put down
  // to that number.
  const std::string good = "[{'local': b'a', 'central': b'a', 'data': b'x'}, {'local': b'b', 'central': b'b'}]";
  // In the name case the directory holds 46 fixed bytes and a 40-byte name, 86 in all. Taking 30
  // off its size leaves 56, so the name runs past the end. The extra block claims 9 bytes where 3
  // follow. The shift by 40 bits gives an offset far past any of these streams.
  const struct {
    const char* what;
    std::string arguments;
  } cases[] = {
      {"offset past the stream", good + ", cd_offset_delta=1000"},
      {"size past the stream", good + ", cd_size_delta=1000"},
      {"count above the records", good + ", count=3"},
      {"name past the directory", "[{'local': b'a', 'central': b'a' * 40}], cd_size_delta=-30"},
      {"extra block past its field",
       "[{'local': b'a', 'central': b'a', 'central_extra': struct.pack('<HH', 0x7075, 9) + b'abc'}]"},
      {"ZIP64 offset past the stream", good + ", zip64_end=True, cd64_offset_delta=1 << 40"},
      {"ZIP64 record past the stream", good + ", zip64_end=True, end64_offset_delta=1 << 40"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(0, read(rawArchive(c.arguments))) << c.what;
    // The first records of several cases are sound, so an empty list shows that entries already
    // read are dropped again.
    EXPECT_EQ(0u, list.count()) << c.what;
  }
}

TEST_F(ZipEntryListTest, EveryCutOfAnArchiveFailsOrReadsCleanly) {
  folder.writeFile("a.txt", std::string(3000, 'a'));
  folder.writeFile("b.txt", "bravo");
  ASSERT_TRUE(runIn(folder, "echo 'the comment' | zip -q -z out.zip a.txt b.txt"));
  const std::string bytes = fileBytes(folder.path("out.zip"));
  // Tries each length from nothing up to one byte short of the whole, so that every record is cut
  // at every place.
  for (size_t size = 0; size < bytes.size(); ++size) {
    // Refusing a cut archive is a right answer. Where one is accepted, as the empty stream is, all
    // its entries are walked and read.
    if (read(bytes.substr(0, size)) != 1) continue;
    for (u64 i = 0; i < list.count(); ++i) {
      tZipEntry* entry = nullptr;
      ASSERT_EQ(1, list.getPtr(i, &entry));
      // Only an entry that could be completed from its local header has a data window to read.
      // What the data holds is not checked, just that reading it goes well.
      if (list.completeEntry(stream, entry)) storedBytes(*entry);
    }
  }
}

TEST_F(ZipEntryListTest, EntriesOfAWindowOutsideTheArchiveStayUnusable) {
  // An encrypted entry needs its 12 header bytes; a size past the stream
  // would make a window outside it. The good entry stays usable.
  ASSERT_EQ(1, read(rawArchive("[{'local': b'e', 'central': b'e', 'data': b'short', 'flags': 1},"
                               " {'local': b'big', 'central': b'big', 'data': b'x', 'sizes': (1 << 30, 1)},"
                               " {'local': b'ok', 'central': b'ok', 'data': b'fine'}]")));
  tZipEntry entry;
  // The read above succeeded with all three entries, so the window is checked when an entry is
  // asked for. This one has 5 bytes where 12 are needed, and "big" claims a compressed size of 1
  // << 30.
  EXPECT_EQ(0, list.getEntryByName(CXString("e"), &entry));
  EXPECT_EQ(0, list.getEntryByName(CXString("big"), &entry));
  ASSERT_EQ(1, list.getEntryByName(CXString("ok"), &entry));
  EXPECT_EQ("fine", storedBytes(entry));
}

TEST_F(ZipEntryListTest, FindsByExactUTF8NameSkippingDeleted) {
  python(
      "with zipfile.ZipFile('out.zip', 'w') as z:\n"
      "    z.writestr('Caf\\u00e9.txt', b'one')\n"
      "    z.writestr('same', b'first')\n"
      "    z.writestr('same', b'second')\n");
  ASSERT_EQ(1, read(fileBytes(folder.path("out.zip"))));
  tZipEntry entry;
  EXPECT_EQ(1, list.getEntryByName(CXString("Caf\xC3\xA9.txt"), &entry));
  // Only the case of the first letter differs, which is enough for no match.
  EXPECT_EQ(0, list.getEntryByName(CXString("caf\xC3\xA9.txt"), &entry));
  ASSERT_EQ(1, list.getEntryByName(CXString("same"), &entry));
  EXPECT_EQ("first", storedBytes(entry));
  // Looking entries up leaves the list unchanged, and only the deletion below gives it something
  // to write.
  EXPECT_EQ(0, list.needsToWrite());
  ASSERT_EQ(1, list.deleteEntryByName(CXString("same")));
  EXPECT_EQ(1, list.needsToWrite());
  // The first "same" is now marked as deleted, so the search goes on to the second. Once that is
  // deleted too, a further deletion finds nothing and fails.
  ASSERT_EQ(1, list.getEntryByName(CXString("same"), &entry));
  EXPECT_EQ("second", storedBytes(entry));
  EXPECT_EQ(1, list.deleteEntryByName(CXString("same")));
  EXPECT_EQ(0, list.deleteEntryByName(CXString("same")));
}

// Names stored as bytes that do not read back as themselves (not UTF-8,
// overlong, behind a byte-order mark) are found by the text they read as
// (which may be empty), beside plain ones, the first of those that read
// alike first; a text with a lone surrogate, which no name reads as, finds
// none.
TEST_F(ZipEntryListTest, NamesThatAreNotPlainUTF8AreFoundAsTheyRead) {
  ASSERT_EQ(
      1, read(rawArchive("[{'local': b'\\xef\\xbf\\xbd.txt', 'central': b'\\xef\\xbf\\xbd.txt', 'data': b'plain'},"
                         " {'local': b'\\xff.txt', 'central': b'\\xff.txt', 'data': b'odd'},"
                         " {'local': b'over\\xc0\\xaf', 'central': b'over\\xc0\\xaf', 'data': b'overlong'},"
                         " {'local': b'\\xef\\xbb\\xbfbom', 'central': b'\\xef\\xbb\\xbfbom', 'data': b'bom'},"
                         " {'local': b'\\xf0\\x9f\\x98\\x80', 'central': b'\\xf0\\x9f\\x98\\x80', 'data': b'four'}]")));
  // The data of each entry in the order of the directory, so that an index stands for the same
  // entry in data, read and deleted.
  const std::vector<std::string> data = {"plain", "odd", "overlong", "bom", "four"};
  ASSERT_EQ(data.size(), list.count());
  std::vector<CXString> read;
  for (u64 i = 0; i < data.size(); ++i) {
    tZipEntry entry;
    ASSERT_EQ(1, list.get(i, &entry));
    read.push_back(entry.getName());
  }
  // What a lookup of each entry's text finds: the first entry, not
  // deleted, whose name reads the same.
  std::vector<bool> deleted(data.size(), false);
  // Works out the expected entry by a plain walk over the names as read, then compares it with
  // what the list finds. No reading of the odd bytes is written down here, so the test holds
  // whatever text they give.
  const auto expectFound = [&](const std::string& when) {
    for (size_t i = 0; i < data.size(); ++i) {
      size_t first = 0;
      while (first < data.size() && (deleted[first] || !read[first].equals(read[i], kStringCompareExact))) ++first;
      tZipEntry entry;
      // No entry that is left reads like this one, so the lookup must fail.
      if (first == data.size()) {
        EXPECT_EQ(0, list.getEntryByName(read[i], &entry)) << when << " " << data[i];
        continue;
      }
      ASSERT_EQ(1, list.getEntryByName(read[i], &entry)) << when << " " << data[i];
      EXPECT_EQ(data[first], storedBytes(entry)) << when << " " << data[i];
    }
  };
  expectFound("listed");
  // Deleting takes the first entry that reads like the text. Marking index 1 as deleted is
  // therefore right only as long as entry 0 does not read the same.
  ASSERT_EQ(1, list.deleteEntryByName(read[1]));
  deleted[1] = true;
  expectFound("after a deletion");

  CXString lone("x");
  unsigned short* units = nullptr;
  // Asks for room for two UTF-16 units and sets the second to half of a surrogate pair. The text
  // is built by hand because no UTF-8 name could give it.
  ASSERT_EQ(1, lone.getUCharPtrReadWrite(&units, 2));
  units[1] = 0xD800;
  lone.releaseUCharPtrReadWrite(2);
  tZipEntry entry;
  EXPECT_EQ(0, list.getEntryByName(lone, &entry));
}

// Entries put in before, between and behind the listed ones are found by
// name as the listed ones are, the first of a name first.
TEST_F(ZipEntryListTest, EntriesAddedLaterAreFoundByName) {
  python(
      "with zipfile.ZipFile('out.zip', 'w') as z:\n"
      "    z.writestr('a', b'listed a')\n"
      "    z.writestr('same', b'listed same')\n");
  ASSERT_EQ(1, read(fileBytes(folder.path("out.zip"))));
  // Index 1 puts the new entry before the listed "same", so it must now be the first of that name.
  ASSERT_EQ(1, list.insert(1, storedEntry("same", "inserted same")));
  ASSERT_EQ(1, list.insert(0, storedEntry("first", "inserted first")));
  ASSERT_EQ(1, list.append(storedEntry("last", "appended last"), 0));
  EXPECT_EQ((std::vector<std::string>{"first", "a", "same", "same", "last"}), names());
  // The added entries have no data in the archive, so the sizes tell them apart. "inserted same"
  // has 13 bytes and "listed same" 11, so 13 shows that the inserted one was found.
  const struct {
    const char* name;
    u64 uncompressedSize;
  } cases[] = {{"first", 14}, {"a", 8}, {"same", 13}, {"last", 13}};
  for (const auto& c : cases) {
    tZipEntry entry;
    ASSERT_EQ(1, list.getEntryByName(CXString(c.name), 0, &entry)) << c.name;
    EXPECT_EQ(c.uncompressedSize, entry.uncompressedSize) << c.name;
  }
  // This takes out the inserted entry, and the listed one behind it comes into view with its data.
  ASSERT_EQ(1, list.deleteEntryByName(CXString("same")));
  tZipEntry entry;
  ASSERT_EQ(1, list.getEntryByName(CXString("same"), &entry));
  EXPECT_EQ("listed same", storedBytes(entry));
}

TEST_F(ZipEntryListTest, DeletingAndWritingBackOntoTheArchiveItself) {
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) folder.writeFile(name, std::string(5000, name[0]));
  ASSERT_TRUE(runIn(folder, "zip -q out.zip a.txt b.txt c.txt"));
  const size_t before = fileBytes(folder.path("out.zip")).size();
  {
    // The stream is opened for writing, since the list is written back to the very file it is read
    // from.
    CInterfacePtr<IDataStream> archive = fileStream(folder.path("out.zip"), 1);
    ASSERT_EQ(1, list.initFromStream(archive, 10437));
    ASSERT_EQ(1, list.deleteEntryByName(CXString("b.txt")));
    ASSERT_EQ(1, list.writeToStream(archive));
    // Both the list and the pointer at the end of this block let go of the file before it is
    // measured and tested from outside.
    list.removeAll();
  }
  EXPECT_LT(fileBytes(folder.path("out.zip")).size(), before);
  EXPECT_TRUE(runIn(folder, "unzip -tq out.zip > /dev/null"));
  // Checks the names and their order. zipinfo prints one per line, and tr joins them with spaces,
  // which leaves one at the end.
  EXPECT_TRUE(runIn(folder, "test \"$(zipinfo -1 out.zip | tr '\\n' ' ')\" = 'a.txt c.txt '"));
}

// An archive stream that reads but refuses every write.
class CReadOnlyArchive final : public IDataStream {
 public:
  explicit CReadOnlyArchive(IDataStream* inner) : m_inner(inner) {}
  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return kcomNoInterface;
  }
  // References are not counted, as the object lives on the test's stack. Whoever holds it must let
  // go before the test returns.
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  int32 getSize(u64* size) override { return m_inner->getSize(size); }
  // Changing the size is refused like a write, so the archive cannot be cut short either.
  int32 setSize(u64) override { return kcomFailure; }
  int32 getPos(u64* position) override { return m_inner->getPos(position); }
  int32 setPos(u64 position) override { return m_inner->setPos(position); }
  int32 movePos(int64 distance) override { return m_inner->movePos(distance); }
  int32 read(void* buffer, u64 count) override { return m_inner->read(buffer, count); }
  int32 write(const void*, u64) override { return kcomFailure; }
  int32 flush() override { return kcomSuccess; }

 private:
  // Borrowed and not counted. The caller keeps the inner stream alive.
  IDataStream* m_inner;
};

TEST_F(ZipEntryListTest, FailedCopyBackKeepsTheNewArchive) {
  for (const char* name : {"a.txt", "b.txt"}) folder.writeFile(name, std::string(3000, name[0]));
  ASSERT_TRUE(runIn(folder, "zip -q out.zip a.txt b.txt"));
  const std::string before = fileBytes(folder.path("out.zip"));
  CInterfacePtr<IDataStream> inner = memoryStream(before);
  CReadOnlyArchive archive(inner);
  ASSERT_EQ(1, list.initFromStream(&archive, 10437));
  ASSERT_EQ(1, list.deleteEntryByName(CXString("a.txt")));
  // Clears what earlier calls left, so the parameter read below belongs to this write.
  uerResetError();
  EXPECT_EQ(0, list.writeToStream(&archive));
  // The parameter is the path of the file that holds the new archive. It is read first, while the
  // error is still pending, because takeError then takes the error away.
  const std::string kept = pendingErrorParam();
  EXPECT_EQ(unsigned(kzipErrArchiveKeptInFile), takeError());
  // The list belongs to the fixture and outlives the local archive stream, so it must drop it
  // here.
  list.removeAll();
  ASSERT_FALSE(kept.empty());
  // The refused copy has not touched the old archive, and the kept file is a whole archive with
  // only "b.txt" in it.
  EXPECT_EQ(before, streamBytes(inner));
  EXPECT_TRUE(runIn(folder, "unzip -tq '" + kept + "' > /dev/null && test \"$(zipinfo -1 '" + kept + "')\" = b.txt"));
  // The list leaves the kept file behind on purpose, so the test deletes it.
  std::remove(kept.c_str());
}

TEST_F(ZipEntryListTest, WritingBackDropsDataDescriptors) {
  folder.writeFile("a.txt", std::string(7000, 'p'));
  // Writing into a pipe, zip cannot go back to fill in the local header. It sets bit 3 of the
  // flags, the value 8, and puts the sizes and the CRC-32 behind the data.
  ASSERT_TRUE(runIn(folder, "cat a.txt | zip -q - - | cat > out.zip"));
  ASSERT_EQ(1, read(fileBytes(folder.path("out.zip"))));
  CInterfacePtr<IDataStream> written = memoryStream("");
  ASSERT_EQ(1, list.writeToStream(written));
  folder.writeFile("new.zip", streamBytes(written));
  EXPECT_TRUE(runIn(folder, "unzip -tq new.zip > /dev/null"));
  // The bit must be gone from the directory and also from the flags at byte 6 of the local header,
  // because a reader that still saw it would look for a descriptor. The CRC-32 and both sizes must
  // stay as they were.
  EXPECT_TRUE(pythonIn(folder,
                       "old, new = zipfile.ZipFile('out.zip'), zipfile.ZipFile('new.zip')\n"
                       "for a, b in zip(old.infolist(), new.infolist()):\n"
                       "    assert a.flag_bits & 8 and not b.flag_bits & 8, (a.flag_bits, b.flag_bits)\n"
                       "    assert (a.CRC, a.compress_size, a.file_size) == (b.CRC, b.compress_size, b.file_size)\n"
                       "    raw = open('new.zip', 'rb').read()\n"
                       "    assert struct.unpack('<H', raw[b.header_offset + 6:b.header_offset + 8])[0] & 8 == 0\n"));
}

TEST_F(ZipEntryListTest, Zip64EndRecordsFrom65536Entries) {
  // The last count that fits in 16 bits and the first that does not.
  for (unsigned count : {65535u, 65536u}) {
    python(
        "with zipfile.ZipFile('out.zip', 'w') as z:\n"
        "    for i in range(" +
        std::to_string(count) + "): z.writestr('e%d' % i, b'')\n");
    ASSERT_EQ(1, read(fileBytes(folder.path("out.zip"))));
    CInterfacePtr<IDataStream> written = memoryStream("");
    ASSERT_EQ(1, list.writeToStream(written));
    const std::string bytes = streamBytes(written);
    // The written archive has no comment, so the end record is exactly its last bytes.
    const u8* end = reinterpret_cast<const u8*>(bytes.data()) + bytes.size() - kzipEndSize;
    ASSERT_EQ(kzipEndSignature, ummReadLE32(end));
    const bool zip64 = count > 0xFFFF;
    // Bytes 8 and 10 hold the entry counts of this disk and of the whole archive. With 65536
    // entries both carry the mark 0xFFFF, and the real number is in the ZIP64 record.
    EXPECT_EQ(zip64 ? 0xFFFFu : count, ummReadLE16(end + 8)) << count;
    EXPECT_EQ(zip64 ? 0xFFFFu : count, ummReadLE16(end + 10)) << count;
    // The ZIP64 locator, when there is one, stands directly before the end record.
    EXPECT_EQ(zip64, ummReadLE32(end - kzipLocator64Size) == kzipLocator64Signature) << count;
    folder.writeFile("new.zip", bytes);
    EXPECT_TRUE(pythonIn(folder, "assert len(zipfile.ZipFile('new.zip').infolist()) == " + std::to_string(count)));
  }
}

TEST_F(ZipEntryListTest, AppendingToAnEmptyStream) {
  ASSERT_EQ(1, read(""));
  for (const char* name : {"one.txt", "two.txt", "three.txt"}) {
    const std::string data = std::string(name) + " holds this";
    ASSERT_EQ(1, list.appendToStream(storedEntry(name, data), memoryStream(data)));
  }
  tZipEntry two;
  // An entry can be found and read as soon as it is appended, before the directory is written.
  ASSERT_EQ(1, list.getEntryByName(CXString("two.txt"), &two));
  EXPECT_EQ("two.txt holds this", storedBytes(two));
  // Appending writes headers and data only. Without this call the stream would have no directory,
  // and other programs could not open it.
  ASSERT_EQ(1, list.finishAppendEntriesToStream());
  folder.writeFile("new.zip", streamBytes(stream));
  EXPECT_TRUE(
      runIn(folder, "unzip -tq new.zip > /dev/null && test \"$(unzip -p new.zip two.txt)\" = 'two.txt holds this'"));
}

TEST_F(ZipEntryListTest, AppendingBehindAnEncryptedLastEntry) {
  folder.writeFile("a.txt", "alpha");
  folder.writeFile("b.txt", std::string(900, 'b'));
  ASSERT_TRUE(runIn(folder, "zip -q -P secret out.zip a.txt b.txt"));
  CInterfacePtr<IDataStream> archive = fileStream(folder.path("out.zip"), 1);
  ASSERT_EQ(1, list.initFromStream(archive, 10437));
  ASSERT_EQ(1, list.appendToStream(storedEntry("c.txt", "charlie"), memoryStream("charlie")));
  ASSERT_EQ(1, list.finishAppendEntriesToStream());
  // The file is released by both the pointer and the list before unzip and Python open it.
  archive = nullptr;
  list.removeAll();
  EXPECT_TRUE(runIn(folder, "unzip -tq -P secret out.zip > /dev/null"));
  // Entry "c.txt" must start right behind the 16-byte descriptor of "b.txt": closer would
  // overwrite it, and further would leave a gap. The directory offset, read from the end record at
  // 6 to 2 bytes before the end, must be that start plus 30 header bytes, 5 for the name and 7 for
  // "charlie".
  EXPECT_TRUE(pythonIn(folder,
                       "z = zipfile.ZipFile('out.zip')\n"
                       "b, c = z.getinfo('b.txt'), z.getinfo('c.txt')\n"
                       "raw = open('out.zip', 'rb').read()\n"
                       "n, m = struct.unpack('<HH', raw[b.header_offset + 26:b.header_offset + 30])\n"
                       "assert b.flag_bits & 8  # zip writes a descriptor behind encrypted data\n"
                       "assert raw[b.header_offset + 30 + n + m + b.compress_size:][:4] == b'PK\\x07\\x08'\n"
                       "assert c.header_offset == b.header_offset + 30 + n + m + b.compress_size + 16\n"
                       "end = struct.unpack('<I', raw[-6:-2])[0]\n"
                       "assert end == c.header_offset + 30 + 5 + 7, end\n"
                       "assert z.read('c.txt') == b'charlie'\n"));
}

// DOS dates are local time: the same DOS values under two zones.
class ZipDosDateTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    const char* old = getenv("TZ");
    m_oldZone = old ? old : "";
    // Kept apart from the text, so that a TZ that was not set is removed again and not set to an
    // empty value.
    m_hadZone = old != nullptr;
    setenv("TZ", GetParam(), 1);
    // The C library takes over a changed TZ for its local times here, and again after the old
    // value is restored.
    tzset();
  }
  void TearDown() override {
    m_hadZone ? setenv("TZ", m_oldZone.c_str(), 1) : unsetenv("TZ");
    tzset();
  }

 private:
  std::string m_oldZone;
  bool m_hadZone = false;
};

// The expected seconds come from the C library under the zone just set, so one table of dates
// serves both zones.
u32 localSeconds(int year, int month, int day, int hour, int minute, int second) {
  struct tm local = {};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // Lets mktime work out whether summer time applies. With a fixed 0 the July date would be an
  // hour off in New York.
  local.tm_isdst = -1;
  return u32(mktime(&local));
}

TEST_P(ZipDosDateTest, LocalDatesBothWays) {
  u32 seconds = 0;
  // The first date DOS can express: year 0 counts as 1980, and hex 21 is month 1 shifted by 5 bits
  // plus day 1.
  dosToDate(0x0021, 0x0000, &seconds);
  EXPECT_EQ(localSeconds(1980, 1, 1, 0, 0, 0), seconds);
  u16 date = 0, time = 0;
  // DOS keeps the seconds halved, so 31 is stored as 15 and comes back as 30. An odd second is
  // lost on the way there and back.
  dateToDOS(localSeconds(2024, 7, 9, 13, 45, 31), &date, &time);
  EXPECT_EQ(u16((2024 - 1980) << 9 | 7 << 5 | 9), date);
  EXPECT_EQ(u16(13 << 11 | 45 << 5 | 15), time);
  dosToDate(date, time, &seconds);
  EXPECT_EQ(localSeconds(2024, 7, 9, 13, 45, 30), seconds);
}

// One zone without summer time and one that has it in July.
INSTANTIATE_TEST_SUITE_P(Zones, ZipDosDateTest, ::testing::Values("UTC0", "America/New_York"));

TEST_F(ZipEntryListTest, RecognisesArchives) {
  folder.writeFile("a.txt", "alpha");
  ASSERT_TRUE(runIn(folder, "zip -q out.zip a.txt"));
  // A program file with the marker text at byte 608, and no local header anywhere in it.
  std::string winzip(700, '\0');
  winzip.replace(0, 2, "MZ");
  winzip.replace(608, 8, "_winzip_");
  // The other form of self-extracting file: the first local header follows the program code at
  // byte 16768, and the file ends shortly behind it.
  std::string stub(16800, '\0');
  stub.replace(0, 2, "MZ");
  stub.replace(16768, 4, "PK\x03\x04");
  // A bare local signature of four bytes is too short and needs at least one byte more. A stream
  // that is no archive, even one of two bytes, is still a successful call that answers 0.
  const struct {
    const char* what;
    std::string bytes;
    int isZip;
  } cases[] = {
      {"local header", fileBytes(folder.path("out.zip")), 1},
      {"empty archive", std::string("PK\x05\x06", 4) + std::string(18, '\0'), 1},
      {"four bytes", "PK\x03\x04", 0},
      {"five bytes", "PK\x03\x04x", 1},
      {"a photo", "\xFF\xD8\xFF\xE0" + std::string(20000, '\x11'), 0},
      {"a program's signature alone", "MZ", 0},
      {"self-extracting marker", winzip, 1},
      {"self-extracting stub", stub, 1},
      {"other program", std::string("MZ") + std::string(20000, 'x'), 0},
  };
  for (const auto& c : cases) {
    // Starts as neither answer, so that a call which leaves it unset is noticed.
    int isZip = -1;
    EXPECT_EQ(1, isZipArchiveStream(memoryStream(c.bytes), 1, &isZip)) << c.what;
    EXPECT_EQ(c.isZip, isZip) << c.what;
    // The same bytes go through the asset call too, which must agree with the stream call in every
    // case.
    CBytesAsset asset(c.bytes);
    EXPECT_EQ(1, isZipArchive(&asset, 1, &isZip)) << c.what;
    EXPECT_EQ(c.isZip, isZip) << c.what;
  }
  int isZip = -1;
  // With 0 as the second argument program files are not looked into, so the file that was
  // recognised above is now no archive.
  EXPECT_EQ(1, isZipArchiveStream(memoryStream(winzip), 0, &isZip));
  EXPECT_EQ(0, isZip);
}

}  // namespace
