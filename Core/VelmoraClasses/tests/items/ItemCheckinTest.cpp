// Check-out, undo check-out and check-in of a record item in a real local
// catalog (ItemSaveTestSupport.h) whose layout has the check-out and
// history fields, and whose asset reference names a versioned file of the
// test store, resolved through a file store the manager double serves;
// the XMP bridge gives the asset's side-car "<name>.xmp".

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "CAsset.h"
#include "CAssetReference.h"
#include "CCatalog.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CPixmapFieldValue.h"
#include "CStdArray.h"
#include "CUserContext.h"
#include "CVelmoraSession.h"
#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAssetMetadata.h"
#include "IAssetStore.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "ThreadTestSupport.h"
#include "uStringUtils.h"
// After uStringUtils.h, whose text functions it uses.
#include "assetrefs/ResolutionDoubles.h"
#include "cataloging/CatalogingEventRecorder.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "items/ItemSaveTestSupport.h"
#include "session/AssetStoreDoubles.h"
#include "support/PackObjects.h"

namespace {

namespace fs = std::filesystem;

// The item of the first of `records` records.
struct VersionedItem : SaveScope {
  // SaveScope has made the records before this body runs. The fields are added ahead of
  // `newCollection()`, so that the item is read with the layout that has them. A set-up step that
  // fails leaves `item` null instead of reporting, so each test asserts `scope.item` before using
  // it.
  explicit VersionedItem(bool versioned = true, int records = 1) : SaveScope(records), store(folder.root()) {
    for (const _GUID* field : {&g_fidCheckoutUser, &g_fidCheckoutDate, &g_fidCheckoutLocation, &g_fidHistory})
      addEngineField(engineTable(client), *field, field == &g_fidCheckoutDate ? tFieldType{4u, CXString()} : tFieldType{});
    // Usage is logged where the records keep the date of last use.
    addEngineField(engineTable(client), g_fidAssetLastUsageDate, tFieldType{4u, CXString()});
    AssetStoreMgrDouble& manager = managers.manager;
    manager.store = &store;
    manager.modules.add(CLSID_PosixFileStore, &files);
    manager.modules.add(CLSID_XmpSidecarBridge, &xmpBridge);
    manager.activeModules = {{CLSID_PosixFileStore, kASMAssetStore}, {CLSID_XmpSidecarBridge, kASMMetadataBridge}};
    collection = newCollection();
    if (!collection || !catalog->getVelmoraSession(&session)) return;
    item = storedItem(collection, ids[0]);
    folder.writeFile("photo.tif", "tiff");
    folder.writeFile("photo.tif.xmp", "xmp");
    // Photo and side-car both start with two versions, so the next check-in makes version 3.
    // Without versions the same files exist but the store has no history for them, which is the
    // case check-out refuses.
    if (versioned) {
      store.addVersions("photo.tif", 2);
      store.addVersions("photo.tif.xmp", 2);
    }
    folder.makeFolder("out");
    CInterfacePtr<CAsset> asset = assetAt("photo.tif");
    CInterfacePtr<CAssetReference> reference;
    CXString setName;
    // The steps run left to right and stop at the first that fails. The closing `save()` puts the
    // reference into the record, so that an item read again later has it too.
    if (!item || !asset || !session->getAppEnv(CXString(), catalog, 0, 0, &setName, nullptr) ||
        !CAssetReference::newObject(session, asset, 1, setName, &reference) ||
        !item->setAssetReferenceValue(g_fidAssetReference, reference) || !item->save())
      item = nullptr;
    destination = assetAt("out");
  }

  CInterfacePtr<CAsset> assetAt(const std::string& name) { return newStoreAsset(session, &store, folder.path(name)); }
  // Gives the store's events that begin with `prefix`, in the order they happened. `rfind(prefix,
  // 0)` can match at position 0 alone, so "check out" does not pick up "undo check out photo.tif".
  std::vector<std::string> events(const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& event : store.events())
      if (event.rfind(prefix, 0) == 0) found.push_back(event);
    return found;
  }
  CInterfacePtr<CItem> reread() { return storedItem(collection, ids[0]); }
  int usages() { return collectionClient->calls("logUsage"); }
  // Checks out to "out" with a non-fatal expectation. After a failure the pointer returned can be
  // null, so callers assert it.
  CInterfacePtr<CAsset> checkedOutCopy() {
    CInterfacePtr<CAsset> workingCopy;
    EXPECT_EQ(1, item->checkout(destination, &workingCopy)) << takeError();
    return workingCopy;
  }
  bool exists(const std::string& name) { return fs::exists(folder.path(name)); }

  // The order of the members matters: `store` is built from `folder.root()`, and both modules take
  // the address of `store`. The interface pointers come last, so they are released first, while
  // store and folder still exist.
  TestFolder folder;
  TestAssetStore store;
  ResolvingStoreModule files{&store, ResolvingStoreModule::kFiles, {"Files", CLSID_PosixFileStore, false, {}, nullptr, ""},
                             true};
  TestStoreModule xmpBridge{&store, TestStoreModule::kXmpBridge, "XMP"};
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CItemCollection> collection;
  CInterfacePtr<CItem> item;
  CInterfacePtr<CAsset> destination;
};

// The answer starts at -1, so a call that fails without writing it is not mistaken for "not
// checked out".
int checkedOut(CItem* item) {
  int is = -1;
  EXPECT_EQ(1, item->isCheckedOut(&is)) << takeError();
  return is;
}

TEST(ItemCheckout, TheStoreChecksOutIntoTheDestinationAndTheFieldsAreSaved) {
  inChildProcess([] {
    VersionedItem scope;
    ASSERT_TRUE(scope.item && scope.destination);
    // Counted after the set-up, so that the difference below belongs to the check-out alone.
    const int usages = scope.usages();
    CInterfacePtr<CAsset> workingCopy;
    ASSERT_EQ(1, scope.item->checkout(scope.destination, &workingCopy)) << takeError();
    ASSERT_TRUE(workingCopy);
    EXPECT_TRUE(scope.exists("out/photo.tif"));
    EXPECT_TRUE(scope.exists("out/photo.tif.xmp")) << "the side-car is checked out beside it";
    // The photo goes before its side-car here; check-in and undo take the side-car first. The
    // comparison is of the whole list, so an extra or repeated store call fails it as well.
    EXPECT_EQ((std::vector<std::string>{"check out photo.tif to out/photo.tif",
                                        "check out photo.tif.xmp to out/photo.tif.xmp"}),
              scope.events("check out"));
    EXPECT_EQ(usages + 1, scope.usages());
    CInterfacePtr<CItem> reread = scope.reread();
    EXPECT_EQ(1, checkedOut(reread));
    CInterfacePtr<CAssetReference> location;
    CInterfacePtr<CAsset> found;
    ASSERT_EQ(1, reread->getAssetReferenceValue(g_fidCheckoutLocation, &location)) << takeError();
    ASSERT_EQ(1, location->getAsset(0, &found)) << takeError();
    CInterfacePtr<IAssetAccess> access;
    ASSERT_EQ(1, found->checkConsistency(nullptr, &access));
    // The static cast does no check at run time. It holds because the assets of this fixture lie
    // in the test store, whose accesses are `TestFileAccess` objects.
    auto* const file = static_cast<TestFileAccess*>(static_cast<IAssetAccess*>(access));
    EXPECT_EQ(scope.folder.path("out/photo.tif"), file->path()) << "the location names the working copy";
  });
}

// Two ways to fail: the store has no versions of the file (error 142), or it has them and its
// check-out operation fails. In both, the out parameter, the folder "out" and the record are
// compared with their state before the call.
TEST(ItemCheckout, AStoreWithoutVersionsOrAFailingCheckoutLeavesItemAndDestinationAsTheyWere) {
  inChildProcess([] {
    // The address 1 is a marker that is not dereferenced. Finding it unchanged after a failed call
    // shows that the out parameter was not written, not even with null.
    CAsset* untouched = reinterpret_cast<CAsset*>(1);
    {
      VersionedItem unversioned(false);
      ASSERT_TRUE(unversioned.item);
      EXPECT_EQ(0, unversioned.item->checkout(unversioned.destination, &untouched));
      EXPECT_EQ(142u, takeError());
      EXPECT_EQ(reinterpret_cast<CAsset*>(1), untouched);
      EXPECT_TRUE(fs::is_empty(unversioned.folder.path("out")));
      EXPECT_EQ(0, checkedOut(unversioned.reread()));
    }
    // One catalog at a time: the next scope starts the library again.
    VersionedItem refused;
    ASSERT_TRUE(refused.item);
    // Switched on after the constructor, so the set-up runs on a working store and only the
    // check-out meets the failure.
    refused.store.switches.failing.insert("checkOut");
    const int usages = refused.usages();
    EXPECT_EQ(0, refused.item->checkout(refused.destination, &untouched));
    // Takes the pending error away without judging its number, so that it cannot show up in a
    // later check.
    takeError();
    EXPECT_EQ(reinterpret_cast<CAsset*>(1), untouched);
    EXPECT_FALSE(refused.exists("out/photo.tif")) << "the new asset is deleted";
    EXPECT_EQ(0, checkedOut(refused.reread())) << "the record is taken back";
    EXPECT_EQ(usages, refused.usages());
  });
}

TEST(ItemCheckout, UndoKeepsOrDeletesTheWorkingCopyAndClearsTheFields) {
  inChildProcess([] {
    // Each round builds its own scope, so the second finds neither a file nor a check-out left by
    // the first.
    for (int keep : {1, 0}) {
      VersionedItem scope;
      ASSERT_TRUE(scope.item);
      ASSERT_TRUE(scope.checkedOutCopy());
      const int usages = scope.usages();
      ASSERT_EQ(1, scope.item->undoCheckout(keep)) << takeError();
      EXPECT_EQ(keep == 1, scope.exists("out/photo.tif")) << "keep " << keep;
      // The store is asked the same for both values of `keep`; the flag decides only about the
      // local file.
      EXPECT_EQ((std::vector<std::string>{"undo check out photo.tif.xmp", "undo check out photo.tif"}),
              scope.events("undo check out"));
      EXPECT_EQ(0, checkedOut(scope.reread()));
      EXPECT_EQ(usages + 1, scope.usages());
    }
    VersionedItem gone;
    ASSERT_TRUE(gone.item);
    ASSERT_TRUE(gone.checkedOutCopy());
    fs::remove(gone.folder.path("out/photo.tif"));
    EXPECT_EQ(1, gone.item->undoCheckout(0)) << "a working copy that is gone does not fail it: " << takeError();
    EXPECT_EQ(0, checkedOut(gone.reread()));
    // The undo before has cleared the fields, so a second one finds no check-out and reports
    // 50125.
    EXPECT_EQ(0, gone.item->undoCheckout(0));
    EXPECT_EQ(50125u, takeError());
  });
}

// The store and the record take the new version, the record is cataloged
// again from it, and the local copies go.
TEST(ItemCheckin, TheStoreTakesTheWorkingCopyAndTheSavedItemRecordsTheVersion) {
  inChildProcess([] {
    VersionedItem scope;
    ASSERT_TRUE(scope.item);
    CInterfacePtr<CAsset> workingCopy = scope.checkedOutCopy();
    ASSERT_TRUE(workingCopy);
    const int usages = scope.usages();
    // The long form is handed the working copy. The comment "retouched" is looked for again in the
    // history line below.
    EXPECT_EQ(1, scope.item->checkin(CXString(), workingCopy, CXString("retouched"), 0, 0, nullptr, nullptr))
        << takeError();
    EXPECT_EQ((std::vector<std::string>{"check in photo.tif.xmp", "check in photo.tif"}), scope.events("check in"));
    EXPECT_FALSE(scope.exists("out/photo.tif"));
    EXPECT_FALSE(scope.exists("out/photo.tif.xmp"));
    EXPECT_EQ(usages + 1, scope.usages()) << "a check-in counts as one usage";

    CInterfacePtr<CItem> reread = scope.reread();
    EXPECT_EQ(0, checkedOut(reread));
    CXString history;
    ASSERT_EQ(1, reread->getStringValue(g_fidHistory, &history));
    const std::string text = history.getUTF8String();
    // History lines hold version, date, user and comment with tabs between, newest first, each
    // ended by a carriage return. The store had two versions, so the text must now begin with 3
    // and a tab.
    ASSERT_EQ(0u, text.find("3\t")) << text;
    CInterfacePtr<CUserContext> context;
    CXString login;
    ASSERT_EQ(1, scope.session->getUserContext(&context) && context->getLoginName(&login));
    // `end` closes the first line and is also where the search for version 2 starts. Searched from
    // 0, "2" and a tab could match inside the first line, for instance at the end of its date.
    const size_t end = text.find('\r');
    const std::string first = text.substr(0, end);
    EXPECT_NE(std::string::npos, first.find("\t" + login.getUTF8String() + "\tretouched")) << first;
    EXPECT_NE(std::string::npos, text.find("2\t", end)) << "the versions before follow";
    u32 storedDate = 0;
    {
      // The store's version list is read under the store's own lock, and the block releases it
      // before the date is formatted and compared.
      std::lock_guard<std::mutex> guard(scope.store.lock);
      storedDate = scope.store.versionsOf(scope.folder.path("photo.tif"))->back().date;
    }
    CXString date;
    ASSERT_EQ(1, date.setDate(storedDate, 0));
    // The store's seconds go through `setDate` just as an expected history date does, so the check
    // compares the moment recorded and does not spell out a date format.
    EXPECT_EQ(0u, first.find("3\t" + date.getUTF8String() + "\t")) << "the store and the line have one date";
  });
}

TEST(ItemCheckin, KeepingTheCheckoutKeepsTheFieldsAndTheShortFormNeedsAWorkingCopy) {
  inChildProcess([] {
    VersionedItem scope;
    ASSERT_TRUE(scope.item);
    // The short form takes no asset and has to find the working copy through the item's check-out.
    // Nothing is checked out yet, so it fails.
    EXPECT_EQ(0, scope.item->checkin(CXString(), CXString("none"), 0, 1, 0, nullptr));
    takeError();
    EXPECT_TRUE(scope.events("check in").empty()) << "without a working copy the store is not asked";

    ASSERT_TRUE(scope.checkedOutCopy());
    // With both flags set, the store still takes a new version, but the local file and the
    // check-out fields stay, so the user can go on working.
    EXPECT_EQ(1, scope.item->checkin(CXString(), CXString("kept"), 1, 1, 0, nullptr)) << takeError();
    EXPECT_EQ((std::vector<std::string>{"check in photo.tif.xmp", "check in photo.tif"}), scope.events("check in"));
    EXPECT_TRUE(scope.exists("out/photo.tif")) << "the local copy is kept";
    EXPECT_EQ(1, checkedOut(scope.reread()));
  });
}

// Stands for a new version that no longer holds the record `dropped`:
// when the re-cataloging run ends, the container's record lists `kept`
// alone.
struct DroppingAtTheEnd : EventRecorder {
  // The collection is held as a plain pointer without a reference, so it has to outlive this
  // object.
  DroppingAtTheEnd(CItemCollection* collection, int container, int kept)
      : EventRecorder(_GUID{}), collection(collection), container(container), kept(kept) {}
  // The shortened list is saved before the event goes on to the base class, so the record already
  // lacks `dropped` when this handler returns to the run. The expectation is non-fatal, so the
  // base class gets the event even if the save fails.
  int catalogingFinished(const long long& source, const _GUID& run, int32 cancelled) override {
    CInterfacePtr<CItem> stored = storedItem(collection, container);
    EXPECT_EQ(1, stored && link(stored, g_fidContainedAssets, {kept}) && stored->save()) << takeError();
    return EventRecorder::catalogingFinished(source, run, cancelled);
  }
  CItemCollection* const collection;
  const int container, kept;
};

// A missing record is one of the two expected answers here, not a failure of the test, so the
// look-up runs inside a `CuerSilentScope`.
bool recordExists(SaveScope& scope, int id) {
  CInterfacePtr<IRecord> record;
  CuerSilentScope silent;
  return engineTable(scope.client)->getRecord(id, nullptr, &record) == kcomSuccess;
}

// The short check-in of a container whose new version no longer holds one
// of its two records deletes that record when asked, and only then.
TEST(ItemCheckin, TheShortFormDeletesWhatTheNewVersionNoLongerContainsWhenAsked) {
  inChildProcess([] {
    // Of the three records, the first is the container that is checked out and in, the second is
    // dropped from it and the third stays.
    VersionedItem scope(true, 3);
    ASSERT_TRUE(scope.item);
    const int dropped = scope.ids[1], kept = scope.ids[2];
    DroppingAtTheEnd dropping(scope.collection, scope.ids[0], kept);
    ASSERT_EQ(1, dropping.registerTo(static_cast<CUpdateSourceBase*>(scope.collection)));
    // The order 0, 1 is needed: the first round must leave the dropped record in the table,
    // because the second links it again. The other way round it would be gone by then.
    for (const int deleteRemoved : {0, 1}) {
      CInterfacePtr<CItem> item = scope.reread();
      // The round before ended with `kept` alone in the list, so both records are linked and saved
      // anew.
      ASSERT_EQ(1, link(item, g_fidContainedAssets, {dropped, kept}) && item->save()) << takeError();
      CInterfacePtr<CAsset> workingCopy;
      ASSERT_EQ(1, item->checkout(scope.destination, &workingCopy)) << takeError();
      // Neither of the two flags before `deleteRemoved` is set, so the check-out ends here and the
      // next round can check out again.
      EXPECT_EQ(1, item->checkin(CXString(), CXString("parts"), 0, 0, deleteRemoved, nullptr)) << takeError();
      EXPECT_EQ(std::vector<int>{kept}, idsUnder(scope.reread(), g_fidContainedAssets)) << deleteRemoved;
      EXPECT_EQ(!deleteRemoved, recordExists(scope, dropped)) << deleteRemoved;
      EXPECT_TRUE(recordExists(scope, kept)) << deleteRemoved;
    }
    // Ends the registration while both the collection and the recorder exist; `dropping` is
    // destroyed before `scope`.
    dropping.unregisterAll();
  });
}

// The item's thumbnail goes with the version the store had before the
// check-in, where the store keeps thumbnails; without, the check-in goes on.
TEST(ItemCheckin, TheThumbnailIsKeptWithTheVersionBeforeTheNewOne) {
  inChildProcess([] {
    for (bool thumbnails : {true, false}) {
      VersionedItem scope;
      ASSERT_TRUE(scope.item);
      scope.store.switches.thumbnails = thumbnails;
      CInterfacePtr<IPack> pack = newRec();
      pack->putLong("TWid"_4cc, 64);
      pack->putLong("THei"_4cc, 48);
      CInterfacePtr<CPixmapFieldValue> thumbnail;
      ASSERT_EQ(1, CPixmapFieldValue::newObject(pack, &thumbnail));
      ASSERT_EQ(1, scope.item->setPixmapValue(g_fidThumbnail, thumbnail)) << takeError();
      ASSERT_EQ(1, scope.item->save()) << takeError();
      int has = 0;
      CStdArray<unsigned char> bytes;
      // The thumbnail's bytes are read before the check-in, to be compared with what the store
      // holds afterwards.
      ASSERT_EQ(1, thumbnail->getCoreValue(&has, &bytes));
      CInterfacePtr<CAsset> workingCopy = scope.checkedOutCopy();
      ASSERT_TRUE(workingCopy);
      // The return value is not judged in this test and a pending error is dropped; the events and
      // the versions in the store carry the checks.
      scope.item->checkin(CXString(), workingCopy, CXString(), 0, 1, nullptr, nullptr);
      takeError();
      EXPECT_EQ((std::vector<std::string>{"check in photo.tif.xmp", "check in photo.tif"}), scope.events("check in"));
      // Held to the end of the round, because `versions` refers into the store's own list and is
      // not a copy.
      std::lock_guard<std::mutex> guard(scope.store.lock);
      const std::vector<tTestVersion>& versions = *scope.store.versionsOf(scope.folder.path("photo.tif"));
      ASSERT_EQ(3u, versions.size());
      const std::string kept(reinterpret_cast<const char*>(bytes.elements), bytes.count);
      // The index counts from 0, so `versions[1]` is version 2, the newest before the check-in,
      // and `versions[2]` is the new version 3. A store that keeps no thumbnails leaves version 2
      // with its earlier text "thumb2".
      EXPECT_EQ(thumbnails ? kept : std::string("thumb2"), versions[1].thumbnail);
      EXPECT_EQ("", versions[2].thumbnail) << "the new version has none of its own yet";
    }
  });
}

// The catalog record is the only state the two item objects share.
TEST(ItemCheckout, ASecondItemOfTheRecordIsAskedWhileTheFirstChecksOut) {
  inChildProcess([] {
    VersionedItem scope;
    ASSERT_TRUE(scope.item);
    // The asking thread gets a collection of its own, so no item or collection object is used by
    // both threads.
    CInterfacePtr<CItemCollection> other = scope.newCollection();
    ASSERT_TRUE(other);
    CInterfacePtr<CAsset> workingCopy;
    std::thread checkingOut([&] { EXPECT_EQ(1, scope.item->checkout(scope.destination, &workingCopy)); });
    std::thread asking([&] {
      // Depending on the timing, a round may see the record before or after the check-out. Only
      // the success of the question is checked, not the answer.
      for (int round = 0; round < 20; ++round) {
        CInterfacePtr<CItem> second = storedItem(other, scope.ids[0]);
        int is = 0;
        EXPECT_TRUE(second && second->isCheckedOut(&is)) << takeError();
      }
    });
    // Both threads are joined before `workingCopy` is read, since the first thread writes it
    // without a lock.
    checkingOut.join();
    asking.join();
    EXPECT_TRUE(workingCopy);
    // The other collection may have cached the record before the change;
    // the table's event, which comes on its own thread, drops that copy.
    EXPECT_TRUE(eventually([&] { return checkedOut(storedItem(other, scope.ids[0])) == 1; }));
  });
}

}  // namespace
