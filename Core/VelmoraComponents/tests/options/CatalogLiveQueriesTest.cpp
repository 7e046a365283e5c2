// Role preselection queries (CatalogLiveQueries.h): their pack form, which
// entries a test looks at, and the queries the entries give, parsed for a
// real local catalog.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CCatalog.h"
#include "CInterfacePtr.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "IQuery.h"
#include "QueryUtils.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "options/CatalogLiveQueries.h"
#include "options/RoleTestSupport.h"
#include "uiuLanguage.h"

namespace {

// Checks role preselections on three levels: as data that goes into packs and comes back, as the
// yes-or-no answer of hasLiveQuery, and as the parsed queries of getQuery and getLiveQuery. The
// first two need no catalog; fill makes a small set, and describe turns a whole set into one
// string, so a single comparison covers order, roles, flags, texts and options. The last level
// runs inside withCatalog, because parsing needs a real catalog. There the XML of an entry's query
// is compared with that of parsed, which calls quFromString directly with the text and options the
// test spells out.
CCatalogLiveQuery entry(unsigned flags, const char* categoryQuery, unsigned categoryOptions, const char* recordQuery,
                        unsigned recordOptions, const char* role) {
  return CCatalogLiveQuery(flags, CXString(categoryQuery), categoryOptions, CXString(recordQuery), recordOptions,
                           CXString(role));
}

// "<catalog>: <role> <flags> '<category query>' <options> '<record query>'
// <options>; ..." per catalog, in order.
std::string describe(const CLiveQueries& queries) {
  std::string text;
  for (unsigned c = 0; c < queries.countEntries(); ++c) {
    CXString catalog;
    // Borrowed from the set; it is not released here.
    CCatalogLiveQueries* entries = nullptr;
    EXPECT_EQ(1, queries.getIndEntry(c, &catalog, &entries));
    // The separator goes in front of each catalog but the first, so a set without catalogs gives
    // an empty string.
    text += (c ? " | " : "") + utf8Of(catalog) + ":";
    for (unsigned i = 0; i < entries->countEntries(); ++i) {
      CCatalogLiveQuery e;
      EXPECT_EQ(1, entries->getIndEntry(i, &e));
      text += " " + utf8Of(e.roleUID) + " " + std::to_string(e.flags) + " '" + utf8Of(e.categoryQuery) + "' " +
              std::to_string(e.categorySearchOptions) + " '" + utf8Of(e.recordQuery) + "' " +
              std::to_string(e.recordSearchOptions) + ";";
    }
  }
  return text;
}

// Flag 1 turns on the preselection of Categories, 2 that of AssetRecords, and 4 together with 2
// selects the records through the category query. Photos, Archive and Photos again make two
// catalogs, the first with two entries.
void fill(CLiveQueries& queries) {
  // Catalogs keep the order in which they were first added.
  ASSERT_EQ(1, queries.add(CXString("Photos"), entry(2, "", 0, "Rating > 3", 1, kRoleA)));
  ASSERT_EQ(1, queries.add(CXString("Archive"), entry(1, "Name == \"Old\"", 4, "", 0, kRoleA)));
  ASSERT_EQ(1, queries.add(CXString("Photos"), entry(6, "Name == \"Keep\"", 0, "", 0, kRoleB)));
}

TEST(LiveQueries, ThePackFormReadsBackToEqualEntries) {
  CLiveQueries queries;
  fill(queries);
  const std::string expected = "Photos: " + std::string(kRoleA) + " 2 '' 0 'Rating > 3' 1; " + kRoleB +
                               " 6 'Name == \"Keep\"' 0 '' 0; | Archive: " + kRoleA + " 1 'Name == \"Old\"' 4 '' 0;";
  EXPECT_EQ(expected, describe(queries));
  CInterfacePtr<IPack> pack;
  ASSERT_EQ(1, queries.toPack(&pack)) << takeError();
  CLiveQueries read;
  // An entry put in beforehand: it does not appear in the text compared below, so reading a pack
  // replaces what the set held.
  ASSERT_EQ(1, read.add(CXString("Stale"), entry(1, "", 0, "", 0, kRoleA)));
  ASSERT_EQ(1, read.initialize(pack, 1)) << takeError();
  EXPECT_EQ(expected, describe(read));

  // Entries are appended as they are, never merged.
  ASSERT_EQ(1, read.add(queries));
  // The set now holds the two Photos entries it read plus the same two added again, which makes
  // four.
  CCatalogLiveQueries* photos = nullptr;
  ASSERT_EQ(1, read.getCatalogEntry(CXString("Photos"), &photos));
  ASSERT_TRUE(photos);
  EXPECT_EQ(4u, photos->countEntries());
  // Starts as a valid pointer, so the check below proves that the lookup clears it. Names are
  // compared with case, and an unknown catalog is a success with a null result, so callers must
  // test the pointer.
  CCatalogLiveQueries* missing = photos;
  ASSERT_EQ(1, read.getCatalogEntry(CXString("photos"), &missing));
  EXPECT_FALSE(missing);
  ASSERT_EQ(1, read.removeAll());
  EXPECT_EQ(0u, read.countEntries());
}

TEST(LiveQueries, EntriesNeedTheirRoleOnlyWhenAskedAndReadAbsentItemsAsEmpty) {
  CInterfacePtr<IPack> list = listPack();
  CInterfacePtr<IPack> catalog = recordPack();
  ASSERT_EQ(kcomSuccess, catalog->putString("CNam"_4cc, CXString("Photos")));
  CInterfacePtr<IPack> entries = listPack();
  // One entry has just flags and the other just a record query. Each absent number must read as 0
  // and each absent text as empty.
  CInterfacePtr<IPack> flagsOnly = recordPack();
  ASSERT_EQ(kcomSuccess, flagsOnly->putLong("QFlg"_4cc, 2));
  CInterfacePtr<IPack> textOnly = recordPack();
  ASSERT_EQ(kcomSuccess, textOnly->putString("RQer"_4cc, CXString("Rating > 1")));
  ASSERT_EQ(kcomSuccess, entries->appendPack(flagsOnly));
  ASSERT_EQ(kcomSuccess, entries->appendPack(textOnly));
  ASSERT_EQ(kcomSuccess, catalog->putPack("Qeri"_4cc, entries));
  // A catalog without entries adds nothing.
  CInterfacePtr<IPack> bare = recordPack();
  ASSERT_EQ(kcomSuccess, bare->putString("CNam"_4cc, CXString("Bare")));
  ASSERT_EQ(kcomSuccess, list->appendPack(catalog));
  ASSERT_EQ(kcomSuccess, list->appendPack(bare));

  CLiveQueries queries;
  ASSERT_EQ(1, queries.initialize(list, 0)) << takeError();
  // The role is absent in both entries, which leaves two spaces in front of the flags.
  EXPECT_EQ("Photos:  2 '' 0 '' 0;  0 '' 0 'Rating > 1' 0;", describe(queries));
  // The same pack fails once the second argument asks for roles, since neither entry has one.
  EXPECT_EQ(0, queries.initialize(list, 1));
  EXPECT_NE(0u, takeError());

  // The catalog's name is needed in either mode: a record without CNam fails even when roles are
  // not asked for.
  CInterfacePtr<IPack> unnamed = listPack();
  ASSERT_EQ(kcomSuccess, unnamed->appendPack(recordPack()));
  EXPECT_EQ(0, queries.initialize(unnamed, 0));
  EXPECT_NE(0u, takeError());
}

TEST(LiveQueries, OnlyTheTwoTablesOfTheCatalogAskedForHavePreselections) {
  CLiveQueries queries;
  const CXString records("AssetRecords"), categories("Categories");
  // A null catalog stands for the first one added, and an empty set has none, so the answer is 0
  // and not an error.
  EXPECT_EQ(0, queries.hasLiveQuery(nullptr, records, nullptr));
  fill(queries);
  const CXString photos("Photos"), archive("Archive"), roleA(kRoleA), roleB(kRoleB), other("R:{x}:Other");
  // A null role accepts an entry of any role. Photos has flags 2 and 6, neither with bit 1, so it
  // answers for AssetRecords alone; Archive has flag 1 and answers the other way round. The last
  // row uses a catalog's name as a table, which is no table with a preselection.
  const struct {
    const CXString* catalog;
    const CXString* table;
    const CXString* role;
    int expected;
  } cases[] = {
      {&photos, &records, nullptr, 1},
      {&photos, &categories, nullptr, 0},
      {&photos, &records, &roleB, 1},
      {&photos, &records, &other, 0},
      {&archive, &categories, &roleA, 1},
      {&archive, &records, nullptr, 0},
      // A null catalog is the first one added.
      {nullptr, &records, nullptr, 1},
      {nullptr, &categories, nullptr, 0},
      {&photos, &archive, nullptr, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, queries.hasLiveQuery(c.catalog, *c.table, c.role))
        << (c.catalog ? utf8Of(*c.catalog) : "first") << " " << utf8Of(*c.table) << " "
        << (c.role ? utf8Of(*c.role) : "any");
  }
  // Whatever the flags, no other table.
  CLiveQueries all;
  // With every flag bit set, a 0 below can come from the table name alone. Names must match whole
  // and with case, so neither a longer path nor a lower-case spelling counts.
  ASSERT_EQ(1, all.add(photos, entry(0xFFFFFFFF, "", 0, "", 0, kRoleA)));
  EXPECT_EQ(0, all.hasLiveQuery(&photos, CXString("AssetRecords/Versions"), nullptr));
  EXPECT_EQ(0, all.hasLiveQuery(&photos, CXString("assetrecords"), nullptr));
}

// The query texts of these tests name a field by the text of its GUID.
std::string fieldText(const _GUID& field) { return utf8Of(CXString(field)); }

// The query quFromString gives for the text, as the preselection parses it.
std::string parsed(CCatalog* catalog, const std::string& text, const char* table, unsigned options) {
  CInterfacePtr<IQuery> query;
  EXPECT_EQ(1, quFromString(CXString(text.c_str()), uiuGetCurrentLocale(), catalog, CXString(table), options, &query))
      << text << " " << takeError();
  return xmlOf(query);
}

// An entry that has nothing for the table still succeeds and leaves the query null, which shows up
// as the text none. A failed parse is caught by the EXPECT instead.
std::string preselection(const CCatalogLiveQuery& e, CCatalog* catalog, const char* table) {
  CInterfacePtr<IQuery> query;
  EXPECT_EQ(1, e.getQuery(catalog, CXString(table), &query)) << table << " " << takeError();
  return xmlOf(query);
}

// Adds nothing to its base; it gives these tests a suite name of their own.
class LiveQueryCatalogTest : public RoleCatalogTest {};

TEST_F(LiveQueryCatalogTest, EntriesGiveTheirQueriesParsedWithTheirOptions) {
  withCatalog([](CCatalog* catalog, IDatabaseClient*) {
    const std::string name = fieldText(g_fidRecordName) + " == \"Dune\"";
    const std::string category = fieldText(g_fidCategoryName) + " == \"Nature\"";
    // Built by hand in the form an entry with flag 4 must produce: the field's GUID in braces,
    // then ==, then the category query in parentheses.
    const std::string categories = "{af4b2e0c-5f6a-11d2-8f20-0000c0e166dc} == (" + category + ")";

    // The stored options reach the parse: their low bits are the flags of
    // categories conditions.
    ASSERT_NE(parsed(catalog, categories, "AssetRecords", 3 | 0xA0010),
              parsed(catalog, categories, "AssetRecords", 0xA0010));
    // With flag 2 alone the record query is used and the category query ignored. The stored
    // options 3 are joined with 0xA0010, so the parse sees 0xA0013.
    const CCatalogLiveQuery records = entry(2, category.c_str(), 1, name.c_str(), 3, kRoleA);
    EXPECT_EQ(parsed(catalog, name, "AssetRecords", 3 | 0xA0010), preselection(records, catalog, "AssetRecords"));
    EXPECT_EQ("none", preselection(records, catalog, "Categories"));
    EXPECT_EQ("none", preselection(records, catalog, "Other"));

    // 7 is 1, 2 and 4 together. Because of the 4, the records are chosen by the category condition
    // and not by the record query, yet still with the record options 3. Categories gets the bare
    // category query with its own options: 1 joined with 0xA0000 is 0xA0001.
    const CCatalogLiveQuery byCategories = entry(7, category.c_str(), 1, name.c_str(), 3, kRoleA);
    EXPECT_EQ(parsed(catalog, categories, "AssetRecords", 3 | 0xA0010),
              preselection(byCategories, catalog, "AssetRecords"));
    EXPECT_EQ(parsed(catalog, category, "Categories", 1 | 0xA0000), preselection(byCategories, catalog, "Categories"));
    EXPECT_EQ(parsed(catalog, "", "AssetRecords", 0xA0010),
              preselection(entry(6, "", 0, name.c_str(), 0, kRoleA), catalog, "AssetRecords"));

    // A category query in the older tab form is brought into the query
    // language first; the entry keeps its text.
    const std::string tabForm = fieldText(g_fidCategoryName) + "\t==\tNature";
    const CCatalogLiveQuery older = entry(6, tabForm.c_str(), 0, "", 0, kRoleA);
    // The conversion changes its argument in place, so the test works on a separate string.
    CXString converted(tabForm.c_str());
    quConvertToComplexQuery(converted);
    EXPECT_EQ(parsed(catalog, "{af4b2e0c-5f6a-11d2-8f20-0000c0e166dc} == (" + utf8Of(converted) + ")", "AssetRecords",
                     0xA0010),
              preselection(older, catalog, "AssetRecords"));
    // Guards against getQuery converting the stored text itself, which would change what is later
    // written to a pack.
    EXPECT_EQ(tabForm, utf8Of(older.categoryQuery));

    // Flag 1 says nothing about AssetRecords: the call succeeds and the query stays null. The
    // unparsable text below also leaves it null but returns 0 and an error, so the return value
    // tells the two apart.
    CInterfacePtr<IQuery> none;
    EXPECT_EQ(1, entry(1, "", 0, name.c_str(), 0, kRoleA).getQuery(catalog, CXString("AssetRecords"), &none));
    EXPECT_FALSE(none);
    CInterfacePtr<IQuery> broken;
    EXPECT_EQ(0, entry(2, "", 0, "((( ==", 0, kRoleA).getQuery(catalog, CXString("AssetRecords"), &broken));
    EXPECT_FALSE(broken);
    EXPECT_NE(0u, takeError());
  });
}

TEST_F(LiveQueryCatalogTest, EachRoleOfACatalogGetsItsOwnQuery) {
  withCatalog([](CCatalog* catalog, IDatabaseClient*) {
    // getLiveQuery takes the catalog object and not a name, so the entries have to be stored under
    // the name this catalog reports.
    CXString catalogName;
    ASSERT_EQ(1, catalog->getName(&catalogName));
    const std::string first = fieldText(g_fidRecordName) + " == \"First\"";
    const std::string second = fieldText(g_fidRecordName) + " == \"Second\"";
    CLiveQueries queries;
    // Placed first and for another catalog, so a lookup that simply took the first catalog would
    // not find the right query.
    ASSERT_EQ(1, queries.add(CXString("Elsewhere"), entry(2, "", 0, "", 0, kRoleB)));
    ASSERT_EQ(1, queries.add(catalogName, entry(2, "", 0, first.c_str(), 0, kRoleA)));
    ASSERT_EQ(1, queries.add(catalogName, entry(2, "", 0, second.c_str(), 0, kRoleB)));
    // If both texts parsed to the same query, the loop below could not tell whose query came back.
    ASSERT_NE(parsed(catalog, first, "AssetRecords", 0xA0010), parsed(catalog, second, "AssetRecords", 0xA0010));
    for (const auto& [role, text] : {std::pair{kRoleA, first}, std::pair{kRoleB, second}}) {
      CInterfacePtr<IQuery> query;
      ASSERT_EQ(1, queries.getLiveQuery(catalog, CXString("AssetRecords"), CXString(role), &query)) << takeError();
      EXPECT_EQ(parsed(catalog, text, "AssetRecords", 0xA0010), xmlOf(query)) << role;
    }
    CInterfacePtr<IQuery> query;
    // A role without an entry is a failure, while a role whose entry has the table switched off is
    // a success with a null query.
    EXPECT_EQ(0, queries.getLiveQuery(catalog, CXString("AssetRecords"), CXString("R:{x}:Other"), &query));
    EXPECT_FALSE(query);
    // The role's entry is there, its category preselection is off.
    EXPECT_EQ(1, queries.getLiveQuery(catalog, CXString("Categories"), CXString(kRoleA), &query));
    EXPECT_FALSE(query);
  });
}

}  // namespace
