// The user context over a user-context pack (UserContextWrapper.h): packs
// built by hand as the authentication component writes them, asked through
// IUserContext, for an administrator and for a user whose rights come from
// his merged roles; the item test over a real local catalog; and one
// wrapper asked from many threads at once.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "CCatalog.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CPermissions.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "IRecord.h"
#include "ITable.h"
#include "IUserContext.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "comsComponentsFactory.h"
#include "options/RoleTestSupport.h"
#include "options/UserContextWrapper.h"

namespace {

// This text is the clerk's unique ID in the pack and also the name that the item test assigns
// "$DeleteItem" to on the stored record. Both uses must keep the same text, or the item would no
// longer be granted to the user himself.
const char kContextClerkUID[] = "U:{5a0c61b0-1e2d-4f3a-9b8c-7d6e5f4a3b2c}:clerk";
// A field of the user's record: a string enumeration, and a text.
constexpr _GUID kColourField = {0x3C0E1F2A, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66}};
constexpr _GUID kNoteField = {0x3C0E1F2B, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66}};
// No pack in these tests defines this field. It differs from the two above in one digit of the
// first group, so a lookup that compares less than the whole GUID would find a wrong field instead
// of failing.
constexpr _GUID kUnknownField = {0x3C0E1F2C, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66}};

// The star stands for the tables below the named one: viewInherited("AssetRecords") covers
// "AssetRecords/Versions" but leaves "AssetRecords" itself without the permission, as the rows of
// cases() expect.
std::string viewInherited(const std::string& table) { return table + "/*" + kMarker + "$ViewItem"; }

// Stores the roles under the keys 1, 2 and so on, in the order given. With two roles the number 7
// lands under key 3, and getRoleUIDs must still return two names.
CInterfacePtr<IPack> roleIDsPack(const std::vector<const char*>& roles) {
  CInterfacePtr<IPack> pack = recordPack();
  u32 key = 1;
  for (const char* role : roles) EXPECT_EQ(kcomSuccess, pack->putString(key++, CXString(role)));
  // Items of other types are no role IDs.
  EXPECT_EQ(kcomSuccess, pack->putLong(key, 7));
  return pack;
}

// `names` gives each permission a number, and the other two arguments grant by number: `catalogs`
// per catalog, `global` without one. A catalog with an empty list, such as {"Photos", {}}, still
// counts as listed by the role, and that decides whether the role's global names hold there.
CInterfacePtr<IPack> rolePack(const char* uid, const tNames& names, const tCatalogIDs& catalogs,
                              const std::vector<int>& global) {
  CInterfacePtr<IPack> pack = recordPack();
  EXPECT_EQ(kcomSuccess, pack->putString("RUID"_4cc, CXString(uid)));
  EXPECT_EQ(kcomSuccess, pack->putPack("Perm"_4cc, listFormPack(names, catalogs, global)));
  return pack;
}

// The keys are language numbers, 1 for English and 2 for German in this file. Key 0 is used for a
// name that belongs to no language.
CInterfacePtr<IPack> textsPack(const std::vector<std::pair<u32, const char*>>& texts) {
  CInterfacePtr<IPack> pack = recordPack();
  for (const auto& [language, text] : texts) EXPECT_EQ(kcomSuccess, pack->putString(language, CXString(text)));
  return pack;
}

// The GUID is stored in the definition and not with the value, so a reader has to find the
// definition first and take its key to the values. A field's definition and value must therefore
// lie under the same key.
CInterfacePtr<IPack> fieldDefinition(const _GUID& field, int type, CInterfacePtr<IPack> names) {
  CInterfacePtr<IPack> pack = recordPack();
  EXPECT_EQ(kcomSuccess, pack->putGUID("GUID"_4cc, field));
  EXPECT_EQ(kcomSuccess, pack->putLong("Type"_4cc, type));
  EXPECT_EQ(kcomSuccess, pack->putPack("Name"_4cc, names));
  return pack;
}

// The user's record: the colour (key 4, a string enumeration named in
// English and German) and a note (key 9, named only under key 0), and his
// department.
void putFields(IPack* pack) {
  // The ASSERT macros work in functions that return void. A failure here leaves putFields alone:
  // contextPack goes on and returns a pack without the items that were still to come.
  CInterfacePtr<IPack> definitions = recordPack();
  ASSERT_EQ(kcomSuccess,
            definitions->putPack(4, fieldDefinition(kColourField, 7, textsPack({{1, "Colour"}, {2, "Farbe"}}))));
  ASSERT_EQ(kcomSuccess, definitions->putPack(9, fieldDefinition(kNoteField, 0, textsPack({{0, "Note"}}))));
  CInterfacePtr<IPack> values = recordPack();
  CInterfacePtr<IPack> colour = textsPack({{1, "Blue"}, {2, "Blau"}});
  // The value of an enumeration is a pack with its number under key 0 beside its texts by
  // language. The getFieldValue that fills an int yields this 3, and the one that takes a language
  // yields "Blue" or "Blau".
  ASSERT_EQ(kcomSuccess, colour->putLong(0, 3));
  ASSERT_EQ(kcomSuccess, values->putPack(4, colour));
  ASSERT_EQ(kcomSuccess, values->putString(9, CXString("Night shift")));
  // The department lies among the values but has no definition, so it is reached by this key and
  // not through a GUID.
  ASSERT_EQ(kcomSuccess, values->putLong("Dept"_4cc, 12));
  ASSERT_EQ(kcomSuccess, pack->putPack("FDef"_4cc, definitions));
  ASSERT_EQ(kcomSuccess, pack->putPack("FVal"_4cc, values));
}

// The user-context pack of the clerk (flags 0) or of an administrator
// (flags 1) with the same lists: catalog permissions merged from his roles,
// server permissions, record view sets, preselections in Photos (categories
// only) and Archive (records only), and his two roles.
CInterfacePtr<IPack> contextPack(int flags, const char* photos = "Photos") {
  // `photos` names the catalog that receives the catalog permissions. The item test passes the
  // name of its real catalog, because names are matched exactly and grants for "Photos" would not
  // hold there.
  CInterfacePtr<IPack> pack = recordPack();
  putFields(pack);
  // The empty vector grants none of these names globally. Photos gets 1, 2 and 4, while "$Export"
  // (3) goes to the key for all catalogs, so it holds in Archive too and "$OpenCatalog" does not.
  EXPECT_EQ(kcomSuccess,
            pack->putPack("Perm"_4cc, propertiesPack({{1, "$OpenCatalog"},
                                                      {2, viewInherited("AssetRecords")},
                                                      {3, "$Export"},
                                                      {4, "$CanAccessAllRecordQueries"}},
                                                     std::vector<int>{},
                                                     tCatalogIDs{{photos, {1, 2, 4}}, {kAllCatalogsKey, {3}}})));
  // All five are granted by the global list. None of them allows deleting a record view set, which
  // the row with the operations 2 | 8 relies on.
  EXPECT_EQ(kcomSuccess, pack->putPack("SPrm"_4cc, propertiesPack({{10, "$ManageUserRecordViewSet"},
                                                                   {11, "$ModifySharedRecordViewSet"},
                                                                   {12, "$ForceReadOnlyAccess"},
                                                                   {13, "$ManageUserRecordQueries"},
                                                                   {14, "$CreateSharedCollection"}},
                                                                  std::vector<int>{10, 11, 12, 13, 14})));
  // "Landscapes" has a number but no grant, so the list knows the set and yet it is accessible
  // nowhere. "Portraits" is accessible in Archive and not in Photos.
  EXPECT_EQ(kcomSuccess, pack->putPack("RCVW"_4cc, propertiesPack({{20, "Portraits"}, {21, "Landscapes"}},
                                                                  std::vector<int>{}, tCatalogIDs{{"Archive", {20}}})));
  EXPECT_EQ(kcomSuccess, pack->putPack("Cols"_4cc, propertiesPack({{30, "Weekly"}}, std::vector<int>{30})));
  CInterfacePtr<IPack> liveQueries = listPack();
  // Flag 1 marks a preselection of categories and 2 one of records. Each catalog carries a list of
  // entries, and each entry names the role it comes from.
  for (const auto& [catalog, queryFlags] : {std::pair{"Photos", 1}, std::pair{"Archive", 2}}) {
    CInterfacePtr<IPack> entries = listPack();
    CInterfacePtr<IPack> entryPack = recordPack();
    EXPECT_EQ(kcomSuccess, entryPack->putString("RUID"_4cc, CXString(kRoleA)));
    EXPECT_EQ(kcomSuccess, entryPack->putLong("QFlg"_4cc, queryFlags));
    EXPECT_EQ(kcomSuccess, entries->appendPack(entryPack));
    CInterfacePtr<IPack> catalogPack = recordPack();
    EXPECT_EQ(kcomSuccess, catalogPack->putString("CNam"_4cc, CXString(catalog)));
    EXPECT_EQ(kcomSuccess, catalogPack->putPack("Qeri"_4cc, entries));
    EXPECT_EQ(kcomSuccess, liveQueries->appendPack(catalogPack));
  }
  EXPECT_EQ(kcomSuccess, pack->putPack("LQer"_4cc, liveQueries));
  // This number alone separates the administrator from the clerk; every list in the pack is the
  // same for both.
  EXPECT_EQ(kcomSuccess, pack->putLong("UFlg"_4cc, flags));
  EXPECT_EQ(kcomSuccess, pack->putString("LNam"_4cc, CXString("clerk")));
  EXPECT_EQ(kcomSuccess, pack->putString("UsID"_4cc, CXString(kContextClerkUID)));
  EXPECT_EQ(kcomSuccess, pack->putPack("RlID"_4cc, roleIDsPack({kRoleA, kRoleB})));
  CInterfacePtr<IPack> roles = listPack();
  // Photographers hold "$Publish" globally and list Photos; Editors hold
  // "$Review" in Archive.
  EXPECT_EQ(kcomSuccess, roles->appendPack(rolePack(kRoleA, {{40, "$Publish"}}, {{"Photos", {}}}, {40})));
  EXPECT_EQ(kcomSuccess, roles->appendPack(rolePack(kRoleB, {{41, "$Review"}}, {{"Archive", {41}}}, {})));
  EXPECT_EQ(kcomSuccess, pack->putPack("RlPm"_4cc, roles));
  return pack;
}

// A wrapper over `pack` as its users hand it out.
CInterfacePtr<IUserContext> contextOf(IPack* pack) {
  CInterfacePtr<IUserContext> context;
  // The new object comes with one reference. The query adds the one that `context` owns, and
  // ExternalRelease then gives up the first, which leaves the returned pointer as the sole owner.
  // Releasing before the query would destroy the wrapper too early.
  auto* const wrapper = new CUserContextWrapper;
  EXPECT_EQ(1, wrapper->initialize(pack)) << takeError();
  EXPECT_EQ(kcomSuccess, wrapper->ExternalQueryInterface(IID_IUserContext, reinterpret_cast<void**>(&context)));
  wrapper->ExternalRelease();
  return context;
}

// A call with its arguments bound except for the context and the answer, so that one row of the
// table can be put to an administrator, to the clerk, and to the clerk from several threads.
typedef std::function<tResultCode(IUserContext*, int*)> tQuestion;

struct tCase {
  const char* what;
  tQuestion ask;
  int administrator;  // the answer for an administrator; -1: the call fails
  int clerk;          // the same for the clerk
};

// The lambdas of this and the following helpers copy the pointers and not the texts. The table
// built from them lives until the program ends, so the arguments must be string literals or other
// text that lasts as long.
tQuestion serverPermission(const char* name) {
  return [=](IUserContext* c, int* a) { return c->hasServerPermission(CXString(name), a); };
}
tQuestion catalogPermission(const char* name, const char* catalog) {
  return [=](IUserContext* c, int* a) { return c->hasPermission(CXString(name), CXString(catalog), a); };
}
// The table comes before the catalog. Swapping the two would still compile, since both are texts,
// and would ask for a table called "Photos".
tQuestion tablePermission(const char* name, const char* table, const char* catalog) {
  return
      [=](IUserContext* c, int* a) { return c->hasPermission(CXString(name), CXString(table), CXString(catalog), a); };
}
// Asks the roles one by one, from 'RlPm', and not the merged lists: "$Publish" and "$Review" occur
// nowhere else in the pack. An empty catalog asks for a role's global names.
tQuestion rolePermission(const char* name, const char* catalog) {
  return [=](IUserContext* c, int* a) { return c->hasPermissionInRole(CXString(name), CXString(catalog), a); };
}
// `operations` is a mask. For "Portraits" the clerk is granted 2 but refused 2 | 8, because one
// operation without its permission spoils the whole request. With 0 the access to the set decides
// alone.
tQuestion setPermissions(u32 kind, const char* set, unsigned operations) {
  return [=](IUserContext* c, int* a) { return c->hasUserSetPermissions(int(kind), CXString(set), operations, a); };
}
// This helper and the next two ask where a set is accessible: in some catalog, in a named one, or
// on the server. For the kind 'WrkS' the call itself fails, for an administrator as well, and the
// table tells that apart from the answer 0.
tQuestion anyCatalogSet(u32 kind, const char* set) {
  return [=](IUserContext* c, int* a) { return c->isSetAccessibleForAnyCatalog(kind, CXString(set), a); };
}
tQuestion catalogSet(u32 kind, const char* set, const char* catalog) {
  return
      [=](IUserContext* c, int* a) { return c->isSetAccessibleForCatalog(kind, CXString(set), CXString(catalog), a); };
}
tQuestion serverSet(u32 kind, const char* set) {
  return [=](IUserContext* c, int* a) { return c->isServerSetAccessible(kind, CXString(set), a); };
}
// For preselections the administrator's answer is 0, unlike for most permissions: his pack carries
// the same entries as the clerk's, but they are not applied to him.
tQuestion recordPreselection(const char* catalog) {
  return [=](IUserContext* c, int* a) { return c->hasRecordPreselection(CXString(catalog), a); };
}
tQuestion categoryPreselection(const char* catalog) {
  return [=](IUserContext* c, int* a) { return c->hasCategoryPreselection(CXString(catalog), a); };
}

// The table is a local static: the first call builds it, and the language makes calls from other
// threads wait until it is complete. The thread test needs this, since its threads make the first
// call when it runs alone.
const std::vector<tCase>& cases() {
  static const std::vector<tCase> table = {
      {"server permission held", serverPermission("$ManageUserRecordViewSet"), 1, 1},
      {"server permission not held", serverPermission("$Anything"), 1, 0},
      {"read-only access is never forced on an administrator", serverPermission("$ForceReadOnlyAccess"), 0, 1},
      {"nor anything beginning with it", serverPermission("$ForceReadOnlyAccessX"), 0, 0},
      {"catalog permission", catalogPermission("$OpenCatalog", "Photos"), 1, 1},
      {"catalog permission elsewhere", catalogPermission("$OpenCatalog", "Archive"), 1, 0},
      {"catalog permission of every catalog", catalogPermission("$Export", "Archive"), 1, 1},
      {"catalog names are exact", catalogPermission("$OpenCatalog", "photos"), 1, 0},
      {"no global fall-back in catalogs", catalogPermission("$ManageUserRecordViewSet", "Photos"), 1, 0},
      {"inherited by a sub-table: granted on the walk's second step",
       tablePermission("$ViewItem", "AssetRecords/Versions", "Photos"), 1, 1},
      {"three levels down", tablePermission("$ViewItem", "AssetRecords/Versions/Notes", "Photos"), 1, 1},
      {"inherited names do not cover the table itself", tablePermission("$ViewItem", "AssetRecords", "Photos"), 1, 0},
      {"nor other tables", tablePermission("$ViewItem", "Categories/Places", "Photos"), 1, 0},
      {"a role's global name in a catalog it lists", rolePermission("$Publish", "Photos"), 1, 1},
      {"a role's global name in a catalog it does not list", rolePermission("$Publish", "Archive"), 1, 0},
      {"a role's global name without a catalog", rolePermission("$Publish", ""), 1, 1},
      {"the second role's catalog name", rolePermission("$Review", "Archive"), 1, 1},
      {"managing own sets needs no access to the set", setPermissions("RCVW"_4cc, "Nowhere", 0x20), 1, 1},
      {"modifying needs access, then the permission", setPermissions("RCVW"_4cc, "Portraits", 2), 1, 1},
      {"no access to the set", setPermissions("RCVW"_4cc, "Landscapes", 2), 1, 0},
      {"access but no permission to delete", setPermissions("RCVW"_4cc, "Portraits", 2 | 8), 1, 0},
      {"access only", setPermissions("RCVW"_4cc, "Portraits", 0), 1, 1},
      {"no default permission for record queries", setPermissions("RQry"_4cc, "Any", 0x10), 1, 0},
      {"server-level kinds test access on the server", setPermissions("Cols"_4cc, "Weekly", 0), 1, 1},
      {"creating a shared set needs its permission", setPermissions("Cols"_4cc, "Other", 4), 1, 1},
      {"an unknown kind keeps the first answer", setPermissions("WrkS"_4cc, "Any", 4), 1, 1},
      {"an unknown kind is not tested", setPermissions("WrkS"_4cc, "Any", 2), 1, 0},
      {"a set granted in some catalog", anyCatalogSet("RCVW"_4cc, "Portraits"), 1, 1},
      {"a set granted nowhere", anyCatalogSet("RCVW"_4cc, "Landscapes"), 1, 0},
      {"access-all in some catalog", anyCatalogSet("RQry"_4cc, "Anything"), 1, 1},
      {"a set in its catalog", catalogSet("RCVW"_4cc, "Portraits", "Archive"), 1, 1},
      {"a set in another catalog", catalogSet("RCVW"_4cc, "Portraits", "Photos"), 1, 0},
      {"a server set", serverSet("Cols"_4cc, "Weekly"), 1, 1},
      {"another server set", serverSet("Cols"_4cc, "Monthly"), 1, 0},
      {"no row for the kind", anyCatalogSet("WrkS"_4cc, "Any"), -1, -1},
      {"no row for the kind, in a catalog", catalogSet("WrkS"_4cc, "Any", "Photos"), -1, -1},
      {"no row for the kind, on the server", serverSet("WrkS"_4cc, "Any"), -1, -1},
      {"record preselection with flags 1", recordPreselection("Photos"), 0, 0},
      {"record preselection with flags 2", recordPreselection("Archive"), 0, 1},
      {"category preselection with flags 1", categoryPreselection("Photos"), 0, 1},
      {"no preselection in another catalog", recordPreselection("Elsewhere"), 0, 0},
  };
  return table;
}

TEST(UserContextWrapper, AnswersForAnAdministratorAndForAUserOfRoles) {
  // Both packs hold the same lists, so wherever the two answers of a row differ, the user flags
  // are the reason.
  const CInterfacePtr<IUserContext> administrator = contextOf(contextPack(1));
  const CInterfacePtr<IUserContext> clerk = contextOf(contextPack(0));
  ASSERT_TRUE(administrator && clerk);
  for (const tCase& c : cases()) {
    // operator->() yields plain pointers, which gives both pairs one type, as the braced list
    // needs. The two smart pointers outlive the loop and keep the contexts alive.
    for (const auto& [context, expected] :
         {std::pair{administrator.operator->(), c.administrator}, std::pair{clerk.operator->(), c.clerk}}) {
      // -1 is no valid answer, so a call that reports success without writing one fails the
      // comparison, even where 0 is expected.
      int answer = -1;
      const tResultCode result = c.ask(context, &answer);
      if (expected < 0) {
        // A failing call has to leave an error code besides its result. Which code it is stays
        // open here.
        EXPECT_EQ(kcomFailure, result) << c.what;
        EXPECT_NE(0u, takeError()) << c.what;
      } else {
        EXPECT_EQ(kcomSuccess, result) << c.what;
        EXPECT_EQ(expected, answer) << c.what << (context == administrator ? " (administrator)" : " (clerk)");
      }
    }
  }
  // The answer of the set permissions may be left out.
  EXPECT_EQ(kcomSuccess, clerk->hasUserSetPermissions(int("RCVW"_4cc), CXString("Portraits"), 2, nullptr));
}

TEST(UserContextWrapper, TellsWhoTheUserIsAndWhatHisListsHold) {
  const CInterfacePtr<IUserContext> clerk = contextOf(contextPack(0));
  CXString id, login;
  // The start values 9, -1 and 0 differ from the expected 0, 0 and 12, so an output that a call
  // leaves untouched is noticed.
  unsigned flags = 9;
  int admin = -1, department = 0;
  ASSERT_EQ(kcomSuccess, clerk->getUniqueUserID(&id));
  ASSERT_EQ(kcomSuccess, clerk->getLoginName(&login));
  ASSERT_EQ(kcomSuccess, clerk->getUserFlags(&flags));
  ASSERT_EQ(kcomSuccess, clerk->isAdmin(&admin));
  ASSERT_EQ(kcomSuccess, clerk->getDepartmentID(&department));
  EXPECT_EQ(kContextClerkUID, utf8Of(id));
  EXPECT_EQ("clerk", utf8Of(login));
  EXPECT_EQ(0u, flags);
  EXPECT_EQ(0, admin);
  EXPECT_EQ(12, department);
  CStdSet<CXString> names;
  // The set is not cleared between the calls below. The expected texts hold neither "stale" nor
  // the names from the call before, so each getter must replace the contents of the set instead of
  // adding to them.
  ASSERT_EQ(1, names.add(CXString("stale")));
  ASSERT_EQ(kcomSuccess, clerk->getRoleUIDs(&names));
  EXPECT_EQ(std::string(kRoleA) + " " + kRoleB, namesText(names));
  // "$Export" is not in the expected text although hasPermission grants it in Archive through the
  // key for all catalogs: this list holds what is stored under the catalog's own name.
  ASSERT_EQ(kcomSuccess, clerk->getAllPermissions(CXString("Photos"), &names));
  EXPECT_EQ("$CanAccessAllRecordQueries $OpenCatalog AssetRecords/*" + std::string(kMarker) + "$ViewItem",
            namesText(names));
  ASSERT_EQ(kcomSuccess, clerk->getAllServerPermissions(&names));
  EXPECT_EQ(
      "$CreateSharedCollection $ForceReadOnlyAccess $ManageUserRecordQueries $ManageUserRecordViewSet "
      "$ModifySharedRecordViewSet",
      namesText(names));

  // Without 'UsID' the login name is the unique ID; without either both
  // are empty, and without field values there is no department.
  for (const auto& [name, expected] : {std::pair{"anna", "anna"}, std::pair{"", ""}}) {
    CInterfacePtr<IPack> pack = recordPack();
    // For the empty name the item is left out altogether, not stored as an empty text.
    if (*name) {
      ASSERT_EQ(kcomSuccess, pack->putString("LNam"_4cc, CXString(name)));
    }
    const CInterfacePtr<IUserContext> plain = contextOf(pack);
    ASSERT_EQ(kcomSuccess, plain->getUniqueUserID(&id));
    ASSERT_EQ(kcomSuccess, plain->getLoginName(&login));
    EXPECT_EQ(expected, utf8Of(id));
    EXPECT_EQ(expected, utf8Of(login));
    ASSERT_EQ(kcomSuccess, plain->getDepartmentID(&department));
    // On the first pass the variable still holds 12, so the call must have written the -1. A
    // missing department is thus a success with the value -1 and not an error.
    EXPECT_EQ(-1, department);
    ASSERT_EQ(kcomSuccess, plain->getRoleUIDs(&names));
    EXPECT_EQ("", namesText(names));
  }
}

TEST(UserContextWrapper, ReadsTheUsersFieldsByLanguageWithFallBacks) {
  const CInterfacePtr<IUserContext> clerk = contextOf(contextPack(0));
  // Language 5 is stored nowhere, so value and name fall back to language 1. The note's value is a
  // plain text without languages and comes back as it stands for language 2, and its name is found
  // under key 0.
  const struct {
    const _GUID* field;
    unsigned language;
    std::string value;
    std::string name;
  } cases[] = {
      {&kColourField, 2, "Blau", "Farbe"},
      {&kColourField, 1, "Blue", "Colour"},
      {&kColourField, 5, "Blue", "Colour"},
      {&kNoteField, 2, "Night shift", "Note"},
  };
  for (const auto& c : cases) {
    CXString value("stale"), name;
    ASSERT_EQ(kcomSuccess, clerk->getFieldValue(*c.field, c.language, &value)) << c.value << " " << takeError();
    ASSERT_EQ(kcomSuccess, clerk->getFieldName(*c.field, c.language, &name)) << c.name << " " << takeError();
    EXPECT_EQ(c.value, utf8Of(value));
    EXPECT_EQ(c.name, utf8Of(name));
  }
  unsigned type = 0;
  int id = 0;
  ASSERT_EQ(kcomSuccess, clerk->getFieldType(kColourField, &type));
  EXPECT_EQ(7u, type);
  // The overload without a language returns the number of the enumeration value and not one of its
  // texts.
  ASSERT_EQ(kcomSuccess, clerk->getFieldValue(kColourField, &id));
  EXPECT_EQ(3, id);
  _GUID found = {};
  // No language is passed, so the search must look beyond the English names: "Farbe" is the German
  // name and "Note" lies under key 0.
  ASSERT_EQ(kcomSuccess, clerk->findFieldByName(CXString("Farbe"), &found));
  EXPECT_EQ(kColourField, found);
  ASSERT_EQ(kcomSuccess, clerk->findFieldByName(CXString("Note"), &found));
  EXPECT_EQ(kNoteField, found);

  // A field the record lacks, and a name no field has: error 10.
  CXString value;
  EXPECT_EQ(kcomFailure, clerk->getFieldValue(kUnknownField, 1, &value));
  EXPECT_EQ(10u, takeError());
  EXPECT_EQ(kcomFailure, clerk->getFieldType(kUnknownField, &type));
  EXPECT_EQ(10u, takeError());
  // "Colourful" begins with the name of a real field, so a comparison that stops at the end of
  // "Colour" would find that field by mistake.
  EXPECT_EQ(kcomFailure, clerk->findFieldByName(CXString("Colourful"), &found));
  EXPECT_EQ(10u, takeError());

  // The unique ID is a field of every user, also without a record.
  CInterfacePtr<IPack> bare = recordPack();
  ASSERT_EQ(kcomSuccess, bare->putString("UsID"_4cc, CXString(kContextClerkUID)));
  const CInterfacePtr<IUserContext> recordless = contextOf(bare);
  // This pack has neither 'FDef' nor 'FVal', so the value has to come from 'UsID'. A search by
  // name in the same context ends with the same error as an unknown name.
  ASSERT_EQ(kcomSuccess, recordless->getFieldValue(g_fidUserUniqueID, 1, &value));
  EXPECT_EQ(kContextClerkUID, utf8Of(value));
  EXPECT_EQ(kcomFailure, recordless->findFieldByName(CXString("Note"), &found));
  EXPECT_EQ(10u, takeError());
}

TEST(UserContextWrapper, APresentItemThatCannotBeReadFailsTheWrapper) {
  // Each function spoils one item of a pack that otherwise loads, so the failure can be put down
  // to that item. An absent item is accepted but a present one must be readable: contextPack has
  // no 'PrtS' and loads, while an empty 'PrtS' fails.
  const std::vector<std::pair<const char*, std::function<void(IPack*)>>> damages = {
      {"definitions without values", [](IPack* pack) { pack->deleteItem("FVal"_4cc); }},
      {"flags of another type", [](IPack* pack) { pack->putString("UFlg"_4cc, CXString("admin")); }},
      {"a set list without names", [](IPack* pack) { pack->putPack("PrtS"_4cc, recordPack()); }},
      {"a preselection without its role",
       [](IPack* pack) {
         // The catalog is complete, with its name and its list of entries. The fault lies one
         // level deeper, in an entry that is an empty pack.
         CInterfacePtr<IPack> entries = listPack(), catalog = recordPack();
         entries->appendPack(recordPack());
         catalog->putString("CNam"_4cc, CXString("Photos"));
         catalog->putPack("Qeri"_4cc, entries);
         CInterfacePtr<IPack> list = listPack();
         list->appendPack(catalog);
         pack->putPack("LQer"_4cc, list);
       }},
      {"a role without its ID",
       [](IPack* pack) {
         // The complete role comes first and the broken one second, so a reader that checked just
         // the first role would accept the pack.
         CInterfacePtr<IPack> roles = listPack();
         roles->appendPack(rolePack(kRoleA, {}, {}, {}));
         CInterfacePtr<IPack> broken = rolePack(kRoleB, {}, {}, {});
         broken->deleteItem("RUID"_4cc);
         roles->appendPack(broken);
         pack->putPack("RlPm"_4cc, roles);
       }},
  };
  for (const auto& [what, damage] : damages) {
    // Each round starts from a new pack, so the damages do not add up.
    CInterfacePtr<IPack> pack = contextPack(0);
    damage(pack);
    auto* const wrapper = new CUserContextWrapper;
    EXPECT_EQ(0, wrapper->initialize(pack)) << what;
    EXPECT_NE(0u, takeError()) << what;
    // A failed initialize does not destroy the object. Its creator still holds the first reference
    // and has to release it.
    wrapper->ExternalRelease();
  }
}

TEST(UserContextWrapper, MissingArgumentsFailWithAClearError) {
  auto* const wrapper = new CUserContextWrapper;
  EXPECT_EQ(0, wrapper->initialize(nullptr));
  EXPECT_EQ(6u, takeError());
  wrapper->ExternalRelease();
  const CInterfacePtr<IUserContext> clerk = contextOf(contextPack(0));
  int granted = -1;
  // The cast selects the overload that takes an item. A null item must be reported as error 6 and
  // not pass for a refusal, which would be a success with the answer 0.
  EXPECT_EQ(kcomFailure, clerk->hasPermission(CXString("$ViewItem"), static_cast<CItem*>(nullptr), &granted));
  EXPECT_EQ(6u, takeError());
  CStdSet<CXString> names;
  EXPECT_EQ(kcomFailure, clerk->getSetNames(CXString("Photos"), nullptr, "RCVW"_4cc, 1, 1, &names));
  EXPECT_EQ(6u, takeError());
}

// The tests only read the wrapper once it is filled, so the dispatch
// threads of a session share one.
TEST(UserContextWrapper, OneWrapperAnswersManyThreadsAlike) {
  const CInterfacePtr<IUserContext> clerk = contextOf(contextPack(0));
  std::vector<std::thread> threads;
  // Each thread counts in its own element, so no lock is needed. The vector must keep its size
  // while the threads run, because resizing could move the counters under them.
  std::vector<int> wrong(8, 0);
  for (unsigned t = 0; t < wrong.size(); ++t) {
    // `t` is captured by value because the loop goes on changing it. Everything else is captured
    // by reference and has to outlive the threads, which the joins below ensure.
    threads.emplace_back([&, t] {
      for (int round = 0; round < 50; ++round) {
        for (const tCase& c : cases()) {
          int answer = -1;
          const tResultCode result = c.ask(clerk, &answer);
          // Rows marked -1 must fail, and the others must succeed with the exact answer.
          // Mismatches are counted here and become test failures after the threads have been
          // joined.
          if (c.clerk < 0 ? result != kcomFailure : (result != kcomSuccess || answer != c.clerk)) ++wrong[t];
        }
        CXString value;
        if (clerk->getFieldValue(kColourField, 2, &value) != kcomSuccess || utf8Of(value) != "Blau") ++wrong[t];
        int department = 0;
        if (clerk->getDepartmentID(&department) != kcomSuccess || department != 12) ++wrong[t];
        // The rows that must fail leave an error behind in each round; it is cleared before the
        // next one.
        uerResetError();
      }
    });
  }
  // The counters may be read once all threads have ended. Destroying a thread that was not joined
  // would also terminate the program.
  for (std::thread& thread : threads) thread.join();
  for (int count : wrong) EXPECT_EQ(0, count);
}

class UserContextItemTest : public RoleCatalogTest {};

// An item's permission comes from the table permissions of its catalog,
// then from the item's own permission set for the user or one of his
// roles.
TEST_F(UserContextItemTest, AnItemIsGrantedByItsTableOrByItsOwnPermissionsForTheUserOrARole) {
  // The ASSERT macros in this lambda leave the lambda and not the test function, so withCatalog
  // still gets control back after a failure.
  withCatalog([this](CCatalog* catalog, IDatabaseClient* client) {
    CXString catalogName;
    ASSERT_EQ(1, catalog->getName(&catalogName));
    // A record whose permissions give "$ModifyItem" to the second role and
    // "$DeleteItem" to the clerk himself, stored through the engine.
    CPermissions permissions;
    ASSERT_EQ(1, permissions.addAssignmentRemovement(CXString(kRoleB), "Perm"_4cc, CXString("$ModifyItem")));
    ASSERT_EQ(1, permissions.addAssignmentRemovement(CXString(kContextClerkUID), "Perm"_4cc, CXString("$DeleteItem")));
    IPack* const bytes = permissions.peekIPermissionsPack();
    ASSERT_TRUE(bytes);
    unsigned size = 0;
    const unsigned char* data = nullptr;
    // The swap comes before the size and the pointer are read, so that the copy holds the external
    // form which goes into the record. The copy is made before releasePtr gives the pointer back.
    ASSERT_EQ(kcomSuccess, bytes->swap(1));
    ASSERT_EQ(kcomSuccess, bytes->getSize(&size));
    ASSERT_EQ(kcomSuccess, bytes->getPtr(&data));
    const std::vector<unsigned char> external(data, data + size);
    ASSERT_EQ(kcomSuccess, bytes->releasePtr());
    CInterfacePtr<ITable> table = engineTableOf(client);
    CInterfacePtr<IRecord> record;
    ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
    ASSERT_EQ(kcomSuccess, record->putString(fieldID(table, g_fidRecordName), CXString("Dune")));
    ASSERT_EQ(kcomSuccess, record->putBinary(kRecordEntryPermissions, const_cast<unsigned char*>(external.data()),
                                             int(external.size())));
    int id = 0;
    // addRecord returns the new ID, and the item is then fetched by that ID. The permissions
    // tested are thus those read from the stored record and not the object built above.
    ASSERT_EQ(kcomSuccess, table->addRecord(record, &id, nullptr)) << takeError();
    CInterfacePtr<CRecordItemCollection> records;
    ASSERT_EQ(1, catalog->newRecordItemCollection(1, &records)) << takeError();
    CInterfacePtr<CItem> stored;
    ASSERT_EQ(1, records->getItemByID(id, &stored)) << takeError();

    // The clerk's table permission "AssetRecords/*..." covers sub-tables
    // only; a name on the table itself is granted per catalog.
    CInterfacePtr<IPack> pack = contextPack(0, utf8Of(catalogName).c_str());
    const CInterfacePtr<IUserContext> clerk = contextOf(pack);
    const struct {
      const char* permission;
      int expected;
    } cases[] = {{"$ModifyItem", 1}, {"$DeleteItem", 1}, {"$ViewItem", 0}, {"$CreateItem", 0}};
    for (const auto& c : cases) {
      int granted = -1;
      ASSERT_EQ(kcomSuccess, clerk->hasPermission(CXString(c.permission), static_cast<CItem*>(stored), &granted))
          << c.permission << " " << takeError();
      EXPECT_EQ(c.expected, granted) << c.permission;
    }
    // Here 'Perm' is replaced by a name without the star, so it applies to the table itself. The
    // record gives nobody "$ViewItem", so the answer 1 can come from the table permission alone.
    CInterfacePtr<IPack> viewer = contextPack(0, utf8Of(catalogName).c_str());
    ASSERT_EQ(kcomSuccess,
              viewer->putPack("Perm"_4cc, propertiesPack({{1, "AssetRecords/" + std::string(kMarker) + "$ViewItem"}},
                                                         std::vector<int>{}, tCatalogIDs{{utf8Of(catalogName), {1}}})));
    int granted = -1;
    ASSERT_EQ(kcomSuccess,
              contextOf(viewer)->hasPermission(CXString("$ViewItem"), static_cast<CItem*>(stored), &granted));
    EXPECT_EQ(1, granted);
  });
}

}  // namespace
