// The asset access wrappers: the file wrapper's relative names, including
// paths outside the base and names that would climb out of a ZIP's target
// folder, its operations over a real file of the POSIX store
// (AssetStoresWorld.h), and the collection wrapper over the same store;
// both keep the class library loaded while they live.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <optional>
#include <string>

#include "AssetAccessStub.h"
#include "CCollectionAssetAccess.h"
#include "ChildProcess.h"
#include "CZipFileInputAssetAccess.h"
#include "IDataStream.h"
#include "TestPaths.h"
#include "TestStrings.h"
#include "assetrefs/AssetStoresWorld.h"
#include "uStringUtils.h"

namespace {

namespace fs = std::filesystem;

// Checks two wrappers around asset accesses: one that names a file relative to a base folder, and
// one that adds a list of further accesses to a main asset. The first test feeds path pairs
// straight to the naming function; the later ones create real files, wrap them and compare the
// wrapper's answers with those of the wrapped access. Deletions come late in these tests, because
// the earlier checks still read the same files. The last test runs in its own child process and
// asks the class library whether it is in use while one wrapper after the other is alive.
TEST(ZipFileInputAssetAccess, EntriesAreNamedInsideTheBaseOrByTheFilesOwnName) {
  const struct {
    const char* path;
    const char* base;
    const char* name;
  } cases[] = {
      {"base/sub/name.jpg", "base", "sub/name.jpg"},
      {"/data/base/sub/name.jpg", "/data/base", "sub/name.jpg"},
      {"/data/base/sub/name.jpg", "/data/base/", "sub/name.jpg"},
      {"/data/base/name.jpg", "/data/base", "name.jpg"},
      {"/top.jpg", "/", "top.jpg"},
      // Outside the base: a longer folder name, another folder, a shorter
      // path than the base.
      {"/data/based/name.jpg", "/data/base", "name.jpg"},
      {"/elsewhere/sub/name.jpg", "/data/base", "name.jpg"},
      {"/data", "/data/base", "data"},
      // Names a ZIP consumer would write outside its folder.
      {"/data/base/../etc/passwd", "/data/base", "passwd"},
      {"/data/base/sub/../../x.jpg", "/data/base", "x.jpg"},
      {"/data/base//x.jpg", "/data/base", "x.jpg"},
      {"/data/base/", "/data/base", "base"},
      // Dots inside names are names.
      {"/data/base/..hidden/a..b.jpg", "/data/base", "..hidden/a..b.jpg"},
  };
  // The remainder after the base decides. "/data/base/sub/name.jpg" under "/data/base" leaves
  // "sub/name.jpg", which is kept, while "/data/base/sub/../../x.jpg" leaves a remainder with ".."
  // parts and falls back to "x.jpg". "/data/base//x.jpg" would leave "/x.jpg", an absolute name,
  // and falls back as well.
  for (const auto& each : cases)
    EXPECT_EQ(each.name, utf8Of(CZipFileInputAssetAccess::relativeName(CXString(each.path), CXString(each.base))))
        << each.path << " under " << each.base;
}

// Takes over the units: the text is copied into a string of its own before they are disposed, and
// they are disposed even when the result is a failure. A failure and a success with null units
// both read as "<failed>".
std::string textOf(tResultCode result, unsigned short* units) {
  const std::string text = result == kcomSuccess && units ? utf8Of(CXString(units)) : "<failed>";
  if (units) uStringDispose(units);
  return text;
}

std::string extensionOf(IAssetAccess* asset) {
  unsigned short* units = nullptr;
  const tResultCode result = asset->getFileNameExtension(&units);
  return textOf(result, units);
}

// Reads the whole stream from its start. A failing step at any point gives "<failed>"; an empty
// stream gives an empty string without a read being tried.
std::string dataOf(IAssetAccess* asset) {
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  if (asset->getDataStream(0, &stream) != kcomSuccess || stream->getSize(&size) != kcomSuccess) return "<failed>";
  std::string bytes(size, '\0');
  return stream->setPos(0) == kcomSuccess && (size == 0 || stream->read(bytes.data(), size) == kcomSuccess)
             ? bytes
             : "<failed>";
}

// Both dates come back as one pair, so that a single comparison covers them.
std::pair<unsigned, unsigned> datesOf(IAssetAccess* asset) {
  unsigned created = 0;
  unsigned modified = 0;
  EXPECT_EQ(kcomSuccess, asset->getAssetDates(&created, &modified));
  return {created, modified};
}

// Whether the class library reports live objects of its own.
bool classLibraryInUse() {
  // RTLD_NOLOAD gives a handle only when the library is already loaded, so the question itself
  // never brings it in. The handle still counts as a reference, which dlclose gives back.
  void* const library = dlopen(VELMORA_CLASSES_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(nullptr, library);
  if (!library) return false;
  auto* const canUnloadNow = reinterpret_cast<tResultCode (*)()>(dlsym(library, "DllCanUnloadNow"));
  // DllCanUnloadNow answers zero when the library may go, so any other answer means that live
  // objects hold it.
  const bool inUse = canUnloadNow && canUnloadNow() != 0;
  dlclose(library);
  return inUse;
}

TEST(ZipFileInputAssetAccess, AFileUnderTheBaseIsNamedRelativelyAndIsOtherwiseTheFile) {
  inAssetStoresWorld([](AssetStoresWorld& world) {
    world.folder.makeFolder("base");
    world.folder.makeFolder("base/sub");
    CInterfacePtr<IAssetAccess> file = world.access("base/sub/name.jpg", "jpeg bytes");
    CXString path(world.path("base/sub/name.jpg").c_str());
    CInterfacePtr<IAssetAccess> wrapper;
    ASSERT_EQ(1, CZipFileInputAssetAccess::newObject(path, CXString(world.path("base").c_str()), &wrapper));

    EXPECT_EQ("sub/name.jpg", nameInContainer(wrapper));
    CInterfacePtr<IAssetAccess2> original;
    ASSERT_EQ(kcomSuccess, wrapper->QueryInterface(IID_IAssetAccess2, reinterpret_cast<void**>(&original)));
    unsigned short* units = nullptr;
    const tResultCode named = original->getAssetOriginalName(&units);
    EXPECT_EQ("sub/name.jpg", textOf(named, units));

    EXPECT_EQ(extensionOf(file), extensionOf(wrapper));
    EXPECT_EQ(datesOf(file), datesOf(wrapper));
    EXPECT_EQ("jpeg bytes", dataOf(wrapper));
    // The answers are plain numbers: 0 for this file, and 1 for the folder wrapped at the end of
    // the test.
    EXPECT_EQ(0, wrapper->hasDataStream());
    EXPECT_EQ(kcomSuccess, wrapper->showInContainer());
    // The container is the file's real folder and is called "sub", without any part of the
    // relative name.
    CInterfacePtr<IAssetAccess> container;
    EXPECT_EQ(kcomSuccess, wrapper->getContainer(&container));
    EXPECT_EQ("sub", nameInContainer(container));

    CInterfacePtr<IUnixFileAssetAccess> unixFile;
    ASSERT_EQ(kcomSuccess, wrapper->QueryInterface(IID_IUnixFileAssetAccess, reinterpret_cast<void**>(&unixFile)));
    // textOf has already disposed the earlier units. Without the reset, a call that failed before
    // writing its result would have the old pointer disposed a second time.
    units = nullptr;
    const tResultCode pathed = unixFile->getPathname(&units);
    EXPECT_EQ(world.path("base/sub/name.jpg"), textOf(pathed, units)) << "the wrapped file's own interface";

    // The POSIX file moves nothing itself (not implemented): the wrapper
    // passes the call on and reports the file's refusal as a failure.
    CInterfacePtr<IAssetAccess> other = world.access("other.jpg");
    EXPECT_EQ(kcomFailure, original->moveFrom(other));
    // A refused move must leave its source where it was.
    EXPECT_TRUE(fs::exists(world.path("other.jpg")));

    // Deleting through the wrapper removes the real file. The wrapper object lives on, and from
    // here its data calls must fail, so checks that need the content belong above this line.
    EXPECT_EQ(kcomSuccess, wrapper->deleteAsset());
    EXPECT_FALSE(fs::exists(world.path("base/sub/name.jpg")));
    EXPECT_EQ("<failed>", dataOf(wrapper));
    CInterfacePtr<IDataStream> stream;
    EXPECT_EQ(kcomFailure, wrapper->getDataStream(0, &stream)) << "the file's failures as 0x80000008";

    // The folder itself still exists, since only the file inside it was deleted, so it can be
    // wrapped in its turn.
    CXString folderPath(world.path("base/sub").c_str());
    CInterfacePtr<IAssetAccess> folder;
    ASSERT_EQ(1, CZipFileInputAssetAccess::newObject(folderPath, CXString(world.path("base").c_str()), &folder));
    EXPECT_EQ(1, folder->hasDataStream()) << "an answer, not a result: a folder stays a folder";
  });
}

// The base is a real folder and only the file is missing, so the refusal comes from the file. The
// out pointer must stay empty.
TEST(ZipFileInputAssetAccess, WithoutAFileThereIsNoWrapper) {
  inAssetStoresWorld([](AssetStoresWorld& world) {
    CXString path(world.path("missing/name.jpg").c_str());
    CInterfacePtr<IAssetAccess> wrapper;
    EXPECT_EQ(0, CZipFileInputAssetAccess::newObject(path, CXString(world.root.c_str()), &wrapper));
    EXPECT_FALSE(wrapper);
  });
}

TEST(CollectionAssetAccess, IsTheMainAssetAndCollectsItsList) {
  inAssetStoresWorld([](AssetStoresWorld& world) {
    world.folder.makeFolder("folder");
    CInterfacePtr<IAssetAccess> main = world.access("main.tif", "main bytes");
    CInterfacePtr<IAssetAccess> first = world.access("main.xmp");
    CInterfacePtr<IAssetAccess> second = world.access("main.tif.low");
    CStdPtrVector<IAssetAccess*> list;

    // The list is still empty here. The wrapper offers the collection interface all the same, with
    // a count of zero and a failure for index 0.
    CInterfacePtr<IAssetAccess> alone;
    ASSERT_EQ(1, CCollectionAssetAccess::newObject(main, list, &alone));
    CInterfacePtr<IAssetAccessCollection> none;
    ASSERT_EQ(kcomSuccess, alone->QueryInterface(IID_IAssetAccessCollection, reinterpret_cast<void**>(&none)));
    // Starts at a value the collection cannot have, so the zero below proves that getCount wrote
    // its result.
    unsigned count = 99;
    EXPECT_EQ(kcomSuccess, none->getCount(&count));
    EXPECT_EQ(0u, count);
    CInterfacePtr<IAssetAccess> past;
    EXPECT_EQ(kcomFailure, none->get(0, &past));
    EXPECT_FALSE(past);

    EXPECT_EQ(nameInContainer(main), nameInContainer(alone));
    EXPECT_EQ(extensionOf(main), extensionOf(alone));
    EXPECT_EQ(datesOf(main), datesOf(alone));
    EXPECT_EQ("main bytes", dataOf(alone));
    // Compared with what the main asset itself returns instead of a fixed code, since the wrapper
    // has to hand on success and failure alike.
    EXPECT_EQ(main->showInContainer(), alone->showInContainer()) << "results unchanged";
    // One slot for each call, so that neither stream replaces the other.
    CInterfacePtr<IDataStream> forks[2];
    EXPECT_EQ(main->getRsrcStream(0, &forks[0]), alone->getRsrcStream(0, &forks[1]));
    CInterfacePtr<IAssetAccess> folder = world.access("folder");
    CInterfacePtr<IAssetAccess> folderAlone;
    ASSERT_EQ(1, CCollectionAssetAccess::newObject(folder, list, &folderAlone));
    EXPECT_EQ(1, folderAlone->hasDataStream()) << "a folder stays a folder";

    ASSERT_TRUE(list.add(first) && list.add(second));
    CInterfacePtr<IAssetAccess> wrapper;
    ASSERT_EQ(1, CCollectionAssetAccess::newObject(main, list, &wrapper));
    // Emptying the caller's list after the wrapper is made shows that the wrapper keeps its own
    // entries: the count below is still 2.
    list.clear();
    CInterfacePtr<IAssetAccessCollection> collection;
    ASSERT_EQ(kcomSuccess, wrapper->QueryInterface(IID_IAssetAccessCollection, reinterpret_cast<void**>(&collection)));
    EXPECT_EQ(kcomSuccess, collection->getCount(&count));
    EXPECT_EQ(2u, count);
    CInterfacePtr<IAssetAccess> got;
    ASSERT_EQ(kcomSuccess, collection->get(1, &got));
    // Index 1 is the second access added. Comparing pointers shows that the object itself is
    // handed out and not a wrapper or a new access.
    EXPECT_EQ(static_cast<IAssetAccess*>(second), static_cast<IAssetAccess*>(got)) << "the list's own accesses, in order";
    // With two entries the valid indexes are 0 and 1, so 2 is the first one past the end.
    EXPECT_EQ(kcomFailure, collection->get(2, &got));

    EXPECT_EQ(kcomSuccess, wrapper->deleteAsset());
    EXPECT_FALSE(fs::exists(world.path("main.tif")));
    EXPECT_TRUE(fs::exists(world.path("main.xmp"))) << "only the main asset is deleted";
  });
}

// An asset that lives on the test's stack.
class StackAsset : public CAssetAccessStub {
 public:
  // Offers no interface at all, and clears the out pointer as a failing QueryInterface must.
  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return kcomNoInterface;
  }
  // The count is fixed, because the object's life ends with its scope: no Release may ever lead to
  // its deletion.
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  int hasDataStream() override { return 0; }
};

TEST(AssetAccessWrappers, EachLiveWrapperKeepsTheLibraryInUse) {
  inChildProcess([] {
    // Declared outside the inner block so that the wrapper outlives the world it was made in.
    CInterfacePtr<IAssetAccess> file;
    {
      // Held in an optional so that reset can end the world at a chosen moment, while the file
      // wrapper is still alive.
      std::optional<AssetStoresWorld> world(std::in_place);
      world->access("kept.jpg");
      CXString path(world->path("kept.jpg").c_str());
      ASSERT_EQ(1, CZipFileInputAssetAccess::newObject(path, CXString(world->root.c_str()), &file));
      world.reset();
    }
    EXPECT_TRUE(classLibraryInUse()) << "the file wrapper, alone";
    // Declared before the collection wrapper, so it is destroyed after it and the wrapper never
    // refers to a dead main asset. It also stands in for a real store asset, as the world is gone
    // by now.
    StackAsset main;
    CInterfacePtr<IAssetAccess> collection;
    ASSERT_EQ(1, CCollectionAssetAccess::newObject(&main, CStdPtrVector<IAssetAccess*>(), &collection));
    // Released only once the collection wrapper exists. Each check thus has exactly one of the two
    // wrappers alive, and the last check has neither.
    file = nullptr;
    EXPECT_TRUE(classLibraryInUse()) << "the collection wrapper, alone";
    collection = nullptr;
    EXPECT_FALSE(classLibraryInUse());
  });
}

}  // namespace
