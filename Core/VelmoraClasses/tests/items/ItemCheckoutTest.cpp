// The check-out state, the version history and the refusals of check-out
// of a record item in a real local catalog (ItemSaveTestSupport.h) whose
// layout gains the check-out and history fields a test asks for; the
// versions are those of the test store over a private folder.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "CAsset.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CUserContext.h"
#include "CUtils.h"
#include "CVelmoraSession.h"
#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "CCatalog.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "session/ServerTestSupport.h"
#include "items/ItemSaveTestSupport.h"
#include "session/AssetStoreDoubles.h"

namespace {

// The item's lock guards it against other threads; these tests reach each
// item from one thread only, so its _locked operations are called bare.

constexpr unsigned kFieldMissingError = 146;

// The item of a catalog whose records have the fields named; the date
// field is a date, the others text.
struct CheckoutItem : SaveScope {
  // The fields are added before the collection is made, so the item is read with the layout under
  // test; an empty list gives a layout without check-out fields. The date type is chosen by
  // comparing addresses, so a caller must pass `&g_fidCheckoutDate` itself, not a copy of the
  // GUID. `item` stays null when no collection could be made.
  explicit CheckoutItem(const std::vector<const _GUID*>& fields) : SaveScope(1) {
    for (const _GUID* field : fields)
      addEngineField(engineTable(client), *field, field == &g_fidCheckoutDate ? tFieldType{4u, CXString()} : tFieldType{});
    collection = newCollection();
    if (collection) item = storedItem(collection, ids[0]);
  }

  // The login of the session's current user, reached through the item, which must not be null.
  // Tests compare with it instead of a fixed name, because in a local catalog the name depends on
  // where they run.
  std::string login() {
    CInterfacePtr<CVelmoraSession> session;
    CInterfacePtr<CUserContext> context;
    CXString name;
    EXPECT_TRUE(item->getVelmoraSession(&session) && session->getUserContext(&context) && context->getLoginName(&name));
    return name.getUTF8String();
  }

  CInterfacePtr<CItemCollection> collection;
  CInterfacePtr<CItem> item;
};

const std::vector<const _GUID*> kCheckoutFields = {&g_fidCheckoutUser, &g_fidCheckoutDate, &g_fidCheckoutLocation};

// Expected dates go through `setDate` with the same arguments throughout, so no test has to spell
// out a date format.
std::string formattedDate(unsigned seconds) {
  CXString text;
  EXPECT_EQ(1, text.setDate(seconds, 0));
  return text.getUTF8String();
}

std::string historyOf(CItem* item) {
  CXString text;
  EXPECT_EQ(1, item->getStringValue(g_fidHistory, &text)) << takeError();
  return text.getUTF8String();
}

int assureNotCheckedOut(CItem* item) {
  return item->assureBeingNotCheckedOut_locked();
}

// `error` is the number to report when somebody else holds the item; with 0 the refusal is silent.
// An item that is not checked out reports 50125 even though 50128 was passed.
int checkedOutForUser(CItem* item, u32 error) {
  return item->isCheckedOutForUser_locked(error);
}

TEST(ItemCheckoutState, ALayoutWithoutTheFieldsIsNeverCheckedOutAndItsFieldsChangeNothing) {
  inChildProcess([] {
    CheckoutItem scope({});
    ASSERT_TRUE(scope.item);
    int checkedOut = -1;
    EXPECT_EQ(1, scope.item->isCheckedOut(&checkedOut)) << takeError();
    EXPECT_EQ(0, checkedOut);
    EXPECT_EQ(1, assureNotCheckedOut(scope.item)) << takeError();
    // A null asset passes here because the layout has no field that could take a location.
    EXPECT_EQ(1, scope.item->setCheckoutFields_locked(nullptr)) << takeError();
    EXPECT_EQ(1, scope.item->clearCheckoutFields_locked()) << takeError();
    // Counted after the set and clear calls, so an update made by the following `save()` would
    // show. There must be none, since neither call left a change behind.
    const int updates = scope.tableClient->calls("updateRecord");
    EXPECT_EQ(1, scope.item->save()) << takeError();
    EXPECT_EQ(updates, scope.tableClient->calls("updateRecord")) << "nothing was pending";
    EXPECT_EQ(1, CUtils::isNotCheckedOut(scope.item, 1)) << takeError();
  });
}

// Each row sets some fields; the first set, in the order user, date,
// location, gives the refusal, with the holder or the date as parameter.
TEST(ItemCheckoutState, TheFirstFieldSetNamesTheRefusal) {
  inChildProcess([] {
    const unsigned date = 1700000000;
    // The first row sets all three fields and is refused for the user, 50122 with "Bob". The
    // second has no user, so the date decides: 50123 with the formatted date. The third has only
    // the location, which gives 50124 without a parameter.
    struct tCase {
      bool user, date, location;
      unsigned error;
      std::string param;
    } const cases[] = {
        {true, true, true, 50122, "Bob"},
        {false, true, false, 50123, formattedDate(date)},
        {false, false, true, 50124, ""},
    };
    for (const tCase& test : cases) {
      // A new catalog for each row, so that a field set in one row cannot decide the next.
      CheckoutItem scope(kCheckoutFields);
      ASSERT_TRUE(scope.item);
      if (test.user) {
        ASSERT_EQ(1, scope.item->setStringValue(g_fidCheckoutUser, CXString("Bob")));
      }
      if (test.date) {
        ASSERT_EQ(1, scope.item->setDateValue(g_fidCheckoutDate, date));
      }
      if (test.location) {
        ASSERT_EQ(1, scope.item->setStringValue(g_fidCheckoutLocation, CXString("somewhere")));
      }
      // Nothing was saved before this call: the state is read from the item's own values,
      // including changes still pending.
      int checkedOut = 0;
      EXPECT_EQ(1, scope.item->isCheckedOut(&checkedOut)) << takeError();
      EXPECT_EQ(1, checkedOut);
      EXPECT_EQ(0, assureNotCheckedOut(scope.item));
      // The parameter has to be read before `takeError()`, which takes the pending error away.
      EXPECT_EQ(test.param, pendingErrorParam());
      EXPECT_EQ(test.error, takeError());
      EXPECT_EQ(0, CUtils::isNotCheckedOut(scope.item, 1)) << "the utility answers the same";
      EXPECT_EQ(test.error, takeError());
      // A second argument of 0 asks without reporting. The answer is still 0, so a caller can use
      // it as a plain question.
      EXPECT_EQ(0, CUtils::isNotCheckedOut(scope.item, 0));
      EXPECT_EQ(0u, takeError()) << "asked without a report, it records nothing";
    }
  });
}

TEST(ItemCheckoutState, TheHolderTestPassesAnEmptyUserAndTheHolderAndRefusesNoCheckout) {
  inChildProcess([] {
    CheckoutItem scope(kCheckoutFields);
    ASSERT_TRUE(scope.item);
    // No field is set yet, so the holder is not even compared; the number passed is replaced by
    // 50125.
    EXPECT_EQ(0, checkedOutForUser(scope.item, 50128));
    EXPECT_EQ(50125u, takeError()) << "not checked out";
    ASSERT_EQ(1, scope.item->setStringValue(g_fidCheckoutLocation, CXString("somewhere")));
    EXPECT_EQ(1, checkedOutForUser(scope.item, 50128)) << "a check-out without user is anyone's: " << takeError();
    ASSERT_EQ(1, scope.item->setStringValue(g_fidCheckoutUser, CXString(scope.login().c_str())));
    EXPECT_EQ(1, checkedOutForUser(scope.item, 50128)) << takeError();
    // This layout can store a holder but no location. "Bob" is set, yet the answer is "not checked
    // out" and not "held by another".
    CheckoutItem withoutLocation({&g_fidCheckoutUser});
    ASSERT_TRUE(withoutLocation.item);
    ASSERT_EQ(1, withoutLocation.item->setStringValue(g_fidCheckoutUser, CXString("Bob")));
    EXPECT_EQ(0, checkedOutForUser(withoutLocation.item, 50128));
    EXPECT_EQ(50125u, takeError()) << "without a location field nothing is checked out";
  });
}

TEST(ItemCheckoutState, ClearingRemovesEveryFieldInOneSave) {
  inChildProcess([] {
    CheckoutItem scope(kCheckoutFields);
    ASSERT_TRUE(scope.item);
    ASSERT_EQ(1, scope.item->setStringValue(g_fidCheckoutUser, CXString("Bob")));
    ASSERT_EQ(1, scope.item->setDateValue(g_fidCheckoutDate, 5000));
    ASSERT_EQ(1, scope.item->setStringValue(g_fidCheckoutLocation, CXString("somewhere")));
    // Saved first, so that the clearing has stored values to remove and not merely pending ones.
    ASSERT_EQ(1, scope.item->save()) << takeError();
    ASSERT_EQ(1, scope.item->clearCheckoutFields_locked()) << takeError();
    // Counted after the clearing and before the save. Three fields are emptied, yet the count may
    // rise by one only, so no reader can find a record that is half cleared.
    const int updates = scope.tableClient->calls("updateRecord");
    ASSERT_EQ(1, scope.item->save()) << takeError();
    EXPECT_EQ(updates + 1, scope.tableClient->calls("updateRecord"));
    CInterfacePtr<CItem> reread = storedItem(scope.collection, scope.ids[0]);
    int checkedOut = 1;
    EXPECT_EQ(1, reread->isCheckedOut(&checkedOut)) << takeError();
    EXPECT_EQ(0, checkedOut);
  });
}

// ---- Remote users: "clerk", an administrator with `admin`, granted the
// permissions named, on a new record item of a served catalog whose
// records have the check-out fields.

void withRemoteItem(int admin, const std::set<std::string>& granted,
                    const std::function<void(CItem*)>& body) {
  // The first function prepares the serving side, with the login's rights and the fields of the
  // real catalog; the second works on the catalog as the remote user sees it. `body` runs inside
  // the second, so its item is good only until `body` returns.
  withServedCatalog(
      [&](ServedLogins& logins, CatalogClientDouble& served) {
        logins.root.admin = admin;
        logins.root.context.granted = granted;
        // Needed to create the item at all. It is added here so that `granted` names only the
        // permissions a test is about.
        logins.root.context.granted.insert("$CreateItem");
        for (const _GUID* field : kCheckoutFields)
          addEngineField(engineTable(served.real), *field,
                         field == &g_fidCheckoutDate ? tFieldType{4u, CXString()} : tFieldType{});
      },
      [&](ServedLogins&, CCatalog* catalog, CatalogClientDouble&) {
        CInterfacePtr<CRecordItemCollection> records;
        // A fatal assertion in this function only leaves the function, so `body` is not run when
        // no item could be made.
        ASSERT_EQ(1, catalog->newRecordItemCollection(1, &records)) << takeError();
        CRecordItem* made = nullptr;
        ASSERT_EQ(1, records->createRecordItem(CXString(), &made)) << takeError();
        CInterfacePtr<CItem> item;
        // `createRecordItem` hands over a reference with the plain pointer. The interface pointer
        // takes one of its own, and `Release()` gives the first back; without it the item would
        // leak.
        item = made;
        made->Release();
        body(item);
      });
}

// A fatal assertion in here ends this helper and not the test, which is why callers wrap it in
// `ASSERT_NO_FATAL_FAILURE`. The values are set in the item and not saved.
void checkOutTo(CItem* item, const char* user) {
  ASSERT_EQ(1, item->setStringValue(g_fidCheckoutLocation, CXString("somewhere")));
  ASSERT_EQ(1, item->setStringValue(g_fidCheckoutUser, CXString(user)));
}

TEST(ItemCheckoutState, OnlyTheHolderByExactLoginPassesUnlessAnAdministratorAsks) {
  // Both permissions are granted, so a refusal in this test comes from the comparison with the
  // holder and not from a missing right.
  withRemoteItem(0, {"$ModifyItem", "$CheckoutAssets"}, [](CItem* item) {
    ASSERT_NO_FATAL_FAILURE(checkOutTo(item, "Clerk"));
    EXPECT_EQ(0, checkedOutForUser(item, 50128));
    EXPECT_EQ("Clerk", pendingErrorParam()) << "letter case counts";
    EXPECT_EQ(50128u, takeError());
    // The answer is yes although the holder's name differs in case, because with number 0 the
    // holder is not enforced and no error is left.
    EXPECT_EQ(1, checkedOutForUser(item, 0)) << "error number 0 only asks";
    EXPECT_EQ(0u, takeError());
    CInterfacePtr<CAsset> asset;
    // This call and the later one for "Bob" both return 0, so only the error number tells them
    // apart: 50122 would mean that the holder was refused.
    EXPECT_EQ(0, CUtils::getCheckedOutAsset(item, &asset));
    EXPECT_NE(50122u, takeError()) << "the utility ignores letter case and goes on to the working copy";
    ASSERT_NO_FATAL_FAILURE(checkOutTo(item, "clerk"));
    EXPECT_EQ(1, checkedOutForUser(item, 50128)) << takeError();
    ASSERT_NO_FATAL_FAILURE(checkOutTo(item, "Bob"));
    EXPECT_EQ(0, CUtils::getCheckedOutAsset(item, &asset));
    EXPECT_EQ("Bob", pendingErrorParam());
    EXPECT_EQ(50122u, takeError());
    // Check-in and undo refuse before any asset is reached.
    EXPECT_EQ(0, item->checkin(CXString(), reinterpret_cast<CAsset*>(2), CXString(), 0, 1, nullptr, nullptr));
    EXPECT_EQ("Bob", pendingErrorParam());
    EXPECT_EQ(50128u, takeError());
    EXPECT_EQ(0, item->undoCheckout(1));
    EXPECT_EQ("Bob", pendingErrorParam());
    EXPECT_EQ(50128u, takeError());
  });
  // The administrator skips the comparison with the holder but not the question whether there is a
  // check-out at all.
  withRemoteItem(1, {"$ModifyItem", "$CheckoutAssets"}, [](CItem* item) {
    EXPECT_EQ(0, checkedOutForUser(item, 50128));
    EXPECT_EQ(50125u, takeError()) << "not checked out, also for an administrator";
    ASSERT_NO_FATAL_FAILURE(checkOutTo(item, "Bob"));
    EXPECT_EQ(1, checkedOutForUser(item, 50128)) << takeError();
  });
}

TEST(ItemCheckout, ARemoteUserWithoutTheCheckoutPermissionIsRefusedBeforeAnything) {
  // The user may change items, so only the missing check-out permission is left as a reason.
  // Check-out, undo and rollback are all refused with 22, and the first is also asked for the
  // permission's name.
  withRemoteItem(0, {"$ModifyItem"}, [](CItem* item) {
    CAsset* untouched = reinterpret_cast<CAsset*>(1);
    // Neither address belongs to an object. The 2 would crash if the destination were used, and
    // the 1 shows afterwards whether the result was written.
    EXPECT_EQ(0, item->checkout(reinterpret_cast<CAsset*>(2), &untouched)) << "the destination is not asked";
    EXPECT_EQ("$CheckoutAssets", pendingErrorParam());
    EXPECT_EQ(22u, takeError());
    EXPECT_EQ(reinterpret_cast<CAsset*>(1), untouched);
    EXPECT_EQ(0, item->undoCheckout(1));
    EXPECT_EQ(22u, takeError());
    EXPECT_EQ(0, item->rollback(1, reinterpret_cast<CAsset*>(2)));
    EXPECT_EQ(22u, takeError());
  });
}

// ---- Version history

struct HistoryItem : CheckoutItem {
  // The default layout has the date, from which the time held is worked out, and the history, but
  // no user or location field.
  explicit HistoryItem(const std::vector<const _GUID*>& fields = {&g_fidCheckoutDate, &g_fidHistory})
      : CheckoutItem(fields), store(folder.root()) {}

  // A file of the store with `versions` versions, version `inUse` selected.
  CInterfacePtr<IAssetAccess> versioned(u32 versions, u32 inUse = 0) {
    CInterfacePtr<IAssetAccess> access;
    // `create` returns a pointer that already carries a reference; the interface pointer adds its
    // own, and the `Release()` below gives back the first.
    access = TestFileAccess::create(&store, folder.writeFile("photo.tif", "tiff"));
    access->Release();
    if (versions) store.addVersions("photo.tif", versions);
    // `inUse` is keyed by the full path, while `addVersions` takes the name within the folder.
    store.inUse[folder.path("photo.tif")] = inUse;
    return access;
  }
  int initialize(IAssetAccess* access) {
    return item->initializeVersionHistoryFieldContent_locked(access);
  }
  // Puts one line in front of the history held by the item. The table sees it only after a save.
  int update(u32 version, u32 date, const char* user, const char* comment) {
    return item->updateVersionHistoryFieldContent_locked(version, date, CXString(user), CXString(comment));
  }

  TestFolder folder;
  TestAssetStore store;
};

// Builds the line the item is expected to write. For version 7 by "bob" with an empty comment and
// "1:02:05" held, that is 7, the date, bob, nothing, 1:02:05, with tabs between and a carriage
// return at the end. An empty comment keeps its tab, while an empty time held drops its own.
std::string line(u32 version, u32 date, const std::string& user, const std::string& comment,
                 const std::string& held = "") {
  return std::to_string(version) + "\t" + formattedDate(date) + "\t" + user + "\t" + comment +
         (held.empty() ? "" : "\t" + held) + "\r";
}

TEST(ItemVersionHistory, AnEmptyFieldIsBuiltFromTheStoreNewestFirstAndThenOnlyExtended) {
  inChildProcess([] {
    HistoryItem scope;
    ASSERT_TRUE(scope.item);
    // Version 2 of 3 is selected, neither the newest nor the oldest, so a build that left the
    // selection at either end would show.
    CInterfacePtr<IAssetAccess> access = scope.versioned(3, 2);
    ASSERT_EQ(1, scope.initialize(access)) << takeError();
    const std::string built = historyOf(scope.item);
    EXPECT_EQ(line(3, 3000, "user3", "comment 3") + line(2, 2000, "user2", "comment 2") +
                  line(1, 1000, "user1", "comment 1"),
              built);
    EXPECT_EQ(std::string::npos, built.find('\n'));
    EXPECT_EQ(2u, scope.store.inUse[scope.folder.path("photo.tif")]) << "the selected version is in use again";

    // The store now has a fourth version that the field does not list. The second call still
    // succeeds and leaves the text alone; new lines come through the update call instead.
    scope.store.addVersions("photo.tif", 1);
    ASSERT_EQ(1, scope.initialize(access)) << takeError();
    EXPECT_EQ(built, historyOf(scope.item)) << "a field holding text is never rebuilt";
  });
}

TEST(ItemVersionHistory, AnyTextIsKeptAndNothingIsWrittenWithoutVersionsOrField) {
  inChildProcess([] {
    HistoryItem scope;
    ASSERT_TRUE(scope.item);
    CInterfacePtr<IAssetAccess> unversioned = scope.versioned(0);
    EXPECT_EQ(1, scope.initialize(unversioned)) << takeError();
    // Starts at 1, so that only a real answer can give the 0 expected below.
    int has = 1;
    EXPECT_EQ(1, scope.item->hasValue(g_fidHistory, &has));
    EXPECT_EQ(0, has) << "an unversioned asset writes nothing";

    // Whether to build depends on the field being empty, not on its text looking like a history.
    // The update likewise puts its line in front without reading what follows.
    ASSERT_EQ(1, scope.item->setStringValue(g_fidHistory, CXString("not a history")));
    scope.store.addVersions("photo.tif", 2);
    EXPECT_EQ(1, scope.initialize(unversioned)) << takeError();
    EXPECT_EQ("not a history", historyOf(scope.item));
    ASSERT_EQ(1, scope.update(3, 5000, "bob", "fixed")) << takeError();
    EXPECT_EQ(line(3, 5000, "bob", "fixed") + "not a history", historyOf(scope.item));

    HistoryItem withoutField({&g_fidCheckoutDate});
    ASSERT_TRUE(withoutField.item);
    CInterfacePtr<IAssetAccess> access = withoutField.versioned(2);
    // Without a history field both operations succeed and do nothing, so callers need not look at
    // the layout first.
    EXPECT_EQ(1, withoutField.initialize(access)) << takeError();
    EXPECT_EQ(1, withoutField.update(3, 5000, "bob", "")) << takeError();
    EXPECT_EQ(0, withoutField.tableClient->calls("updateRecord"));
    EXPECT_EQ(1, withoutField.item->save()) << takeError();
    EXPECT_EQ(0, withoutField.tableClient->calls("updateRecord")) << "nothing was pending";
  });
}

TEST(ItemVersionHistory, AFailingStoreLeavesTheFieldAndRestoresTheSelectedVersion) {
  inChildProcess([] {
    HistoryItem scope;
    ASSERT_TRUE(scope.item);
    CInterfacePtr<IAssetAccess> access = scope.versioned(3, 1);
    // One version that cannot be read fails the whole build: the field gets no partial list, and
    // version 1, selected before, is selected again.
    scope.store.switches.failingVersionIndex = 2;
    EXPECT_EQ(0, scope.initialize(access));
    takeError();
    int has = 1;
    EXPECT_EQ(1, scope.item->hasValue(g_fidHistory, &has));
    EXPECT_EQ(0, has);
    EXPECT_EQ(1u, scope.store.inUse[scope.folder.path("photo.tif")]);
  });
}

// The time held runs from the check-out date to the line's date, hours
// not wrapped at a day; a check-out date not before the line adds none.
TEST(ItemVersionHistory, ALineAddedWhileCheckedOutCarriesTheTimeHeld) {
  // In the first row 4725 less 1000 is 3725 seconds, one hour, two minutes and five seconds, so
  // "1:02:05". In the second, 91000 less 1000 is 90000 seconds, which is 25 hours and stays
  // "25:00:00". Equal dates, a later check-out or no check-out date leave the part out.
  inChildProcess([] {
    struct tCase {
      int checkoutDate;  // -1: none
      unsigned lineDate;
      std::string held;
    } const cases[] = {
        {1000, 4725, "1:02:05"}, {1000, 91000, "25:00:00"}, {4725, 4725, ""}, {5000, 4725, ""}, {-1, 4725, ""},
    };
    for (const tCase& test : cases) {
      HistoryItem scope;
      ASSERT_TRUE(scope.item);
      // For -1 the field is not set at all, which differs from a check-out date of 0.
      if (test.checkoutDate >= 0) {
        ASSERT_EQ(1, scope.item->setDateValue(g_fidCheckoutDate, unsigned(test.checkoutDate)));
      }
      ASSERT_EQ(1, scope.update(7, test.lineDate, "bob", "")) << takeError();
      EXPECT_EQ(line(7, test.lineDate, "bob", "", test.held), historyOf(scope.item))
          << test.checkoutDate << " to " << test.lineDate;
    }
  });
}

// ---- Rollback of an asset given to the item

struct RollbackItem : HistoryItem {
  // Runs after the base has made item, folder and store. Each step depends on the one before, and
  // a failure leaves `asset` null, which the tests assert first.
  RollbackItem() {
    CInterfacePtr<CVelmoraSession> session;
    if (item && item->getVelmoraSession(&session)) access = versioned(3);
    if (access) CAsset::newObject(item, session, item, access, 1, &asset);
  }

  std::vector<std::string> storeEvents() { return store.events(); }

  // Declared in the derived part, so access and asset are released before the base destroys the
  // store and folder they refer to.
  CInterfacePtr<IAssetAccess> access;
  CInterfacePtr<CAsset> asset;
};

// The store and the record change, and the record is cataloged again from
// the restored version.
TEST(ItemRollback, TheStoreRestoresTheVersionAndTheSavedHistoryGainsItsLine) {
  inChildProcess([] {
    RollbackItem scope;
    ASSERT_TRUE(scope.asset);
    // An early check-out date, saved beforehand, makes the rollback's line carry a time held and
    // lets the test see whether the check-out survives.
    ASSERT_EQ(1, scope.item->setDateValue(g_fidCheckoutDate, 1000));
    ASSERT_EQ(1, scope.item->save()) << takeError();
    EXPECT_EQ(1, scope.asset ? scope.item->rollback(1, scope.asset) : 0) << takeError();
    EXPECT_EQ(std::vector<std::string>{"roll back photo.tif to 1"}, scope.storeEvents());

    CInterfacePtr<CItem> reread = storedItem(scope.collection, scope.ids[0]);
    const std::string history = historyOf(reread);
    // The history field was empty before the rollback, so these three lines can come only from the
    // store's versions, built before the new line was put in front.
    const std::string old = line(3, 3000, "user3", "comment 3") + line(2, 2000, "user2", "comment 2") +
                            line(1, 1000, "user1", "comment 1");
    // Fatal on purpose: with a shorter history the unsigned subtraction below would wrap round,
    // and `added` would be empty when its last character is read.
    ASSERT_GT(history.size(), old.size());
    EXPECT_EQ(old, history.substr(history.size() - old.size())) << "the versions before, built first";
    const std::string added = history.substr(0, history.size() - old.size());
    // Going back to version 1 does not reuse its number: the store had 3 versions, so the restored
    // content becomes version 4.
    const std::string start = "4\t";
    // Tab, login, tab, then directly the next tab: the comment between the last two is empty, and
    // the time held follows.
    const std::string user = "\t" + scope.login() + "\t\t";
    EXPECT_EQ(start, added.substr(0, start.size()));
    EXPECT_NE(std::string::npos, added.find(user)) << "an empty comment, then the time held: " << added;
    EXPECT_EQ('\r', added.back());
    unsigned date = 0;
    EXPECT_EQ(1, reread->getDateValue(g_fidCheckoutDate, &date));
    EXPECT_EQ(1000u, date) << "the check-out stays as it was";
  });
}

TEST(ItemRollback, AStoreWithoutVersionsOrRollbackChangesNeitherStoreNorItem) {
  inChildProcess([] {
    RollbackItem scope;
    ASSERT_TRUE(scope.asset);
    // The store has three versions here but cannot roll back. The field must stay without a value
    // even in the item, so not even the older versions are written into it.
    scope.store.switches.rollsBack = false;
    const int updates = scope.tableClient->calls("updateRecord");
    EXPECT_EQ(0, scope.item->rollback(1, scope.asset));
    takeError();
    int has = 1;
    EXPECT_EQ(1, scope.item->hasValue(g_fidHistory, &has));
    EXPECT_EQ(0, has);
    EXPECT_EQ(updates, scope.tableClient->calls("updateRecord"));

    CInterfacePtr<CVelmoraSession> session;
    ASSERT_EQ(1, scope.item->getVelmoraSession(&session));
    CInterfacePtr<IAssetAccess> plain;
    // A second file of the same store that was given no versions. It is refused with 142, the
    // number check-out gives for an unversioned file.
    plain = TestFileAccess::create(&scope.store, scope.folder.writeFile("plain.tif", "tiff"));
    plain->Release();
    CInterfacePtr<CAsset> unversioned;
    ASSERT_EQ(1, CAsset::newObject(scope.item, session, scope.item, plain, 1, &unversioned));
    EXPECT_EQ(0, scope.item->rollback(1, unversioned));
    EXPECT_EQ(142u, takeError());
    // Covers both attempts: neither the store that cannot roll back nor the unversioned file led
    // to a rollback event.
    EXPECT_TRUE(scope.storeEvents().empty());
    EXPECT_EQ(updates, scope.tableClient->calls("updateRecord"));
  });
}

TEST(ItemRollback, AFailingStoreRollbackLeavesTheItemUnsaved) {
  inChildProcess([] {
    RollbackItem scope;
    ASSERT_TRUE(scope.asset);
    // Here the store offers rollback and the operation itself fails. The update count shows that
    // no history line for a version that was not restored reaches the table.
    scope.store.switches.failing.insert("rollback");
    const int updates = scope.tableClient->calls("updateRecord");
    EXPECT_EQ(0, scope.item->rollback(1, scope.asset));
    takeError();
    EXPECT_EQ(updates, scope.tableClient->calls("updateRecord"));
    EXPECT_TRUE(scope.storeEvents().empty());
  });
}

// ---- Check-out refusals before any asset is touched

TEST(ItemCheckout, ACheckedOutItemOrALayoutWithoutLocationIsRefusedBeforeTheAsset) {
  inChildProcess([] {
    // Folder and store are declared before the items, so they outlive them and the destination
    // asset.
    TestFolder folder;
    TestAssetStore store(folder.root());
    CheckoutItem scope(kCheckoutFields);
    ASSERT_TRUE(scope.item);
    CInterfacePtr<CVelmoraSession> session;
    ASSERT_EQ(1, scope.item->getVelmoraSession(&session));
    CInterfacePtr<IAssetAccess> folderAccess;
    // A real folder as the destination, so that the refusals below cannot come from an unusable
    // one.
    folderAccess = TestFileAccess::create(&store, folder.makeFolder("out"));
    folderAccess->Release();
    CInterfacePtr<CAsset> destination;
    ASSERT_EQ(1, CAsset::newObject(session, session, nullptr, folderAccess, 1, &destination)) << takeError();

    // The user field alone is enough to refuse a new check-out; date and location are left empty.
    ASSERT_EQ(1, scope.item->setStringValue(g_fidCheckoutUser, CXString("Bob")));
    ASSERT_EQ(1, scope.item->save()) << takeError();
    CAsset* untouched = reinterpret_cast<CAsset*>(1);
    EXPECT_EQ(0, scope.item->checkout(destination, &untouched));
    EXPECT_EQ("Bob", pendingErrorParam());
    EXPECT_EQ(50122u, takeError());
    EXPECT_EQ(reinterpret_cast<CAsset*>(1), untouched);
    EXPECT_TRUE(store.events().empty());

    // Such a layout counts as not checked out, yet check-out and undo need the location field to
    // store or find the working copy, so both report 146 instead of doing nothing.
    CheckoutItem withoutLocation({&g_fidCheckoutUser, &g_fidCheckoutDate});
    ASSERT_TRUE(withoutLocation.item);
    EXPECT_EQ(0, withoutLocation.item->checkout(destination, &untouched));
    EXPECT_EQ(kFieldMissingError, takeError());
    EXPECT_EQ(0, withoutLocation.item->undoCheckout(1));
    EXPECT_EQ(kFieldMissingError, takeError());
    // The store is the same for both items, so an empty event list shows that none of the three
    // calls reached it.
    EXPECT_TRUE(store.events().empty());
  });
}

}  // namespace
