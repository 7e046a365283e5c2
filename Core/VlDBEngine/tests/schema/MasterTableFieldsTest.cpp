// The master table's field and index operations (DBMasterTable.h) on real
// catalogs with the installed locale files and the base library's field
// names: the special fields with and without their overrides, the index
// flags adjusted to string-enumeration fields, the pack of all fields,
// lookups by name and the formula fields with their caches (emptied by
// every change that alters them, and free of deadlocks between writers and
// readers), and the logical files of every defined index.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CInterfacePtr.h"
#include "CLocaleDescriptor.h"
#include "CPackUtils.h"
#include "FieldIdentifiers.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "database/DatabaseTestSupport.h"
#include "runtime/locLocaleFiles.h"
#include "uerErrors.h"
#include "uiuLanguage.h"

namespace {

// The three stored fields of a table made by addTable. They are created in this order and so take
// the indexes 0 to 2.
constexpr unsigned kTitle = "Gen0"_4cc;
constexpr unsigned kRating = "Gen1"_4cc;
constexpr unsigned kTaken = "Gen2"_4cc;
// The three special fields, which are present without being created. Their IDs lie at the top of
// the unsigned range, and they come after the stored fields in the index order.
constexpr unsigned kRecordID = 0xFFFFFFFE;
constexpr unsigned kCatalogName = 0xFFFFFFFB;
constexpr unsigned kCategories = 0xFFFFFFFF;
// Language numbers as the master table uses them. Language 0 is none of these: its name stands in
// when the language asked for has none.
constexpr unsigned kEnglish = 1;
constexpr unsigned kGerman = 2;
constexpr unsigned kFrench = 3;

// Takes the string by value, so the buffer stays valid while it is copied into the std::string.
std::string text(CXString value) { return value.getCharBuf(); }

// A record pack of names by language.
CInterfacePtr<IPack> namesPack(std::initializer_list<std::pair<unsigned, const char*>> names) {
  CInterfacePtr<IPack> pack = newRecordPack();
  for (const auto& [language, name] : names) EXPECT_EQ(kcomSuccess, pack->putString(language, name));
  return pack;
}

// Gives -1 when the key is missing, besides recording the failure, so the caller's comparison
// fails as well.
int getLong(IPack* pack, u32 key) {
  int value = -1;
  EXPECT_EQ(kcomSuccess, pack->getLong(key, &value)) << std::hex << key;
  return value;
}

class MasterTableFieldsTest : public MasterTableTest {
 protected:
  // The locale files have to be chosen and read before the languages can be used, and English is
  // made the default before the base fixture sets up the catalog. The tests rely on that default
  // for external names and name lookups.
  void SetUp() override {
    locUseFolder((std::string(VELMORA_SOURCE_DIR) + "/conf/locales").c_str());
    ASSERT_EQ(1, CLocaleDescriptor::initializeFromDisk());
    uiuSetModuleDefaultLanguage(int(kEnglish));
    MasterTableTest::SetUp();
  }
  // The catalog goes first, while the locales it uses are still loaded. The default language, the
  // descriptors and the folder are then put back, so the next test starts without this one's
  // settings.
  void TearDown() override {
    MasterTableTest::TearDown();
    uiuSetModuleDefaultLanguage(0);
    CLocaleDescriptor::exitModule();
    locUseFolder(nullptr);
  }

  // A record table with a text field, a string-enumeration field and a
  // date field.
  void addTable(const char* name) {
    ASSERT_EQ(1, master->createTableEntry(name, 1)) << takeError();
    ASSERT_EQ(1, master->createField(name, kTitle, "Title", tFieldType{0, ""})) << takeError();
    // Type 7 is a string enumeration and its qualifier names the value list. This field is the one
    // whose index flags the master table adjusts; the text field of type 0 keeps the flags it is
    // given.
    ASSERT_EQ(1, master->createField(name, kRating, "Rating", tFieldType{7, "Ratings"})) << takeError();
    ASSERT_EQ(1, master->createField(name, kTaken, "Taken", tFieldType{4, ""})) << takeError();
  }

  // Gives "ID" the external names {0 "Nummer", 1 "Number"} and "Catalog
  // Name" the language-0 name "Katalog", as overrides of the table.
  void addOverrides(const char* table) {
    // The two overrides differ on purpose: "ID" has a name for language 0 and for English,
    // "Catalog Name" for language 0 alone, and "Categories" gets none. The tests use this to tell
    // a name of the language asked for from one that stood in.
    ASSERT_EQ(1, master->setFieldAdditionalProperties(table, kRecordID, newRecordPack(),
                                                      namesPack({{0, "Nummer"}, {kEnglish, "Number"}})));
    ASSERT_EQ(1,
              master->setFieldAdditionalProperties(table, kCatalogName, newRecordPack(), namesPack({{0, "Katalog"}})));
  }

  unsigned flagsOf(const char* table, unsigned id) {
    unsigned flags = 0;
    EXPECT_EQ(1, master->getSimpleIndexing(table, id, &flags)) << takeError();
    return flags;
  }

  // Looks a name up and gives the field's ID, or 0 on a miss. The call has to succeed either way,
  // and ID and `found` have to agree. The odd starting values make an answer that was not written
  // fail: 0xDEAD is not 0, while -1 is not 1.
  unsigned lookUp(const char* table, const char* name) {
    unsigned id = 0xDEAD;
    int found = -1;
    EXPECT_EQ(1, master->findFieldByName(table, name, &id, &found));
    EXPECT_EQ(id != 0, found == 1) << name;
    return id;
  }

  // Fetches the stored record of a table by walking the records and the table names with one
  // index, which relies on both having the same order. Gives a null pointer when no table has the
  // name.
  CInterfacePtr<IPack> entryOf(const char* table) {
    unsigned count = 0;
    CInterfacePtr<IPack> entry;
    EXPECT_EQ(1, master->countRecords(&count));
    for (unsigned i = 0; i < count; ++i) {
      CXString name;
      EXPECT_EQ(1, master->getIndTableName(int(i), &name));
      if (text(name) == table) {
        EXPECT_EQ(1, master->getIndRecord(i, &entry));
      }
    }
    return entry;
  }
};

// ---- The fields a table shows

TEST_F(MasterTableFieldsTest, TablesShowTheirSpecialFieldsWithAndWithoutOverrides) {
  struct tCase {
    const char* table;
    bool overrides;
    // How many special fields countFields and getIndField show for this table, taken from the
    // front of `specials`. With the three stored fields that makes 6 fields for "AssetRecords", 5
    // for "Categories" and 4 for "Keywords".
    int shown;
  } cases[] = {{"AssetRecords", false, 3}, {"AssetRecords", true, 3}, {"Categories", false, 2},
               {"Categories", true, 2},    {"Keywords", false, 1},    {"Keywords", true, 1}};
  // The external names in English: the fallback names of the base
  // library's resources, or those of the overrides.
  struct tSpecial {
    unsigned id;
    const char* name;
    u32 type;
    unsigned indexing;
    const char* plain;
    const char* overridden;
    // The language that the overridden name belongs to. It is 0 for "Catalog Name", whose override
    // has no English name, and English for "Categories", which has no override at all.
    unsigned overriddenLanguage;
  } specials[] = {{kRecordID, "ID", 2, 1, "Record id", "Number", kEnglish},
                  {kCatalogName, "Catalog Name", 0, 11, "Catalog name", "Katalog", 0},
                  {kCategories, "Categories", 0, 3, "Categories", "Categories", kEnglish}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(std::string(c.table) + (c.overrides ? " with overrides" : ""));
    addTable(c.table);
    if (c.overrides) addOverrides(c.table);
    int count = 0;
    ASSERT_EQ(1, master->countFields(c.table, &count));
    EXPECT_EQ(3 + c.shown, count);
    // Runs one index too far on purpose: at `count` the call has to fail with error 8010.
    for (int index = 0; index <= count; ++index) {
      unsigned id = 0;
      CXString name;
      tFieldType type;
      if (index == count) {
        EXPECT_EQ(0, master->getIndField(c.table, index, &id, &name, &type));
        EXPECT_EQ(8010u, takeError());
        break;
      }
      ASSERT_EQ(1, master->getIndField(c.table, index, &id, &name, &type)) << index;
      // The same field asked for by its ID has to give the same name and type as by its index.
      CXString byID;
      tFieldType typeByID;
      ASSERT_EQ(1, master->getField(c.table, id, &byID, &typeByID));
      EXPECT_EQ(text(name), text(byID));
      EXPECT_EQ(type.type, typeByID.type);
      // Index 3 is the first past the stored fields, so index - 3 picks the special field: 3 is
      // "ID", 4 "Catalog Name" and 5 "Categories".
      if (index >= 3) {
        EXPECT_EQ(specials[index - 3].id, id);
        EXPECT_EQ(specials[index - 3].name, text(name));
        EXPECT_EQ(specials[index - 3].type, type.type);
      }
    }
    // All three special fields by index, in every table.
    for (int index = 3; index <= 6; ++index) {
      // `language` goes both ways: it carries the language wanted into the call and the language
      // of the returned name out of it. For the overridden "Catalog Name" it goes in as English
      // and comes back as 0.
      unsigned id = 0, indexing = 0, language = kEnglish;
      int hasGUID = 0;
      _GUID guid = {};
      tFieldType type;
      CXString name, externalName;
      CInterfacePtr<IPack> names, properties;
      const int result = master->getIndFieldProperties(c.table, index, &id, &hasGUID, &guid, &type, &indexing, &name,
                                                       &language, &externalName, &names, &properties);
      if (index == 6) {
        EXPECT_EQ(0, result);
        EXPECT_EQ(8010u, takeError());
        break;
      }
      ASSERT_EQ(1, result) << takeError();
      const tSpecial& s = specials[index - 3];
      EXPECT_EQ(s.id, id);
      EXPECT_EQ(1, hasGUID);
      EXPECT_EQ(s.name, text(name));
      EXPECT_EQ(s.type, type.type);
      EXPECT_EQ(s.indexing, indexing);
      EXPECT_EQ(c.overrides ? s.overridden : s.plain, text(externalName)) << s.name;
      EXPECT_EQ(c.overrides ? s.overriddenLanguage : kEnglish, language) << s.name;
      // Every installed language and language 0 has a name; the overrides'
      // names stay out of the properties.
      unsigned languages = 0;
      ASSERT_EQ(kcomSuccess, names->countItems(&languages));
      EXPECT_EQ(10u, languages);
      EXPECT_EQ(0, packHasKey(properties, "inFN"_4cc));
      // Without the optional out-parameters the call still succeeds.
      EXPECT_EQ(1, master->getIndFieldProperties(c.table, index, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                 nullptr, nullptr, nullptr, nullptr));
    }
    // The next case makes a table of the same name, so this one has to be gone, and its overrides
    // with it.
    ASSERT_EQ(1, master->removeTableEntry(c.table));
  }
}

TEST_F(MasterTableFieldsTest, SpecialFieldsStoreNothingAndRefuseIndexFiles) {
  addTable("Keywords");
  // The table's stored record before the changes, to be compared with the one after them.
  const CInterfacePtr<IPack> before = entryOf("Keywords");
  int has = 0;
  ASSERT_EQ(1, master->hasField("Keywords", kCatalogName, &has));
  EXPECT_EQ(1, has);
  // These four calls report success and yet change nothing, which the comparison of the two
  // records shows. A caller cannot tell from the result that a special field has ignored the
  // change.
  EXPECT_EQ(1, master->setExternalName("Keywords", kCatalogName, "Katalog", 0));
  EXPECT_EQ(1, master->setGlobalID("Keywords", kRecordID, g_fidCategories));
  EXPECT_EQ(1, master->setSimpleIndexing("Keywords", kRecordID, 7));
  EXPECT_EQ(1, master->setSimpleIndexFile("Keywords", kCatalogName, 2, 9));
  EXPECT_TRUE(isSameRecordPack(before, entryOf("Keywords")));

  // The special flags whatever the table holds.
  ASSERT_EQ(1, master->setSimpleIndexing("Keywords", kCategories, 1));
  EXPECT_EQ(11u, flagsOf("Keywords", kCatalogName));
  EXPECT_EQ(3u, flagsOf("Keywords", kCategories));

  // All four calls run while the array is being built, before any result is checked. The single
  // takeError after the loop therefore reads what they left together, not one code per call.
  const struct {
    const char* operation;
    int result;
  } refused[] = {
      {"setHaveValueFile ID", master->setHaveValueFile("Keywords", kRecordID, 1, 9)},
      {"setHaveValueFile Catalog Name", master->setHaveValueFile("Keywords", kCatalogName, 1, 9)},
      {"setSortIndexFile Categories", master->setSortIndexFile("Keywords", kCategories, 2, 9)},
      {"setSortIndexLanguages ID", master->setSortIndexLanguages("Keywords", kRecordID, nullptr, 0)},
  };
  for (const auto& r : refused) EXPECT_EQ(0, r.result) << r.operation;
  EXPECT_EQ(6u, takeError());

  _GUID guid = {};
  unsigned id = 0;
  int found = 0;
  // The global ID of a special field does not depend on a table, so even a table name that does
  // not exist gets an answer.
  ASSERT_EQ(1, master->getGlobalID("Nowhere", kCategories, &guid, &has));
  EXPECT_TRUE(guid == g_fidCategories);
  ASSERT_EQ(1, master->getByGlobalID("Keywords", g_fidCatalogName, &id, &found));
  EXPECT_EQ(kCatalogName, id);
  // A global ID that no field of this table carries fails with 8028. The null arguments stand for
  // the out-parameters the caller does not want.
  EXPECT_EQ(0, master->getFieldProperties("Keywords", g_fidUser, &id, nullptr, nullptr, nullptr, nullptr, nullptr,
                                          nullptr, nullptr));
  EXPECT_EQ(8028u, takeError());
  // A stored field takes an index file only once it has an entry in the index list. No indexing
  // was set for the title in this test, so the call fails with 8030 instead of being ignored as
  // for a special field.
  EXPECT_EQ(0, master->setSimpleIndexFile("Keywords", kTitle, 1, 9));
  EXPECT_EQ(8030u, takeError());
  // None of the refusals above counts as damage: the test database has received no report.
  EXPECT_EQ(0, database.reports);
}

TEST_F(MasterTableFieldsTest, AnExternalNameOfASpecialFieldIsFoundUnlessLanguageZeroStoodIn) {
  addTable("AssetRecords");
  addOverrides("AssetRecords");
  // The German name of "ID" is missing from its override, so "Nummer" of language 0 is given with
  // found 0; asked for as language 0, the same name is found. An override replaces the whole set
  // of names: "Catalog Name" has an English name without it, but here answers "Katalog" with found
  // 0.
  const struct {
    unsigned id;
    unsigned language;
    const char* name;
    int found;
  } cases[] = {{kRecordID, kEnglish, "Number", 1},
               {kRecordID, kGerman, "Nummer", 0},
               {kRecordID, 0, "Nummer", 1},
               {kCatalogName, kEnglish, "Katalog", 0},
               {kCategories, kFrench, "Categories", 1},
               {kCategories, 0, "Categories", 1}};
  for (const auto& c : cases) {
    CXString name;
    int found = -1;
    ASSERT_EQ(1, master->getExternalName("AssetRecords", c.id, c.language, &name, &found));
    EXPECT_EQ(c.name, text(name)) << c.id << " " << c.language;
    EXPECT_EQ(c.found, found) << c.id << " " << c.language;
  }
}

// ---- Properties

TEST_F(MasterTableFieldsTest, CategoriesCarryTheTableFlagsAndKeepTheirOverrideNames) {
  addTable("AssetRecords");
  auto flagsOfCategories = [&] {
    CInterfacePtr<IPack> properties;
    EXPECT_EQ(1, master->getFieldAdditionalProperties("AssetRecords", kCategories, &properties)) << takeError();
    return properties;
  };
  // The flags of "Categories" while the table has no global properties.
  EXPECT_EQ(0x455, getLong(flagsOfCategories(), "fFlg"_4cc));

  CInterfacePtr<IPack> global = newRecordPack();
  CInterfacePtr<IPack> links = namesPack({{1, "link"}});
  // Once the table has flags of its own, "Categories" takes them over with 0x400 added: 0x400 |
  // 0x12 = 0x412. The pack under 'fLnk' is passed on too.
  ASSERT_EQ(kcomSuccess, global->putLong("fFlg"_4cc, 0x12));
  ASSERT_EQ(kcomSuccess, global->putPack("fLnk"_4cc, links));
  ASSERT_EQ(1, master->setGlobalAdditionalProperties("AssetRecords", global));
  CInterfacePtr<IPack> properties = flagsOfCategories();
  EXPECT_EQ(0x412, getLong(properties, "fFlg"_4cc));
  EXPECT_EQ(1, packHasKey(properties, "fLnk"_4cc));
  EXPECT_EQ(0, packHasKey(properties, "fMtL"_4cc));
  // "ID" has its own flags, not the table's.
  CInterfacePtr<IPack> ofID;
  ASSERT_EQ(1, master->getFieldAdditionalProperties("AssetRecords", kRecordID, &ofID));
  EXPECT_EQ(0x400, getLong(ofID, "fFlg"_4cc));

  // An override with names; new properties without names keep them, and
  // the caller's pack receives them.
  CInterfacePtr<IPack> first = newRecordPack();
  ASSERT_EQ(kcomSuccess, first->putLong("fFlg"_4cc, 0x1));
  ASSERT_EQ(1, master->setFieldAdditionalProperties("AssetRecords", kCategories, first,
                                                    namesPack({{0, "Schlagworte"}, {kGerman, "Rubriken"}})));
  CInterfacePtr<IPack> second = newRecordPack();
  ASSERT_EQ(kcomSuccess, second->putLong("fFlg"_4cc, 0x2));
  ASSERT_EQ(1, master->setFieldAdditionalProperties("AssetRecords", kCategories, second));
  // The call writes into the pack it was given: the names kept from the earlier override are put
  // in under 'inFN'. Reading the properties back leaves that key out, as the check further down
  // shows.
  EXPECT_EQ(1, packHasKey(second, "inFN"_4cc));
  properties = flagsOfCategories();
  EXPECT_EQ(0x402, getLong(properties, "fFlg"_4cc));
  EXPECT_EQ(0, packHasKey(properties, "inFN"_4cc));
  CXString name;
  int found = 0;
  ASSERT_EQ(1, master->getExternalName("AssetRecords", kCategories, kGerman, &name, &found));
  EXPECT_EQ("Rubriken", text(name));
  // setFieldProperties passes the names on and ignores the rest.
  ASSERT_EQ(1, master->setFieldProperties("AssetRecords", kCategories, 0, "Other", kEnglish, "Other",
                                          namesPack({{kGerman, "Kategorien"}}), nullptr));
  ASSERT_EQ(1, master->getExternalName("AssetRecords", kCategories, kGerman, &name, &found));
  EXPECT_EQ("Kategorien", text(name));
  // The flags of the second override are still there, so replacing the names has left the
  // properties alone.
  EXPECT_EQ(0x402, getLong(flagsOfCategories(), "fFlg"_4cc));
}

TEST_F(MasterTableFieldsTest, StringEnumerationFieldsKeepOneKindOfIndex) {
  addTable("AssetRecords");
  // Each case asks for flags 3, that is, both kinds of index. The enumeration field keeps bit 2
  // when 'fVlI' is 7 and bit 1 when it is another value or missing; the title is a text field and
  // keeps 3 even with 'fVlI' 7.
  const struct {
    unsigned id;
    int interpretation;  // -1: no 'fVlI'
    unsigned stored;
  } cases[] = {{kRating, 7, 2}, {kRating, 3, 1}, {kRating, -1, 1}, {kTitle, 7, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " fVlI " + std::to_string(c.interpretation));
    CInterfacePtr<IPack> properties = newRecordPack();
    if (c.interpretation >= 0) {
      ASSERT_EQ(kcomSuccess, properties->putLong("fVlI"_4cc, c.interpretation));
    }
    // The properties have to be stored before the flags, because the flags are adjusted to the
    // 'fVlI' that the field has at that moment.
    ASSERT_EQ(1, master->setFieldAdditionalProperties("AssetRecords", c.id, properties)) << takeError();
    ASSERT_EQ(1, master->setSimpleIndexing("AssetRecords", c.id, 3)) << takeError();
    EXPECT_EQ(c.stored, flagsOf("AssetRecords", c.id));
    // Through setFieldProperties alike.
    ASSERT_EQ(1, master->setFieldProperties("AssetRecords", c.id, 3, "", 0, "", nullptr, nullptr));
    EXPECT_EQ(c.stored, flagsOf("AssetRecords", c.id));
  }
  // New properties adjust the flags already stored.
  ASSERT_EQ(1, master->setSimpleIndexing("AssetRecords", kRating, 3));
  EXPECT_EQ(1u, flagsOf("AssetRecords", kRating));
  CInterfacePtr<IPack> properties = newRecordPack();
  ASSERT_EQ(kcomSuccess, properties->putLong("fVlI"_4cc, 7));
  ASSERT_EQ(1, master->setFieldAdditionalProperties("AssetRecords", kRating, properties));
  // With 'fVlI' now 7 only bit 2 may stay, and the stored flags are just 1, so nothing is left: 1
  // & 2 = 0. Bit 2, dropped earlier, does not come back; the caller has to set the indexing again.
  EXPECT_EQ(0u, flagsOf("AssetRecords", kRating));
}

// The index flags, which the table's index files ask for at every change
// of a field and which are therefore kept for the whole table, follow each
// writer of the index list; every step reads them all before the next.
TEST_F(MasterTableFieldsTest, IndexFlagsFollowEveryWriterOfTheIndexList) {
  addTable("Keywords");
  // The steps build on one another, and each names the flags that both fields must have after it.
  // A write to one field is thus also checked for leaving the other alone. Recording a sort index
  // file for the title adds bit 1 to its flags: 6 | 1 = 7.
  const struct {
    const char* change;
    std::function<int()> write;
    unsigned title, taken;
  } steps[] = {
      {"nothing yet", [] { return 1; }, 0, 0},
      {"the title's indexing", [&] { return master->setSimpleIndexing("Keywords", kTitle, 6); }, 6, 0},
      {"another field's", [&] { return master->setSimpleIndexing("Keywords", kTaken, 1); }, 6, 1},
      {"a sort index file", [&] { return master->setSortIndexFile("Keywords", kTitle, kGerman, 40); }, 7, 1},
      {"field properties",
       [&] { return master->setFieldProperties("Keywords", kTaken, 0, "", 0, "", nullptr, nullptr); }, 7, 0},
      {"the title's dropped", [&] { return master->setSimpleIndexing("Keywords", kTitle, 0); }, 0, 0},
      {"the table made anew",
       [&] {
         // The title gets flags 2 just before the table is removed, so flags kept from the old
         // table would show up as 2 where 0 is expected. The chain stops at the first call that
         // fails and then gives 0.
         return master->setSimpleIndexing("Keywords", kTitle, 2) && master->removeTableEntry("Keywords") &&
                master->createTableEntry("Keywords", 1) &&
                master->createField("Keywords", kTitle, "Title", tFieldType{0, ""}) &&
                master->createField("Keywords", kTaken, "Taken", tFieldType{4, ""}) &&
                master->setSimpleIndexing("Keywords", kTaken, 1);
       },
       0, 1},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.change);
    ASSERT_EQ(1, step.write()) << takeError();
    EXPECT_EQ(step.title, flagsOf("Keywords", kTitle));
    EXPECT_EQ(step.taken, flagsOf("Keywords", kTaken));
  }
}

// The stored fields by index, from which a table's field definitions are
// rebuilt one index after the other, follow every change made between two
// reads, and reads of two tables in turn each answer from their own table.
TEST_F(MasterTableFieldsTest, FieldsByIndexFollowEveryChangeAndTheirOwnTable) {
  addTable("Keywords");
  addTable("Ratings");
  // Adds the stored field at `index` as "name/external name/flags"; false
  // past the stored fields. (A changed field moves to the end of the index
  // order, so the fields are compared as a set.)
  auto describe = [&](const char* table, int index, std::set<std::string>* listed) {
    // The external name is asked for in English. A field without one answers with its own name,
    // hence "Title/Title/0" in the expected lists.
    unsigned id = 0, indexing = 0, language = kEnglish;
    CXString name, externalName;
    EXPECT_EQ(1, master->getIndFieldProperties(table, index, &id, nullptr, nullptr, nullptr, &indexing, &name,
                                               &language, &externalName, nullptr, nullptr))
        << takeError();
    // The special fields come after the stored ones, so the first of them marks the end of the
    // stored fields.
    if (id == kRecordID || id == kCatalogName || id == kCategories) return false;
    listed->insert(text(name) + "/" + text(externalName) + "/" + std::to_string(indexing));
    return true;
  };
  // The set is sorted, so the joined text depends on the fields alone and not on their index
  // order.
  auto joined = [](const std::set<std::string>& fields) {
    std::string listed;
    for (const std::string& field : fields) listed += field + " ";
    return listed;
  };
  // The two tables read index by index in turn.
  auto both = [&] {
    std::set<std::string> keywords, ratings;
    bool more = true;
    for (int index = 0; more; ++index) {
      more = describe("Keywords", index, &keywords);
      // The call stands to the left of || so that it is made even when "Keywords" has more fields;
      // the other way round it would be skipped. The loop ends at index 3, after the three fields
      // of "Ratings". "Keywords" must therefore keep at least one stored field: with one, index 3
      // is its last special field, and with none it would be out of range.
      more = describe("Ratings", index, &ratings) || more;
    }
    return joined(keywords) + "| " + joined(ratings);
  };
  // Reads the one table straight through, without the other in between, so an answer kept from the
  // read before is used in a different way than in `both`.
  auto keywordsAlone = [&] {
    std::set<std::string> keywords;
    for (int index = 0; describe("Keywords", index, &keywords); ++index) {
    }
    return joined(keywords);
  };
  // No step changes "Ratings", so its part of the text stays the same throughout.
  const std::string ratings = "| Rating/Rating/0 Taken/Taken/0 Title/Title/0 ";
  const struct {
    const char* change;
    std::function<int()> write;
    std::string keywords;
  } steps[] = {
      {"nothing yet", [] { return 1; }, "Rating/Rating/0 Taken/Taken/0 Title/Title/0 "},
      {"an external name", [&] { return master->setExternalName("Keywords", kTitle, "Heading", kEnglish); },
       "Rating/Rating/0 Taken/Taken/0 Title/Heading/0 "},
      {"an index", [&] { return master->setSimpleIndexing("Keywords", kTaken, 1); },
       "Rating/Rating/0 Taken/Taken/1 Title/Heading/0 "},
      {"a field deleted", [&] { return master->deleteField("Keywords", kRating); }, "Taken/Taken/1 Title/Heading/0 "},
      {"a field made",
       [&] {
         return master->createField("Keywords", "Gen5"_4cc, "Later", tFieldType{0, ""});
       },
       "Later/Later/0 Taken/Taken/1 Title/Heading/0 "},
      {"the table made anew",
       [&] {
         return master->removeTableEntry("Keywords") && master->createTableEntry("Keywords", 1) &&
                master->createField("Keywords", kTaken, "Taken", tFieldType{4, ""});
       },
       "Taken/Taken/0 "},
  };
  // Each change comes after a read of the table it changes.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.change);
    ASSERT_EQ(1, step.write()) << takeError();
    // The alternating read comes first and its last answer is for "Ratings", so the read of
    // "Keywords" alone starts after a read of the other table.
    EXPECT_EQ(step.keywords + ratings, both());
    EXPECT_EQ(step.keywords, keywordsAlone());
  }
}

// An index pack without its flags fails the lookup of its own field only.
TEST_F(MasterTableFieldsTest, ABrokenIndexPackFailsOnlyItsOwnField) {
  addTable("Keywords");
  ASSERT_EQ(1, master->setSimpleIndexing("Keywords", kTitle, 6)) << takeError();
  // Makes an index list that the normal operations would not write: the title's good pack,
  // followed by a pack that names the field "Taken" but carries no flags.
  CInterfacePtr<IPack> entry = entryOf("Keywords"), list, broken = newRecordPack();
  ASSERT_TRUE(entry);
  ASSERT_EQ(kcomSuccess, entry->getPack("Ilis"_4cc, &list));
  ASSERT_EQ(kcomSuccess, broken->putLong("FiID"_4cc, int(kTaken)));
  ASSERT_EQ(kcomSuccess, list->appendPack(broken));
  ASSERT_EQ(kcomSuccess, entry->putPack("Ilis"_4cc, list));
  // The changed record is stored by removing the table and adding the whole record again under the
  // same name, which goes round the setters that would have written the flags.
  ASSERT_EQ(1, master->removeTableEntry("Keywords")) << takeError();
  ASSERT_EQ(1, master->addMasterRecord("Keywords", entry)) << takeError();

  // Three different answers from one list: the title's flags are read although a broken pack
  // follows, the rating has no pack and so has flags 0, and only the field with the broken pack
  // fails.
  EXPECT_EQ(6u, flagsOf("Keywords", kTitle));
  EXPECT_EQ(0u, flagsOf("Keywords", kRating));
  unsigned flags = 0;
  EXPECT_EQ(0, master->getSimpleIndexing("Keywords", kTaken, &flags));
  takeError();
}

TEST_F(MasterTableFieldsTest, ThePackOfAllFieldsCarriesTheirFlagsAndTheSpecialFields) {
  addTable("Keywords");
  ASSERT_EQ(1, master->setSimpleIndexing("Keywords", kTitle, 6));
  // The pack is asked for through the database's IMasterTable4 and not through the `master` object
  // the other calls use.
  CInterfacePtr<IMasterTable4> facade;
  ASSERT_EQ(kcomSuccess, database.QueryInterface(IID_IMasterTable4, reinterpret_cast<void**>(&facade)));
  CInterfacePtr<IPack> fields;
  ASSERT_EQ(kcomSuccess, facade->getFieldsProperties("Keywords", &fields)) << takeError();
  // The stored fields in the order they were created, then all three special fields, although
  // getIndField shows only "ID" for a table named "Keywords". `flags` below runs parallel to this
  // array.
  const unsigned order[] = {kTitle, kRating, kTaken, kRecordID, kCatalogName, kCategories};
  const unsigned flags[] = {6, 0, 0, 1, 11, 3};
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, fields->countItems(&count));
  ASSERT_EQ(6u, count);
  for (unsigned i = 0; i < count; ++i) {
    unsigned key = 0;
    CInterfacePtr<IPack> field;
    ASSERT_EQ(kcomSuccess, fields->getIndKey(i, &key));
    // The key of each entry is the field's ID, and the same ID is repeated inside the entry under
    // 'FiID'.
    EXPECT_EQ(order[i], key);
    ASSERT_EQ(kcomSuccess, fields->getPack(key, &field));
    EXPECT_EQ(int(flags[i]), getLong(field, "IxKd"_4cc)) << i;
    EXPECT_EQ(int(key), getLong(field, "FiID"_4cc)) << i;
  }
  // A special field's pack in the stored form: its external names as the
  // list of {'LaID', 'ExNm'}, language 0 first.
  CInterfacePtr<IPack> field, names, first, properties;
  CXString name;
  _GUID guid = {};
  ASSERT_EQ(kcomSuccess, fields->getPack(kCatalogName, &field));
  ASSERT_EQ(kcomSuccess, field->getString("FINm"_4cc, &name));
  EXPECT_EQ("Catalog Name", text(name));
  ASSERT_EQ(kcomSuccess, field->getGUID("GlID"_4cc, &guid));
  EXPECT_TRUE(guid == g_fidCatalogName);
  EXPECT_EQ(0, getLong(field, "BasT"_4cc));
  ASSERT_EQ(kcomSuccess, field->getPack("FENm"_4cc, &names));
  ASSERT_EQ(kcomSuccess, names->getIndPack(0, &first));
  EXPECT_EQ(0, getLong(first, "LaID"_4cc));
  ASSERT_EQ(kcomSuccess, first->getString("ExNm"_4cc, &name));
  // For language 0 this is the field's own name, "Catalog Name"; the English name checked in the
  // first test, "Catalog name", is written differently.
  EXPECT_EQ("Catalog Name", text(name));
  ASSERT_EQ(kcomSuccess, field->getPack("FPro"_4cc, &properties));
  EXPECT_EQ(0x400, getLong(properties, "fFlg"_4cc));
}

// ---- Lookups and their caches

TEST_F(MasterTableFieldsTest, NamesAreFoundInTheDefaultLanguageFirst) {
  addTable("AssetRecords");
  // "Note" is French for the title and English for the rating.
  ASSERT_EQ(1, master->setExternalName("AssetRecords", kTitle, "Note", kFrench));
  ASSERT_EQ(1, master->setExternalName("AssetRecords", kRating, "Note", kEnglish));
  ASSERT_EQ(1, master->setExternalName("AssetRecords", kRating, "Bewertung", kGerman));
  addOverrides("AssetRecords");
  // In every case the default language is set first and the name looked up after that. "note"
  // belongs to two fields, and the default language decides: the rating in English, the title in
  // French. Case does not matter, and a name in another language is still found when the default
  // language has no match, as "BEWERTUNG" is in English.
  const struct {
    unsigned language;
    const char* name;
    unsigned id;
  } cases[] = {
      {kEnglish, "note", kRating},
      {kFrench, "note", kTitle},
      {kEnglish, "BEWERTUNG", kRating},
      // Language 0: the stored fields' names, then the special ones.
      {kEnglish, "taken", kTaken},
      {kEnglish, "Nummer", kRecordID},
      {kEnglish, "katalog", kCatalogName},
      // The fallback names of the special fields in an installed language.
      {kGerman, "categories", kCategories},
      {kEnglish, "Number", kRecordID},
      {kEnglish, "Nowhere", 0},
  };
  for (const auto& c : cases) {
    uiuSetModuleDefaultLanguage(int(c.language));
    EXPECT_EQ(c.id, lookUp("AssetRecords", c.name)) << c.name << " in " << c.language;
  }
  uiuSetModuleDefaultLanguage(int(kEnglish));

  // An unknown table is a miss, through the database too, and no damage.
  uerResetError();
  EXPECT_EQ(0u, lookUp("Nowhere", "Title"));
  CInterfacePtr<IMasterTable5> facade;
  ASSERT_EQ(kcomSuccess, database.QueryInterface(IID_IMasterTable5, reinterpret_cast<void**>(&facade)));
  // Both start at 1, so the 0 expected in `found` has to be written by the call.
  unsigned id = 1;
  int found = 1;
  EXPECT_EQ(kcomSuccess, facade->findFieldByName("Nowhere", "Title", &id, &found));
  EXPECT_EQ(0, found);
  EXPECT_EQ(0u, takeError());
  EXPECT_EQ(0, database.reports);
}

TEST_F(MasterTableFieldsTest, ChangesEmptyTheCachedLookups) {
  addTable("Keywords");
  // Each change below comes after a lookup of the same name that missed. A miss that was kept
  // would be given again, so the lookup after the change shows that the change emptied it.
  EXPECT_EQ(0u, lookUp("Keywords", "Later"));
  ASSERT_EQ(1, master->createField("Keywords", "Gen5"_4cc, "Later", tFieldType{0, ""}));
  EXPECT_EQ("Gen5"_4cc, lookUp("Keywords", "Later"));
  // The opposite direction: here it is a hit that must not outlive its field.
  ASSERT_EQ(1, master->deleteField("Keywords", "Gen5"_4cc));
  EXPECT_EQ(0u, lookUp("Keywords", "Later"));

  EXPECT_EQ(0u, lookUp("Keywords", "Schlagwort"));
  ASSERT_EQ(1, master->setExternalName("Keywords", kTitle, "Schlagwort", kGerman));
  EXPECT_EQ(kTitle, lookUp("Keywords", "Schlagwort"));

  // A special field's override names.
  EXPECT_EQ(0u, lookUp("Keywords", "Nummer"));
  addOverrides("Keywords");
  EXPECT_EQ(kRecordID, lookUp("Keywords", "Nummer"));

  // A table made after a failed lookup.
  EXPECT_EQ(0u, lookUp("Ratings", "Title"));
  addTable("Ratings");
  EXPECT_EQ(kTitle, lookUp("Ratings", "Title"));
}

// A field's name and type, which searches ask for at every condition,
// follow renames, a field made anew under its ID and a table made anew.
TEST_F(MasterTableFieldsTest, FieldsShowTheirNameAndTypeAfterEveryChange) {
  // Gives "name/type/qualifier" of the title field. The type starts with values that no field here
  // has, so a part that was not written shows up in the text.
  auto field = [&](const char* table) {
    CXString name;
    tFieldType type{99, "none"};
    EXPECT_EQ(1, master->getField(table, kTitle, &name, &type)) << takeError();
    return text(name) + "/" + std::to_string(type.type) + "/" + text(type.qualifier);
  };
  addTable("Keywords");
  EXPECT_EQ("Title/0/", field("Keywords"));
  ASSERT_EQ(1, master->setFieldProperties("Keywords", kTitle, 0, "Heading", 0, "", nullptr, nullptr)) << takeError();
  EXPECT_EQ("Heading/0/", field("Keywords"));
  ASSERT_EQ(1, master->deleteField("Keywords", kTitle));
  CXString gone;
  // The deleted field has to fail, not answer from an earlier read. The null pointer stands for
  // the type, which is not wanted here.
  EXPECT_EQ(0, master->getField("Keywords", kTitle, &gone, nullptr));
  takeError();
  // The same ID with another name, type and qualifier, so all three parts of an old answer would
  // be seen.
  ASSERT_EQ(1, master->createField("Keywords", kTitle, "Mood", tFieldType{7, "Moods"})) << takeError();
  EXPECT_EQ("Mood/7/Moods", field("Keywords"));

  ASSERT_EQ(1, master->removeTableEntry("Keywords")) << takeError();
  ASSERT_EQ(1, master->createTableEntry("Keywords", 1)) << takeError();
  ASSERT_EQ(1, master->createField("Keywords", kTitle, "Taken", tFieldType{4, ""})) << takeError();
  EXPECT_EQ("Taken/4/", field("Keywords"));
}

TEST_F(MasterTableFieldsTest, FormulaFieldsFollowTheirProperties) {
  addTable("AssetRecords");
  auto formulaFields = [&] {
    CStdSet<unsigned> ids;
    EXPECT_EQ(1, ids.add(99));  // the result set is emptied first
    EXPECT_EQ(1, master->getAllFormulaFields("AssetRecords", &ids)) << takeError();
    std::vector<unsigned> list;
    CStdSet<unsigned>::CIterator it;
    unsigned id = 0;
    ids.iterator(&it);
    while (it.next(&id)) list.push_back(id);
    return list;
  };
  EXPECT_EQ(std::vector<unsigned>{}, formulaFields());
  // Both fields get the 'FVMd' key, the title with 1 and the rating with 0. Only the title is
  // expected in the set, so having the key is not enough: its value counts.
  for (const auto& [id, mode] : {std::pair{kTitle, 1}, std::pair{kRating, 0}}) {
    CInterfacePtr<IPack> properties = newRecordPack();
    ASSERT_EQ(kcomSuccess, properties->putLong("FVMd"_4cc, mode));
    ASSERT_EQ(1, master->setFieldAdditionalProperties("AssetRecords", id, properties));
  }
  EXPECT_EQ(std::vector<unsigned>{kTitle}, formulaFields());
  // Asked again with no change in between, so the repeated answer has to equal the first.
  EXPECT_EQ(std::vector<unsigned>{kTitle}, formulaFields());
  CInterfacePtr<IPack> formula = newRecordPack();
  ASSERT_EQ(kcomSuccess, formula->putLong("FVMd"_4cc, 1));
  // Properties that arrive through setFieldProperties have to empty the kept answer just as those
  // set by setFieldAdditionalProperties do.
  ASSERT_EQ(1, master->setFieldProperties("AssetRecords", kTaken, 0, "", 0, "", nullptr, formula));
  EXPECT_EQ((std::vector<unsigned>{kTitle, kTaken}), formulaFields());

  CStdSet<unsigned> ids;
  // Unlike a lookup by name, which treats an unknown table as a miss, this call fails with 8003
  // and the database receives one report.
  EXPECT_EQ(0, master->getAllFormulaFields("Nowhere", &ids));
  EXPECT_EQ(8003u, takeError());
  EXPECT_EQ(1, database.reports);
}

// Writers change names, properties and overrides while readers look fields
// up: the cache lock and the store's lock are taken in one order only, so
// the run ends. A deadlock cannot be undone in the process, so the test
// ends the process when the run outlasts its time-out by far.
TEST_F(MasterTableFieldsTest, WritersAndReadersNeverWaitForEachOther) {
  constexpr auto kTimeOut = std::chrono::minutes(2);
  constexpr int kRounds = 60;
  addTable("AssetRecords");
  // Gives up the lock the fixture holds on the catalog. The writers below take the write lock for
  // each round and could not get it otherwise.
  unlock();
  // Flushing is off for the run only and is switched on again after the threads have ended.
  ASSERT_EQ(kcomSuccess, physicalFile()->setFlushing(0));
  // The number of writers still running. It starts at 2 before any thread exists, so a reader that
  // starts early does not take the run for finished.
  std::atomic<int> writing{2};
  std::atomic<int> failures{0};
  auto writer = [&](int which) {
    for (int round = 0; round < kRounds; ++round) {
      // On failure the writer leaves the loop but still counts itself out below, so the readers do
      // not run on for ever.
      if (!catalogFile->writeLock()) {
        ++failures;
        break;
      }
      CInterfacePtr<IPack> properties = newRecordPack();
      properties->putLong("FVMd"_4cc, round % 2);
      const std::string name = "Name" + std::to_string(which) + "-" + std::to_string(round);
      // The two writers change different things: the first an external name of the title and the
      // rating's properties, the second the override of "ID" and the properties and French name of
      // "Taken". Between them they go through the ways that empty the kept lookups.
      const int done = which == 0 ? master->setExternalName("AssetRecords", kTitle, name.c_str(), kGerman) &&
                                        master->setFieldAdditionalProperties("AssetRecords", kRating, properties)
                                  : master->setFieldAdditionalProperties("AssetRecords", kRecordID, newRecordPack(),
                                                                         namesPack({{kGerman, name.c_str()}})) &&
                                        master->setFieldProperties("AssetRecords", kTaken, 0, "", kFrench,
                                                                   ("Other" + name).c_str(), nullptr, properties);
      if (!done) ++failures;
      // Reached after a failed change too, since `done` is only counted; a lock left behind here
      // would stop the other writer.
      catalogFile->writeUnlock(1, __FILE__, __LINE__);
      std::this_thread::yield();
    }
    --writing;
  };
  auto reader = [&] {
    uiuSetModuleDefaultLanguage(int(kEnglish));
    int reads = 0;
    // Reads on while a writer is active, and at least 20 times even when the writers have finished
    // first.
    while (writing > 0 || reads < 20) {
      unsigned id = 0;
      int found = 0;
      CStdSet<unsigned> ids;
      // The title's own name is never changed, so this lookup has to succeed at any moment of the
      // run, and so does the list of formula fields.
      if (!master->findFieldByName("AssetRecords", "Title", &id, &found) || id != kTitle ||
          !master->getAllFormulaFields("AssetRecords", &ids)) {
        ++failures;
      }
      // Not checked, because whether the name exists depends on how far the second writer has
      // come. The lookup is there to run against the writer's changes, as a hit or as a miss.
      master->findFieldByName("AssetRecords", "Name1-3", &id, &found);
      ++reads;
    }
  };
  // The threads are started and joined inside a task of their own, so this thread is free to wait
  // with a time limit.
  auto run = std::async(std::launch::async, [&] {
    std::vector<std::thread> threads;
    threads.emplace_back(writer, 0);
    threads.emplace_back(writer, 1);
    for (int i = 0; i < 3; ++i) threads.emplace_back(reader);
    for (std::thread& thread : threads) thread.join();
  });
  if (run.wait_for(kTimeOut) != std::future_status::ready) {
    std::fprintf(stderr, "MasterTableFieldsTest: writers and readers still waiting after the time-out\n");
    // Leaves the process at once without running destructors. The destructor of a future from
    // std::async waits for its task, so returning from the test would hang on the same deadlock.
    std::_Exit(EXIT_FAILURE);
  }
  EXPECT_EQ(0, failures.load());
  ASSERT_EQ(kcomSuccess, physicalFile()->setFlushing(1));
  // Takes back the lock given up before the run, so the lookups below and the fixture's teardown
  // find the state they had at the start.
  lock();
  // What the last writes left is what the lookups give.
  EXPECT_EQ(kTitle, lookUp("AssetRecords", "Name0-59"));
  EXPECT_EQ(kRecordID, lookUp("AssetRecords", "Name1-59"));
  EXPECT_EQ(kTaken, lookUp("AssetRecords", "OtherName1-59"));
}

// ---- Index files

TEST_F(MasterTableFieldsTest, IndexFilesOfTheDefinedKindsAreListed) {
  addTable("AssetRecords");
  addTable("Keywords");
  struct tIndex {
    const char* table;
    unsigned id;
    unsigned flags;
    unsigned kinds[3];  // files recorded for these kinds (0: none)
  } indexes[] = {
      // Flags 10: its kind-10 files; the kind-2 file it also holds is not
      // one of its kinds.
      {"AssetRecords", kTitle, 10, {10, 2, 0}},
      {"AssetRecords", kTaken, 5, {1, 4, 0}},
      {"Keywords", kTitle, 2, {2, 10, 0}},
  };
  std::vector<int> expected;
  // File numbers are handed out in pairs from 100: `next` for the index file and `next` + 1 for
  // the have-value file of the same field and kind. Each number is used once, so a wrong file in
  // the result can be traced to its row.
  int next = 100;
  for (const tIndex& index : indexes) {
    ASSERT_EQ(1, master->setSimpleIndexing(index.table, index.id, index.flags));
    for (const unsigned kind : index.kinds) {
      if (!kind) continue;
      ASSERT_EQ(1, master->setSimpleIndexFile(index.table, index.id, kind, next));
      ASSERT_EQ(1, master->setHaveValueFile(index.table, index.id, kind, next + 1));
      // A kind counts when all its bits are in the flags, except that kind 2 gives way to kind 10
      // when bit 8 is set. For flags 10, kind 10 counts and kind 2 does not; for flags 2, kind 2
      // counts, while kind 10 does not as 2 & 10 is 2. So 100, 101 and 104 to 109 are expected,
      // and 102, 103, 110 and 111 are not.
      if ((index.flags & kind) == kind && (kind != 2 || (index.flags & 8) == 0)) {
        expected.push_back(next);
        expected.push_back(next + 1);
      }
      // Moves on for files that are not expected as well, so their numbers never coincide with
      // expected ones.
      next += 2;
    }
  }
  CInterfacePtr<IIDList> files;
  ASSERT_EQ(1, master->getIndexFileIDs(&files)) << takeError();
  int count = 0;
  ASSERT_EQ(kcomSuccess, files->countIDs(&count));
  std::vector<int> listed(size_t(count), 0);
  int got = 0;
  ASSERT_EQ(kcomSuccess, files->getIDs(0, count, listed.data(), &got));
  // Only the expected numbers are sorted. The listed ones are compared as they come, so
  // getIndexFileIDs has to give them in ascending order and without duplicates.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, listed);
}

}  // namespace
