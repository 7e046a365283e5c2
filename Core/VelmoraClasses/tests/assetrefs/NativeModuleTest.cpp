// Native modules (CNativeModule.h) over the real asset-store and filter
// managers and the built test modules: the list of modules, the built-in
// module, the type bits, initialisation failures, the module services and
// the user-interface operations.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "CAssetCollection.h"
#include "CModuleField.h"
#include "CNativeModule.h"
#include "CObjectHeap.h"
#include "IAssetMetadata.h"
#include "IAssetStore.h"
#include "IAssetStoreMgr.h"
#include "IDataStream.h"
#include "SideCarPlugIns.h"
#include "ActionPlugIns.h"
#include "TestErrors.h"
#include "assetrefs/ActionsWorld.h"
#include "comsComponentsFactory.h"

namespace {

// Error code expected when a handle has no module or session to answer with, as for the built-in
// module or after a reset.
constexpr unsigned kMissingMember = 54;
// Error code expected from newObject for a GUID that belongs to no module.
constexpr unsigned kUnknownModule = 33087;

// Holds the one reference newObject hands out and releases it at the end of the scope. A failed
// creation is only recorded as a test failure and leaves module null. The arrow operator does not
// check for that, so tests that must stop early assert on module first.
struct ModuleOwner {
  explicit ModuleOwner(const _GUID& uid) { EXPECT_EQ(1, CNativeModule::newObject(uid, &module)) << takeError(); }
  ~ModuleOwner() {
    if (module) module->Release();
  }
  CNativeModule* operator->() const { return module; }
  CNativeModule* module = nullptr;
};

// Reads the whole file. One that cannot be opened gives an empty string, so a missing file shows
// up as a mismatch in the caller's comparison.
std::string fileText(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Returns a std::string copy, because the CXString that holds the characters ends with this
// function.
std::string pathOf(CAsset* asset) {
  CXString path;
  EXPECT_EQ(1, asset->getFilePath(&path)) << takeError();
  return path.getUTF8String();
}

// Gives back the reference from getParent before returning, so the result is good for comparing
// addresses only. A caller must not release it or rely on it to keep the parent alive.
CObjectHeap* parentOf(CAsset* asset) {
  CObjectHeap* parent = nullptr;
  EXPECT_EQ(1, asset->getParent(&parent));
  if (parent) parent->Release();
  return parent;
}

}  // namespace

// The built-in module, then the stores, processors and savers, then the
// filters.
TEST(NativeModuleList, HoldsTheSystemThenEveryModuleOfBothManagers) {
  inActionsWorld([](ActionsWorld&) {
    CStdSet<_GUID> uids;
    ASSERT_EQ(1, CNativeModule::getNativeModuleUIDs(&uids)) << takeError();
    // Checks membership only: further modules in the set do not fail the test, and order is not
    // looked at.
    for (const _GUID& uid : {NULL_GUID, CLSID_PosixFileStore, CLSID_XmpSidecarBridge, kManifestPacker, kSaver,
                             kBrokenCategories, kXmpFilter})
      EXPECT_TRUE(uids.contains(uid)) << CXString(uid).getUTF8String();
  });
}

TEST(NativeModuleBuiltIn, IsTheSystemsOwnFieldsAndNothingElse) {
  inActionsWorld([](ActionsWorld& world) {
    ModuleOwner builtIn(NULL_GUID);
    ASSERT_TRUE(builtIn.module);
    CXString inDefault;
    CXString inGerman;
    EXPECT_EQ(1, builtIn->getName(1, &inDefault));
    EXPECT_EQ(1, builtIn->getName(3, &inGerman));
    // String 32924 of the library's resources, or its placeholder where
    // the process has not read them.
    const std::string name = inDefault.getUTF8String();
    EXPECT_FALSE(name.empty());
    // Only the end of the placeholder is compared, so text in front of "*** 32924 ***" is allowed.
    if (name.find("***") != std::string::npos) {
      EXPECT_TRUE(inDefault.endsWith(CXString("*** 32924 ***"), kStringCompareExact)) << name;
    }
    EXPECT_EQ(name, inGerman.getUTF8String());
    // Walks the eight single bits from 0x01 to 0x80. The bool is compared with the returned int,
    // so the answer for 0x80 has to be exactly 1, not just nonzero.
    for (unsigned bit = 0x01; bit <= 0x80; bit <<= 1) EXPECT_EQ(bit == 0x80, builtIn->supportsType(bit)) << bit;

    CStdPtrSet<CFieldListEntry*> records;
    CStdPtrSet<CFieldListEntry*> categories;
    EXPECT_EQ(1, builtIn->getAvailableRecordFields(&records)) << takeError();
    EXPECT_EQ(1, builtIn->getAvailableCategoryFields(&categories)) << takeError();
    // Exact totals: adding or removing a built-in record or category field means changing these
    // two numbers.
    EXPECT_EQ(50u, records.size());
    EXPECT_EQ(17u, categories.size());

    // There is no module to serve anything.
    CInterfacePtr<IDataStream> data;
    // The error is read right after each failing call, so that the code compared belongs to that
    // call.
    EXPECT_EQ(0, builtIn->createAssetReferenceData(nullptr, world.asset("a.jpg"), &data));
    EXPECT_EQ(kMissingMember, takeError());
    // Starts at 7, which is neither yes nor no, so the 0 checked below proves that the failing
    // call still writes its answer.
    int answer = 7;
    EXPECT_EQ(0, builtIn->isMetadataAsset(nullptr, world.asset("a.jpg"), &answer));
    EXPECT_EQ(kMissingMember, takeError());
    EXPECT_EQ(0, answer);
    CXString url;
    EXPECT_EQ(0, builtIn->getStreamingServerURL(nullptr, CXString("host"), 554, CXString("p"), 0, &url));
    EXPECT_EQ(kMissingMember, takeError());
  });
}

// Each module's kinds, as the table of kinds reads its interfaces.
TEST(NativeModuleTypes, FollowTheInterfacesOfEachModule) {
  inActionsWorld([](ActionsWorld&) {
    // Each row holds the full mask of expected bits. The processor's 0x10 | 0x02 is 0x12: bits
    // 0x02 and 0x10 must be supported and the other six must not. A mask of 0, as for the bridge,
    // expects no bit at all.
    const struct {
      const char* name;
      _GUID uid;
      unsigned kinds;
    } cases[] = {
        {"processor", kNeedyProcessor, 0x10 | 0x02},
        {"packing processor", kPackingProcessor, 0x10 | 0x20 | 0x02},
        {"packer", kManifestPacker, 0x20 | 0x02},
        {"saver", kSaver, 0x40 | 0x01},
        {"cataloging saver", kCatalogingSaver, 0x40 | 0x01},
        {"exclusive store", kExclusiveStore, 0x01},
        {"converter", kHighCompanions, 0x02},
        {"side-car bridge", CLSID_XmpSidecarBridge, 0},
        {"filter", kXmpFilter, 0x08},
    };
    for (const auto& c : cases) {
      ModuleOwner module(c.uid);
      ASSERT_TRUE(module.module) << c.name;
      for (unsigned bit = 0x01; bit <= 0x80; bit <<= 1)
        EXPECT_EQ((c.kinds & bit) != 0, module->supportsType(bit) != 0) << c.name << " " << bit;
      CInterfacePtr<IPlugInModule> plugIn;
      // Fetches the plug-in interface behind the handle, which the static supportsType takes as
      // its argument. The outputs that are not needed are passed as null.
      ASSERT_EQ(1, module->checkConsistency(nullptr, &plugIn, nullptr, nullptr));
      // The question must name a single bit. The exclusive store has 0x01, yet asking it for 0x03
      // gives 0, so a combined mask does not mean "any of these".
      EXPECT_EQ(0, CNativeModule::supportsType(plugIn, 0x03)) << c.name;
      EXPECT_EQ(0, CNativeModule::supportsType(plugIn, 0)) << c.name;
    }
    EXPECT_EQ(0, CNativeModule::supportsType(nullptr, 0x01));
  });
}

TEST(NativeModuleCreation, UnknownModulesAndFailingCategorySupportsMakeNoHandle) {
  inActionsWorld([](ActionsWorld&) {
    const _GUID unknown = {0x0BADF00D, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};
    CNativeModule* module = nullptr;
    EXPECT_EQ(0, CNativeModule::newObject(unknown, &module));
    EXPECT_EQ(kUnknownModule, takeError());
    EXPECT_EQ(nullptr, module);
    // This module is in the list of UIDs tested above, so being listed does not guarantee that a
    // handle can be made. Its error is taken but not compared with a particular code.
    EXPECT_EQ(0, CNativeModule::newObject(kBrokenCategories, &module));
    EXPECT_EQ(nullptr, module);
    takeError();
  });
}

// After a reset the handle has neither module nor session.
TEST(NativeModuleCreation, AResetLetsGoOfTheModuleAndTheSession) {
  inActionsWorld([](ActionsWorld& world) {
    ModuleOwner store(CLSID_PosixFileStore);
    CInterfacePtr<CVelmoraSession> session;
    EXPECT_EQ(1, store->getVelmoraSession(&session));
    EXPECT_EQ(world.session, session);
    store->reset();
    EXPECT_EQ(0, store->getVelmoraSession(&session));
    EXPECT_EQ(kMissingMember, takeError());
    EXPECT_EQ(0, store->supportsType(0x01));
    // The handle still knows its UID after the reset. Starting from NULL_GUID shows that the call
    // really filled in the value.
    _GUID uid = NULL_GUID;
    EXPECT_EQ(1, store->getModuleUID(&uid));
    EXPECT_TRUE(uid == CLSID_PosixFileStore);
  });
}

// The reference bytes of the POSIX store lead back to the same file, now
// an asset of the handle, with the handle's own module or with the
// session's.
TEST(NativeModuleServices, ReferenceDataResolvesToTheSameFileOwnedByTheHandle) {
  inActionsWorld([](ActionsWorld& world) {
    ModuleOwner store(CLSID_PosixFileStore);
    CInterfacePtr<CAsset> original = world.asset("photo.jpg");
    // Runs once without a session and once with the world's. The casts give both list elements the
    // same type, which the braced list needs for its type to be deduced.
    for (CVelmoraSession* session : {static_cast<CVelmoraSession*>(nullptr), static_cast<CVelmoraSession*>(world.session)}) {
      CInterfacePtr<IDataStream> data;
      ASSERT_EQ(1, store->createAssetReferenceData(session, original, &data)) << takeError();
      u64 size = 0;
      EXPECT_EQ(kcomSuccess, data->getSize(&size));
      // Only the presence of data is checked, so the store may change its byte format without
      // breaking this test.
      EXPECT_LT(0u, size);
      CAsset* resolved = nullptr;
      ASSERT_EQ(1, store->resolveAssetReferenceData(session, data, 0, nullptr, &resolved)) << takeError();
      EXPECT_EQ(world.path("photo.jpg"), pathOf(resolved));
      EXPECT_EQ(static_cast<CObjectHeap*>(store.module), parentOf(resolved));
      CInterfacePtr<CVelmoraSession> owner;
      EXPECT_EQ(1, resolved->getVelmoraSession(&owner));
      // Holds in both passes: even when null was passed in, the resolved asset belongs to the
      // world's session.
      EXPECT_EQ(world.session, owner);
      // The pointer is raw, so each pass has to release its own asset.
      resolved->Release();
    }
  });
}

TEST(NativeModuleServices, SideCarsComeFromBridgesAndStoresWithoutThemAnswerNo) {
  inActionsWorld([](ActionsWorld& world) {
    ModuleOwner bridge(CLSID_XmpSidecarBridge);
    ModuleOwner store(CLSID_PosixFileStore);
    CInterfacePtr<CAsset> photo = world.asset("shot.jpg");
    CInterfacePtr<CAsset> sideCar = world.asset("shot.xmp");
    // The one variable serves three calls and must go from 7 to 0, then 1, then 0. Each expected
    // value differs from the one before, so a call that wrote nothing would be noticed.
    int answer = 7;
    // A store without side-cars succeeds with the answer 0, whereas the built-in module fails the
    // same call.
    EXPECT_EQ(1, store->isMetadataAsset(nullptr, sideCar, &answer)) << takeError();
    EXPECT_EQ(0, answer);
    EXPECT_EQ(1, bridge->isMetadataAsset(world.session, sideCar, &answer)) << takeError();
    EXPECT_EQ(1, answer);
    EXPECT_EQ(1, bridge->isMetadataAsset(nullptr, photo, &answer)) << takeError();
    EXPECT_EQ(0, answer);

    CAsset* found = nullptr;
    ASSERT_EQ(1, bridge->getMetadataAsset(nullptr, photo, &found)) << takeError();
    EXPECT_EQ(world.path("shot.xmp"), pathOf(found));
    EXPECT_EQ(static_cast<CObjectHeap*>(bridge.module), parentOf(found));
    found->Release();
    // After the release, found still holds the old address. The null check below therefore proves
    // that the failing call clears its output.
    EXPECT_EQ(0, store->getMetadataAsset(nullptr, photo, &found));
    EXPECT_EQ(nullptr, found);
  });
}

TEST(NativeModuleServices, ExclusiveReferencesAreTheStoresAnswerOrNoForOtherStores) {
  inActionsWorld([](ActionsWorld& world) {
    CInterfacePtr<IDataStream> bytes;
    ASSERT_EQ(kcomSuccess, createMemoryStreamInstance(&bytes));
    // The same four bytes go to every case, so the differing answers come from the module and the
    // catalog name alone.
    ASSERT_EQ(kcomSuccess, bytes->setSize(4));
    const struct {
      const char* name;
      _GUID uid;
      const char* catalog;
      int valid;
      int exclusive;
    } cases[] = {
        {"store of its catalog", kExclusiveStore, "Photos", 1, 1},
        {"store of another catalog", kExclusiveStore, "Archive", 1, 0},
        {"store that does not tell", CLSID_PosixFileStore, "Photos", 0, 0},
    };
    for (const auto& c : cases) {
      ModuleOwner module(c.uid);
      int valid = 7;
      int exclusive = 7;
      // The call returns 1 in all three cases, even for the store that does not tell. The verdict
      // is in the two outputs: 1 and 1 for "Photos", 1 and 0 for "Archive", 0 and 0 for the POSIX
      // store.
      EXPECT_EQ(1, module->validateExclusiveAssetReference(nullptr, CXString(c.catalog), bytes, &valid, &exclusive))
          << c.name << takeError();
      EXPECT_EQ(c.valid, valid) << c.name;
      EXPECT_EQ(c.exclusive, exclusive) << c.name;
      // Both outputs are optional: passing null for them must still succeed.
      EXPECT_EQ(1, module->validateExclusiveAssetReference(world.session, CXString(c.catalog), bytes, nullptr,
                                                           nullptr))
          << c.name;
    }
  });
}

TEST(NativeModuleServices, StreamingAddressesComeFromVideoStoresOnly) {
  inActionsWorld([](ActionsWorld&) {
    ModuleOwner video(kVideoStore);
    ModuleOwner store(CLSID_PosixFileStore);
    CXString url;
    // The expected address joins the arguments in order: host, port 554 after a colon, the path,
    // then the 3 after a question mark.
    EXPECT_EQ(1, video->getStreamingServerURL(nullptr, CXString("media"), 554, CXString("shots/7"), 3, &url));
    EXPECT_EQ("rtsp://media:554/shots/7?3", url.getUTF8String());
    EXPECT_EQ(0, store->getStreamingServerURL(nullptr, CXString("media"), 554, CXString("shots/7"), 3, &url));
  });
}

// The packer gets every asset of the collection, without side-cars, and
// the parameter text; the package belongs to the local session.
TEST(NativeModuleServices, PackagingHandsTheCollectionAndParametersToThePacker) {
  inActionsWorld([](ActionsWorld& world) {
    world.asset("one.jpg");
    // Never added to the collection below. The manifest must not name it, although it lies beside
    // one.jpg.
    world.asset("one.xmp");
    world.asset("two.jpg");
    CInterfacePtr<CAsset> folder = world.asset("out/");
    CInterfacePtr<CCustomAssetCollection> assets;
    ASSERT_EQ(1, CCustomAssetCollection::newObject(world.session, &assets)) << takeError();
    EXPECT_EQ(1, assets->add(world.asset("one.jpg")));
    EXPECT_EQ(1, assets->add(world.asset("two.jpg")));
    ModuleOwner packer(kManifestPacker);
    CAsset* package = nullptr;
    // The parameter text reaches the packer unchanged, quotes included, and appears after "Parm="
    // in the manifest. The package returned is the manifest itself, not a file named all.zip.
    ASSERT_EQ(1, packer->packageAssets(assets, folder, CXString("ZipFile=\"all.zip\""), &package)) << takeError();
    EXPECT_EQ(world.path("out/manifest.txt"), pathOf(package));
    EXPECT_EQ("Parm=ZipFile=\"all.zip\"\none.jpg\ntwo.jpg\n", fileText(world.path("out/manifest.txt")));
    // Unlike an asset resolved from reference data, whose parent is the module handle, the package
    // has the session as its parent.
    EXPECT_EQ(static_cast<CObjectHeap*>(world.session), parentOf(package));
    package->Release();

    ModuleOwner store(CLSID_PosixFileStore);
    // package still holds the released address here, so the null check shows that the failed call
    // resets it.
    EXPECT_EQ(0, store->packageAssets(assets, folder, CXString(), &package));
    EXPECT_EQ(nullptr, package);
  });
}

TEST(NativeModuleServices, TheUserInterfaceIsNotOffered) {
  inActionsWorld([](ActionsWorld& world) {
    // Only the return value 0 is checked for each operation. No error code is read, so "no" and
    // "failed" are not told apart here.
    ModuleOwner saver(kSaver);
    CInterfacePtr<IPack> out;
    CAsset* browsed = nullptr;
    EXPECT_EQ(0, saver->showAboutDialog());
    EXPECT_EQ(0, saver->hasSetup(world.session));
    EXPECT_EQ(0, saver->showSetupDialog(world.session, nullptr, &out));
    EXPECT_EQ(0, saver->hasParametersDialog(world.session));
    EXPECT_EQ(0, saver->showParametersDialog(world.session, nullptr, nullptr, &out));
    EXPECT_EQ(0, saver->hasFormatPreferencesDialog(world.session, nullptr, 0));
    EXPECT_EQ(0, saver->showFormatPreferencesDialog(world.session, nullptr, 0, &out));
    EXPECT_EQ(0, saver->canBrowseForAsset(world.session, 0, 0));
    EXPECT_EQ(0, saver->browseForAsset(world.session, 0, 0, CXString(), CXString(), &browsed));
    EXPECT_EQ(nullptr, browsed);
  });
}

TEST(NativeModuleServices, MissingAssetsAreRefusedAsBadArguments) {
  inActionsWorld([](ActionsWorld& world) {
    constexpr unsigned kBadArgument = 2;
    ModuleOwner bridge(CLSID_XmpSidecarBridge);
    ModuleOwner packer(kManifestPacker);
    CInterfacePtr<IDataStream> data;
    CAsset* out = nullptr;
    int answer = 7;
    // The session is null as well, but other tests show that a null session is accepted. The
    // missing asset is what brings error 2.
    EXPECT_EQ(0, bridge->createAssetReferenceData(nullptr, nullptr, &data));
    EXPECT_EQ(kBadArgument, takeError());
    EXPECT_EQ(0, bridge->resolveAssetReferenceData(nullptr, nullptr, 0, nullptr, &out));
    EXPECT_EQ(kBadArgument, takeError());
    EXPECT_EQ(0, bridge->isMetadataAsset(nullptr, nullptr, &answer));
    EXPECT_EQ(kBadArgument, takeError());
    EXPECT_EQ(0, answer);
    EXPECT_EQ(0, bridge->getMetadataAsset(nullptr, nullptr, &out));
    EXPECT_EQ(kBadArgument, takeError());
    // Only the collection is missing here; the target folder is given.
    EXPECT_EQ(0, packer->packageAssets(nullptr, world.asset("out/"), CXString(), &out));
    EXPECT_EQ(kBadArgument, takeError());
    // Checked once for the three calls that share out: none of them may leave an asset behind.
    EXPECT_EQ(nullptr, out);
  });
}
