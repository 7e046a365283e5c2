// Making asset references from assets and resolving them, in the
// resolution world (ResolutionWorld.h).

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "CAppEnv.h"
#include "CAssetReference.h"
#include "CPrefs.h"
#include "ChildProcess.h"
#include "PrefsTestSupport.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "assetrefs/ResolutionWorld.h"
#include "intf_IOptions.h"
#include "updProductInfo.h"

namespace {

// The single option that the options double further down answers; its other ids read as failures.
constexpr _GUID kHiResDefault = {0x828BF80C, 0xAA29, 0x11D2, {0x8E, 0x57, 0x00, 0x80, 0x48, 0xFD, 0xAD, 0xA5}};
// Setting this preference to 1 makes a resolution ask the server before the local stores instead
// of after them.
constexpr char kPreferServerKey[] = "{A6A428D9-AB0A-4234-BAAE-58F37EDB0C0D}";

// These numbers are what takeError() has to return after a failed call, so they must match the
// codes the library reports.
constexpr unsigned kNoStoreDescribes = 86;
constexpr unsigned kEmptyReference = 90;
constexpr unsigned kStoreInactive = 93;
constexpr unsigned kAssetNotFound = 2008;
constexpr unsigned kTransferRequired = 3006;

// Each level as "<label>:<location>;..." of its parts.
std::vector<std::string> levelsOf(CAssetReference* reference) {
  // A reference holds its parts as one flat list in which each part tells its level. Parts of the
  // same level are joined into one string, so levels 0, 0 and 1 give two strings, the first naming
  // two stores.
  unsigned parts = 0;
  std::vector<std::string> described;
  reference->countParts(&parts);
  for (unsigned index = 0; index < parts; ++index) {
    CInterfacePtr<CAssetReferencePart> part;
    unsigned level = 0;
    CXString name, location;
    reference->getPart(index, &part);
    part->getLevel(&level);
    part->getName(&name);
    part->getDisplayString(&location);
    // The list grows when a part of a deeper level appears; taking the larger size keeps a later
    // part of a lower level from cutting it short.
    described.resize(std::max<size_t>(described.size(), level + 1));
    described[level] += utf8Of(name) + ":" + utf8Of(location) + ";";
  }
  return described;
}

TEST(AssetReferenceMaking, EveryActiveStoreDescribesEachLevelInModuleOrder) {
  inResolutionWorld([](ResolutionWorld& world) {
    CInterfacePtr<CAsset> photo = world.file("photo.tif");
    CInterfacePtr<CAssetReference> reference = world.referenceOf(photo);
    ASSERT_TRUE(reference);
    EXPECT_EQ((std::vector<std::string>{"Files:photo.tif;Mirror:photo.tif;"}), levelsOf(reference));
    EXPECT_EQ((std::vector<int>{1}), world.files.modes) << "mode 1 reaches the store through IAssetStore3";

    // The member lies inside an archive, so its reference has two levels. The two file stores
    // describe the archive on the first, and the member store describes the member on the second.
    CInterfacePtr<CAssetReference> member = world.referenceOf(world.member());
    ASSERT_TRUE(member);
    EXPECT_EQ((std::vector<std::string>{"Files:archive.zip;Mirror:archive.zip;", "Members:member.txt;"}),
              levelsOf(member))
        << "the container's level first";

    world.activate(kMirrorStoreID, false);
    EXPECT_EQ((std::vector<std::string>{"Files:photo.tif;"}), levelsOf(world.referenceOf(photo)))
        << "an inactive store is passed over";
    // The mirror is still off from the step above, so with these two gone no active store
    // describes the photo. Making the reference then fails and does not yield an empty one.
    world.activate(CLSID_PosixFileStore, false);
    world.activate(kMemberStoreID, false);
    EXPECT_FALSE(world.referenceOf(photo));
    EXPECT_EQ(kNoStoreDescribes, takeError());
  });
}

TEST(AssetReferenceMaking, AModuleThatCannotBeAskedIsPassedOverWhereverItStands) {
  inResolutionWorld([](ResolutionWorld& world) {
    // Listed and active, but not loaded: it stands last in the list.
    const _GUID unloaded = {0x123456FF, 0xB5A6, 0x4978, {0x8A, 0x9B, 0xAC, 0xBD, 0xCE, 0xDF, 0xE0, 0xFF}};
    // The store is set active and listed with a null module, so it passes the test for being
    // active and fails only when the module itself is needed.
    world.activate(unloaded, true);
    world.managers.manager.modules.add(unloaded, nullptr);
    CInterfacePtr<CAssetReference> reference = world.referenceOf(world.file("photo.tif"));
    ASSERT_TRUE(reference);
    EXPECT_EQ((std::vector<std::string>{"Files:photo.tif;Mirror:photo.tif;"}), levelsOf(reference));
    // Passing over the module must also leave no error behind, as the reference was made
    // successfully.
    EXPECT_EQ(0u, takeError());
  });
}

TEST(AssetReferenceResolution, EachLevelIsFoundByItsFirstActiveStoreOrReportsWhy) {
  inResolutionWorld([](ResolutionWorld& world) {
    CInterfacePtr<CAsset> asset;
    CInterfacePtr<CAssetReference> photo = world.storedReferenceOf(world.file("photo.tif"));
    // The reference was made while both stores could find the photo, so its one level holds a part
    // for each. With the first store failing, the second part has to give the asset.
    world.files.reachable = false;
    ASSERT_EQ(1, photo->getAsset(0, &asset)) << "the second, active store finds it";
    EXPECT_EQ("photo.tif", nameOf(asset));

    world.activate(CLSID_PosixFileStore, false);
    // This reference is made while the Files store is off, so Mirror is the only store in its
    // level. Once that is off too, no part can be tried, and the error names the store instead of
    // the file.
    CInterfacePtr<CAssetReference> again = world.storedReferenceOf(world.file("photo.tif"));
    world.activate(kMirrorStoreID, false);
    EXPECT_EQ(0, again->getAsset(0, &asset));
    EXPECT_EQ("Mirror", pendingErrorParam());
    EXPECT_EQ(kStoreInactive, takeError()) << "the only store of the level is inactive";

    // Both file stores are brought back so that the outer level resolves and just the member store
    // fails. The error must therefore carry member.txt and not archive.zip.
    world.activate(CLSID_PosixFileStore, true);
    world.activate(kMirrorStoreID, true);
    world.files.reachable = true;
    CInterfacePtr<CAssetReference> member = world.storedReferenceOf(world.member());
    world.members.reachable = false;
    EXPECT_EQ(0, member->getAsset(0, &asset));
    EXPECT_EQ("member.txt", pendingErrorParam());
    EXPECT_EQ(kAssetNotFound, takeError()) << "the outer level resolved, the inner did not";

    CInterfacePtr<CAssetReference> empty;
    // A reference can be made from no bytes at all; the failure comes only when its asset is asked
    // for.
    ASSERT_EQ(1, CAssetReference::newObject(world.session, nullptr, CStdArray<unsigned char>(), CXString("Photos"),
                                            &empty));
    EXPECT_EQ(0, empty->getAsset(0, &asset));
    EXPECT_EQ(kEmptyReference, takeError());
  });
}

TEST(AssetReferenceResolution, TheServerIsAskedOnceAfterOrBeforeTheLocalStores) {
  inResolutionWorld([](ResolutionWorld& world) {
    world.managers.manager.remote.answers = true;
    CInterfacePtr<CAppEnv> env = world.env();
    CInterfacePtr<IAssetAccess> access;
    // The preset 1 shows that the call writes the flag: a full-resolution result has to set it to
    // 0.
    int lowRes = 1;
    CInterfacePtr<CAssetReference> reference = world.storedReferenceOf(world.file("photo.tif"));
    // The stores are switched off only after the reference has been made, since making it needs
    // them. From here the server is the one way to the photo.
    world.files.reachable = world.mirror.reachable = false;

    world.managers.manager.remote.servedFile = "photo.tif";
    ASSERT_EQ(1, reference->resolveToIAssetAccess_locked(env, CAssetReference::kResolveThroughServer, &access, &lowRes));
    EXPECT_EQ(0, lowRes);
    EXPECT_EQ(0u, takeError()) << "the server's success clears the local failure";
    EXPECT_TRUE(answers(access, IID_IRemoteAssetAccess));
    EXPECT_EQ((std::vector<std::string>{"server photo.tif"}), world.serverRequests());

    // With flags 0 the same reference fails as the local stores do. The request count stays at 1,
    // so the server was left out and did not just fail.
    EXPECT_EQ(0, reference->resolveToIAssetAccess_locked(env, 0, &access, &lowRes));
    EXPECT_EQ(kAssetNotFound, takeError());
    EXPECT_EQ(1u, world.serverRequests().size()) << "without flag 2 the server is not asked";

    setProduct("Velmora");
    ASSERT_EQ(1, CPrefs().setPrefBool(kPreferServerKey, 1));
    // The server still answers but has no file to serve. Being asked first, it fails, and the
    // local store, reachable again, supplies the access. That makes the second request.
    world.managers.manager.remote.servedFile.clear();
    world.files.reachable = true;
    ASSERT_EQ(1, reference->resolveToIAssetAccess_locked(env, CAssetReference::kResolveThroughServer, &access, &lowRes));
    EXPECT_FALSE(answers(access, IID_IRemoteAssetAccess)) << "the server failed first, the local stores ran";
    EXPECT_EQ(2u, world.serverRequests().size());
    // Now both ways fail. The count goes from 2 to 3, a single request for this call, and the
    // caller sees the error of the local stores.
    world.files.reachable = false;
    EXPECT_EQ(0, reference->resolveToIAssetAccess_locked(env, CAssetReference::kResolveThroughServer, &access, &lowRes));
    EXPECT_EQ(kAssetNotFound, takeError()) << "the local error stands";
    EXPECT_EQ(3u, world.serverRequests().size()) << "no second request after the local failure";
  });
}

TEST(AssetReferenceResolution, TheOPISubstituteIsTriedOnlyWhereTheSetAsksForIt) {
  inResolutionWorld([](ResolutionWorld& world) {
    CInterfacePtr<CAppEnv> env = world.env();
    CInterfacePtr<IAssetAccess> access;
    int lowRes = 1;
    // The substitute exists from the start, so the two failures below come from the flag and the
    // option and not from a missing file.
    world.folder.writeFile("photo.tif.low", "low");
    CInterfacePtr<CAssetReference> reference = world.storedReferenceOf(world.file("photo.tif"));
    world.files.reachable = world.mirror.reachable = false;
    // The flag alone is not enough. The set has no value for the option, and the value it then
    // reads as does not ask for low resolution, so the OPI processor is not called.
    EXPECT_EQ(0, reference->resolveToIAssetAccess_locked(env, CAssetReference::kResolveLowResSubstitute, &access,
                                                         &lowRes));
    EXPECT_EQ(kAssetNotFound, takeError());
    EXPECT_EQ(0, lowRes);
    EXPECT_EQ(0u, world.events("opi").size()) << "a set without the value reads 2";

    // The set's options as they read with high resolution switched off.
    struct : OptionsViewDouble {
      // Answers 0 for the one option that decides here and fails for other ids, so that no further
      // setting takes part.
      tResultCode getOptionIntegerValue(_GUID id, int* value) override {
        if (!(id == kHiResDefault)) return kcomFailure;
        *value = 0;
        return kcomSuccess;
      }
    } lowResOptions;
    // The set's own options are held here and put back at the end, because the double is a local
    // variable and the environment must not point to it afterwards.
    CInterfacePtr<IOptions> setOptions = env->options;
    env->options = &lowResOptions;
    EXPECT_EQ(0, reference->resolveToIAssetAccess_locked(env, 0, &access, &lowRes));
    EXPECT_EQ(kAssetNotFound, takeError());
    EXPECT_EQ(0u, world.events("opi").size()) << "not without flag 4";
    // Flag and option now agree, so the .low file is delivered with lowRes set to 1. The single
    // event shows that neither of the earlier calls had reached the processor.
    ASSERT_EQ(1, reference->resolveToIAssetAccess_locked(env, CAssetReference::kResolveLowResSubstitute, &access,
                                                         &lowRes));
    EXPECT_EQ(1, lowRes);
    EXPECT_EQ(world.folder.path("photo.tif.low"), world.pathOf(access));
    EXPECT_EQ((std::vector<std::string>{"opi GetLowRes photo.tif"}), world.events("opi"));
    env->options = setOptions;
  });
}

TEST(AssetReferenceAssets, NonVersionedAssetsAreResolvedOnceAndVersionedOnesAtEveryCall) {
  inResolutionWorld([](ResolutionWorld& world) {
    CInterfacePtr<CAssetReference> photo = world.storedReferenceOf(world.file("photo.tif"));
    CInterfacePtr<CAsset> first, second;
    ASSERT_EQ(1, photo->getAsset(0, &first));
    ASSERT_EQ(1, photo->getAsset(0, &second));
    // Both calls gave an asset, yet the store searched once. What is kept is the resolved result,
    // while the asset objects handed out are separate, as the next check shows.
    EXPECT_EQ(1, world.files.found) << "the second call uses the cached asset";
    EXPECT_NE(first.operator->(), second.operator->()) << "every call hands out a new asset";

    world.folder.writeFile("kept.tif", "versions");
    world.store.addVersions("kept.tif", 2);
    CInterfacePtr<CAssetReference> kept = world.storedReferenceOf(world.file("kept.tif"));
    // The counter already includes the photo's search, so the calls below are measured from here.
    const int found = world.files.found;
    // Each call finds the versioned asset and is refused afterwards, as it would need a transfer.
    // The counter therefore rises by 2 although no asset comes back.
    for (int call = 0; call < 2; ++call) {
      CInterfacePtr<CAsset> asset;
      EXPECT_EQ(0, kept->getAsset(0, &asset));
      EXPECT_EQ("$TransferAssets", pendingErrorParam());
      EXPECT_EQ(kTransferRequired, takeError()) << "outside the tool, no transfer without an item";
    }
    EXPECT_EQ(found + 2, world.files.found) << "a versioned asset is resolved at every call";
  });
}

TEST(AssetReferenceAssets, InTheToolAssetsMayComeThroughTheServerAndAServedOneIsNotKeptForLocalUse) {
  inResolutionWorld([](ResolutionWorld& world) {
    CInterfacePtr<CAssetReference> photo = world.storedReferenceOf(world.file("photo.tif"));
    world.managers.manager.remote.answers = true;
    world.managers.manager.remote.servedFile = "photo.tif";
    world.files.reachable = world.mirror.reachable = false;
    CInterfacePtr<CAsset> asset;
    // The server is ready to serve the photo, but a transfer is not allowed in this product. The
    // call ends with the local error and sends no request.
    EXPECT_EQ(0, photo->getAsset(1, &asset)) << "outside the tool no transfer without an item";
    EXPECT_EQ(kAssetNotFound, takeError());
    EXPECT_TRUE(world.serverRequests().empty());

    // With this product information the process counts as the tool, and the same call as above may
    // now go through the server.
    tProductInfo tool = {};
    std::strcpy(tool.productName, "VelmoraTool");
    tool.productKind = kupdKindDesktopClient;
    ASSERT_EQ(1, updSetInfo(&tool));
    ASSERT_EQ(1, photo->getAsset(1, &asset));
    int served = 0;
    EXPECT_EQ(1, asset->isOfType(IID_IRemoteAssetAccess, &served));
    EXPECT_EQ(1, served);
    EXPECT_EQ(1u, world.serverRequests().size());
    ASSERT_EQ(1, photo->getAsset(1, &asset));
    EXPECT_EQ(1u, world.serverRequests().size()) << "the served access is cached for transfers";

    // The served access is still cached at this point, and a local store can find the photo again.
    // A call without transfer has to search that store and return a local asset, not the cached
    // one.
    world.files.reachable = true;
    const int found = world.files.found;
    ASSERT_EQ(1, photo->getAsset(0, &asset));
    EXPECT_EQ(found + 1, world.files.found) << "without transfer the served access is not used";
    EXPECT_EQ(1, asset->isOfType(IID_IRemoteAssetAccess, &served));
    EXPECT_EQ(0, served);
  });
}

TEST(AssetReferenceAssets, VersioningIsAnsweredByTheOutermostStoreOrByTheAsset) {
  inResolutionWorld([](ResolutionWorld& world) {
    CInterfacePtr<CAssetReference> photo = world.storedReferenceOf(world.file("photo.tif"));
    // The preset 1 shows that a call which cannot answer still sets the flag to 0.
    int supported = 1;
    EXPECT_EQ(0, photo->supportsVersioning(0, &supported)) << "the manager cannot answer for the stores";
    EXPECT_EQ(0, supported);
    // With 1 as the first argument the asset itself is asked when the manager has no answer. The
    // call then succeeds, and the 0 it gives is a real answer: this photo has no versions.
    EXPECT_EQ(1, photo->supportsVersioning(1, &supported)) << "the asset answers";
    EXPECT_EQ(0, supported);
    // Once the manager has an entry for the Files store, the outermost one, the call with 0 that
    // failed before succeeds and reports support.
    world.managers.manager.versioning[AssetStoreMgrDouble::keyOf(CLSID_PosixFileStore)] = {1, 0};
    EXPECT_EQ(1, photo->supportsVersioning(0, &supported));
    EXPECT_EQ(1, supported);
  });
}

TEST(AssetReferenceAssets, OneReferenceServesFourThreadsAtOnce) {
  inResolutionWorld([](ResolutionWorld& world) {
    CInterfacePtr<CAssetReference> photo = world.storedReferenceOf(world.file("photo.tif"));
    std::vector<std::thread> threads;
    // The counter is shared by the threads, so it is atomic. The threads just count, and the
    // checks follow after all of them have been joined.
    std::atomic<int> resolved{0};
    for (int thread = 0; thread < 4; ++thread)
      threads.emplace_back([&] {
        for (int round = 0; round < 20; ++round) {
          CInterfacePtr<CAsset> asset;
          if (photo->getAsset(0, &asset) && asset) ++resolved;
        }
      });
    for (std::thread& thread : threads) thread.join();
    // Four threads with 20 rounds each give 80 successes. The store's counter of 1 shows that the
    // other 79 calls used the result of the first.
    EXPECT_EQ(80, resolved.load());
    EXPECT_EQ(1, world.files.found) << "resolved once, under the reference's lock";
  });
}

TEST(AssetReferenceAssets, APartAloneFindsItsAssetInsideTheHostGiven) {
  inResolutionWorld([](ResolutionWorld& world) {
    CInterfacePtr<CAssetReference> member = world.storedReferenceOf(world.member());
    CInterfacePtr<CAssetReferencePart> outer, inner;
    CInterfacePtr<CAsset> host, found;
    // Index 0 is the first store's part for the archive, index 1 the mirror's part for the same
    // level, and index 2 the member inside it.
    ASSERT_EQ(1, member->getPart(0u, &outer));
    ASSERT_EQ(1, member->getPart(2u, &inner));
    // A part of the outermost level needs no host. The asset it gives is then the host for the
    // inner part, the order a whole reference follows level by level.
    ASSERT_EQ(1, outer->getAsset(nullptr, &host));
    ASSERT_EQ(1, inner->getAsset(host, &found));
    EXPECT_EQ("member.txt", nameOf(found));
    // Without a host the member cannot be found, since its bytes name it only inside the archive.
    EXPECT_EQ(0, inner->getAsset(nullptr, &found));
    EXPECT_EQ(kAssetNotFound, takeError());
  });
}

}  // namespace
