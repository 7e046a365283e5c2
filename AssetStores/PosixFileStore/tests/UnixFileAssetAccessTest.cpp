// The POSIX file access over a private folder tree: its resolved path and
// creation, the names it gives, deleting, renaming, dates, related assets
// and the same-asset test.

#include "UnixFileAssetAccess.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "ByteTestSupport.h"
#include "CFileSharingInfo.h"
#include "FileSharingTestSupport.h"
#include "TestErrors.h"
#include "UnixFileTestSupport.h"

namespace {

// Runs the POSIX file access on real files in a test folder and judges it by returned codes,
// pending errors and what the file system holds afterwards. The fixture's helpers write a file,
// open an access to it or rename it, and expected paths are built from the resolved root because
// accesses hold resolved paths. Failed calls leave a pending error, which the tests take before
// their next check. Accesses that need special flags or an overridden system call are made with
// new and given back through ExternalRelease. Small doubles stand in for a read-only disk and for
// another store's wrapper.
class UnixFileAccess : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.ok());
    // The path of the temporary folder may itself lead through symbolic links, so comparing with
    // the unresolved form could fail.
    root = folder.resolvedRoot();
    // Drops what earlier code left pending, so that a later check for error 0 sees only this
    // test's errors.
    uerResetError();
  }

  std::string file(const std::string& name, const std::string& bytes = "data") { return folder.writeFile(name, bytes); }
  // An empty name opens the test folder itself.
  tAccessRef access(const std::string& name) { return accessOf(folder.path(name)); }
  // The new path of the file `name` renamed to `to`, "-" on failure.
  std::string renamed(const std::string& name, const std::string& to, int unique) {
    const tAccessRef renaming = access(name);
    const tResultCode result = access4Of(renaming)->rename(utf16(to).data(), unique);
    // The path is read from the access that was renamed, so a match also proves that the access
    // follows its file.
    return result == kcomSuccess ? pathOf(renaming) : "-";
  }

  TestFolder folder;
  std::string root;
};

TEST_F(UnixFileAccess, HoldsTheResolvedPathOfWhatItNames) {
  file("photo.jpg");
  folder.makeFolder("sub");
  // The link's target is relative to the folder it lies in, so up leads to sub and back to the
  // test folder. The path up/./photo.jpg therefore resolves to photo.jpg directly under the root.
  ASSERT_EQ(0, symlink("sub/..", folder.path("up").c_str()));
  const tAccessRef photo = accessOf(folder.path("up/./photo.jpg"));
  ASSERT_TRUE(photo);
  EXPECT_EQ(root + "/photo.jpg", pathOf(photo));
  EXPECT_EQ(0, photo->hasDataStream());
  EXPECT_EQ(1, access("up")->hasDataStream());
}

TEST_F(UnixFileAccess, CreationEmptiesOrMakesTheFileUnderTheUmask) {
  const std::string existing = folder.writeFile("old.txt", "old contents", 0600);
  // The mask is fixed so that the expected mode does not depend on the user's setting: a new file
  // gets 0666 without 002, which is 0664. The existing file keeps its 0600.
  const mode_t mask = umask(002);
  const std::pair<std::string, mode_t> cases[] = {{existing, 0600}, {folder.path("new.txt"), 0664}};
  for (const auto& [path, mode] : cases) {
    // With the create flag, setPathname itself empties or makes the file; no stream has to be
    // opened for that.
    CUnixFileAssetAccess* const creating = new CUnixFileAssetAccess(nullptr, kUnixFileCreate, nullptr);
    EXPECT_EQ(kcomSuccess, creating->setPathname(path.c_str())) << path;
    EXPECT_EQ(0, creating->hasDataStream());
    creating->ExternalRelease();
    struct stat status = {};
    ASSERT_EQ(0, stat(path.c_str(), &status)) << path;
    EXPECT_EQ(0, status.st_size) << path;
    EXPECT_EQ(mode, status.st_mode & 0777) << path;
  }
  // The mask belongs to the whole process, so the old one is put back for the tests that follow.
  umask(mask);
}

TEST_F(UnixFileAccess, ExclusiveCreationIsNotProvidedAndMakesNothing) {
  CUnixFileAssetAccess* const creating =
      new CUnixFileAssetAccess(nullptr, kUnixFileCreate | kUnixFileCreateExclusive, nullptr);
  // The refusal has to come before the file system is touched, as the last check of this test
  // shows.
  EXPECT_EQ(kcomNotImplemented, creating->setPathname(folder.path("new.txt").c_str()));
  creating->ExternalRelease();
  EXPECT_FALSE(entryExists(folder.path("new.txt")));
}

TEST_F(UnixFileAccess, AMissingPathIsErrorThreeWithThePath) {
  tAccessRef missing;
  const std::string path = folder.path("missing/photo.jpg");
  // The folder in the path is missing too, not just the file. The function hands out no access
  // when the path cannot be set.
  EXPECT_EQ(kcomFailure, createAssetAccessFromPathname(nullptr, path.c_str(), nullptr, &missing));
  EXPECT_FALSE(missing);
  // The parameter is read while the error is still pending, before takeError takes it.
  EXPECT_NE(std::string::npos, pendingErrorParam().find("photo.jpg"));
  EXPECT_EQ(3u, takeError());
}

TEST_F(UnixFileAccess, TheUTF16FormFindsADecomposedNameFromTheComposedText) {
  // The name on disk holds a plain e followed by the combining accent U+0301, bytes CC 81. The
  // text searched for below has the single character U+00E9, bytes C3 A9, so comparing bytes would
  // not find it.
  const std::string decomposed = file("Cafe\xCC\x81.jpg");
  CUnixFileAssetAccess* const finding = new CUnixFileAssetAccess(nullptr, 0, nullptr);
  EXPECT_EQ(kcomSuccess, finding->setPathname(utf16(folder.path("Caf\xC3\xA9.jpg")).data()));
  // The access keeps the spelling found on disk and not the one it was asked for.
  EXPECT_EQ(root + "/Cafe\xCC\x81.jpg", finding->path());
  // The successful search must leave no error behind from the composed spelling that does not
  // exist.
  EXPECT_EQ(0u, takeError());
  EXPECT_EQ(kcomFailure, finding->setPathname(utf16(folder.path("Caf\xC3\xA9s.jpg")).data()));
  EXPECT_EQ(3u, takeError());
  finding->ExternalRelease();
}

TEST_F(UnixFileAccess, ThePathNeedsABufferWithRoomForItsTerminator) {
  file("photo.jpg");
  const tAccessRef photo = access("photo.jpg");
  CInterfacePtr<IUnixFileAssetAccess2> bytes;
  ASSERT_EQ(kcomSuccess, photo->QueryInterface(IID_IUnixFileAssetAccess2, reinterpret_cast<void**>(&bytes)));
  const std::string path = root + "/photo.jpg";
  char buffer[kofiPathBufferSize];
  // The size counts the terminating zero. A path of 12 characters is refused with 12 and fits with
  // 13.
  EXPECT_EQ(kcomFailure, bytes->getPathname(buffer, unsigned(path.size())));
  ASSERT_EQ(kcomSuccess, bytes->getPathname(buffer, unsigned(path.size() + 1)));
  EXPECT_EQ(path, buffer);
  CInterfacePtr<IUnixFileAssetAccess> units;
  ASSERT_EQ(kcomSuccess, photo->QueryInterface(IID_IUnixFileAssetAccess, reinterpret_cast<void**>(&units)));
  unsigned short* text = nullptr;
  ASSERT_EQ(kcomSuccess, units->getPathname(&text));
  EXPECT_EQ(path, takeText(text));
}

struct tNameCase {
  const char* path;  // inside the test folder, or absolute when it starts with "/"
  const char* name;
  const char* extension;
  // A null pointer marks a path without a container, as for the root of the file system. An empty
  // string means that the test folder is the container.
  const char* container;  // "" for none
};

TEST_F(UnixFileAccess, NamesExtensionsAndContainers) {
  folder.makeFolder("a.b");
  folder.makeFolder("a");
  file("a.b/file");
  file("a/file.tar.gz");
  file("a/b.jpg");
  // The dot in a.b must not give the file inside it an extension, and of file.tar.gz only the last
  // part counts. A folder's name is split in the same way, so a.b itself has the extension b.
  const tNameCase cases[] = {
      {"a.b/file", "file", "", "a.b"},  {"a/file.tar.gz", "file.tar.gz", "gz", "a"},
      {"a/b.jpg", "b.jpg", "jpg", "a"}, {"a.b", "a.b", "b", ""},
      {"/tmp", "tmp", "", "/"},         {"/", "", "", nullptr},
  };
  for (const tNameCase& c : cases) {
    const bool absolute = c.path[0] == '/';
    const tAccessRef asset = accessOf(absolute ? c.path : folder.path(c.path));
    ASSERT_TRUE(asset) << c.path;
    unsigned short* text = nullptr;
    ASSERT_EQ(kcomSuccess, asset->getNameInContainer(&text));
    EXPECT_EQ(c.name, takeText(text)) << c.path;
    ASSERT_EQ(kcomSuccess, asset->getFileNameExtension(&text));
    EXPECT_EQ(c.extension, takeText(text)) << c.path;
    tAccessRef container;
    if (!c.container) {
      // The root has nothing above it: the answer is 1, and no access is handed out.
      EXPECT_EQ(1, asset->getContainer(&container));
      EXPECT_FALSE(container);
      continue;
    }
    ASSERT_EQ(kcomSuccess, asset->getContainer(&container)) << c.path;
    // The entry a becomes the root followed by /a, an empty entry the root alone, and an entry
    // starting with a slash is taken as it stands.
    const std::string expected = c.container[0] == '/' ? c.container : *c.container ? root + "/" + c.container : root;
    EXPECT_EQ(expected, pathOf(container)) << c.path;
    EXPECT_EQ(1, container->hasDataStream());
  }
}

class UnixFileSharedAccess : public FileSharingTest {};

TEST_F(UnixFileSharedAccess, OriginalNamesComeFromTheShareAndNewAssetsReplaceSlashes) {
  const std::string share = folder.makeFolder("share");
  // The expected names rest on this description. Inside the share a colon in a file name stands
  // for a slash, and the share folder itself goes by its volume name, Colon.
  folder.writeFile("FileSharing.info", "[Macintosh]\nVolume Name = Colon\nVolume Path = " + share + "\n");
  const std::string outside = folder.makeFolder("outside");
  folder.writeFile("share/Trip:Day.jpg", "jpeg");
  folder.writeFile("outside/Trip:Day.jpg", "jpeg");
  CFileSharingInfo sharing;
  struct tCase {
    std::string path;
    const char* originalName;
    const char* madeName;
  };
  // The order of the cases matters. The first turns Trip/Day.jpg into Trip_Day.jpg in the outside
  // folder. The second has no share, so its original name keeps the colon, but the made name is
  // the same and now taken, which gives Trip_Day1.jpg.
  for (const tCase& c :
       {tCase{share + "/Trip:Day.jpg", "Trip/Day.jpg", "Trip_Day.jpg"},
        tCase{outside + "/Trip:Day.jpg", "Trip:Day.jpg", "Trip_Day1.jpg"}, tCase{share, "Colon", "Colon"}}) {
    tAccessRef source;
    ASSERT_EQ(kcomSuccess, createAssetAccessFromPathname(nullptr, c.path.c_str(), &sharing, &source));
    CInterfacePtr<IAssetAccess2> named;
    ASSERT_EQ(kcomSuccess, source->QueryInterface(IID_IAssetAccess2, reinterpret_cast<void**>(&named)));
    unsigned short* text = nullptr;
    ASSERT_EQ(kcomSuccess, named->getAssetOriginalName(&text));
    EXPECT_EQ(c.originalName, takeText(text));
    tAccessRef created;
    // The new asset is made in the outside folder, whose access has no sharing information; the
    // name comes from the source.
    ASSERT_EQ(kcomSuccess, accessOf(outside)->createRelatedAsset(ID_AssetRelationContains, 0, source, &created));
    EXPECT_EQ(outside + "/" + c.madeName, pathOf(created));
  }
}

// Deleting meets a read-only file system.
class ReadOnlyFileAccess : public CUnixFileAssetAccess {
 public:
  ReadOnlyFileAccess() : CUnixFileAssetAccess(nullptr, 0, nullptr) {}

 protected:
  // Fails as unlink does, with -1 and the reason in errno, so deleteAsset meets the condition
  // without a read-only mount.
  int unlinkPath(const char*) override {
    errno = EROFS;
    return -1;
  }
};

TEST_F(UnixFileAccess, DeletingFilesBundlesAndNotPlainFolders) {
  const std::string photo = file("photo.jpg");
  EXPECT_EQ(kcomSuccess, access("photo.jpg")->deleteAsset());
  EXPECT_FALSE(entryExists(photo));

  folder.makeFolder("Notes.rtfd");
  file("Notes.rtfd/TXT.rtf");
  // A bundle is a folder that counts as one document, so it goes together with its contents.
  EXPECT_EQ(kcomSuccess, access("Notes.rtfd")->deleteAsset());
  EXPECT_FALSE(entryExists(folder.path("Notes.rtfd")));

  folder.makeFolder("plain");
  file("plain/kept.txt");
  // An ordinary folder is refused with error 4, and the file inside has to survive the attempt.
  EXPECT_EQ(kcomFailure, access("plain")->deleteAsset());
  EXPECT_EQ(4u, takeError());
  EXPECT_TRUE(entryExists(folder.path("plain/kept.txt")));
}

TEST_F(UnixFileAccess, DeletingOnAReadOnlyFileSystemSucceedsAndLeavesTheFile) {
  const std::string photo = file("photo.jpg");
  ReadOnlyFileAccess* const readOnly = new ReadOnlyFileAccess;
  ASSERT_EQ(kcomSuccess, readOnly->setPathname(photo.c_str()));
  // Success does not prove that the file is gone: on a read-only file system the entry stays and
  // no error is reported.
  EXPECT_EQ(kcomSuccess, readOnly->deleteAsset());
  EXPECT_EQ(0u, takeError());
  EXPECT_TRUE(entryExists(photo));
  readOnly->ExternalRelease();
}

TEST_F(UnixFileAccess, RenamingNeverReplacesAnEntry) {
  file("photo.jpg", "photo");
  file("taken.jpg", "taken");
  // The link points to nothing, so a check that follows links would take the name for free, and a
  // plain rename would replace the link.
  ASSERT_EQ(0, symlink("nowhere", folder.path("link.jpg").c_str()));
  for (const char* target : {"taken.jpg", "link.jpg"}) {
    const tAccessRef photo = access("photo.jpg");
    EXPECT_EQ(kcomFailure, access4Of(photo)->rename(utf16(target).data(), 0)) << target;
    EXPECT_EQ(2011u, takeError());
    // After a failed rename the access must still name the old path, or later calls would go to
    // the wrong entry.
    EXPECT_EQ(root + "/photo.jpg", pathOf(photo));
  }
  EXPECT_EQ("taken", TestFolder::read(folder.path("taken.jpg")));
  // A free name works afterwards, which also shows that the failed attempts left the source in
  // place.
  EXPECT_EQ(root + "/moved.jpg", renamed("photo.jpg", "moved.jpg", 0));
  EXPECT_EQ("photo", TestFolder::read(folder.path("moved.jpg")));
}

TEST_F(UnixFileAccess, RenamingUniquelyNumbersBeforeTheExtension) {
  // Files a to d are sources, one for each rename, while name.jpg and name occupy the targets.
  for (const char* name : {"a", "b", "c", "d", "name.jpg", "name"}) file(name);
  EXPECT_EQ(root + "/name (1).jpg", renamed("a", "name.jpg", 1));
  // The name with (1) was taken by the rename before, so the count goes on to 2.
  EXPECT_EQ(root + "/name (2).jpg", renamed("b", "name.jpg", 1));
  EXPECT_EQ(root + "/name (1)", renamed("c", "name", 1));
  // With a free target the request for a unique name changes nothing.
  EXPECT_EQ(root + "/free.jpg", renamed("d", "free.jpg", 1));
}

TEST_F(UnixFileAccess, RenamingToAPathOverTheLimitFails) {
  file("photo.jpg");
  // The whole path comes to exactly the buffer size and leaves no room for the terminator. With a
  // buffer of 1024 and a root of 20 characters, the name has 1003, and 20 + 1 + 1003 is 1024.
  EXPECT_EQ("-", renamed("photo.jpg", std::string(kofiPathBufferSize - root.size() - 1, 'n'), 0));
  EXPECT_EQ(2011u, takeError());
  EXPECT_TRUE(entryExists(folder.path("photo.jpg")));
}

TEST_F(UnixFileAccess, DatesSetTheModificationOnlyAndKeepTheAccessTime) {
  const std::string photo = file("photo.jpg");
  // utimensat takes the access time first and the modification time second. Distinct values show
  // which of the two a call changed.
  const timespec times[2] = {{1000000, 0}, {2000000, 0}};
  ASSERT_EQ(0, utimensat(AT_FDCWD, photo.c_str(), times, 0));
  const CInterfacePtr<IAssetAccess4> dates = access4Of(access("photo.jpg"));
  struct stat status = {};
  // Reads both times with stat, which does not itself change the access time.
  const auto times_of = [&] {
    EXPECT_EQ(0, stat(photo.c_str(), &status));
    return std::make_pair(status.st_atime, status.st_mtime);
  };
  // Two zeros mean that there is nothing to set, which counts as success.
  EXPECT_EQ(kcomSuccess, dates->setAssetDates(0, 0));
  EXPECT_EQ(std::make_pair(time_t(1000000), time_t(2000000)), times_of());
  // A first date without a second is refused, and both times stay as they were.
  EXPECT_EQ(kcomFailure, dates->setAssetDates(3000000, 0));
  EXPECT_EQ(std::make_pair(time_t(1000000), time_t(2000000)), times_of());
  // Only the second date reaches the file. The value 3000000 turns up in neither time, and the
  // access time keeps its 1000000.
  EXPECT_EQ(kcomSuccess, dates->setAssetDates(3000000, 4000000));
  EXPECT_EQ(std::make_pair(time_t(1000000), time_t(4000000)), times_of());
}

TEST_F(UnixFileAccess, RelatedAssetsAreNumberedAndNeverOpenWhatExists) {
  const std::string target = folder.makeFolder("target");
  file("target/photo.jpg", "kept");
  // Creating a file through this dangling link would make outside.jpg outside the target folder,
  // so the number 2 has to count as taken.
  ASSERT_EQ(0, symlink("../outside.jpg", folder.path("target/photo2.jpg").c_str()));
  folder.makeFolder("source");
  file("source/photo.jpg", "new");
  const tAccessRef source = access("source/photo.jpg");
  const tAccessRef into = access("target");
  // The plain name is taken, so the first round gives photo1.jpg. In the second round 1 is taken
  // as well and 2 is the link, which leaves photo3.jpg.
  for (const char* expected : {"photo1.jpg", "photo3.jpg"}) {
    tAccessRef created;
    ASSERT_EQ(kcomSuccess, into->createRelatedAsset(ID_AssetRelationContains, 0, source, &created));
    EXPECT_EQ(root + "/target/" + expected, pathOf(created));
    // The source lends only its name; its bytes are not copied.
    EXPECT_EQ("", TestFolder::read(folder.path(std::string("target/") + expected)));
  }
  EXPECT_EQ("kept", TestFolder::read(folder.path("target/photo.jpg")));
  EXPECT_FALSE(entryExists(folder.path("outside.jpg")));

  tAccessRef created;
  // The kind follows the source as well, so a folder as source makes a folder.
  ASSERT_EQ(kcomSuccess, into->createRelatedAsset(ID_AssetRelationContains, 0, access("source"), &created));
  EXPECT_EQ(root + "/target/source", pathOf(created));
  struct stat status = {};
  ASSERT_EQ(0, stat(pathOf(created).c_str(), &status));
  EXPECT_TRUE(S_ISDIR(status.st_mode));
}

TEST_F(UnixFileAccess, RelatedAssetsNeedAFolderAndASource) {
  file("photo.jpg");
  const tAccessRef photo = access("photo.jpg");
  tAccessRef created;
  // A file cannot contain anything, so it is refused as the container.
  EXPECT_EQ(kcomFailure, photo->createRelatedAsset(ID_AssetRelationContains, 0, photo, &created));
  EXPECT_EQ(5u, takeError());
  EXPECT_EQ(kcomFailure, access("")->createRelatedAsset(ID_AssetRelationContains, 0, nullptr, &created));
  EXPECT_EQ(5u, takeError());
  // Another relation fails here with error 5, while findRelatedAssetByName answers
  // kcomNotImplemented for it.
  EXPECT_EQ(kcomFailure, access("")->createRelatedAsset(ID_AssetRelationReferences, 0, photo, &created));
  EXPECT_EQ(5u, takeError());
  EXPECT_FALSE(created);
  // None of the refused calls may leave a new entry in the folder.
  EXPECT_EQ(std::vector<std::string>{"photo.jpg"}, folder.names());
}

TEST_F(UnixFileAccess, FindingByNameStaysInsideTheFolder) {
  folder.makeFolder("sub");
  file("sub/photo.jpg");
  file("secret.txt");
  const tAccessRef sub = access("sub");
  tAccessRef found;
  ASSERT_EQ(kcomSuccess,
            sub->findRelatedAssetByName(ID_AssetRelationContains, utf16("photo.jpg").data(), nullptr, &found));
  EXPECT_EQ(root + "/sub/photo.jpg", pathOf(found));
  // The file secret.txt does exist one level up, so its failure shows that the name was refused
  // and not merely missing. All five names report the same error 3.
  for (const char* name : {"missing.jpg", "../secret.txt", "..", ".", ""}) {
    EXPECT_EQ(kcomFailure, sub->findRelatedAssetByName(ID_AssetRelationContains, utf16(name).data(), nullptr, &found))
        << name;
    EXPECT_FALSE(found);
    EXPECT_EQ(3u, takeError()) << name;
  }
  EXPECT_EQ(kcomNotImplemented,
            sub->findRelatedAssetByName(ID_AssetRelationReferences, utf16("photo.jpg").data(), nullptr, &found));
  // The folder path has the root's length plus 4 for /sub. Together with the joining slash and
  // this name it fills the whole buffer, so the terminator no longer fits. A length check that
  // forgot the slash would let it pass.
  const std::string longName(kofiPathBufferSize - 1 - (root.size() + 4), 'n');
  EXPECT_EQ(kcomFailure,
            sub->findRelatedAssetByName(ID_AssetRelationContains, utf16(longName).data(), nullptr, &found));
  // The error's number is left open here; the call only clears it.
  takeError();
}

// A wrapper of another store that stands for a local file.
class NativeFileDouble : public IAssetAccess, public INativeFileAssetAccess {
 public:
  // Borrows the file without adding a reference, so the caller has to keep it alive longer than
  // this object.
  explicit NativeFileDouble(IAssetAccess* file) : file_(file) {}
  // Answers only the native-file interface, so the code under test can reach the path in no other
  // way.
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_INativeFileAssetAccess ? static_cast<INativeFileAssetAccess*>(this) : nullptr;
    return *out ? kcomSuccess : kcomNoInterface;
  }
  // Constant counts, because the tests keep these objects on the stack and nothing may delete
  // them.
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode getFileAssetAccess(IAssetAccess** out) override {
    *out = file_;
    // The caller receives a reference of its own to release. Without a file the call fails and the
    // output is null.
    if (file_) file_->AddRef();
    return file_ ? kcomSuccess : kcomFailure;
  }
  tResultCode getFolderStructure(tFolderStructure* structure) override {
    *structure = 0;
    return kcomSuccess;
  }
// Gives the remaining pure virtual methods a body, without which the class could not be
// instantiated.
#define NATIVE_DOUBLE_UNUSED \
  { return kcomNotImplemented; }
  tResultCode getNameInContainer(unsigned short**) override NATIVE_DOUBLE_UNUSED;
  tResultCode getMacFileInfo(unsigned short**, unsigned short**) override NATIVE_DOUBLE_UNUSED;
  tResultCode getFileNameExtension(unsigned short**) override NATIVE_DOUBLE_UNUSED;
  tResultCode deleteAsset() override NATIVE_DOUBLE_UNUSED;
  tResultCode getContainer(IAssetAccess**) override NATIVE_DOUBLE_UNUSED;
  int hasDataStream() override NATIVE_DOUBLE_UNUSED;
  tResultCode getDataStream(int, IDataStream**) override NATIVE_DOUBLE_UNUSED;
  tResultCode openAssetParser(IAssetParser**) override NATIVE_DOUBLE_UNUSED;
  tResultCode createRelatedAsset(_GUID, int, IAssetAccess*, IAssetAccess**) override NATIVE_DOUBLE_UNUSED;
  tResultCode isSameAsset(IAssetAccess*, int*) override NATIVE_DOUBLE_UNUSED;
  tResultCode copyFrom(IAssetAccess*) override NATIVE_DOUBLE_UNUSED;
  tResultCode getRsrcStream(int, IDataStream**) override NATIVE_DOUBLE_UNUSED;
  tResultCode getAssetDates(unsigned int*, unsigned int*) override NATIVE_DOUBLE_UNUSED;
  tResultCode showInContainer() override NATIVE_DOUBLE_UNUSED;
  tResultCode findRelatedAssetByName(_GUID, unsigned short*, IAssetAccess*,
                                     IAssetAccess**) override NATIVE_DOUBLE_UNUSED;
#undef NATIVE_DOUBLE_UNUSED

 private:
  IAssetAccess* file_;
};

TEST_F(UnixFileAccess, TheSameAssetIsTheSameResolvedPath) {
  const std::string photo = file("photo.jpg");
  // A hard link shares the file's data and inode but has a path of its own. It counts as a
  // different asset, while the symbolic link resolves to photo.jpg and counts as the same.
  ASSERT_EQ(0, link(photo.c_str(), folder.path("hard.jpg").c_str()));
  ASSERT_EQ(0, symlink("photo.jpg", folder.path("soft.jpg").c_str()));
  const tAccessRef original = access("photo.jpg");
  struct tCase {
    IAssetAccess* other;
    tResultCode result;
    int same;
  };
  const tAccessRef hard = access("hard.jpg");
  const tAccessRef soft = access("soft.jpg");
  // The wrapper borrows soft, which is declared before it and so is destroyed after it.
  NativeFileDouble wrapped(soft);
  NativeFileDouble broken(nullptr);
  for (const tCase& c : {tCase{soft, kcomSuccess, 1}, tCase{hard, kcomSuccess, 0}, tCase{&wrapped, kcomSuccess, 1},
                         tCase{&broken, kcomFailure, 0}}) {
    // Neither answer is -1, so the comparison also proves that same is written when the call
    // fails, as it does for the wrapper without a file.
    int same = -1;
    EXPECT_EQ(c.result, original->isSameAsset(c.other, &same));
    EXPECT_EQ(c.same, same);
  }
}

}  // namespace
