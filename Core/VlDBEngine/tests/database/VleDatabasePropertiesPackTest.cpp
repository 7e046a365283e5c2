// The database-properties pack of real catalogs through the catalog database
// object (VleDatabaseObject.h): what it reads from where, what a write
// applies for a user with and without the permissions that guard some keys,
// that the mirror's password never leaves the catalog, and the mirroring
// transitions a write starts (or does not) with a handler that writes the
// mirror manager's requests down.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CPackUtils.h"
#include "database/CatalogObjectTestSupport.h"
#include "database/DatabaseTestSupport.h"
#include "common/EngineStrings.h"
#include "FourCharCode.h"
#include "IDatabase.h"
#include "IPack.h"
#include "SessionFakes.h"
#include "SessionScope.h"
#include "TestErrors.h"
#include "TestProgress.h"
#include "TestStrings.h"
#include "common/VlDBEngineErrors.h"
#include "comsComponentsFactory.h"
#include "intf_ICatalogPropertiesListener.h"
#include "uscProgress.h"

namespace {

// Prepares real catalogs through storeProperties(), which edits the catalog's own property pack,
// then compares that pack with the one clients get from read() and send through write(). The two
// packs name some settings differently: stored 'COUS' is 'CALS' for the client, 'COFO' is 'CALO'
// and 'UKWN' is 'KCUn'. A listener on the database counts stores and notes new names, which tells
// a write that stored something from one that merely succeeded. Without a SessionScope the guarded
// keys of a pack are applied; with one, the fake user's permissions decide. The mirroring tests
// add a handler whose notes show which transitions a write asked for.
constexpr _GUID kMirrorModule = {0x5C0D2E71, 0x9A43, 0x4F10, {0x8B, 0x2C, 0x61, 0x07, 0xD9, 0x3E, 0xA4, 0x58}};

CInterfacePtr<IPack> recPack() {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
  return pack;
}

// Answers no for a null pack and for a failed query as well as for an absent key, so it can be
// used without checking the pack first.
bool hasKey(IPack* pack, unsigned key) {
  int has = 0;
  return pack && pack->hasKey(key, &has) == kcomSuccess && has;
}

// Starts from -1 so that a failed read cannot pass for a setting of 0 or 1. The key is added to
// the failure message as a plain number.
int longOf(IPack* pack, unsigned key) {
  int value = -1;
  EXPECT_EQ(kcomSuccess, pack->getLong(key, &value)) << key;
  return value;
}

int boolOf(IPack* pack, unsigned key) {
  int value = -1;
  EXPECT_EQ(kcomSuccess, pack->getBool(key, &value)) << key;
  return value;
}

std::string stringOf(IPack* pack, unsigned key) {
  CXString text;
  EXPECT_EQ(kcomSuccess, pack->getString(key, &text)) << key;
  return utf8Of(text);
}

// `size` goes in as the room in the buffer and comes back as the length of the value, so values
// here must fit in 64 bytes. An empty array gives an empty string.
std::string bytesOf(IPack* pack, unsigned key) {
  unsigned char buffer[64] = {};
  unsigned size = sizeof buffer;
  EXPECT_EQ(kcomSuccess, pack->getByteArray(key, buffer, &size)) << key;
  return std::string(reinterpret_cast<const char*>(buffer), size);
}

CInterfacePtr<IPack> packOf(IPack* pack, unsigned key) {
  CInterfacePtr<IPack> nested;
  EXPECT_EQ(kcomSuccess, pack->getPack(key, &nested)) << key;
  return nested;
}

// Lists the keys by index, which keeps the order of the pack. The tests compare that order too,
// not just which keys are there.
std::vector<std::string> keysOf(IPack* pack) {
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, pack->countItems(&count));
  std::vector<std::string> keys;
  for (unsigned index = 0; index < count; ++index) {
    unsigned key = 0;
    EXPECT_EQ(kcomSuccess, pack->getIndKey(index, &key));
    // Takes the four characters from the highest byte down, as the cast to char drops the bits
    // above each one: 0x434E616D gives 0x43, 0x4E, 0x61, 0x6D, which reads "CNam".
    keys.push_back({char(key >> 24), char(key >> 16), char(key >> 8), char(key)});
  }
  return keys;
}

CInterfacePtr<IPack> textPack(unsigned key, const char* text) {
  CInterfacePtr<IPack> pack = recPack();
  pack->putString(key, text);
  return pack;
}

// Takes the bytes by value because putByteArray() wants a pointer to writable data, which a const
// string or a literal could not give.
void putBytes(IPack* pack, unsigned key, std::string bytes) {
  EXPECT_EQ(kcomSuccess,
            pack->putByteArray(key, reinterpret_cast<unsigned char*>(bytes.data()), unsigned(bytes.size())));
}

// Mirroring settings that are off, with a module configuration that holds
// `password` when it is given.
CInterfacePtr<IPack> mirroringSettings(const char* host, const char* password) {
  CInterfacePtr<IPack> configuration = textPack("Host"_4cc, host);
  // Without a password the key is left out rather than stored empty. A missing 'Pass' is what
  // makes a write keep the stored one, so the two must not be mixed up.
  if (password) configuration->putString("Pass"_4cc, password);
  CInterfacePtr<IPack> settings = recPack();
  settings->putLong("UseM"_4cc, 0);
  settings->putGUID("MMod"_4cc, kMirrorModule);
  settings->putPack("MCnf"_4cc, configuration);
  return settings;
}

// Counts the catalog's "properties changed" events: each one is a store of
// the catalog properties.
class PropertiesStores : public ICatalogPropertiesListener {
 public:
  // Hands out the pointer without counting a reference, which fits the fixed counts below: the
  // fixture owns the listener.
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_ICatalogPropertiesListener || iid == IID_IUnknown ? this : nullptr;
    return *out ? kcomSuccess : kcomNoInterface;
  }
  // The count is fixed because the listener is a member of the fixture and must never delete
  // itself. In return it has to be unregistered before the fixture goes.
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode catalogNameChanged(long long, int32, CXString name) override {
    names.push_back(utf8Of(name));
    return kcomSuccess;
  }
  tResultCode catalogPropertiesChanged(long long, int32) override {
    ++stores;
    return kcomSuccess;
  }
  tResultCode catalogIsDamaged(long long, int32) override { return kcomSuccess; }
  tResultCode catalogAccessibilityHasChanged(long long, int32, int32) override { return kcomSuccess; }

  // Adds up over all writes of a test until storeProperties() resets it, so a check after a second
  // write sees the sum of both.
  int stores = 0;
  std::vector<std::string> names;
};

// Gives each test an open catalog with the listener attached, and a user whose permissions a test
// sets through `context`. Creating the user changes nothing by itself: a test about permissions
// has to open a SessionScope on it.
class VleDatabasePropertiesPackTest : public CatalogObjectTest {
 protected:
  static constexpr const char* kUser = "U:{7}:ann";

  void SetUp() override {
    CatalogObjectTest::SetUp();
    database = layoutCatalog(catalog);
    ASSERT_TRUE(database);
    // The user keeps a pointer to `context`, so `context` is declared before `user` and outlives
    // it.
    user.setIUserContext(&context);
    ASSERT_EQ(1, database->registerUpdateInterface(IID_ICatalogPropertiesListener, &listener));
  }
  void TearDown() override {
    // TearDown() also runs when SetUp() stopped at a failed assertion, so the database may be
    // null. The listener has to be taken off here because it is declared after `database` and is
    // therefore destroyed first; the database would be left with a dangling pointer.
    if (database) database->unregisterUpdateInterface(IID_ICatalogPropertiesListener, &listener);
    CatalogObjectTest::TearDown();
  }

  // The client's view of the properties, with the client's keys and without the mirror's password.
  CInterfacePtr<IPack> read() {
    CInterfacePtr<IPack> pack;
    EXPECT_EQ(1, database->getDatabaseProperties(&pack)) << takeError();
    return pack;
  }
  // The catalog's view of the properties, with the stored keys and with the mirror's password.
  // Checks on what a write really kept go through here.
  CInterfacePtr<IPack> stored() {
    CInterfacePtr<IPack> properties;
    EXPECT_EQ(1, database->getCatalogProperties(&properties)) << takeError();
    return properties;
  }
  // Stores `change` applied to the catalog properties; the listener starts
  // counting afresh.
  template <class Change>
  void storeProperties(Change change) {
    CInterfacePtr<IPack> properties = stored();
    change(static_cast<IPack*>(properties));
    ASSERT_EQ(1, database->setCatalogProperties(properties)) << takeError();
    // Storing the prepared properties raises the same event as the write under test. With the
    // reset after it, a later count of 1 belongs to that write alone.
    listener.stores = 0;
    listener.names.clear();
  }
  int write(IPack* pack) {
    const int written = database->setDatabaseProperties(pack);
    // The error is taken at once so that a test can both print and compare it. After a successful
    // write nothing is taken, so notes left on the way stay pending; switchOn() clears them for
    // that reason.
    lastError = written ? 0 : takeError();
    return written;
  }
  std::string name() {
    CXString text;
    EXPECT_EQ(1, database->getName(&text)) << takeError();
    return utf8Of(text);
  }

  tCatalogObject database;
  PropertiesStores listener;
  FakeUserContext context{kUser};
  FakeUserInfo user;
  unsigned lastError = 0;
};

// ---- Reading

TEST_F(VleDatabasePropertiesPackTest, AFreshCatalogReadsItsDefaultsInOrder) {
  CInterfacePtr<IPack> pack = read();
  ASSERT_TRUE(pack);
  // Five keys of the full list in the next test are absent here: 'Desc', 'DiNm', 'KCUn', 'MSTR'
  // and 'Mirr' appear once something is stored for them. The nine others are given even when the
  // catalog has no such setting.
  EXPECT_EQ((std::vector<std::string>{"CNam", "CLoc", "CALS", "DAAC", "CALO", "UsJn", "ReFL", "CaFL", "Stat"}),
            keysOf(pack));
  EXPECT_EQ(name(), stringOf(pack, "CNam"_4cc));
  CXString location;
  ASSERT_EQ(1, database->getLocationString(&location));
  EXPECT_EQ(utf8Of(location), stringOf(pack, "CLoc"_4cc));
  EXPECT_EQ(0, longOf(pack, "CALS"_4cc));
  EXPECT_EQ(0, longOf(pack, "DAAC"_4cc));
  // No 'COFO' is stored in a fresh catalog, yet the client gets 'CALO' as an empty array rather
  // than no key.
  EXPECT_EQ("", bytesOf(pack, "CALO"_4cc));

  CInterfacePtr<IPack> records, categories, statistics;
  ASSERT_EQ(1, database->getLayoutProperties("AssetRecords", &records));
  ASSERT_EQ(1, database->getLayoutProperties("Categories", &categories));
  ASSERT_EQ(1, database->getStatisticsPack(&statistics));
  EXPECT_EQ(1, isSameListPack(records, packOf(pack, "ReFL"_4cc)));
  EXPECT_EQ(1, isSameListPack(categories, packOf(pack, "CaFL"_4cc)));
  EXPECT_EQ(stringOf(statistics, "FVer"_4cc), stringOf(packOf(pack, "Stat"_4cc), "FVer"_4cc));
}

TEST_F(VleDatabasePropertiesPackTest, StoredSettingsComeBackUnderTheClientsKeysInOrder) {
  storeProperties([](IPack* properties) {
    properties->putPack("Desc"_4cc, textPack(0, "photos of the spring fair"));
    properties->putPack("DiNm"_4cc, textPack(0, "Fair"));
    properties->putLong("COUS"_4cc, 3);
    // Stored as a bool but read back below as a long, like 'UKWN', which becomes the long 'KCUn'.
    // The two sides differ in type as well as in key.
    properties->putBool("DAAC"_4cc, 1);
    properties->putBool("UKWN"_4cc, 1);
    putBytes(properties, "COFO"_4cc, "/srv/assets");
    properties->putPack("MSTR"_4cc, textPack("Path"_4cc, "/srv/master"));
    properties->putPack("Mirr"_4cc, mirroringSettings("mirror.example", nullptr));
  });
  CInterfacePtr<IPack> pack = read();
  ASSERT_TRUE(pack);
  // The location stands between the stored names and the stored settings, so the pack follows an
  // order of its own and not the order of the puts above.
  EXPECT_EQ((std::vector<std::string>{"CNam", "Desc", "DiNm", "CLoc", "CALS", "DAAC", "KCUn", "CALO", "MSTR", "Mirr",
                                      "UsJn", "ReFL", "CaFL", "Stat"}),
            keysOf(pack));
  EXPECT_EQ("photos of the spring fair", stringOf(packOf(pack, "Desc"_4cc), 0));
  EXPECT_EQ("Fair", stringOf(packOf(pack, "DiNm"_4cc), 0));
  EXPECT_EQ(3, longOf(pack, "CALS"_4cc));
  EXPECT_EQ(1, longOf(pack, "DAAC"_4cc));
  EXPECT_EQ(1, longOf(pack, "KCUn"_4cc));
  EXPECT_EQ("/srv/assets", bytesOf(pack, "CALO"_4cc));
  EXPECT_EQ("/srv/master", stringOf(packOf(pack, "MSTR"_4cc), "Path"_4cc));
  EXPECT_EQ(1, isSameRecordPack(mirroringSettings("mirror.example", nullptr), packOf(pack, "Mirr"_4cc)));
}

// Every client that may read the properties would otherwise learn the
// mirror's password; the stored settings keep it.
TEST_F(VleDatabasePropertiesPackTest, TheMirrorsPasswordIsNotHandedOut) {
  storeProperties([](IPack* properties) {
    properties->putPack("Mirr"_4cc, mirroringSettings("mirror.example", "secret"));
  });
  CInterfacePtr<IPack> configuration = packOf(packOf(read(), "Mirr"_4cc), "MCnf"_4cc);
  ASSERT_TRUE(configuration);
  EXPECT_FALSE(hasKey(configuration, "Pass"_4cc));
  EXPECT_EQ("mirror.example", stringOf(configuration, "Host"_4cc));
  // Checked after the read, to show that the password was removed from what is handed out and not
  // from the stored settings.
  EXPECT_EQ("secret", stringOf(packOf(packOf(stored(), "Mirr"_4cc), "MCnf"_4cc), "Pass"_4cc));
}

TEST_F(VleDatabasePropertiesPackTest, ReadingNeedsAnOutput) {
  EXPECT_EQ(0, database->getDatabaseProperties(nullptr));
  EXPECT_EQ(unsigned(kdbeErrBadArgument), takeError());
}

// ---- Writing

TEST_F(VleDatabasePropertiesPackTest, WritingBackWhatWasReadKeepsTheStoredPassword) {
  storeProperties([](IPack* properties) {
    properties->putPack("Mirr"_4cc, mirroringSettings("mirror.example", "secret"));
  });
  // The pack just read has 'Mirr' without 'Pass', and no session is open, so the mirroring
  // settings are applied. The write has to fill in "secret" from the stored settings before it
  // replaces them, or the round trip would lose it.
  ASSERT_EQ(1, write(read())) << lastError;
  EXPECT_EQ(1, isSameRecordPack(mirroringSettings("mirror.example", "secret"), packOf(stored(), "Mirr"_4cc)));
  EXPECT_EQ(1, listener.stores) << "the pack read carries 'UsJn', so the properties are stored";
}

// A configuration without a password keeps the stored one even when the
// rest of it changes; a configuration with one replaces it.
TEST_F(VleDatabasePropertiesPackTest, AnEditedConfigurationKeepsOrReplacesThePassword) {
  struct tCase {
    const char* password;
    const char* storedPassword;
  };
  // Both rounds change the host from "mirror.example" to "other.example". With no password given
  // the result is the new host with "secret"; with "changed" given it is the new host with
  // "changed".
  const tCase cases[] = {{nullptr, "secret"}, {"changed", "changed"}};
  for (const tCase& one : cases) {
    SCOPED_TRACE(one.storedPassword);
    // Stored anew in each round, since the round before has replaced both host and password.
    storeProperties([](IPack* properties) {
      properties->putPack("Mirr"_4cc, mirroringSettings("mirror.example", "secret"));
    });
    CInterfacePtr<IPack> pack = recPack();
    pack->putPack("Mirr"_4cc, mirroringSettings("other.example", one.password));
    ASSERT_EQ(1, write(pack)) << lastError;
    EXPECT_EQ(1, isSameRecordPack(mirroringSettings("other.example", one.storedPassword),
                                  packOf(stored(), "Mirr"_4cc)));
  }
}

// Without its permission a guarded key of the pack is ignored and the rest
// of the pack applied; with it, the key is stored under its own name.
TEST_F(VleDatabasePropertiesPackTest, GuardedKeysNeedTheirPermission) {
  storeProperties([](IPack* properties) {
    properties->putPack("Mirr"_4cc, mirroringSettings("mirror.example", nullptr));
  });
  // One pack serves all three writes below, so the differences between their results come from the
  // permissions alone.
  CInterfacePtr<IPack> pack = recPack();
  pack->putLong("CALS"_4cc, 5);
  pack->putLong("DAAC"_4cc, 1);
  putBytes(pack, "CALO"_4cc, "/srv/new");
  pack->putPack("MSTR"_4cc, textPack("Path"_4cc, "/srv/master"));
  pack->putPack("Mirr"_4cc, mirroringSettings("other.example", nullptr));
  pack->putLong("KCUn"_4cc, 1);

  SessionScope session(&user);
  // The write succeeds although the user may not change most of the pack: guarded keys are passed
  // over without an error.
  ASSERT_EQ(1, write(pack)) << lastError;
  CInterfacePtr<IPack> properties = stored();
  EXPECT_EQ(1, boolOf(properties, "UKWN"_4cc)) << "the unguarded rest is applied";
  // The stored names of the four settings sent as 'CALS', 'DAAC', 'CALO' and 'MSTR'. None was
  // stored before, so an ignored key has to stay absent.
  for (unsigned key : {"COUS"_4cc, "DAAC"_4cc, "COFO"_4cc, "MSTR"_4cc}) EXPECT_FALSE(hasKey(properties, key)) << key;
  EXPECT_EQ("mirror.example", stringOf(packOf(packOf(properties, "Mirr"_4cc), "MCnf"_4cc), "Host"_4cc));

  // This permission opens the four keys above but not 'Mirr', so the host checked last is still
  // the old one.
  context.catalogPermissions = {"$ModifyCentralAssetLocation"};
  ASSERT_EQ(1, write(pack)) << lastError;
  properties = stored();
  EXPECT_EQ(5, longOf(properties, "COUS"_4cc));
  EXPECT_EQ(1, boolOf(properties, "DAAC"_4cc));
  EXPECT_EQ("/srv/new", bytesOf(properties, "COFO"_4cc));
  EXPECT_EQ("/srv/master", stringOf(packOf(properties, "MSTR"_4cc), "Path"_4cc));
  EXPECT_EQ("mirror.example", stringOf(packOf(packOf(properties, "Mirr"_4cc), "MCnf"_4cc), "Host"_4cc));

  // The assignment replaces the earlier permission instead of adding to it, so mirroring is shown
  // to need this one and no other.
  context.catalogPermissions = {"$ManageCatalogMirroring"};
  ASSERT_EQ(1, write(pack)) << lastError;
  EXPECT_EQ("other.example", stringOf(packOf(packOf(stored(), "Mirr"_4cc), "MCnf"_4cc), "Host"_4cc));
}

// For a user who may change them, a guarded key missing from the pack means removal, not "leave as
// it is". A pack with just 'CALS' therefore drops the folder, the master and the mirroring
// settings, and a client that wants to keep them has to send them along.
TEST_F(VleDatabasePropertiesPackTest, MissingOrEmptyGuardedKeysRemoveWhatIsStored) {
  struct tCase {
    const char* label;
    bool emptyFolder;
  };
  const tCase cases[] = {{"missing", false}, {"empty folder", true}};
  for (const tCase& one : cases) {
    SCOPED_TRACE(one.label);
    storeProperties([](IPack* properties) {
      putBytes(properties, "COFO"_4cc, "/srv/assets");
      properties->putPack("MSTR"_4cc, textPack("Path"_4cc, "/srv/master"));
      properties->putPack("Mirr"_4cc, mirroringSettings("mirror.example", nullptr));
    });
    CInterfacePtr<IPack> pack = recPack();
    pack->putLong("CALS"_4cc, 1);
    // An empty folder counts as no folder: 'COFO' is removed rather than stored with zero bytes.
    if (one.emptyFolder) putBytes(pack, "CALO"_4cc, "");
    ASSERT_EQ(1, write(pack)) << lastError;
    CInterfacePtr<IPack> properties = stored();
    EXPECT_FALSE(hasKey(properties, "COFO"_4cc));
    EXPECT_FALSE(hasKey(properties, "MSTR"_4cc));
    EXPECT_FALSE(hasKey(properties, "Mirr"_4cc));
  }
}

// A description is stored when it differs from the stored one: reporting
// success for a new description that was never stored would lose it.
TEST_F(VleDatabasePropertiesPackTest, DescriptionsAreStoredWhenTheyChange) {
  storeProperties([](IPack* properties) { properties->putPack("Desc"_4cc, textPack(0, "old")); });
  // This user has no permissions, so the guarded keys missing from the packs below are left alone.
  // The count of stores then depends on the descriptions only.
  SessionScope session(&user);
  CInterfacePtr<IPack> same = recPack();
  same->putPack("Desc"_4cc, textPack(0, "old"));
  ASSERT_EQ(1, write(same)) << lastError;
  EXPECT_EQ(0, listener.stores);

  CInterfacePtr<IPack> changed = recPack();
  changed->putPack("Desc"_4cc, textPack(0, "new"));
  changed->putPack("DiNm"_4cc, textPack(0, "Shown"));
  ASSERT_EQ(1, write(changed)) << lastError;
  // Two texts change in this write but the properties are stored once, and the earlier write with
  // the same text added nothing to the count.
  EXPECT_EQ(1, listener.stores);
  EXPECT_EQ("new", stringOf(packOf(stored(), "Desc"_4cc), 0));
  EXPECT_EQ("Shown", stringOf(packOf(stored(), "DiNm"_4cc), 0));
}

// A user without the permissions that guard some keys: the name alone
// changes no catalog properties.
TEST_F(VleDatabasePropertiesPackTest, OnlyANewNonEmptyNameRenames) {
  const std::string before = name();
  SessionScope session(&user);
  struct tCase {
    std::string name;
    std::vector<std::string> events;
  };
  // An empty name and the current name are accepted without an event. "Spring fair" differs from
  // the current name and gives exactly one event with the new text.
  const tCase cases[] = {{"", {}}, {before, {}}, {"Spring fair", {"Spring fair"}}};
  for (const tCase& one : cases) {
    SCOPED_TRACE(one.name);
    // The names pile up over the rounds, so they are cleared for each comparison.
    listener.names.clear();
    CInterfacePtr<IPack> pack = recPack();
    pack->putString("CNam"_4cc, one.name.c_str());
    ASSERT_EQ(1, write(pack)) << lastError;
    EXPECT_EQ(one.events, listener.names);
  }
  EXPECT_EQ("Spring fair", name());
  EXPECT_EQ(0, listener.stores);
}

TEST_F(VleDatabasePropertiesPackTest, UniqueNamesAndJournalingAreStored) {
  // On comes first so that the second round has something to switch off. Off is stored as a 0 and
  // not by removing the key, since reading a missing key would fail the checks below.
  for (int on : {1, 0}) {
    SCOPED_TRACE(on);
    CInterfacePtr<IPack> pack = recPack();
    pack->putLong("KCUn"_4cc, on);
    pack->putLong("UsJn"_4cc, on);
    ASSERT_EQ(1, write(pack)) << lastError;
    CInterfacePtr<IPack> properties = stored();
    // The client's long 'KCUn' is stored as the bool 'UKWN', while 'UsJn' keeps both its key and
    // its type.
    EXPECT_EQ(on, boolOf(properties, "UKWN"_4cc));
    EXPECT_EQ(on, longOf(properties, "UsJn"_4cc));
    CInterfacePtr<IPack> again = read();
    EXPECT_EQ(on, longOf(again, "UsJn"_4cc)) << "the file journals as told";
    EXPECT_EQ(on, longOf(again, "KCUn"_4cc));
  }
}

TEST_F(VleDatabasePropertiesPackTest, AReadOnlyCatalogChangesNothing) {
  const std::string before = name();
  ASSERT_EQ(1, database->setReadOnly()) << takeError();
  CInterfacePtr<IPack> pack = recPack();
  pack->putString("CNam"_4cc, "Spring fair");
  pack->putLong("KCUn"_4cc, 1);
  EXPECT_EQ(0, write(pack));
  EXPECT_EQ(unsigned(kdbeErrReadOnly), lastError);
  // A rename is applied early and stays when a later step fails, so the refusal alone does not
  // prove that the name was left as it was.
  EXPECT_EQ(before, name());
  EXPECT_EQ(0, listener.stores);
}

TEST_F(VleDatabasePropertiesPackTest, WritingNeedsAPack) {
  EXPECT_EQ(0, write(nullptr));
  EXPECT_EQ(unsigned(kdbeErrBadArgument), lastError);
}

// A user context whose next catalog-permission question first runs `pause`:
// a write asks it between reading the stored properties and storing them.
class PausingUserContext : public FakeUserContext {
 public:
  using FakeUserContext::FakeUserContext;
  tResultCode hasPermission(const CXString& permission, const CXString& catalog, int* granted) override {
    // The hook is emptied before it is called, so it runs once even if the same write asks for
    // more permissions. A second run would assign to a std::thread that is still joinable, which
    // ends the program.
    if (pause) std::exchange(pause, nullptr)();
    return FakeUserContext::hasPermission(permission, catalog, granted);
  }
  using FakeUserContext::hasPermission;

  std::function<void()> pause;
};

// A second writer given the chance to store while a first one is between
// its read and its store either waits for it or is read by it: both
// changes stay.
TEST_F(VleDatabasePropertiesPackTest, TwoConcurrentWritesOfDifferentKeysKeepBoth) {
  PausingUserContext pausing{kUser};
  FakeUserInfo pausingUser;
  pausingUser.setIUserContext(&pausing);
  std::thread other;
  std::atomic<bool> otherDone{false};
  int otherWritten = 0;
  // Runs inside the first write, on its own thread, at the moment that write asks for a
  // permission.
  pausing.pause = [&] {
    other = std::thread([&] {
      CInterfacePtr<IPack> pack = recPack();
      pack->putLong("KCUn"_4cc, 1);
      // Calls the database directly instead of write(), which would set `lastError` from two
      // threads at once.
      otherWritten = database->setDatabaseProperties(pack);
      otherDone = true;
    });
    // The wait has to end by itself: if the second write is blocked until the first one finishes,
    // `otherDone` cannot become true while this hook holds the first one up. After 30 rounds of 10
    // ms the first write goes on and lets the other through.
    for (int waited = 0; !otherDone && waited < 300; waited += 10) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  };
  {
    SessionScope session(&pausingUser);
    CInterfacePtr<IPack> pack = recPack();
    pack->putPack("Desc"_4cc, textPack(0, "mine"));
    // An expectation and not an assertion, because returning here would destroy a joinable thread
    // and end the program before join().
    EXPECT_EQ(1, write(pack)) << lastError;
  }
  // The thread exists only if the write asked its permission question. Without that the two writes
  // never overlapped and the rest would prove nothing.
  ASSERT_TRUE(other.joinable());
  // Joining comes before `otherWritten` is read: it is a plain int, and the join makes the other
  // thread's value visible here.
  other.join();
  EXPECT_EQ(1, otherWritten);
  CInterfacePtr<IPack> properties = stored();
  EXPECT_EQ("mine", stringOf(packOf(properties, "Desc"_4cc), 0));
  EXPECT_TRUE(hasKey(properties, "UKWN"_4cc));
}

// A failing step ends the write: what was applied before it stays, and the
// catalog properties are not stored.
TEST_F(VleDatabasePropertiesPackTest, AFailingStepStoresNoProperties) {
  CInterfacePtr<IPack> nameless = recPack();
  nameless->putLong("FTyp"_4cc, 2);
  nameless->putPack("FNam"_4cc, textPack(0, ""));
  // Marked as modified, so the write tries to apply this definition; its empty name is what makes
  // it fail.
  nameless->putLong("ISMD"_4cc, 1);
  CInterfacePtr<IPack> failingLayout;
  ASSERT_EQ(1, database->getLayoutProperties("AssetRecords", &failingLayout));
  // Appended to the catalog's real layout, so the failure comes from the one bad definition and
  // not from an incomplete list.
  failingLayout->appendPack(nameless);
  CInterfacePtr<IPack> textConfiguration = recPack();
  // 'Mirr' itself is a pack as expected. The wrong type sits one level down, where a nested pack
  // belongs and a string is found.
  textConfiguration->putString("MCnf"_4cc, "Host=mirror.example");
  struct tCase {
    const char* label;
    unsigned key;
    IPack* item;
  };
  // A null item stands for the string "yes" under a key that should hold a pack ('CaFL') or a
  // number ('UsJn').
  const tCase cases[] = {{"a layout that fails", "ReFL"_4cc, failingLayout},
                         {"a layout of another type", "CaFL"_4cc, nullptr},
                         {"a configuration of another type", "Mirr"_4cc, textConfiguration},
                         {"journaling of another type", "UsJn"_4cc, nullptr}};
  for (const tCase& one : cases) {
    SCOPED_TRACE(one.label);
    CInterfacePtr<IPack> pack = recPack();
    // The label doubles as the new name, so each round renames to a different text and a name left
    // by the round before cannot pass the check.
    pack->putString("CNam"_4cc, one.label);
    // A valid setting that would be stored as 'UKWN' if the write got that far. Its absence below
    // shows that the store never happened.
    pack->putLong("KCUn"_4cc, 1);
    if (one.item) {
      pack->putPack(one.key, one.item);
    } else {
      pack->putString(one.key, "yes");
    }
    EXPECT_EQ(0, write(pack));
    EXPECT_NE(0u, lastError);
    EXPECT_EQ(one.label, name()) << "the rename before the failure stays";
    EXPECT_FALSE(hasKey(stored(), "UKWN"_4cc));
    EXPECT_EQ(0, listener.stores);
  }
}

// 'LUAF' applies every definition of both layouts, marked modified or not.
TEST_F(VleDatabasePropertiesPackTest, ModifyAllAppliesUnmarkedDefinitionsOfBothLayouts) {
  CInterfacePtr<IPack> pack = read();
  ASSERT_TRUE(pack);
  for (unsigned key : {"ReFL"_4cc, "CaFL"_4cc}) {
    CInterfacePtr<IPack> layout = packOf(pack, key), unmarked = recPack();
    unmarked->putLong("FTyp"_4cc, 2);
    unmarked->putPack("FNam"_4cc, textPack(0, "Count"));
    unmarked->putLong("ISMD"_4cc, 0);
    layout->appendPack(unmarked);
    // The extended layout is put back under its key, so the test does not depend on whether
    // getPack() gave out a copy.
    pack->putPack(key, layout);
  }
  // Gives 1 when the table has a field named "Count" and 0 when it has none; a missing field is
  // not an error of the call.
  auto counted = [&](const char* table) {
    unsigned id = 0;
    int found = 0;
    EXPECT_EQ(1, database->findFieldByName(table, "Count", &id, &found)) << takeError();
    return found;
  };
  // Without 'LUAF' the definitions marked as unmodified are passed over, and the write still
  // succeeds.
  ASSERT_EQ(1, write(pack)) << lastError;
  EXPECT_EQ(0, counted("AssetRecords"));
  EXPECT_EQ(0, counted("Categories"));
  // The same pack is written again with just this flag added, so the flag alone explains why both
  // tables now have the field.
  pack->putBool("LUAF"_4cc, 1);
  ASSERT_EQ(1, write(pack)) << lastError;
  EXPECT_EQ(1, counted("AssetRecords"));
  EXPECT_EQ(1, counted("Categories"));
}

TEST_F(VleDatabasePropertiesPackTest, TheThreadsProgressShowsTheSettingsCaption) {
  TestProgress progress;
  ASSERT_EQ(1, uscSetCurrentProgress(&progress));
  CInterfacePtr<IPack> pack = recPack();
  pack->putLong("KCUn"_4cc, 1);
  const int written = write(pack);
  // Taken off before any assertion can leave the test: `progress` is a local, and the thread would
  // otherwise keep a pointer to it.
  uscSetCurrentProgress(nullptr);
  ASSERT_EQ(1, written) << lastError;
  EXPECT_EQ(utf8Of(dbeModuleString(kdbeStrChangingCatalogSettings)), progress.caption);
  // Keeps the comparison above from passing with two empty texts.
  EXPECT_NE("", progress.caption);
  EXPECT_EQ(0, progress.cancelable);
}

TEST_F(VleDatabasePropertiesPackTest, EveryKindButZeroIsTheDatabaseProperties) {
  CInterfacePtr<IDatabase> object = interfaceOf<IDatabase>(database.get(), IID_IDatabase);
  CInterfacePtr<IPack> raw, pack;
  // Kind 0 gives a pack without the client's keys, while kind 1 gives the one with name and
  // layouts. Writing with kind 2 renames the catalog, so the kinds 1 and 2 are not told apart.
  ASSERT_EQ(kcomSuccess, object->getProperties(0, &raw)) << takeError();
  EXPECT_FALSE(hasKey(raw, "CNam"_4cc));
  ASSERT_EQ(kcomSuccess, object->getProperties(1, &pack)) << takeError();
  EXPECT_TRUE(hasKey(pack, "CNam"_4cc));
  EXPECT_TRUE(hasKey(pack, "ReFL"_4cc));
  CInterfacePtr<IPack> renaming = recPack();
  renaming->putString("CNam"_4cc, "Spring fair");
  ASSERT_EQ(kcomSuccess, object->setProperties(2, renaming)) << takeError();
  EXPECT_EQ("Spring fair", name());
}

// ---- Mirroring transitions

// A catalog with a stored category tree, as a mirror's initial mirroring
// needs it.
class VleDatabasePropertiesMirroringTest : public VleDatabasePropertiesPackTest {
 protected:
  void SetUp() override {
    VleDatabasePropertiesPackTest::SetUp();
    addCategories(database.get(), {});
  }

  // A pack that asks for mirroring with the password "secret".
  static CInterfacePtr<IPack> mirroringOn() {
    CInterfacePtr<IPack> settings = mirroringSettings("mirror.example", "secret"), pack = recPack();
    // mirroringSettings() leaves mirroring off, so the 0 it put is replaced by 1 here before the
    // settings go into the pack.
    settings->putLong("UseM"_4cc, 1);
    pack->putPack("Mirr"_4cc, settings);
    return pack;
  }
  // The write's result; what the initial mirroring noted on the way (the
  // tables without records to send) is dropped.
  int switchOn() {
    const int written = write(mirroringOn());
    // Runs after write() has kept its own result in `lastError`, so a failed write can still be
    // reported by the caller.
    takeError();
    return written;
  }
  int mirrors() {
    _GUID id = {};
    return database->useMirroring(&id);
  }

  // take() hands over what was noted since the last call, so each check sees just the requests of
  // the write before it.
  CStartStopMirrorHandler handler;
};

TEST_F(VleDatabasePropertiesMirroringTest, WritingBackWhatWasReadStartsNoTransitionAndKeepsThePassword) {
  ASSERT_EQ(1, switchOn()) << lastError;
  ASSERT_EQ((std::vector<std::string>{"start 1", "prepared 1"}), handler.take());
  CInterfacePtr<IPack> pack = read();
  ASSERT_TRUE(pack);
  EXPECT_FALSE(hasKey(packOf(packOf(pack, "Mirr"_4cc), "MCnf"_4cc), "Pass"_4cc));

  // The pack still asks for mirroring but lacks the password. Once the stored one is filled in,
  // the settings equal those already in use, so there is nothing to start or stop.
  ASSERT_EQ(1, write(pack)) << lastError;
  EXPECT_TRUE(handler.take().empty());
  EXPECT_EQ(1, mirrors());
  EXPECT_EQ("secret", stringOf(packOf(packOf(stored(), "Mirr"_4cc), "MCnf"_4cc), "Pass"_4cc));
}

TEST_F(VleDatabasePropertiesMirroringTest, OnlyAUserWhoManagesMirroringStartsOrStopsIt) {
  SessionScope session(&user);
  // Succeeds without effect: the guarded 'Mirr' is ignored, so neither a transition starts nor are
  // settings stored.
  ASSERT_EQ(1, switchOn()) << lastError;
  EXPECT_TRUE(handler.take().empty());
  EXPECT_EQ(0, mirrors());
  EXPECT_FALSE(hasKey(stored(), "Mirr"_4cc));

  context.catalogPermissions = {"$ManageCatalogMirroring"};
  ASSERT_EQ(1, switchOn()) << lastError;
  EXPECT_EQ((std::vector<std::string>{"start 1", "prepared 1"}), handler.take());
  EXPECT_EQ(1, mirrors());

  // Read while mirroring is on, so this pack differs from the stored settings just in 'UseM'. It
  // is written twice, first without the permission and then with it.
  CInterfacePtr<IPack> off = read();
  CInterfacePtr<IPack> settings = packOf(off, "Mirr"_4cc);
  settings->putLong("UseM"_4cc, 0);
  off->putPack("Mirr"_4cc, settings);
  context.catalogPermissions.clear();
  ASSERT_EQ(1, write(off)) << lastError;
  EXPECT_TRUE(handler.take().empty());
  EXPECT_EQ(1, mirrors());

  context.catalogPermissions = {"$ManageCatalogMirroring"};
  ASSERT_EQ(1, write(off)) << lastError;
  // Stopping makes a single request, where starting made two: "start 1" and then "prepared 1".
  EXPECT_EQ(std::vector<std::string>{"stop 1"}, handler.take());
  EXPECT_EQ(0, mirrors());
}

}  // namespace
