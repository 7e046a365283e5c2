// Named-record stores (CommonNamedRecords.h, NamedRecords.h) on real
// catalogs: records survive a reopen; loading keeps the first record of a
// name and deletes what it cannot keep, reporting damage outside repair;
// unknown names are damage; unique names.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "database/DatabaseTestSupport.h"
#include "schema/NamedRecords.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"

namespace {

constexpr u32 kValueKey = "Valu"_4cc;

// A record pack named `name` (none when null) holding `value`.
CInterfacePtr<IPack> namedPack(const char* name, int value) {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
  if (name) {
    EXPECT_EQ(kcomSuccess, pack->putString(kNamedRecordNameKey, name));
  }
  EXPECT_EQ(kcomSuccess, pack->putLong(kValueKey, value));
  return pack;
}

int valueOf(CCommonNamedRecords& store, const char* name) {
  CInterfacePtr<IPack> pack;
  int value = -1;
  EXPECT_EQ(1, store.getRecordCopy(name, &pack)) << takeError();
  if (pack) {
    EXPECT_EQ(kcomSuccess, pack->getLong(kValueKey, &value));
  }
  return value;
}

std::vector<std::string> namesOf(CCommonNamedRecords& store) {
  int count = 0;
  EXPECT_EQ(1, store.countRecords(&count));
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    CXString name;
    EXPECT_EQ(1, store.getIndName(i, &name));
    names.push_back(name.getCharBuf());
  }
  return names;
}

class NamedRecordsTest : public CatalogTest {
 protected:
  // A record file made directly, holding `packs` under IDs 1, 2, ...
  int writeRecordFile(const std::vector<CInterfacePtr<IPack>>& packs) {
    int lf = 0;
    CInterfacePtr<IRecordFile> file = recordFile(&lf);
    for (size_t i = 0; i < packs.size(); ++i) EXPECT_EQ(kcomSuccess, file->addRecord(int(i + 1), packs[i]));
    return lf;
  }

  int storedCount(int lf) {
    int count = -1;
    EXPECT_EQ(kcomSuccess, recordFile(&lf)->countRecords(&count));
    return count;
  }
};

TEST_F(NamedRecordsTest, RecordsSurviveReopen) {
  {
    CNamedRecords store;
    ASSERT_EQ(1, store.create(0, physicalFile())) << takeError();
    EXPECT_EQ(1, store.isLoaded());
    for (const char* name : {"Gamma", "Alpha", "Beta"}) {
      ASSERT_EQ(1, store.addRecord(name, namedPack(name, 1))) << takeError();
    }
    ASSERT_EQ(1, store.updateRecord("Beta", namedPack("Beta", 2))) << takeError();
    ASSERT_EQ(1, store.deleteRecord("Gamma")) << takeError();
  }
  reopen();
  CNamedRecords store;
  ASSERT_EQ(1, store.load(1, physicalFile(), nullptr)) << takeError();
  EXPECT_EQ((std::vector<std::string>{"Alpha", "Beta"}), namesOf(store));
  EXPECT_EQ(1, valueOf(store, "Alpha"));
  EXPECT_EQ(2, valueOf(store, "Beta"));
  EXPECT_EQ(0, store.hasEntry("Gamma"));
  EXPECT_EQ(0, database.reports);

  // A copy is the caller's: changing it changes nothing stored.
  CInterfacePtr<IPack> copy;
  ASSERT_EQ(1, store.getRecordCopy("Alpha", &copy));
  ASSERT_EQ(kcomSuccess, copy->putLong(kValueKey, 9));
  EXPECT_EQ(1, valueOf(store, "Alpha"));
}

TEST_F(NamedRecordsTest, DeferredLoadLeavesTheStoreEmpty) {
  const int lf = writeRecordFile({namedPack("Prefs", 1)});
  CNamedRecords store;
  int defer = 1;
  ASSERT_EQ(1, store.load(lf, physicalFile(), &defer)) << takeError();
  EXPECT_EQ(0, store.isLoaded());
  EXPECT_EQ(0, store.hasEntry("Prefs"));
  ASSERT_EQ(1, store.loadRecords(0)) << takeError();
  EXPECT_EQ(1, valueOf(store, "Prefs"));
  ASSERT_EQ(1, store.unloadRecords());
  EXPECT_EQ(0, store.isLoaded());
  EXPECT_EQ(0, store.hasEntry("Prefs"));
}

// Loading in normal and in repair mode.
class NamedRecordsLoadTest : public NamedRecordsTest, public testing::WithParamInterface<bool> {};

TEST_P(NamedRecordsLoadTest, KeepsTheFirstOfANameAndDeletesWhatItCannotKeep) {
  const bool repairing = GetParam();
  const int lf = writeRecordFile(
      {namedPack("Prefs", 1), namedPack("Prefs", 2), namedPack(nullptr, 3), namedPack("Categories", 4)});
  CNamedRecords store;
  int defer = repairing ? 1 : 0;
  ASSERT_EQ(1, store.load(lf, physicalFile(), &defer)) << takeError();
  if (repairing) {
    ASSERT_EQ(1, store.repair()) << takeError();
  }
  EXPECT_EQ((std::vector<std::string>{"Categories", "Prefs"}), namesOf(store));
  EXPECT_EQ(1, valueOf(store, "Prefs"));
  EXPECT_EQ(2, storedCount(lf));
  EXPECT_EQ(repairing ? 0 : 2, database.reports);
}

INSTANTIATE_TEST_SUITE_P(Modes, NamedRecordsLoadTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Repair" : "Load"; });

TEST_F(NamedRecordsTest, UnknownNamesAreDamage) {
  CNamedRecords store;
  ASSERT_EQ(1, store.create(0, physicalFile())) << takeError();
  ASSERT_EQ(1, store.addRecord("Prefs", namedPack("Prefs", 1)));
  CInterfacePtr<IPack> pack;
  const std::function<int()> damaging[] = {
      [&] { return store.getRecordCopy("None", &pack); },
      [&] { return store.getRecordAndLock("None", &pack); },
      [&] { return store.addRecord("Prefs", namedPack("Prefs", 2)); },
      [&] { return store.updateRecord("None", namedPack("None", 2)); },
      [&] { return store.deleteRecord("None"); },
  };
  int reports = 0;
  for (const auto& call : damaging) {
    uerResetError();
    EXPECT_EQ(0, call());
    EXPECT_EQ(8003u, takeError());
    EXPECT_EQ(++reports, database.reports);
  }
  EXPECT_EQ(1, valueOf(store, "Prefs"));
  EXPECT_EQ((std::vector<std::string>{"Prefs"}), namesOf(store));

  // A silent read fails quietly.
  const CuerSilentScope silent;
  EXPECT_EQ(0, store.getRecordCopy("None", &pack));
  EXPECT_EQ(reports, database.reports);
}

TEST(NamedRecordsNamesTest, UniqueNames) {
  const std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
  const std::string first31 = "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDE";
  std::vector<std::string> tables = {"TABLE"};
  for (int i = 1; i <= 9; ++i) tables.push_back("TABLE" + std::to_string(i));
  struct tCase {
    std::string base;
    std::vector<std::string> taken;
    std::string expected;
  } cases[] = {
      {"9 lives", {}, "TXLIVES"},
      {"9 lives", {"TXLIVES"}, "TXLIVES1"},
      {"", {}, "TABLE"},
      {"Table", tables, "TABLE10"},
      {"\xC3\x84pfel-Baum", {}, "APFELXBAUM"},
      {forty, {}, first31},
      {forty, {first31}, first31.substr(0, 30) + "1"},
  };
  for (const tCase& c : cases) {
    CNamedRecords store;
    int id = 0;
    for (const std::string& name : c.taken) {
      ++id;
      ASSERT_EQ(1, store.putRecord(name.c_str(), id, namedPack(name.c_str(), id)));
    }
    CXString unique;
    ASSERT_EQ(1, store.makeUniqueName(c.base.c_str(), &unique));
    EXPECT_STREQ(c.expected.c_str(), unique.getCharBuf()) << c.base;
  }
}

}  // namespace
