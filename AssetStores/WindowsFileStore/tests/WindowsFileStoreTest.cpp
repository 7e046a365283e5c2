// The Windows file-reference store from its built module: its interfaces,
// constant answers and field tables, its references made from POSIX file
// accesses, stored, loaded, shown and resolved through a private
// file-sharing configuration, and its answers to clients' requests.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "FileRefStoreTestSupport.h"
#include "FourCharCode.h"
#include "TestErrors.h"
#include "TestPaths.h"

namespace windows_file_store_test {

constexpr u32 kUNCPathKey = "UNCP"_4cc;

class WindowsFileStore : public FileRefStoreTest {
 protected:
  // The base fixture goes first, because openStore works on the state it sets up.
  void SetUp() override {
    FileRefStoreTest::SetUp();
    openStore(WINDOWS_FILE_STORE_MODULE, CLSID_WindowsFileStore);
    // The folder "shared" is what the tests see as the share "pub" of "srv1" and as the Macintosh
    // volume "Pictures". So shared/dir/a.jpg is expected as \\srv1\pub\dir\a.jpg and found from
    // Pictures:dir:a.jpg.
    folder.makeFolder("shared/dir");
    file = folder.writeFile("shared/dir/a.jpg", "jpeg");
  }

  // A reference of the file at `path`, null when none is made.
  CInterfacePtr<IAssetRef> refOf(const std::string& path) {
    CInterfacePtr<IAssetRef> ref;
    // The result code is dropped on purpose of the helper's contract: `ref` stays null unless the
    // store fills it, and the tests look at the pointer.
    store->createAssetRef(accessOf(path), &ref);
    return ref;
  }
  // A reference loaded from a stream of `pack`, which is freed.
  CInterfacePtr<IAssetRef> loadedRef(unsigned char** pack) {
    MemoryStream stream = streamOf(pack);
    CInterfacePtr<IAssetRef> ref;
    // EXPECT is needed here, because the ASSERT macros return without a value and so cannot be
    // used in a function that returns one.
    EXPECT_EQ(kcomSuccess, store->createAssetRefFromStream(&stream, &ref));
    return ref;
  }

  std::string file;
};

TEST_F(WindowsFileStore, InterfacesConstantsAndFieldTables) {
  expectInterfaces({IID_IPlugInModule, IID_IFieldSupport, IID_ICategoryFieldSupport, IID_IAssetStore, IID_IAssetStore2,
                    IID_IAssetStore3, IID_IRemoteHandler, IID_IFieldSupport2, IID_IFieldSupport3, IID_IFieldSupport4});
  expectConstantAnswers();
  // Starting from null lets the check below show that the declined call handed out no access.
  IAssetAccess* chosen = nullptr;
  int flag = 7;
  EXPECT_EQ(kcomNotImplemented, part<IAssetStore2>(IID_IAssetStore2)->browseForAsset(0, nullptr, &flag, &chosen));
  EXPECT_EQ(nullptr, chosen);
  expectFieldTables({
      {&g_fidWindowsFileServerName, 0, 0x28, 0},
      {&g_fidWindowsVolumeName, 0, 0x28, 0},
      {&g_fidWindowsFolderName, 0, 0x28, 0},
      {&g_fidWindowsFileName, 0, 0x28, 0},
      {&g_fidCategories, 0, 0x55, 0},
      {&g_fidMacFileType, 0, 0x28, 0},
      {&g_fidMacFileCreator, 0, 0x28, 0},
      {&g_fidFinderComment, 0, 0x28, 0},
  });
  EXPECT_EQ("Windows File Store", uiName(1));
}

// The store takes its manager from the host: without one, its references
// cannot resolve.
TEST_F(WindowsFileStore, InitialisingAnswersTheManagerQuery) {
  host.answersManager = false;
  // A host without a manager makes initialize fail, yet the store still makes references
  // afterwards. Only resolving them is lost, which is why the reference itself is asserted before
  // its resolved text.
  EXPECT_EQ(kcomNoInterface, plugIn()->initialize(&host, nullptr));
  const CInterfacePtr<IAssetRef> ref = refOf(file);
  ASSERT_TRUE(ref);
  EXPECT_EQ(kNotResolvedText, resolvedOf(ref));
  host.answersManager = true;
  // The same store is initialised a second time, and a fresh reference is used to show that the
  // manager has now arrived.
  EXPECT_EQ(kcomSuccess, plugIn()->initialize(&host, nullptr));
  EXPECT_EQ(file, resolvedOf(refOf(file)));
}

TEST_F(WindowsFileStore, AFileOfTheShareIsNamedByItsUNCPathAndComesBack) {
  const CInterfacePtr<IAssetRef> ref = refOf(file);
  ASSERT_TRUE(ref);
  _GUID storeID = NULL_GUID;
  EXPECT_EQ(kcomSuccess, ref->getAssetStoreCLSID(&storeID));
  EXPECT_TRUE(storeID == CLSID_WindowsFileStore);
  unsigned short* label = nullptr;
  unsigned short* text = nullptr;
  ASSERT_EQ(kcomSuccess, ref->getDisplayString(&label, &text));
  EXPECT_EQ("Windows File", std::string(CXString(label).getCharBuf()));
  EXPECT_EQ("\\\\srv1\\pub\\dir\\a.jpg", std::string(CXString(text).getCharBuf()));
  // Both strings belong to the caller after getDisplayString, so each is disposed once its text
  // has been compared.
  uStringDispose(label);
  uStringDispose(text);
  EXPECT_EQ(file, resolvedOf(ref));

  MemoryStream stream;
  // The stream starts with 200 bytes, more than the 60 of the pack, so a save that only overwrote
  // the beginning would leave a tail and show up in the size.
  stream.bytes = std::string(200, 'x');
  ASSERT_EQ(kcomSuccess, ref->saveToStream(&stream));
  // The pack is the whole stream, however long it was.
  EXPECT_EQ(60u, stream.bytes.size());
  CPackOwner saved(packOf(stream));
  ASSERT_TRUE(saved.pack);
  EXPECT_EQ(std::vector<std::string>{"UNCP"}, keysOf(saved.pack));
  u32 type = 0, size = 0;
  EXPECT_EQ(1, upkRecGetItemInfo(saved.pack, kUNCPathKey, &type, &size));
  EXPECT_EQ("UChr"_4cc, type);
  CInterfacePtr<IAssetRef> loaded;
  ASSERT_EQ(kcomSuccess, store->createAssetRefFromStream(&stream, &loaded));
  EXPECT_EQ(file, resolvedOf(loaded));
  // The last argument is null, so the call has to give its answer without writing through it.
  EXPECT_EQ(kcomNotImplemented, loaded->isSameAsset(ref, tAssetResolvingMode(0), nullptr));
}

TEST_F(WindowsFileStore, FailuresHandOutNothingAndSayWhy) { expectFailuresSayWhy(file); }

// Packs made elsewhere may hold only a local path: it is shown, never
// followed.
TEST_F(WindowsFileStore, ALocalPathIsShownButNotResolved) {
  unsigned char** pack = nullptr;
  ASSERT_EQ(1, upkNewRec(&pack));
  // With no 'UNCP' in the pack, the display falls back to this path. The file does exist, so the
  // failure to resolve comes from the kind of path and not from a missing file.
  ASSERT_EQ(1, upkRecPutCXString(pack, "LocP"_4cc, CXString(file.c_str())));
  const CInterfacePtr<IAssetRef> local = loadedRef(pack);
  ASSERT_TRUE(local);
  EXPECT_EQ(file, displayOf(local));
  EXPECT_EQ(kNotResolvedText, resolvedOf(local));

  // A UNC path of no share does not resolve either.
  ASSERT_EQ(1, upkNewRec(&pack));
  // loadedRef has freed the earlier pack, so `pack` can take a new record. The server "other" is
  // not in the sharing configuration: the text is shown as stored, and only the mapping to a local
  // path fails.
  ASSERT_EQ(1, upkRecPutCXString(pack, kUNCPathKey, CXString("\\\\other\\pub\\dir\\a.jpg")));
  const CInterfacePtr<IAssetRef> elsewhere = loadedRef(pack);
  EXPECT_EQ("\\\\other\\pub\\dir\\a.jpg", displayOf(elsewhere));
  EXPECT_EQ(kNotResolvedText, resolvedOf(elsewhere));

  // A pack with neither has nothing to show.
  ASSERT_EQ(1, upkNewRec(&pack));
  // An empty pack still loads, as loadedRef expects success; the lack of a path only appears when
  // the reference is shown.
  EXPECT_EQ("-", displayOf(loadedRef(pack)));
}

TEST_F(WindowsFileStore, RequestsAnswerTheUNCPathOfTheFileTheyName) {
  const std::string unc = "\\\\srv1\\pub\\dir\\a.jpg";
  // The cases walk the order of sources: Macintosh location, then 'ULcP', then 'uLcP'. A location
  // ":dir:a.jpg" has its colon at 0 and is refused, so it answers only when a local path follows
  // it. Where both local paths are given, the second lies on no share, so reading it first would
  // give no answer.
  struct tCase {
    const char* name;
    std::vector<tRequestItem> items;
    std::string answer;  // "" for none
  } cases[] = {
      {"Macintosh location", {{"mSrv", "srv1"}, {"mLcP", "Pictures:dir:a.jpg"}}, unc},
      {"location in another letter case", {{"mSrv", "SRV1"}, {"mLcP", "pictures:dir:a.jpg"}}, unc},
      {"location without volume", {{"mSrv", "srv1"}, {"mLcP", ":dir:a.jpg"}, {"uLcP", file}}, unc},
      {"location of no file, raw path", {{"mSrv", "nobody"}, {"mLcP", "X:a"}, {"ULcP", file, "Byte"}}, unc},
      {"raw path without NUL", {{"ULcP", file, "text"}}, unc},
      {"raw path ends at NUL", {{"ULcP", file + std::string(1, '\0') + "junk", "text"}}, unc},
      {"raw path before text path", {{"ULcP", file, "text"}, {"uLcP", outside}}, unc},
      {"text path", {{"uLcP", file}}, unc},
      {"location without volume alone", {{"mSrv", "srv1"}, {"mLcP", ":dir:a.jpg"}}, ""},
      {"path on no share", {{"uLcP", outside}}, ""},
      {"no items", {}, ""},
  };
  for (const tCase& item : cases) {
    SCOPED_TRACE(item.name);
    CPackOwner reply(replyTo(requestOf(item.items)));
    // An empty expected text stands for no reply at all, not for a pack with an empty path.
    if (item.answer.empty()) {
      EXPECT_FALSE(reply.pack);
      continue;
    }
    ASSERT_TRUE(reply.pack);
    EXPECT_EQ(std::vector<std::string>{"UNCP"}, keysOf(reply.pack));
    EXPECT_EQ(item.answer, textOf(reply.pack, kUNCPathKey));
  }
  MemoryStream unreadable;
  // These bytes are no readable pack, and the request must end without a reply.
  unreadable.bytes = "junk";
  EXPECT_FALSE(replyTo(unreadable));
}

// The file-sharing information serialises its lookups, so references of
// one store serve many threads at once.
TEST_F(WindowsFileStore, ReferencesServeEightThreadsAtOnce) {
  // The vector gets its full size before the threads start and is never resized, so each thread
  // can write its own slot without a lock.
  std::vector<std::string> failures(8);
  std::vector<std::thread> threads;
  for (unsigned index = 0; index < failures.size(); ++index) {
    // The index is captured by value, since the loop changes it while earlier threads run. The
    // rest is captured by reference and outlives the threads because they are joined below.
    threads.emplace_back([&, index] {
      for (int round = 0; round < 20; ++round) {
        // Reference, stream and loaded copy are made anew in each round, so the threads share the
        // store and its file-sharing information but no reference.
        const CInterfacePtr<IAssetRef> ref = refOf(file);
        MemoryStream stream;
        CInterfacePtr<IAssetRef> loaded;
        // The tests run from left to right, so `loaded` is used only after it has been created.
        if (!ref || ref->saveToStream(&stream) != kcomSuccess ||
            store->createAssetRefFromStream(&stream, &loaded) != kcomSuccess || resolvedOf(loaded) != file ||
            displayOf(loaded) != "\\\\srv1\\pub\\dir\\a.jpg") {
          failures[index] = "round " + std::to_string(round);
          return;
        }
      }
    });
  }
  // All threads must have ended before the slots are read.
  for (std::thread& thread : threads) thread.join();
  for (const std::string& failure : failures) EXPECT_EQ("", failure);
}

TEST_F(WindowsFileStore, AReferenceKeepsTheModuleLoaded) {
  // The statement runs in a child process, where _Exit passes on the helper's code without running
  // static destructors or exit handlers. Zero means that no failure was found.
  EXPECT_EXIT(std::_Exit(liveReferenceFailure(WINDOWS_FILE_STORE_MODULE, store, refOf(file))),
              testing::ExitedWithCode(0), "");
}

}  // namespace windows_file_store_test
