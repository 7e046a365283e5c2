// The option files and their binary caches (OptionsFiles.h): round trips of
// every set list, which file a read takes, when a write leaves the files
// alone, and which empty shared lists are written (OptionsMgr.h).

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <cstdio>
#include <string>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IFileRef.h"
#include "IPack.h"
#include "TestFolder.h"
#include "comsComponentsFactory.h"
#include "options/OptionsFiles.h"
#include "options/OptionsFolders.h"
#include "options/OptionsMgr.h"

namespace {

// Writes set lists into a temporary folder, changes the XML file or its binary cache behind the
// store's back, and checks what the next read or save makes of it. setList() builds the input, the
// fixture's read() loads a list back through readPack(), and bytesOf() flattens both so they can
// be compared byte for byte. Which of the two files is used depends on their modification times,
// so age() sets those directly instead of waiting. The last test goes through COptionsMgr, which
// finds its files below the configuration folder.
std::string bytesOf(IPack* pack) {
  const unsigned char* data = nullptr;
  unsigned size = 0;
  // A null or unreadable pack gives an empty string. The bytes are copied with their explicit
  // size, since packs can hold zero bytes, and before releasePtr() gives the pointer back.
  if (!pack || comFailed(pack->getSize(&size)) || comFailed(pack->getPtr(&data))) return "";
  std::string bytes(reinterpret_cast<const char*>(data), size);
  pack->releasePtr();
  return bytes;
}

// A list of `count` sets named "<prefix> <n>", each with 'SNam' and 'IDEF',
// of a layout that no read migrates.
CInterfacePtr<IPack> setList(const std::string& prefix, int count) {
  CInterfacePtr<IPack> list;
  EXPECT_FALSE(comFailed(createListPackInstance(&list)));
  for (int i = 0; i < count; ++i) {
    CInterfacePtr<IPack> set;
    EXPECT_FALSE(comFailed(createRecPackInstance(&set)));
    set->putString("SNam"_4cc, CXString((prefix + " " + std::to_string(i)).c_str()));
    // Only the first set is the default, so a list has one default flag at most, and none when
    // `count` is 0.
    set->putLong("IDEF"_4cc, i == 0);
    set->putLong("Vers"_4cc, 0x80502);
    list->appendPack(set);
  }
  return list;
}

// Gives a test its own folder, with `ref` pointing at it. File names passed to the helpers are
// relative to that folder.
class OptionsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.ok());
    const CXString root(folder.root().c_str());
    ASSERT_FALSE(comFailed(createFileRefInstance(&ref)));
    ASSERT_FALSE(comFailed(ref->setNativePath(&root)));
  }
  CInterfacePtr<IFileRef> file(const char* name) {
    CInterfacePtr<IFileRef> child;
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and works only
    // in void functions.
    EXPECT_EQ(1, childRef(ref, CXString(name), &child));
    return child;
  }
  // The list read from the folder under `key`, or null.
  CInterfacePtr<IPack> read(const char* xmlName, u32 key, bool createEmpty = false) {
    CInterfacePtr<IPack> parent;
    CInterfacePtr<IPack> list;
    EXPECT_FALSE(comFailed(createRecPackInstance(&parent)));
    // readPack() delivers the list as an item of `parent` under `key`. With any result but 1 the
    // still empty `list` is returned, which is how tests see a failed read.
    if (readPack(ref, CXString(xmlName), parent, key, createEmpty, true, false) != 1) return list;
    parent->getPack(key, &list);
    return list;
  }
  // Sets a file's modification time `secondsAgo` in the past.
  void age(const char* name, int secondsAgo) {
    struct stat info {};
    ASSERT_EQ(0, stat(folder.path(name).c_str(), &info));
    // The access time is kept; only the modification time moves. utime() sets whole seconds, so
    // tests use gaps of several seconds.
    const struct utimbuf times = {info.st_atime, time(nullptr) - secondsAgo};
    ASSERT_EQ(0, utime(folder.path(name).c_str(), &times));
  }

  TestFolder folder;
  CInterfacePtr<IFileRef> ref;
};

TEST_F(OptionsFiles, EveryListRoundTripsThroughBothForms) {
  for (const tSupportedSet& row : g_supportedSets) {
    CInterfacePtr<IPack> list = setList(row.fileName, 3);
    ASSERT_EQ(1, saveToFile(list, file(row.fileName))) << row.fileName;
    CInterfacePtr<IPack> fromBinary = read(row.fileName, row.code);
    EXPECT_EQ(bytesOf(list), bytesOf(fromBinary)) << row.fileName;
    // With both files present the first read may use the cache. Removing it leaves the XML file as
    // the only source for the second read.
    std::filesystem::remove(folder.path(getBinFilename(CXString(row.fileName)).getUTF8String()));
    CInterfacePtr<IPack> fromXML = read(row.fileName, row.code);
    EXPECT_EQ(bytesOf(list), bytesOf(fromXML)) << row.fileName;
  }
}

TEST_F(OptionsFiles, AHandEditedNewerXMLFileWinsAndRenewsTheCache) {
  ASSERT_EQ(1, saveToFile(setList("old", 1), file("Collections.xml")));
  CInterfacePtr<IPack> edited = setList("edited", 2);
  // Writes the XML file alone, so the cache still holds "old". Ageing the cache by 10 seconds then
  // makes the XML file clearly the newer one.
  ASSERT_EQ(1, saveToXMLFile(edited, file("Collections.xml")));
  age("Collections.pack", 10);
  EXPECT_EQ(bytesOf(edited), bytesOf(read("Collections.xml", "Cols"_4cc)));
  // The read rewrote the cache: it is taken next time, even over an XML file
  // of the same age that says otherwise.
  ASSERT_EQ(1, saveToXMLFile(setList("ignored", 1), file("Collections.xml")));
  // The XML file now counts as 20 seconds old, while the cache was rewritten moments ago, so
  // "ignored" must not show up.
  age("Collections.xml", 20);
  EXPECT_EQ(bytesOf(edited), bytesOf(read("Collections.xml", "Cols"_4cc)));
}

TEST_F(OptionsFiles, ABrokenOrMissingCacheFallsBackToTheXMLFile) {
  CInterfacePtr<IPack> list = setList("set", 4);
  ASSERT_EQ(1, saveToFile(list, file("Workspaces.xml")));
  const std::string cache = TestFolder::read(folder.path("Workspaces.pack"));
  // The halved cache is written after the XML file, so its age does not rule it out; the read has
  // to notice the damaged content and turn to the XML file.
  folder.writeFile("Workspaces.pack", cache.substr(0, cache.size() / 2));
  EXPECT_EQ(bytesOf(list), bytesOf(read("Workspaces.xml", "WrkS"_4cc)));
  std::filesystem::remove(folder.path("Workspaces.pack"));
  EXPECT_EQ(bytesOf(list), bytesOf(read("Workspaces.xml", "WrkS"_4cc)));
  // Either read left a whole cache behind.
  EXPECT_EQ(cache, TestFolder::read(folder.path("Workspaces.pack")));
}

TEST_F(OptionsFiles, ACacheWithoutItsXMLFileIsIgnored) {
  ASSERT_EQ(1, saveToFile(setList("set", 2), file("Collections.xml")));
  std::filesystem::remove(folder.path("Collections.xml"));
  // The cache still holds two sets at this point. With `createEmpty` the read must give a new
  // empty list instead of them, and without it, below, no list at all.
  CInterfacePtr<IPack> list = read("Collections.xml", "Cols"_4cc, true);
  ASSERT_TRUE(list);
  // Starts at 1 so that the 0 expected below must come from countItems().
  unsigned count = 1;
  EXPECT_FALSE(comFailed(list->countItems(&count)));
  EXPECT_EQ(0u, count);
  EXPECT_FALSE(read("Collections.xml", "Cols"_4cc, false));
}

TEST_F(OptionsFiles, AnUnchangedListWritesNeitherFile) {
  CInterfacePtr<IPack> list = setList("set", 2);
  ASSERT_EQ(1, saveToFile(list, file("RecordQueries.xml")));
  // The text is no valid pack and serves as a marker: it survives only if the second save of the
  // same list leaves the XML file alone.
  folder.writeFile("RecordQueries.xml", "hand-edited");
  ASSERT_EQ(1, saveToFile(list, file("RecordQueries.xml")));
  EXPECT_EQ("hand-edited", TestFolder::read(folder.path("RecordQueries.xml")));
  CInterfacePtr<IPack> changed = setList("set", 3);
  ASSERT_EQ(1, saveToFile(changed, file("RecordQueries.xml")));
  // Without the cache the read must take the XML file, which shows that saving a changed list
  // replaced the marker there too.
  std::filesystem::remove(folder.path("RecordQueries.pack"));
  EXPECT_EQ(bytesOf(changed), bytesOf(read("RecordQueries.xml", "RQry"_4cc)));
}

TEST_F(OptionsFiles, AListNoXMLFileCanHoldIsNotSavedAndTheFilesStay) {
  // Found by fuzzing: a set named with U+0014 was written into an XML file
  // that no read could take again.
  CInterfacePtr<IPack> saved = setList("set", 2);
  ASSERT_EQ(1, saveToFile(saved, file("Collections.xml")));
  const std::string xml = TestFolder::read(folder.path("Collections.xml"));
  const std::string cache = TestFolder::read(folder.path("Collections.pack"));
  CInterfacePtr<IPack> unwritable = setList("set", 1);
  CInterfacePtr<IPack> set;
  ASSERT_FALSE(comFailed(createRecPackInstance(&set)));
  // XML 1.0 does not allow U+0014, not even as a character reference, so no escape could carry
  // this name.
  const unsigned short name[] = {0x14, 'r', 'i', 'p'};
  CXString text;
  text.setUChars(name, 4, 0);
  ASSERT_FALSE(comFailed(set->putString("SNam"_4cc, text)));
  ASSERT_FALSE(comFailed(unwritable->appendPack(set)));
  // One such set makes the whole list fail, although its other set could be written. The failure
  // must come before either file is touched.
  EXPECT_EQ(0, saveToFile(unwritable, file("Collections.xml")));
  uerResetError();
  EXPECT_EQ(xml, TestFolder::read(folder.path("Collections.xml")));
  EXPECT_EQ(cache, TestFolder::read(folder.path("Collections.pack")));
  EXPECT_EQ(bytesOf(saved), bytesOf(read("Collections.xml", "Cols"_4cc)));
}

TEST_F(OptionsFiles, ACacheWithBytesInItsPaddingKeepsItsItemsThroughTheXMLFile) {
  // Found by fuzzing: a cache of two sets whose items' padding holds bytes
  // other than zero, which the XML form has no place for.
  const std::string cache(
      "\x6c\x69\x73\x74\x00\x00\x00\x02\x00\x00\x00\x5c\x72\x65\x63\x6f\x00\x00\x00\x04\x00\x00\x00\x04"
      "\x49\x44\x45\x46\x4c\x6f\x6e\x67\x00\x00\x00\x01\x00\x00\x00\x04\x43\x2f\x6c\x73\x4c\x6f\x6e\x67"
      "\x00\x00\x00\x04\x00\x00\x00\x10\x53\x4e\x61\x6d\x55\x43\x68\x72\x00\xd3\x00\x74\x00\x61\x00\x8e"
      "\xff\x9b\xff\x9e\xff\x8d\xff\x64\x00\x00\x00\x10\x55\x49\x44\x20\x67\x55\x69\x64\x00\x00\x00\x00"
      "\x00\x00\x00\x00\x00\x00\x00\x00\xc0\x00\x00\x00\x00\x00\x00\x54\x72\x65\x63\x6f\x00\x00\x00\x04"
      "\x00\x00\x00\x04\x49\x44\x45\x46\x4c\x6f\x6e\x67\x00\x00\x00\x00\x00\x00\x00\x04\x43\x6f\x6c\x73"
      "\x4c\x6f\x6e\x67\x00\x00\x00\x04\x00\x00\x00\x06\x53\x4e\x61\x6d\x55\x43\x68\x72\x00\xea\xff\x72"
      "\x80\x69\x00\x70\x00\x00\x00\x10\x55\x49\x44\x20\x67\x55\x69\x64\x00\x00\x29\x00\x00\x00\xea\xff"
      "\x00\x00\x00\x00\xc0\x00\x00\x00",
      200);
  folder.writeFile("Collections.xml", "");
  // The XML file has to exist, as a cache without one is ignored, and it has to be older than the
  // cache, as a newer one would win. Being empty, it cannot be the source of the two sets.
  age("Collections.xml", 3600);
  folder.writeFile("Collections.pack", cache);
  const CInterfacePtr<IPack> list = read("Collections.xml", "Cols"_4cc);
  ASSERT_TRUE(list);
  // The list just read equals the cached one, and saving an unchanged list writes neither file.
  // Removing the cache first makes the save write the XML file, which would otherwise stay empty.
  std::remove(folder.path("Collections.pack").c_str());
  ASSERT_EQ(1, saveToFile(list, file("Collections.xml")));
  EXPECT_EQ(bytesOf(list), bytesOf(read("Collections.xml", "Cols"_4cc)));
  std::remove(folder.path("Collections.pack").c_str());
  const CInterfacePtr<IPack> fromXML = read("Collections.xml", "Cols"_4cc);
  ASSERT_TRUE(fromXML);
  // Compares the XML texts and not the bytes here: the padding bytes are lost on the way through
  // the XML file, so the two packs may differ in them while their items agree.
  CXString written, reread;
  ASSERT_FALSE(comFailed(list->getAsXMLString(&written)));
  ASSERT_FALSE(comFailed(fromXML->getAsXMLString(&reread)));
  EXPECT_EQ(written.getUTF8String(), reread.getUTF8String());
  unsigned count = 0;
  ASSERT_FALSE(comFailed(fromXML->countItems(&count)));
  EXPECT_EQ(2u, count);
}

TEST_F(OptionsFiles, XMLThatDoesNotParseFailsTheRead) {
  // There is no cache beside this file, so the read has nothing to fall back on and must fail.
  folder.writeFile("PrintSets.xml", "<not a pack");
  EXPECT_FALSE(read("PrintSets.xml", "PrtS"_4cc));
  uerResetError();
}

TEST_F(OptionsFiles, EmptySharedListsAreWrittenOnlyForTheTypesThatAskForIt) {
  // This setting outlives the fixture, so the test sets it back to null at its end.
  setOptionsConfigurationFolder(folder.root().c_str());
  folder.makeFolder("Options");
  folder.makeFolder("Options/Server");
  folder.writeFile("Options/Server/AssetHandlingSets.xml", "old");
  COptionsMgr* const store = new COptionsMgr;
  CInterfacePtr<IPack> empty = setList("none", 0);
  // The same empty list is saved twice, with only the second call asking for empty lists to be
  // written. Skipping the write still counts as success: the call returns 1 and "old" stays in
  // place.
  EXPECT_EQ(1, store->saveSetsList(CXString(""), empty, CXString("AssetHandlingSets.xml"), true, false));
  EXPECT_EQ("old", TestFolder::read(folder.path("Options/Server/AssetHandlingSets.xml")));
  EXPECT_EQ(1, store->saveSetsList(CXString(""), empty, CXString("BackupJobs.xml"), true, true));
  EXPECT_TRUE(std::filesystem::exists(folder.path("Options/Server/BackupJobs.xml")));
  EXPECT_TRUE(std::filesystem::exists(folder.path("Options/Server/BackupJobs.pack")));
  // The store is given up through its reference count and not with delete.
  store->ExternalRelease();
  setOptionsConfigurationFolder(nullptr);
}

}  // namespace
