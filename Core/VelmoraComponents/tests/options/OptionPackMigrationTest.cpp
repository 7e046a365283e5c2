// The migration of older option-set lists (OptionPackMigration.h): each
// set type over sets of older and current versions, and a migrated list
// written back by the read that migrated it.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CPermissions.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IFileRef.h"
#include "IPack.h"
#include "ModuleIdentity.h"
#include "TestFolder.h"
#include "comsComponentsFactory.h"
#include "guidToString.h"
#include "options/OptionPackMigration.h"
#include "options/OptionsFiles.h"
#include "options/OptionsFolders.h"

namespace {

// Versions are compared as plain numbers, so 0x70601 counts as older than 0x80000. A migrated
// permission template or record view set ends at 0x80000, a catalog template at 0x80502.
constexpr u32 kVers = "Vers"_4cc;
constexpr char kThumbnailView[] = "com.orvan.recordviewsets.views.ThumbnailView";
constexpr char kReportView[] = "com.orvan.recordviewsets.views.ReportView";
constexpr char kDetailsView[] = "com.orvan.recordviewsets.views.DetailsView";

CInterfacePtr<IPack> record() {
  CInterfacePtr<IPack> pack;
  EXPECT_FALSE(comFailed(createRecPackInstance(&pack)));
  return pack;
}

// Items keep the order of the arguments, so the tests can address each set by the place it was
// given.
CInterfacePtr<IPack> listOf(std::initializer_list<IPack*> items) {
  CInterfacePtr<IPack> pack;
  EXPECT_FALSE(comFailed(createListPackInstance(&pack)));
  for (IPack* item : items) EXPECT_FALSE(comFailed(pack->appendPack(item)));
  return pack;
}

CInterfacePtr<IPack> packAt(IPack* pack, u32 key) {
  CInterfacePtr<IPack> nested;
  EXPECT_FALSE(comFailed(pack->getPack(key, &nested))) << std::hex << key;
  return nested;
}

CInterfacePtr<IPack> itemAt(IPack* list, unsigned index) {
  CInterfacePtr<IPack> nested;
  EXPECT_FALSE(comFailed(list->getIndPack(index, &nested))) << index;
  return nested;
}

unsigned countOf(IPack* pack) {
  unsigned count = 0;
  EXPECT_FALSE(comFailed(pack->countItems(&count)));
  return count;
}

// The start value of -1 keeps a missing number apart from a stored 0, which some of the checks
// expect.
int longAt(IPack* pack, u32 key) {
  int value = -1;
  EXPECT_FALSE(comFailed(pack->getLong(key, &value))) << std::hex << key;
  return value;
}

std::string stringAt(IPack* pack, u32 key) {
  CXString text;
  EXPECT_FALSE(comFailed(pack->getString(key, &text))) << std::hex << key;
  return text.getUTF8String();
}

bool has(IPack* pack, u32 key) {
  int found = 0;
  EXPECT_FALSE(comFailed(pack->hasKey(key, &found)));
  return found != 0;
}

std::string textOf(const _GUID& guid) {
  CXString text;
  EXPECT_EQ(1, guidToString(guid, &text, 1));
  return text.getUTF8String();
}

// The pointer is lent by the pack until releasePtr, so the bytes are copied into the string first.
// Comparing these copies shows that a migration left a set exactly as it was.
std::string bytesOf(IPack* pack) {
  const unsigned char* data = nullptr;
  unsigned size = 0;
  if (comFailed(pack->getSize(&size)) || comFailed(pack->getPtr(&data))) return "";
  std::string bytes(reinterpret_cast<const char*>(data), size);
  pack->releasePtr();
  return bytes;
}

// A negative version leaves "Vers" out altogether, which is how the tests make an unversioned set;
// such a set is treated as older than any versioned one.
CInterfacePtr<IPack> named(const char* name, int version = -1) {
  CInterfacePtr<IPack> set = record();
  set->putString("SNam"_4cc, CXString(name));
  if (version >= 0) set->putLong(kVers, version);
  return set;
}

// ---- Permission templates

// The module's display names of the tables.
std::string moduleText(unsigned id) {
  // The expected names are loaded from the module's own resources, in its default language, so the
  // test does not depend on their wording.
  CXString text;
  text.loadRsrc(getModuleRsrcFile(), id, getModuleDefaultLanguage());
  return text.getUTF8String();
}

// A template whose catalog-wide permissions hold names of before 8.0.
CInterfacePtr<IPack> oldPermissionTemplate(int version) {
  CPermissions permissions;
  // Each user gets one old catalog-wide name that has to move to a table. "$ViewCategories"
  // becomes "$ViewItem" on Categories, and "$ModifyRecordAssetReference" becomes
  // "$ModifyItemAssetReference" on AssetRecords.
  EXPECT_EQ(1, permissions.addAssignmentRemovement(CXString("U:ann"), "Perm"_4cc, CXString("$ViewCategories")));
  EXPECT_EQ(1, permissions.addAssignmentRemovement(CXString("U:bob"), "Perm"_4cc,
                                                   CXString("$ModifyRecordAssetReference")));
  CInterfacePtr<IPack> set;
  EXPECT_EQ(1, permissions.getPack(&set));
  // The set's name and version go into the same pack that holds the permissions, so the migration
  // must carry both kinds of content over.
  set->putString("SNam"_4cc, CXString("Editors"));
  if (version >= 0) set->putLong(kVers, version);
  return set;
}

// One list holds the three cases side by side: a current template with old names, an older one
// without any, and an unversioned one with old names. Only the last may change.
TEST(OptionPackMigration, PermissionTemplatesOfBefore80GainTheirTablePermissions) {
  CInterfacePtr<IPack> current = oldPermissionTemplate(0x80000);
  CInterfacePtr<IPack> newNamesOnly = named("New names", 0x70601);
  CInterfacePtr<IPack> old = oldPermissionTemplate(-1);
  CInterfacePtr<IPack> list = listOf({current, newNamesOnly, old});
  // The bytes are taken from the items inside the list, the same place they are read from after
  // the migration.
  const std::string untouched0 = bytesOf(itemAt(list, 0));
  const std::string untouched1 = bytesOf(itemAt(list, 1));
  int changed = 0;
  ASSERT_EQ(1, migrateOptionsPack("PeTL"_4cc, list, &changed));
  // A single migrated set is enough to mark the whole list as changed.
  EXPECT_EQ(1, changed);
  ASSERT_EQ(3u, countOf(list));
  EXPECT_EQ(untouched0, bytesOf(itemAt(list, 0))) << "a current template";
  EXPECT_EQ(untouched1, bytesOf(itemAt(list, 1))) << "nothing to move";

  CInterfacePtr<IPack> migrated = itemAt(list, 2);
  EXPECT_EQ("Editors", stringAt(migrated, "SNam"_4cc)) << "the template keeps its place";
  EXPECT_EQ(0x80000, longAt(migrated, kVers));
  CInterfacePtr<IPack> tables = packAt(migrated, "TbSp"_4cc);
  ASSERT_EQ(2u, countOf(tables));
  EXPECT_EQ("AssetRecords", stringAt(itemAt(tables, 0), "TNam"_4cc));
  EXPECT_EQ(moduleText(120), stringAt(itemAt(tables, 0), "DNam"_4cc));
  EXPECT_EQ("Categories", stringAt(itemAt(tables, 1), "TNam"_4cc));
  EXPECT_EQ(moduleText(121), stringAt(itemAt(tables, 1), "DNam"_4cc));
  CPermissions records;
  // The migrated template is read back through CPermissions for one table at a time, so the check
  // is that the permission takes effect there, not merely that some entry exists.
  ASSERT_EQ(1, records.initialize(CXString("AssetRecords"), migrated));
  EXPECT_EQ(1, records.hasPermission(CXString("U:bob"), CXString("$ModifyItemAssetReference")));
  CPermissions categories;
  ASSERT_EQ(1, categories.initialize(CXString("Categories"), migrated));
  EXPECT_EQ(1, categories.hasPermission(CXString("U:ann"), CXString("$ViewItem")));

  // The flag starts as 1 to prove that the migration writes 0 itself. The 0x70601 template shows
  // that an older version alone is no change: with nothing to move, it is not even given the new
  // version.
  changed = 1;
  ASSERT_EQ(1, migrateOptionsPack("PeTL"_4cc, listOf({current, newNamesOnly}), &changed));
  EXPECT_EQ(0, changed);
}

// ---- Record view sets

// A view of `id` showing `fields`, given by GUID.
CInterfacePtr<IPack> view(const char* id, std::initializer_list<const _GUID*> fields) {
  CInterfacePtr<IPack> fieldList = listOf({});
  for (const _GUID* field : fields) {
    CInterfacePtr<IPack> entry = record();
    entry->putString("GUID"_4cc, CXString(textOf(*field).c_str()));
    fieldList->appendPack(entry);
  }
  CInterfacePtr<IPack> options = record();
  options->putPack("FUID"_4cc, fieldList);
  CInterfacePtr<IPack> result = record();
  result->putString("VUID"_4cc, CXString(id));
  result->putPack("SOpG"_4cc, options);
  return result;
}

std::vector<std::string> viewFields(IPack* view) {
  std::vector<std::string> fields;
  CInterfacePtr<IPack> list = packAt(packAt(view, "SOpG"_4cc), "FUID"_4cc);
  for (unsigned i = 0; i < countOf(list); ++i) fields.push_back(stringAt(itemAt(list, i), "GUID"_4cc));
  return fields;
}

TEST(OptionPackMigration, RecordViewSetsGainTheReportViewAndTheSubTableViews) {
  CInterfacePtr<IPack> thumbnailOnly = named("Thumbnails");
  // The thumbnail field appears twice on purpose. The report view is made from these fields with
  // the first thumbnail field taken out, so name, thumbnail, thumbnail becomes name, thumbnail.
  thumbnailOnly->putPack("VwLs"_4cc, listOf({view(kThumbnailView, {&g_fidRecordName, &g_fidThumbnail, &g_fidThumbnail})}));
  CInterfacePtr<IPack> withReport = named("Reports", 0x70601);
  withReport->putPack("VwLs"_4cc, listOf({view(kThumbnailView, {&g_fidThumbnail}), view(kReportView, {})}));
  CInterfacePtr<IPack> existing = record();
  existing->putString("TNam"_4cc, CXString("Mine"));
  // A sub-table list that exists already must be extended, not replaced.
  withReport->putPack("SubT"_4cc, listOf({existing}));
  // This set has no view list, which would fail the migration of an older set. It passes here
  // because the current version is recognised before the views are looked for.
  CInterfacePtr<IPack> current = named("Current", 0x80000);
  CInterfacePtr<IPack> list = listOf({thumbnailOnly, withReport, current});
  const std::string currentBytes = bytesOf(current);
  int changed = 0;
  ASSERT_EQ(1, migrateOptionsPack("RCVW"_4cc, list, &changed));
  EXPECT_EQ(1, changed);
  ASSERT_EQ(3u, countOf(list));
  EXPECT_EQ(currentBytes, bytesOf(itemAt(list, 2)));

  CInterfacePtr<IPack> first = itemAt(list, 0);
  EXPECT_EQ("Thumbnails", stringAt(first, "SNam"_4cc));
  EXPECT_EQ(0x80000, longAt(first, kVers));
  CInterfacePtr<IPack> views = packAt(first, "VwLs"_4cc);
  ASSERT_EQ(2u, countOf(views));
  EXPECT_EQ((std::vector<std::string>{textOf(g_fidRecordName), textOf(g_fidThumbnail), textOf(g_fidThumbnail)}),
            viewFields(itemAt(views, 0)))
      << "the thumbnail view stays";
  EXPECT_EQ(kReportView, stringAt(itemAt(views, 1), "VUID"_4cc));
  EXPECT_EQ((std::vector<std::string>{textOf(g_fidRecordName), textOf(g_fidThumbnail)}), viewFields(itemAt(views, 1)))
      << "only the first thumbnail field goes";

  CInterfacePtr<IPack> subTables = packAt(first, "SubT"_4cc);
  // Three sub-tables are added to a set that had none. The third, for comments, is checked in
  // full; its name joins the table and two field GUIDs with slashes.
  ASSERT_EQ(3u, countOf(subTables));
  CInterfacePtr<IPack> comments = itemAt(subTables, 2);
  EXPECT_EQ("AssetRecords/" + textOf(g_fidUserCommentThread) + "/" + textOf(g_fidUserCommentThreadComment),
            stringAt(comments, "TNam"_4cc));
  EXPECT_EQ(1, longAt(comments, "Auto"_4cc));
  EXPECT_EQ(kDetailsView, stringAt(comments, "AuVw"_4cc));
  CInterfacePtr<IPack> details = itemAt(packAt(comments, "VwLs"_4cc), 0);
  EXPECT_EQ(0, longAt(details, "MTyp"_4cc));
  EXPECT_EQ(kDetailsView, stringAt(details, "VUID"_4cc));
  EXPECT_EQ((std::vector<std::string>{textOf(g_fidModificationDate), textOf(g_fidUserUniqueIdentifier),
                                      textOf(g_fidComments)}),
            viewFields(details));
  CInterfacePtr<IPack> dateField = itemAt(packAt(packAt(details, "SOpG"_4cc), "FUID"_4cc), 0);
  EXPECT_EQ(4, longAt(dateField, "FTyp"_4cc)) << "a date field";
  EXPECT_TRUE(has(dateField, "WINF"_4cc) && has(dateField, "MACF"_4cc));

  CInterfacePtr<IPack> second = itemAt(list, 1);
  // Having both views already, the set gains no second report view, but it still gets its
  // sub-tables.
  EXPECT_EQ(2u, countOf(packAt(second, "VwLs"_4cc))) << "a report view already there";
  CInterfacePtr<IPack> appended = packAt(second, "SubT"_4cc);
  // The one sub-table already there comes first, followed by the three new ones.
  ASSERT_EQ(4u, countOf(appended));
  EXPECT_EQ("Mine", stringAt(itemAt(appended, 0), "TNam"_4cc));
  EXPECT_EQ("AssetRecords/" + textOf(g_fidAssetUsageHistory), stringAt(itemAt(appended, 1), "TNam"_4cc));
}

TEST(OptionPackMigration, ARecordViewSetWithoutViewsFailsTheList) {
  CInterfacePtr<IPack> list = listOf({named("No views")});
  // An unversioned set has to be migrated, and that needs its view list; without one the call
  // returns 0 for the whole list. The changed flag is optional, so null is passed.
  EXPECT_EQ(0, migrateOptionsPack("RCVW"_4cc, list, nullptr));
}

// ---- Catalog templates

CInterfacePtr<IPack> enumField(const _GUID& id, std::initializer_list<unsigned> values) {
  CInterfacePtr<IPack> field = record();
  field->putGUID("GUID"_4cc, id);
  CInterfacePtr<IPack> enumValues = record();
  for (unsigned value : values) {
    CInterfacePtr<IPack> names = record();
    names->putString(0, CXString("stored"));
    enumValues->putPack(value, names);
  }
  field->putPack("SEVl"_4cc, enumValues);
  return field;
}

CInterfacePtr<IPack> catalogTemplate(const char* name, int version, IPack* layout) {
  CInterfacePtr<IPack> set = named(name, version);
  // Without a layout the key is left out entirely, a case the migration accepts.
  if (layout) set->putPack("Layo"_4cc, layout);
  return set;
}

// A null list or a negative `customOrder` leaves its key out. That differs from a stored 0: a
// template without "ACCr" gains the custom-order field, while one holding 0 does not.
CInterfacePtr<IPack> layoutOf(IPack* recordFields, IPack* categoryFields, int customOrder = -1) {
  CInterfacePtr<IPack> layout = record();
  if (recordFields) layout->putPack("ReFL"_4cc, recordFields);
  if (categoryFields) layout->putPack("CaFL"_4cc, categoryFields);
  if (customOrder >= 0) layout->putLong("ACCr"_4cc, customOrder);
  return layout;
}

// Keys are read by position, so the comparison covers their order as well as their presence.
std::vector<unsigned> enumKeys(IPack* field) {
  std::vector<unsigned> keys;
  CInterfacePtr<IPack> values = packAt(field, "SEVl"_4cc);
  for (unsigned i = 0; i < countOf(values); ++i) {
    unsigned key = 0;
    values->getIndKey(i, &key);
    keys.push_back(key);
  }
  return keys;
}

// Counts all matches instead of stopping at the first, so that a field added twice would show up
// as 2.
unsigned customOrderFields(IPack* set) {
  CInterfacePtr<IPack> fields = packAt(packAt(set, "Layo"_4cc), "CaFL"_4cc);
  unsigned found = 0;
  for (unsigned i = 0; i < countOf(fields); ++i) {
    _GUID id{};
    if (!comFailed(itemAt(fields, i)->getGUID("GUID"_4cc, &id)) && id == g_fidCustomOrder) ++found;
  }
  return found;
}

TEST(OptionPackMigration, CatalogTemplatesRunTheStepsTheirVersionLacks) {
  // A table field keeps its sub-fields in a list under "FiLi". The comment type sits inside it, so
  // its new values appear only if the migration also goes down into table fields.
  CInterfacePtr<IPack> table = record();
  table->putGUID("GUID"_4cc, g_fidUserCommentThread);
  table->putLong("FTyp"_4cc, 10);
  table->putPack("FiLi"_4cc, listOf({enumField(g_fidUserCommentType, {1})}));
  // The order fixes the indexes used below: 0 is the asset usage, 1 the table and 2 a field that
  // no step concerns.
  CInterfacePtr<IPack> recordFields = listOf({enumField(g_fidAssetUsage, {1, 20}), table, enumField(g_fidRecordName, {})});
  CInterfacePtr<IPack> categoryFields = listOf({enumField(g_fidCategoryType, {1})});
  CInterfacePtr<IPack> unversioned = catalogTemplate("Unversioned", -1, layoutOf(recordFields, categoryFields));
  // Two templates of version 0x80500 cover the cases in which no custom-order field may be added:
  // it is switched off, or the field is there already.
  CInterfacePtr<IPack> noCustomOrder =
      catalogTemplate("No custom order", 0x80500, layoutOf(listOf({}), listOf({}), 0));
  CInterfacePtr<IPack> customOrderThere =
      catalogTemplate("Custom order there", 0x80500, layoutOf(listOf({}), listOf({enumField(g_fidCustomOrder, {})})));
  CInterfacePtr<IPack> noLayout = catalogTemplate("No layout", 0x80002, nullptr);
  CInterfacePtr<IPack> list = listOf({unversioned, noCustomOrder, customOrderThere, noLayout});
  int changed = 0;
  ASSERT_EQ(1, migrateOptionsPack("CaTp"_4cc, list, &changed));
  EXPECT_EQ(1, changed);
  ASSERT_EQ(4u, countOf(list));
  // Every template gets the newest version, even those whose fields stay as they were. This
  // differs from permission templates, where one with nothing to move keeps its old version.
  for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(0x80502, longAt(itemAt(list, i), kVers)) << i;

  CInterfacePtr<IPack> migrated = itemAt(list, 0);
  EXPECT_EQ("Unversioned", stringAt(migrated, "SNam"_4cc));
  CInterfacePtr<IPack> fields = packAt(packAt(migrated, "Layo"_4cc), "ReFL"_4cc);
  // The values 1 and 20 stay in front and 21 to 25 are added behind them.
  EXPECT_EQ((std::vector<unsigned>{1, 20, 21, 22, 23, 24, 25}), enumKeys(itemAt(fields, 0)));
  CInterfacePtr<IPack> names = packAt(packAt(itemAt(fields, 0), "SEVl"_4cc), 21);
  EXPECT_EQ("Update Asset Reference", stringAt(names, 0));
  CInterfacePtr<IPack> subFields = packAt(itemAt(fields, 1), "FiLi"_4cc);
  EXPECT_EQ((std::vector<unsigned>{1, 2, 3, 4}), enumKeys(itemAt(subFields, 0))) << "a table field's sub-fields";
  EXPECT_EQ("Time Segment", stringAt(packAt(packAt(itemAt(subFields, 0), "SEVl"_4cc), 3), 0));
  EXPECT_TRUE(enumKeys(itemAt(fields, 2)).empty()) << "another field";
  CInterfacePtr<IPack> categoryType = itemAt(packAt(packAt(migrated, "Layo"_4cc), "CaFL"_4cc), 0);
  EXPECT_EQ((std::vector<unsigned>{1, 64}), enumKeys(categoryType));
  EXPECT_EQ("Master Category", stringAt(packAt(packAt(categoryType, "SEVl"_4cc), 64), 0));
  EXPECT_EQ(1u, customOrderFields(migrated));
  // The category list held one field, at index 0, so the custom-order field is appended at index 1
  // and its "Indx" says the same.
  CInterfacePtr<IPack> customOrder = itemAt(packAt(packAt(migrated, "Layo"_4cc), "CaFL"_4cc), 1);
  EXPECT_EQ(2, longAt(customOrder, "FTyp"_4cc));
  EXPECT_EQ(0x8c, longAt(customOrder, "Flgs"_4cc));
  EXPECT_EQ(1, longAt(customOrder, "Indx"_4cc));

  EXPECT_EQ(0u, customOrderFields(itemAt(list, 1))) << "custom order off";
  EXPECT_EQ(1u, customOrderFields(itemAt(list, 2))) << "no second custom-order field";
  // A missing layout is not created by the migration; only the version changes.
  EXPECT_FALSE(has(itemAt(list, 3), "Layo"_4cc));

  // Running the migration again over its own result must find nothing to do. The flag starts as 1
  // so that the 0 has to be written, and the bytes of the whole list are compared as well.
  changed = 1;
  const std::string before = bytesOf(list);
  ASSERT_EQ(1, migrateOptionsPack("CaTp"_4cc, list, &changed));
  EXPECT_EQ(0, changed) << "migrated once";
  EXPECT_EQ(before, bytesOf(list));
}

TEST(OptionPackMigration, ARecordFieldListWithoutCategoryFieldsFailsThe85Step) {
  // A layout with record fields but no category fields is an error and fails the list, unlike a
  // template with no layout at all, which passes.
  CInterfacePtr<IPack> list = listOf({catalogTemplate("Records only", 0x80100, layoutOf(listOf({}), nullptr))});
  EXPECT_EQ(0, migrateOptionsPack("CaTp"_4cc, list, nullptr));
}

// ---- Other lists and the read

TEST(OptionPackMigration, OtherListsPassUnchanged) {
  // The set has no version and would count as old in a migrated list type. For "BacJ" no migration
  // exists, so the call succeeds and leaves the set without one.
  CInterfacePtr<IPack> list = listOf({named("Nightly")});
  const std::string before = bytesOf(list);
  int changed = 0;
  EXPECT_EQ(1, migrateOptionsPack("BacJ"_4cc, list, &changed));
  EXPECT_EQ(0, changed);
  EXPECT_EQ(before, bytesOf(list));
}

TEST(OptionPackMigration, AMigratedListIsWrittenBackByTheRead) {
  TestFolder folder;
  ASSERT_TRUE(folder.ok());
  CInterfacePtr<IFileRef> ref;
  const CXString root(folder.root().c_str());
  ASSERT_FALSE(comFailed(createFileRefInstance(&ref)));
  ASSERT_FALSE(comFailed(ref->setNativePath(&root)));
  CInterfacePtr<IFileRef> xmlFile;
  ASSERT_EQ(1, childRef(ref, CXString("CatalogTemplates.xml"), &xmlFile));
  // The file starts out with an unversioned template, saved directly, so the migration can only
  // happen when it is read.
  ASSERT_EQ(1, saveToXMLFile(listOf({catalogTemplate("Old", -1, nullptr)}), xmlFile));

  // Each call reads the file into a new parent record, so the second read sees what the first one
  // left on disk and nothing kept in memory.
  auto readList = [&] {
    CInterfacePtr<IPack> parent = record();
    EXPECT_EQ(1, readPack(ref, CXString("CatalogTemplates.xml"), parent, "CaTp"_4cc, false, false, false));
    return packAt(parent, "CaTp"_4cc);
  };
  EXPECT_EQ(0x80502, longAt(itemAt(readList(), 0), kVers));
  struct stat written {};
  // The time is taken between the two reads, after the first has migrated the list and written it
  // back.
  ASSERT_EQ(0, stat(folder.path("CatalogTemplates.xml").c_str(), &written));
  EXPECT_EQ(0x80502, longAt(itemAt(readList(), 0), kVers));
  struct stat after {};
  ASSERT_EQ(0, stat(folder.path("CatalogTemplates.xml").c_str(), &after));
  // Seconds and nanoseconds must both match: a second write shortly after the first could fall
  // within the same second and would go unnoticed by the seconds alone.
  EXPECT_TRUE(written.st_mtim.tv_sec == after.st_mtim.tv_sec && written.st_mtim.tv_nsec == after.st_mtim.tv_nsec)
      << "a current list is not written again";
}

}  // namespace
