// The archive object, its entry parser and its folder containers over
// archives that zip and Python's zipfile make: what can become an archive,
// which entries are listed, encrypted entries and their keys, deletions in
// one object, the entry dates from the extra field, the container chain,
// and the entries of one archive read on several threads at once.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "ZipStoreErrors.h"
#include "ZipStoreTestSupport.h"

namespace zip_archive_test {

// Adds two helpers to the shared fixture: parsed() walks an archive's parser to its end, and
// pathOf() fetches an entry's path as raw units that the callers pass on to takeText().
class ZipArchiveTest : public ZipStoreTest {
 protected:
  // The names of the entries the archive's parser hands out.
  std::vector<std::string> parsed(IAssetAccess* archive) {
    std::vector<std::string> names;
    CInterfacePtr<IAssetParser> parser;
    EXPECT_EQ(kcomSuccess, archive->openAssetParser(&parser));
    tAccessRef entry;
    _GUID relation;
    // The walk ends at the first answer other than kcomSuccess, so a failure in the middle looks
    // like the end and shows up as a shorter list; the tests therefore compare whole vectors,
    // order included. A null parser must be tested here because the EXPECT above does not stop the
    // function.
    while (parser && parser->getNextRelatedAsset(&entry, &relation) == kcomSuccess) {
      EXPECT_TRUE(relation == ID_AssetRelationContains);
      names.push_back(takeText(pathOf(entry)));
    }
    return names;
  }
  static unsigned short* pathOf(IAssetAccess* entry) {
    unsigned short* path = nullptr;
    part<IZipAssetAccess>(entry, IID_IZipAssetAccess)->getPathname(&path);
    return path;
  }
};

TEST_F(ZipArchiveTest, OnlyReadableZipArchivesBecomeArchives) {
  ASSERT_TRUE(python("good.zip", "z.writestr('a.txt', 'alpha')\n"));
  const std::string good = TestFolder::read(folder.path("good.zip"));
  // Each damaged case is cut from the good archive. Without a comment the end record closes with
  // the directory offset (four bytes) and the comment length (two), so replacing the last six
  // bytes sets the offset to 0x7fffffff, far past the file, and leaves the length zero. The
  // explicit size 6 keeps the two zero bytes, at which a plain C string would stop.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"plain text", "just some text that is not an archive"},
      {"directory cut off", good.substr(0, good.size() - 10)},
      {"directory offset damaged", good.substr(0, good.size() - 6) + std::string("\xff\xff\xff\x7f\0\0", 6)},
  };
  for (const Case& c : cases) {
    // The same file name is rewritten for each case, and the access starts out null each time, so
    // the checks below see both the failing answer and that nothing was handed out.
    folder.writeFile("bad.zip", c.bytes);
    tAccessRef made;
    EXPECT_EQ(kcomFailure, createArchiveAccess(&store, host("bad.zip"), &made)) << c.what;
    EXPECT_FALSE(made) << c.what;
  }
}

// The cataloging threads read the members of one archive at once, and the
// entry list completes each entry from the archive file on its first use:
// every thread gets each entry's own bytes, whichever thread used it first.
TEST_F(ZipArchiveTest, TheEntriesOfOneArchiveAreReadOnManyThreadsAtOnce) {
  constexpr int kEntries = 200, kThreads = 8;
  // Must build exactly what the Python script below writes: ten characters per repetition, index +
  // 1 times. Entry 0 is 10 bytes long and entry 199 is 2000, so bytes that land in the wrong entry
  // differ in length as well as in digits. The 200 in the script has to change together with
  // kEntries.
  const auto text = [](int index) {
    char word[16];
    std::snprintf(word, sizeof word, "entry %03d ", index);
    std::string repeated;
    for (int i = 0; i <= index; ++i) repeated += word;
    return repeated;
  };
  ASSERT_TRUE(python("many.zip",
                     "for i in range(200):\n"
                     "  z.writestr('f%03d.txt' % i, ('entry %03d ' % i) * (i + 1), zipfile.ZIP_DEFLATED)\n"));
  const tAccessRef opened = archive("many.zip");
  // One archive object is shared by the eight threads; separate objects would each have their own
  // entry list and would not exercise the first use of an entry from several threads.
  const CInterfacePtr<IArchive> entries = archiveOf(opened);
  ASSERT_TRUE(entries);
  // An entry access belongs to one thread, as a member does to the thread
  // that reads it: each thread makes and reads those of its own entries.
  std::vector<std::string> read(kEntries);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Thread t takes t, t + 8, t + 16 and so on, for example 3, 11, ... 195 for thread 3, so no
      // index belongs to two threads. Each thread then writes its own strings in a vector that is
      // already at full size, and no lock is needed. A failed access leaves its string empty,
      // which the comparison after the join reports.
      for (int index = t; index < kEntries; index += kThreads) {
        tAccessRef access;
        if (entries->getAccessByIndex(0, u64(index), &access) == kcomSuccess) read[index] = data(access);
      }
    });
  }
  // The results may be read only after the joins, which also make the threads' writes visible
  // here.
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < kEntries; ++i) EXPECT_EQ(text(i), read[i]) << i;
}

TEST_F(ZipArchiveTest, SelfExtractingArchiveOpens) {
  // zipfile appends behind the program, with offsets from the file's start.
  std::string program(4096, '\0');
  program.replace(0, 2, "MZ");
  program.replace(608, 8, "_winzip_");
  folder.writeFile("setup.exe", program);
  // The script opens the file itself, in append mode, because setup.exe has to exist first: the
  // archive goes behind the 4096 bytes already there, and the reader has to find it without a zip
  // signature at the start of the file.
  ASSERT_TRUE(pythonIn(folder, "z = zipfile.ZipFile('setup.exe', 'a')\nz.writestr('a.txt', 'alpha')\nz.close()\n"));
  const tAccessRef opened = archive("setup.exe");
  ASSERT_TRUE(opened);
  EXPECT_EQ(std::vector<std::string>{"a.txt"}, parsed(opened));
}

TEST_F(ZipArchiveTest, ParserListsFilesButNotFoldersOrDotNames) {
  ASSERT_TRUE(python("folder.zip", "z.writestr('docs/', '')\nz.writestr('docs/a.txt', 'alpha')\n"));
  const tAccessRef withFolder = archive("folder.zip");
  u64 count = 0;
  // Two entries were written but the count is 1: the entry whose name ends in a slash is left out
  // of the count as well as out of the listing, so indexes run over files.
  ASSERT_EQ(kcomSuccess, archiveOf(withFolder)->getEntriesCount(&count));
  EXPECT_EQ(1u, count);
  EXPECT_EQ(std::vector<std::string>{"docs/a.txt"}, parsed(withFolder));

  // The dot rule looks at the last part of the path alone: '.hidden' and 'docs/.DS_Store' are
  // dropped, while '.config/c.txt' stays although its folder begins with a dot.
  ASSERT_TRUE(python("dots.zip",
                     "for n in ['.hidden', 'a.txt', 'docs/.DS_Store', 'docs/b.txt', '.config/c.txt']:\n"
                     "  z.writestr(n, n)\n"));
  EXPECT_EQ((std::vector<std::string>{"a.txt", "docs/b.txt", ".config/c.txt"}), parsed(archive("dots.zip")));
}

TEST_F(ZipArchiveTest, IgnoredEncryptedEntriesEndTheListingButAreFoundByName) {
  ASSERT_TRUE(plainSecretLater("hidden words"));
  // With this setting the parser does not skip the encrypted entry but stops there: later.txt
  // comes after it and is missing from the list although it is not encrypted. The entry at index 1
  // is refused in the same way, while a lookup by name without decryption still finds it.
  store.ignoreCrypted = 1;
  const tAccessRef opened = archive("both.zip");
  EXPECT_EQ(std::vector<std::string>{"plain.txt"}, parsed(opened));
  tAccessRef byIndex, byName;
  EXPECT_EQ(kcomFailure, archiveOf(opened)->getAccessByIndex(1, 1, &byIndex));
  EXPECT_EQ(kcomSuccess, archiveOf(opened)->getAccessByName(0, "secret.txt", &byName));

  store.ignoreCrypted = 0;
  // The counter is cleared so that it covers just the next listing: of the three entries only
  // secret.txt, at index 1, makes the store ask for a key.
  store.keysAsked = 0;
  EXPECT_EQ((std::vector<std::string>{"plain.txt", "secret.txt", "later.txt"}), parsed(archive("both.zip")));
  EXPECT_EQ(1, store.keysAsked);
  EXPECT_EQ(1, store.lastByIndex);
  EXPECT_EQ("secret.txt", store.lastEntryName);

  store.keyFails = true;
  tAccessRef refused;
  // The error is module-wide state, so it is cleared first; otherwise a number left by an earlier
  // call could satisfy the check below.
  uerResetError();
  EXPECT_EQ(kcomFailure, archiveOf(archive("both.zip"))->getAccessByName(1, "secret.txt", &refused));
  EXPECT_EQ(unsigned(kzipErrNoKey), lastError());
}

TEST_F(ZipArchiveTest, DeletingAnEntryHidesItInThisObjectOnly) {
  ASSERT_TRUE(python("two.zip", "z.writestr('a.txt', 'alpha')\nz.writestr('b.txt', 'beta')\n"));
  const tAccessRef first = archive("two.zip");
  // Deleting through the archive object changes its own entry list and not the file, which is why
  // a second object on the same file still finds a.txt. Rewriting the file is the work of
  // deleteAsset() on an entry access.
  ASSERT_EQ(kcomSuccess, archiveOf(first)->deleteEntryByName("a.txt"));
  tAccessRef gone, again;
  EXPECT_EQ(kcomFailure, archiveOf(first)->getAccessByName(0, "a.txt", &gone));
  EXPECT_EQ(std::vector<std::string>{"b.txt"}, parsed(first));
  EXPECT_EQ(kcomSuccess, archiveOf(archive("two.zip"))->getAccessByName(0, "a.txt", &again));
}

TEST_F(ZipArchiveTest, AsAnAssetTheArchiveOffersOnlyItsEntries) {
  ASSERT_TRUE(python("one.zip", "z.writestr('a.txt', 'alpha')\n"));
  ASSERT_TRUE(python("other.zip", "z.writestr('a.txt', 'alpha')\n"));
  const tAccessRef opened = archive("one.zip");
  tAccessRef found, none;
  unsigned short name[] = {'a', '.', 't', 'x', 't', 0};
  EXPECT_EQ(kcomNotImplemented, opened->findRelatedAssetByName(ID_AssetRelationReferences, name, nullptr, &none));
  EXPECT_EQ(kcomSuccess, opened->findRelatedAssetByName(ID_AssetRelationContains, name, nullptr, &found));
  EXPECT_EQ("a.txt", takeText(pathOf(found)));
  // The archive answers 1 here although getDataStream() is among the refused operations below, so
  // the answer does not promise that a stream can be had.
  EXPECT_EQ(1, opened->hasDataStream());

  unsigned short* text = nullptr;
  unsigned short* text2 = nullptr;
  tAccessRef asset;
  CInterfacePtr<IDataStream> stream;
  unsigned created = 0, modified = 0;
  // A braced list is evaluated from left to right, so the number in a failure message is the
  // position here counted from 0: "operation 5" is getDataStream.
  const tResultCode answers[] = {
      opened->getNameInContainer(&text),
      opened->getMacFileInfo(&text, &text2),
      opened->getFileNameExtension(&text),
      opened->deleteAsset(),
      opened->getContainer(&asset),
      opened->getDataStream(0, &stream),
      opened->createRelatedAsset(ID_AssetRelationContains, 0, nullptr, &asset),
      opened->copyFrom(found),
      opened->getRsrcStream(0, &stream),
      opened->getAssetDates(&created, &modified),
      opened->showInContainer(),
  };
  for (size_t i = 0; i < std::size(answers); ++i) EXPECT_EQ(kcomNotImplemented, answers[i]) << "operation " << i;

  // Sameness follows the host file and not the object: two archive objects over one.zip are equal,
  // while the bare file and an entry inside it are not. The result starts at -1 so that an output
  // left unwritten fails too.
  struct Case {
    const char* what;
    tAccessRef other;
    int same;
  } cases[] = {
      {"another archive object on the same file", archive("one.zip"), 1},
      {"an archive of another file", archive("other.zip"), 0},
      {"the file itself", host("one.zip"), 0},
      {"an entry", found, 0},
  };
  for (const Case& c : cases) {
    int same = -1;
    EXPECT_EQ(kcomSuccess, opened->isSameAsset(c.other, &same)) << c.what;
    EXPECT_EQ(c.same, same) << c.what;
  }
}

// The extra blocks that carry a creation time, as Python writes them.
TEST_F(ZipArchiveTest, CreationDateFromTheExtraField) {
  // The 0x5455 block holds a flag byte and up to three little-endian times, creation last: 1 + 3 *
  // 4 = 13 bytes. The short form has 5 bytes and no creation time. In the JLEE block the time is
  // big-endian and follows 4 + 8 + 8 bytes. It may count from 1904, which is 2082844800 seconds
  // before 1970.
  ASSERT_TRUE(python("dates.zip",
                     "def put(name, extra):\n"
                     "  i = zipfile.ZipInfo(name, (2020, 5, 17, 10, 20, 30))\n"
                     "  i.extra = extra\n"
                     "  z.writestr(i, 'x')\n"
                     "def ut(created):\n"
                     "  return struct.pack('<HHBIII', 0x5455, 13, 7, 1, 2, created)\n"
                     "def jlee(created):\n"
                     "  d = b'JLEE' + b'TEXTttxt' + b'\\0' * 8 + struct.pack('>II', created, 0)\n"
                     "  return struct.pack('<HH', 0x07C8, len(d)) + d\n"
                     "put('none.txt', b'')\n"
                     "put('ut.txt', ut(1500000000))\n"
                     "put('ut-short.txt', struct.pack('<HHBI', 0x5455, 5, 1, 1500000000))\n"
                     "put('mac.txt', jlee(1500000000 + 2082844800))\n"
                     "put('mac-unix.txt', jlee(1400000000))\n"
                     "put('both.txt', ut(1300000000) + jlee(1500000000 + 2082844800))\n"
                     "put('both-reversed.txt', jlee(1500000000 + 2082844800) + ut(1300000000))\n"));
  const CInterfacePtr<IArchive> opened = archiveOf(archive("dates.zip"));
  u32 dos = 0;
  // The expected date is packed as the DOS fields of 2020-05-17 10:20:30: years since 1980 (40),
  // month and day in one word, and hours, minutes and seconds halved (15) in the other.
  dosToDate(u16((40 << 9) | (5 << 5) | 17), u16((10 << 11) | (20 << 5) | 15), &dos);
  // Without a creation time the DOS date stands in. A JLEE time of 3582844800 comes back as
  // 1500000000, while 1400000000, smaller than the 1904 offset, is returned unchanged. With two
  // blocks the later one wins, as the two orders of the same pair show.
  struct Case {
    const char* name;
    u32 created;
  } cases[] = {
      {"none.txt", dos},
      {"ut.txt", 1500000000},
      {"ut-short.txt", dos},
      {"mac.txt", 1500000000},
      {"mac-unix.txt", 1400000000},
      {"both.txt", 1500000000},
      {"both-reversed.txt", 1300000000},
  };
  for (const Case& c : cases) {
    u32 created = 0, modified = 0;
    ASSERT_EQ(kcomSuccess, opened->getDatesByName(c.name, &created, &modified)) << c.name;
    EXPECT_EQ(c.created, created) << c.name;
    // The modification date stays the DOS one throughout, even for ut.txt and ut-short.txt, whose
    // blocks carry a modification time of their own.
    EXPECT_EQ(dos, modified) << c.name;
  }
}

TEST_F(ZipArchiveTest, ContainerChainOfAnEntry) {
  ASSERT_TRUE(python("tree.zip", "z.writestr('x/y/z.txt', 'zed')\nz.writestr('top.txt', 'top')\n"));
  const tAccessRef deep = entry("tree.zip", "x/y/z.txt");
  tAccessRef y, x, above;
  ASSERT_EQ(kcomSuccess, deep->getContainer(&y));
  unsigned short* name = nullptr;
  ASSERT_EQ(kcomSuccess, y->getNameInContainer(&name));
  EXPECT_EQ("y", takeText(name));
  ASSERT_EQ(kcomSuccess, y->getContainer(&x));
  ASSERT_EQ(kcomSuccess, x->getNameInContainer(&name));
  EXPECT_EQ("x", takeText(name));
  // x is the outermost folder of this path, and asking for its container fails; the container of a
  // top-level entry, tested further down, answers differently.
  EXPECT_EQ(kcomFailure, x->getContainer(&above));

  unsigned short child[] = {'z', '.', 't', 'x', 't', 0};
  tAccessRef found;
  // The name is looked up relative to the folder, so "z.txt" asked of y leads to the entry stored
  // as x/y/z.txt.
  ASSERT_EQ(kcomSuccess, y->findRelatedAssetByName(ID_AssetRelationContains, child, nullptr, &found));
  EXPECT_EQ("x/y/z.txt", takeText(pathOf(found)));
  EXPECT_EQ(1, y->hasDataStream());
  CInterfacePtr<IDataStream> stream;
  uerResetError();
  EXPECT_EQ(kcomFailure, y->getDataStream(0, &stream));
  EXPECT_EQ(unsigned(kzipErrNoDataStream), lastError());

  tAccessRef top;
  // An entry without a folder still has a container, one with an empty name. Its own container is
  // answered with 1 and a null access, so a caller climbing the chain has to check the pointer and
  // not just test for kcomFailure.
  ASSERT_EQ(kcomSuccess, entry("tree.zip", "top.txt")->getContainer(&top));
  ASSERT_EQ(kcomSuccess, top->getNameInContainer(&name));
  EXPECT_EQ("", takeText(name));
  EXPECT_EQ(1, top->getContainer(&above));
  EXPECT_FALSE(above);
  unsigned short topName[] = {'t', 'o', 'p', '.', 't', 'x', 't', 0};
  ASSERT_EQ(kcomSuccess, top->findRelatedAssetByName(ID_AssetRelationContains, topName, nullptr, &found));
  EXPECT_EQ("top.txt", takeText(pathOf(found)));
}

// An archive inside an archive: the inner one's host is the outer one's
// entry, stored or deflated.
TEST_F(ZipArchiveTest, ArchiveNestedInAnArchive) {
  ASSERT_TRUE(python("inner.zip", "z.writestr('deep/note.txt', 'inner words', zipfile.ZIP_DEFLATED)\n"));
  ASSERT_TRUE(python("outer.zip",
                     "z.write('inner.zip', 'stored/inner.zip')\n"
                     "z.write('inner.zip', 'deflated/inner.zip', zipfile.ZIP_DEFLATED)\n"));
  // The deletions tried inside the loop must leave the outer file untouched; its bytes are kept to
  // be compared after both rounds.
  const std::string before = TestFolder::read(folder.path("outer.zip"));
  for (const char* path : {"stored/inner.zip", "deflated/inner.zip"}) {
    const tAccessRef outerEntry = entry("outer.zip", path);
    ASSERT_TRUE(outerEntry) << path;
    tAccessRef inner;
    ASSERT_EQ(kcomSuccess, createArchiveAccess(&store, outerEntry, &inner)) << path;
    EXPECT_EQ(std::vector<std::string>{"deep/note.txt"}, parsed(inner)) << path;
    tAccessRef note;
    ASSERT_EQ(kcomSuccess, archiveOf(inner)->getAccessByName(0, "deep/note.txt", &note));
    EXPECT_EQ("inner words", data(note)) << path;
    tAccessRef noteHost;
    // The host of the inner entry is the entry of the outer archive, not the outer file, so a
    // chain of hosts leads outwards one archive at a time.
    ASSERT_EQ(kcomSuccess, part<IZipAssetAccess>(note, IID_IZipAssetAccess)->getHostAsset(&noteHost));
    int same = 0;
    ASSERT_EQ(kcomSuccess, noteHost->isSameAsset(outerEntry, &same));
    EXPECT_EQ(1, same) << path;
    // The outer entry's data cannot be written: the inner entry stays.
    EXPECT_EQ(kcomFailure, note->deleteAsset()) << path;
  }
  EXPECT_EQ(before, TestFolder::read(folder.path("outer.zip")));
}

}  // namespace zip_archive_test
