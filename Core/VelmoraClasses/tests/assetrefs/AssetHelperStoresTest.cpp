// The asset helper over the real asset-store manager, the POSIX file store
// and the side-car modules (AssetStoresWorld.h): the side-car walk's order
// and its set, the side-car test, a target's side-cars, copies and moves
// between the POSIX store and the test store of AssetStoreDoubles.h (the
// second store, with a versioned folder), side-car copies and deletions,
// and the content digest of real files against md5sum.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "CAssetHelper.h"
#include "IAssetAccess.h"
#include "IAssetMetadata.h"
#include "IDataStream.h"
#include "SideCarPlugIns.h"
#include "TestStreams.h"
#include "TestStrings.h"
#include "assetrefs/AssetStoresWorld.h"
#include "osuSystem.h"
#include "session/AssetStoreDoubles.h"
#include "uStringUtils.h"

namespace {

namespace fs = std::filesystem;

// Runs the asset helper's static calls against real files in temporary folders and checks what is
// on disk afterwards. The tests go from finding and recognising side-cars to copies and moves
// between two stores, then to copying and deleting side-cars, and end with the content digest.
// Helpers turn an access into its path and a path into its bytes, so results are compared as
// strings. Failure cases are set up through the second store's switches, or through a stream that
// fails at a chosen read.
std::string pathOf(IAssetAccess* asset) {
  CInterfacePtr<IUnixFileAssetAccess> file;
  unsigned short* units = nullptr;
  if (!asset || asset->QueryInterface(IID_IUnixFileAssetAccess, reinterpret_cast<void**>(&file)) != kcomSuccess ||
      file->getPathname(&units) != kcomSuccess)
    return std::string();
  const std::string path = utf8Of(CXString(units));
  uStringDispose(units);
  return path;
}

// A file that cannot be opened reads as empty, just like an empty file. Tests that need to know
// whether a file is gone ask fs::exists instead.
std::string contentsOf(const std::string& path) {
  std::string bytes;
  if (FILE* const file = fopen(path.c_str(), "rb")) {
    char block[4096];
    // Reads blocks of up to 4096 bytes until fread returns zero, so the last block may be shorter.
    for (size_t count; (count = fread(block, 1, sizeof block, file)) > 0;) bytes.append(block, count);
    fclose(file);
  }
  return bytes;
}

// The side-car files of "photo.eps" that the modules find, in the order
// of the walk: the plates, the THM bridge's, the XMP bridge's, then the
// companions of the two other modules in the manager's order.
const std::vector<std::string> kPhotoSideCars = {"photo.eps.C", "photo.eps.M", "photo.eps.Y",    "photo.eps.K",
                                                 "photo.thm",   "photo.xmp",   "photo.eps.high", "photo.eps.low"};

// folder goes straight in front of each name, so it is either empty or ends with a slash.
void writeSideCarsOfPhoto(AssetStoresWorld& world, const std::string& folder) {
  for (const std::string& name : kPhotoSideCars) world.folder.writeFile(folder + name, "side-car " + name);
}

TEST(AssetHelperOverStores, TheWalkGivesThePlatesTheBridgesThenTheOtherModulesOfTheSet) {
  inAssetStoresWorld([](AssetStoresWorld& world) {
    writeSideCarsOfPhoto(world, "");
    CInterfacePtr<IAssetAccess> photo = world.access("photo.eps");
    EXPECT_EQ(kPhotoSideCars, world.sideCarNames(world.env, photo)) << "the XMP side file once, from its bridge";

    std::vector<std::string> quiet = kPhotoSideCars;
    // Erasing by value keeps the order of the rest, so the comparison still checks the order of
    // the walk.
    std::erase(quiet, "photo.xmp");
    EXPECT_EQ(quiet, world.sideCarNames(world.envOf("Quiet"), photo)) << "the inactive bridge gives nothing";

    // The files go while the photo's access stays the same, so the walk has to look at the disk
    // again and not repeat what it found before.
    fs::remove(world.path("photo.eps.M"));
    fs::remove(world.path("photo.thm"));
    std::vector<std::string> fewer = kPhotoSideCars;
    std::erase(fewer, "photo.eps.M");
    std::erase(fewer, "photo.thm");
    EXPECT_EQ(fewer, world.sideCarNames(world.env, photo)) << "modules without a side-car are passed over";
  });
}

TEST(AssetHelperOverStores, SideCarsAreRecognisedByTheBridgesOfTheSet) {
  inAssetStoresWorld([](AssetStoresWorld& world) {
    // Made before the cases run: "photo.thm" counts as a side-car only when its main asset lies
    // beside it, and the table itself reaches "photo.crw" only later.
    world.access("photo.crw");
    CInterfacePtr<CAppEnv> quiet = world.envOf("Quiet");
    const struct {
      const char* name;
      int sideCar;
      int inQuiet;
    } cases[] = {
        {"photo.xmp", 1, 0},    // the XMP bridge's, inactive in "Quiet"
        {"photo.thm", 1, 1},    // the THM bridge finds its main asset
        {"lonely.thm", 0, 0},   // no main asset beside it
        {"photo.crw", 0, 0},    // an image
        {"photo.eps.C", 0, 0},  // plates are not asked
    };
    // The same access is asked about in both environments, so a difference between the two answers
    // comes from the set alone.
    for (const auto& each : cases) {
      CInterfacePtr<IAssetAccess> asset = world.access(each.name);
      EXPECT_EQ(each.sideCar, CAssetHelper::isSideCarAsset(world.env, asset)) << each.name;
      EXPECT_EQ(each.inQuiet, CAssetHelper::isSideCarAsset(quiet, asset)) << each.name << " in Quiet";
    }
  });
}

TEST(AssetHelperOverStores, ATargetsSideCarIsTheOneOfTheSameNameBesideIt) {
  inAssetStoresWorld([](AssetStoresWorld& world) {
    world.folder.makeFolder("a");
    world.folder.makeFolder("b");
    world.folder.writeFile("a/photo.xmp", "<xmp/>");
    CInterfacePtr<IAssetAccess> asset = world.access("a/photo.eps");
    CInterfacePtr<IAssetAccess> target = world.access("b/photo.eps");
    CInterfacePtr<IAssetAccess> sideCar;
    CInterfacePtr<IAssetAccess> targetSideCar;
    // The asset has its side-car in "a", but "b" has none yet, and both are needed for success.
    // The one that could be found is not handed out either.
    EXPECT_EQ(0, CAssetHelper::getSideCarAsset(world.env, CLSID_XmpSidecarBridge, asset, target, "GetMetadata", 1, 0,
                                               &sideCar, &targetSideCar))
        << "the target has none";
    EXPECT_FALSE(sideCar) << "a failing step hands out no side-car";

    // The target's side-car is the only change before the same call is made again, so its absence
    // alone was the reason for the failure.
    world.folder.writeFile("b/photo.xmp", "<xmp edited/>");
    ASSERT_EQ(1, CAssetHelper::getSideCarAsset(world.env, CLSID_XmpSidecarBridge, asset, target, "GetMetadata", 1, 0,
                                               &sideCar, &targetSideCar));
    EXPECT_EQ(world.path("a/photo.xmp"), pathOf(sideCar));
    EXPECT_EQ(world.path("b/photo.xmp"), pathOf(targetSideCar));
  });
}

TEST(AssetHelperOverStores, CopiesAndMovesBetweenStoresCreateUnderTheLoginAndCleanUp) {
  inAssetStoresWorld([](AssetStoresWorld& world) {
    TestFolder second;
    TestAssetStore store(second.resolvedRoot());
    second.makeFolder("vault");
    store.addVersions("vault", 1);
    // made holds a reference of its own after the assignment, so the one that came with create is
    // released here. Without that, every access would outlive its use.
    auto secondAccess = [&](const std::string& name) {
      CInterfacePtr<IAssetAccess> made;
      made = TestFileAccess::create(&store, store.root + "/" + name);
      made->Release();
      return made;
    };

    CInterfacePtr<IAssetAccess> copy;
    // With a session the new file is created under a user name, and the store's events below show
    // the login name. They also show that the target is created first and then filled.
    ASSERT_EQ(1, CAssetHelper::copyIAssetAccess(world.session, secondAccess("vault"), 1,
                                                world.access("photo.tif", "pixels"), &copy));
    EXPECT_EQ("pixels", contentsOf(second.path("vault/photo.tif")));
    EXPECT_EQ((std::vector<std::string>{"create vault/photo.tif by " + utf8Of(osuGetUserName()), "copy vault/photo.tif"}),
              store.events());

    // Creation still works and only the copy is refused, so the call fails halfway with a target
    // already made.
    store.switches.copies = false;
    EXPECT_EQ(0, CAssetHelper::copyIAssetAccess(nullptr, secondAccess("vault"), 1, world.access("flat.tif"), nullptr));
    EXPECT_FALSE(fs::exists(second.path("vault/flat.tif"))) << "the half-made target is deleted";
    // Switched back on, so that the rest of the test starts from a store that copies.
    store.switches.copies = true;

    // The POSIX store moves nothing itself: a move into it copies and then
    // deletes the source in its own store.
    world.folder.makeFolder("box");
    second.writeFile("moved.tif", "moved bytes");
    ASSERT_EQ(1, CAssetHelper::moveIAssetAccess(nullptr, world.access("box"), 1, secondAccess("moved.tif"), nullptr));
    EXPECT_EQ("moved bytes", contentsOf(world.path("box/moved.tif")));
    EXPECT_FALSE(fs::exists(second.path("moved.tif")));

    second.writeFile("kept.tif", "kept bytes");
    // The copy into the POSIX store succeeds and only the deletion of the source fails. The helper
    // then takes its new file away again, so the asset ends up in one place and not in two.
    store.undeletable.insert("kept.tif");
    EXPECT_EQ(0, CAssetHelper::moveIAssetAccess(nullptr, world.access("box"), 1, secondAccess("kept.tif"), nullptr));
    EXPECT_FALSE(fs::exists(world.path("box/kept.tif"))) << "the target goes when the source cannot";
    EXPECT_EQ("kept bytes", contentsOf(second.path("kept.tif")));
  });
}

TEST(AssetHelperOverStores, AContainedAssetAfterAModelInAFolderGoesIntoANewFolderOfThatName) {
  inAssetStoresWorld([](AssetStoresWorld& world) {
    world.folder.makeFolder("box");
    world.folder.makeFolder("shoot");
    CInterfacePtr<IAssetAccess> made;
    // The flag decides about the model's folder: with 1, "shoot/a.tif" put into "box" becomes
    // "box/shoot/a.tif"; with 0 below, "shoot/b.tif" lands directly in "box".
    ASSERT_EQ(1, CAssetHelper::createContainedAsset(world.session, world.access("box"),
                                                    world.access("shoot/a.tif"), 1, &made));
    EXPECT_EQ(world.path("box/shoot/a.tif"), pathOf(made));
    ASSERT_EQ(1, CAssetHelper::createContainedAsset(world.session, world.access("box"),
                                                    world.access("shoot/b.tif"), 0, &made));
    EXPECT_EQ(world.path("box/b.tif"), pathOf(made));
  });
}

TEST(AssetHelperOverStores, SideCarsAreCopiedBesideTheDestinationAndDeleted) {
  inAssetStoresWorld([](AssetStoresWorld& world) {
    world.folder.makeFolder("a");
    world.folder.makeFolder("b");
    world.folder.writeFile("a/photo.xmp", "<xmp/>");
    world.folder.writeFile("a/photo.eps.low", "low");
    CInterfacePtr<IAssetAccess> source = world.access("a/photo.eps");
    CStdPtrVector<IAssetAccess*> copies;

    // Made through the store manager directly, because the world's own access works with names
    // under its test folder and could not reach the file system's root.
    osFileSpec top(CXString("/"));
    CInterfacePtr<IAssetAccess> root;
    ASSERT_EQ(kcomSuccess, world.env->assetStoreMgr->createNativeFileAssetAccess(&top, &root));
    EXPECT_EQ(0, CAssetHelper::copySideCars(world.env, root, 0, source, &copies)) << "no side-car container";

    // The destination names the main file and not its folder: the side-cars go into the folder
    // that holds it.
    ASSERT_EQ(1, CAssetHelper::copySideCars(world.env, world.access("b/photo.eps"), 0, source, &copies));
    std::vector<std::string> copied;
    for (unsigned index = 0; index < copies.size(); ++index) {
      CInterfacePtr<IAssetAccess> each;
      if (copies.get(index, &each)) copied.push_back(pathOf(each));
    }
    // The copies are listed in the order of the walk, the XMP bridge's file before the companion
    // of another module.
    EXPECT_EQ((std::vector<std::string>{world.path("b/photo.xmp"), world.path("b/photo.eps.low")}), copied);
    EXPECT_EQ("<xmp/>", contentsOf(world.path("b/photo.xmp")));

    // Removes the side-cars of the source and leaves its main file. A second call finds none and
    // still succeeds, so callers need not check first.
    EXPECT_EQ(1, CAssetHelper::deleteSideCars(world.env, source));
    EXPECT_FALSE(fs::exists(world.path("a/photo.xmp")));
    EXPECT_FALSE(fs::exists(world.path("a/photo.eps.low")));
    EXPECT_TRUE(fs::exists(world.path("a/photo.eps")));
    EXPECT_EQ(1, CAssetHelper::deleteSideCars(world.env, source)) << "nothing left to delete";
  });
}

// The side-car road with the built DCS plug-in: a DCS 1.0 set's plates go
// along with its main file; a main file without plates takes nothing.
TEST(AssetHelperOverStores, TheDcsPlugInTakesASetsPlatesAlong) {
  inAssetStoresWorld(
      [](AssetStoresWorld& world) {
        world.folder.makeFolder("a");
        world.folder.makeFolder("b");
        // The header names no plate files. The plates written next share the main file's name
        // without its ending, such as "photo.C" for "photo.eps".
        world.folder.writeFile("a/photo.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%EndComments\n");
        const std::vector<std::string> plates = {"photo.C", "photo.M", "photo.Y", "photo.K"};
        for (const std::string& plate : plates) world.folder.writeFile("a/" + plate, "plate " + plate);
        CInterfacePtr<IAssetAccess> source = world.access("a/photo.eps");
        CStdPtrVector<IAssetAccess*> copies;
        ASSERT_EQ(1, CAssetHelper::copySideCars(world.env, world.access("b/photo.eps"), 0, source, &copies));
        EXPECT_EQ(4u, copies.size());
        for (const std::string& plate : plates) {
          EXPECT_EQ("plate " + plate, contentsOf(world.path("b/" + plate))) << plate;
        }
        // The plates were copied and not moved, so the source's own set is still there to be
        // deleted.
        EXPECT_EQ(1, CAssetHelper::deleteSideCars(world.env, source));
        for (const std::string& plate : plates) EXPECT_FALSE(fs::exists(world.path("a/" + plate))) << plate;
        EXPECT_TRUE(fs::exists(world.path("a/photo.eps")));

        world.folder.writeFile("a/alone.eps", "%!PS-Adobe-3.0 EPSF-3.0\n");
        ASSERT_EQ(1, CAssetHelper::copySideCars(world.env, world.access("b/alone.eps"), 0, world.access("a/alone.eps"),
                                                &copies));
        // copies held the four plates of the first call, so a size of zero also shows that the
        // call starts the list afresh.
        EXPECT_EQ(0u, copies.size());
      },
      true);
}

// The digest is the first 32 characters of the tool's output, and the file name after it is not
// read. If the tool cannot be started the result is empty or short and matches no digest.
std::string md5sumOf(const std::string& path) {
  FILE* const pipe = popen(("md5sum '" + path + "'").c_str(), "r");
  char digest[33] = {};
  if (!pipe) return std::string();
  const size_t count = fread(digest, 1, 32, pipe);
  pclose(pipe);
  return std::string(digest, count);
}

TEST(AssetHelperOverStores, TheDigestOfARealFileIsItsMD5) {
  inAssetStoresWorld([](AssetStoresWorld& world) {
    // The sizes lie around the block of 8192 bytes: nothing, exactly one block, one block and a
    // byte, and 70000 = 8 * 8192 + 4464, eight whole blocks and a part.
    for (const size_t size : {size_t(0), size_t(8192), size_t(8193), size_t(70000)}) {
      std::string bytes(size, '\0');
      // Gives 7, 38, 69 and so on, cut to one byte. As 31 is odd, all 256 byte values turn up
      // before the pattern repeats, zero bytes among them.
      for (size_t index = 0; index < size; ++index) bytes[index] = char(index * 31 + 7);
      const std::string name = "file" + std::to_string(size);
      CInterfacePtr<IAssetAccess> file = world.access(name, bytes);
      CXString digest;
      ASSERT_EQ(1, CAssetHelper::buildIAssetAccessContentMD5(file, &digest)) << size;
      EXPECT_EQ(md5sumOf(world.path(name)), utf8Of(digest)) << size;
      if (size == 0) {
        // The known MD5 of empty input, a check that does not depend on the external tool.
        EXPECT_EQ("d41d8cd98f00b204e9800998ecf8427e", utf8Of(digest));
      }
    }
  });
}

// A stream that records the size of each read and fails the read numbered
// `failingRead` (from 1; 0 for none).
class CountingStream : public MemoryStream {
 public:
  int32 read(void* buffer, u64 count) override {
    // Recorded before the test for failure, so the size is the number of the present read, counted
    // from 1. It is never 0 here, which is why 0 means that no read fails. A failing read is
    // listed too.
    reads.push_back(count);
    if (reads.size() == failingRead) return int32(kcomFailure);
    return MemoryStream::read(buffer, count);
  }

  std::vector<u64> reads;
  size_t failingRead = 0;
};

class StreamAsset : public CAssetAccessStub {
 public:
  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    // The digest needs no further interface of the asset.
    return kcomNoInterface;
  }
  // The asset lives on the stack, so counting references must not delete it.
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  int hasDataStream() override { return 0; }
  // Hands out its own member at every call, so the test can look at the recorded reads afterwards.
  // The stream lives exactly as long as the asset.
  tResultCode getDataStream(int, IDataStream** out) override {
    *out = &stream;
    return kcomSuccess;
  }

  CountingStream stream;
};

TEST(AssetHelperOverStores, TheDigestReadsWholeBlocksAndAFailingReadChangesNothing) {
  StreamAsset asset;
  asset.stream.bytes = std::string(8193, 'x');
  CXString digest("unchanged");
  ASSERT_EQ(1, CAssetHelper::buildIAssetAccessContentMD5(&asset, &digest));
  // 8193 bytes take one full block of 8192 and then the single byte left over. The last read asks
  // for just that byte, and no empty read follows.
  EXPECT_EQ((std::vector<u64>{8192, 1}), asset.stream.reads);

  // failingRead is compared with the length of this list, so it has to be empty for the count to
  // start at 1 again.
  asset.stream.reads.clear();
  // The first block is read well and the second read fails, when part of the digest has already
  // been worked out. The caller's string must still hold its old text.
  asset.stream.failingRead = 2;
  CXString failed("unchanged");
  EXPECT_EQ(0, CAssetHelper::buildIAssetAccessContentMD5(&asset, &failed));
  EXPECT_EQ("unchanged", utf8Of(failed));
}

}  // namespace
