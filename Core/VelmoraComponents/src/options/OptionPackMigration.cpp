// The migration of older option-set lists (OptionPackMigration.h).

#include "options/OptionPackMigration.h"

#include <functional>
#include <initializer_list>

#include "CCatalogFieldSupport.h"
#include "CInterfacePtr.h"
#include "CPermissions.h"
#include "CatalogerFieldSupport.h"
#include "FieldIdentifiers.h"
#include "IFieldSupport.h"
#include "IPack.h"
#include "ModuleIdentity.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"
#include "guidToString.h"
#include "serverroot/MigrationFieldRoutines.h"
#include "uStringUtils.h"

namespace {

constexpr u32 kVersionKey = "Vers"_4cc;
constexpr int kPermissionTemplatesAbsentVersion = 0x70601;
constexpr int kRecordViewSetsAbsentVersion = 0x70601;
constexpr int kCatalogTemplatesAbsentVersion = 0x80002;
constexpr int kVersion80 = 0x80000;
constexpr int kVersion81 = 0x80100;
constexpr int kVersion85 = 0x80500;
constexpr int kVersion852 = 0x80502;

// Permission templates.
constexpr u32 kTableSpecificKey = "TbSp"_4cc;
constexpr u32 kTableNameKey = "TNam"_4cc;
constexpr u32 kTableDisplayNameKey = "DNam"_4cc;
constexpr unsigned kRecordTableNameResource = 120;
constexpr unsigned kCategoryTableNameResource = 121;

// Record view sets.
constexpr u32 kViewsKey = "VwLs"_4cc;
constexpr u32 kViewIDKey = "VUID"_4cc;
constexpr u32 kViewModeKey = "MTyp"_4cc;
constexpr u32 kViewOptionsKey = "SOpG"_4cc;
constexpr u32 kViewFieldsKey = "FUID"_4cc;
constexpr u32 kViewFieldGUIDKey = "GUID"_4cc;
constexpr u32 kViewFieldTypeKey = "FTyp"_4cc;
constexpr u32 kViewFieldInterpretationKey = "VInt"_4cc;
constexpr u32 kViewFieldNameKey = "FNam"_4cc;
constexpr u32 kViewFieldWindowsKey = "WINF"_4cc;
constexpr u32 kViewFieldMacKey = "MACF"_4cc;
constexpr u32 kSubTablesKey = "SubT"_4cc;
constexpr u32 kSubTableDisplayNameKey = "TDNm"_4cc;
constexpr u32 kAutomaticViewKey = "Auto"_4cc;
constexpr u32 kAutomaticViewIDKey = "AuVw"_4cc;
// The class library's record view sets name their views so.
constexpr char kThumbnailViewID[] = "com.orvan.recordviewsets.views.ThumbnailView";
constexpr char kReportViewID[] = "com.orvan.recordviewsets.views.ReportView";
constexpr char kDetailsViewID[] = "com.orvan.recordviewsets.views.DetailsView";

// Catalog templates.
constexpr u32 kLayoutKey = "Layo"_4cc;
constexpr u32 kRecordFieldsKey = "ReFL"_4cc;
constexpr u32 kCategoryFieldsKey = "CaFL"_4cc;
constexpr u32 kCustomOrderKey = "ACCr"_4cc;
constexpr u32 kFieldGUIDKey = "GUID"_4cc;
constexpr u32 kFieldTypeKey = "FTyp"_4cc;
constexpr u32 kSubFieldsKey = "FiLi"_4cc;
constexpr u32 kEnumValuesKey = "SEVl"_4cc;
constexpr u32 kFieldNamesKey = "FNam"_4cc;
constexpr u32 kFieldFlagsKey = "Flgs"_4cc;
constexpr u32 kFieldInterpretationKey = "VInt"_4cc;
constexpr u32 kFieldIndexKey = "Indx"_4cc;
constexpr u32 kFieldOptionsKey = "OpFl"_4cc;
constexpr int kIntegerFieldType = 2;
constexpr int kTableFieldType = 10;
constexpr int kCustomOrderFieldFlags = 0x8c;
constexpr unsigned kMasterCategoryValue = 64;
constexpr unsigned kMasterCategoryLanguage = 2;

// The sub-tables every record view set of 8.0 has a details view for: the
// table, the path of sub-table fields to it and the fields of its view.
struct tSubTableDefaultView {
  const char* table;
  std::initializer_list<const _GUID*> path;
  std::initializer_list<const _GUID*> fields;
};

const tSubTableDefaultView g_subTableDefaultViews[] = {
    {"AssetRecords",
     {&g_fidAssetUsageHistory},
     {&g_fidDate, &g_fidUserUniqueIdentifier, &g_fidAssetUsage, &g_fidAssetUsageAdditionalInformation}},
    {"AssetRecords", {&g_fidUserCommentThread}, {&g_fidCreationDate, &g_fidUserUniqueIdentifier}},
    {"AssetRecords",
     {&g_fidUserCommentThread, &g_fidUserCommentThreadComment},
     {&g_fidModificationDate, &g_fidUserUniqueIdentifier, &g_fidComments}},
};

// An enumeration value that a field-list step guarantees.
struct tEnumValue {
  const _GUID* field;
  unsigned value;
  const char* builtInName;
};

const tEnumValue k81EnumValues[] = {
    {&g_fidUserCommentType, 2, "Polygon"},
    {&g_fidUserCommentType, 3, "Time Segment"},
    {&g_fidUserCommentType, 4, "Discussion"},
};

const tEnumValue k85EnumValues[] = {
    {&g_fidUserCommentType, 4, "Discussion"},  {&g_fidAssetUsage, 20, "Update"},
    {&g_fidAssetUsage, 21, "Update Asset Reference"}, {&g_fidAssetUsage, 22, "Copy to Backup"},
    {&g_fidAssetUsage, 23, "Restore from Backup"},    {&g_fidAssetUsage, 24, "Move to Archive"},
    {&g_fidAssetUsage, 25, "Restore from Archive"},
};

// ---- What the steps share

int hasItem(IPack* pack, u32 key, int* has) { return succeeded(pack->hasKey(key, has)); }

// The Long at `key`, or `absent` when the pack has none.
int readLong(IPack* pack, u32 key, int absent, int* value) {
  int has = 0;
  *value = absent;
  return hasItem(pack, key, &has) && (!has || succeeded(pack->getLong(key, value)));
}

// The pack at `key`, or null when there is none.
int readOptionalPack(IPack* pack, u32 key, IPack** nested) {
  int has = 0;
  return hasItem(pack, key, &has) && (!has || succeeded(pack->getPack(key, nested)));
}

// Puts the changed copy `item` back at `index`, so that the order stays.
int putBackAt(IPack* list, unsigned index, IPack* item) {
  return succeeded(list->deleteIndItem(index)) && succeeded(list->insertPack(index, item));
}

// Runs `migrate` on a copy of every item of `list` in order; an item it
// changed is put back at its place and raises *changed.
int forEachItem(IPack* list, int* changed, const std::function<int(IPack* item, int* itemChanged)>& migrate) {
  unsigned count = 0;
  if (!succeeded(list->countItems(&count))) return 0;
  for (unsigned index = 0; index < count; ++index) {
    CInterfacePtr<IPack> item;
    int itemChanged = 0;
    if (!succeeded(list->getIndPack(index, &item)) || !migrate(item, &itemChanged)) return 0;
    if (!itemChanged) continue;
    if (!putBackAt(list, index, item)) return 0;
    *changed = 1;
  }
  return 1;
}

// The sets of `list` as forEachItem walks them, each with its layout version.
int forEachSet(IPack* list, int absentVersion, int* changed,
               const std::function<int(IPack* set, int version, int* setChanged)>& migrate) {
  int ignored = 0;
  int* flag = changed ? changed : &ignored;
  *flag = 0;
  return forEachItem(list, flag, [&](IPack* set, int* setChanged) {
    int version = 0;
    return readLong(set, kVersionKey, absentVersion, &version) && migrate(set, version, setChanged);
  });
}

CXString resourceText(unsigned id) {
  CXString text;
  text.loadRsrc(getModuleRsrcFile(), id, getModuleDefaultLanguage());
  return text;
}

CXString guidText(const _GUID& guid) {
  CXString text;
  guidToString(guid, &text, 1);
  return text;
}

// ---- Permission templates

// Appends the permissions of one table, named, to `tables`; a set without a
// pack is left out.
int appendTablePermissions(CPermissions& permissions, const char* table, unsigned displayNameResource,
                           IPack* tables) {
  if (!permissions.peekIPermissionsPack()) return 1;
  CInterfacePtr<IPack> pack;
  return permissions.getPack(&pack) && succeeded(pack->putString(kTableNameKey, CXString(table))) &&
         succeeded(pack->putString(kTableDisplayNameKey, resourceText(displayNameResource))) &&
         succeeded(tables->appendPack(pack));
}

// 8.0 keeps permissions per table: the catalog-wide assignments are spread
// over the record and category tables. A template where nothing moves stays
// as it is, version included; its own permission items always stay.
int migratePermissionTemplate(IPack* set, int version, int* setChanged) {
  if (version >= kVersion80) return 1;
  CPermissions catalogWide;
  CPermissions records;
  CPermissions categories;
  int moved = 0;
  if (!catalogWide.initialize(CXString(), set) ||
      !catalogWide.migrateToTableSpecificPermissions(&records, &categories, &moved)) {
    return 0;
  }
  if (!moved) return 1;
  CInterfacePtr<IPack> tables;
  if (!succeeded(createListPackInstance(&tables)) ||
      !appendTablePermissions(records, "AssetRecords", kRecordTableNameResource, tables) ||
      !appendTablePermissions(categories, "Categories", kCategoryTableNameResource, tables) ||
      !succeeded(set->putPack(kTableSpecificKey, tables)) || !succeeded(set->putLong(kVersionKey, kVersion80))) {
    return 0;
  }
  *setChanged = 1;
  return 1;
}

int migratePermissionTemplates(IPack* list, int* changed) {
  return forEachSet(list, kPermissionTemplatesAbsentVersion, changed, migratePermissionTemplate);
}

// ---- Record view sets

// The index of the last view of `views` whose identifier is `id`; -1.
int findLastView(IPack* views, const CXString& id, int* found) {
  unsigned count = 0;
  *found = -1;
  if (!succeeded(views->countItems(&count))) return 0;
  for (unsigned index = 0; index < count; ++index) {
    CInterfacePtr<IPack> view;
    int has = 0;
    CXString viewID;
    if (!succeeded(views->getIndPack(index, &view)) || !hasItem(view, kViewIDKey, &has) ||
        (has && !succeeded(view->getString(kViewIDKey, &viewID)))) {
      return 0;
    }
    if (has && viewID == id) *found = int(index);
  }
  return 1;
}

// Removes the first field of `fields` that shows `field`.
int removeFirstField(IPack* fields, const CXString& field) {
  unsigned count = 0;
  if (!succeeded(fields->countItems(&count))) return 0;
  for (unsigned index = 0; index < count; ++index) {
    CInterfacePtr<IPack> entry;
    int has = 0;
    CXString text;
    if (!succeeded(fields->getIndPack(index, &entry)) || !hasItem(entry, kViewFieldGUIDKey, &has) ||
        (has && !succeeded(entry->getString(kViewFieldGUIDKey, &text)))) {
      return 0;
    }
    if (has && text == field) return succeeded(fields->deleteIndItem(index));
  }
  return 1;
}

// The report view of 8.0 starts as the thumbnail view without the
// thumbnail; a set with a report view already, or without a thumbnail
// view, keeps its views.
int addReportView(IPack* set) {
  CInterfacePtr<IPack> views;
  int thumbnail = -1;
  int report = -1;
  if (!succeeded(set->getPack(kViewsKey, &views)) || !findLastView(views, CXString(kThumbnailViewID), &thumbnail) ||
      !findLastView(views, CXString(kReportViewID), &report)) {
    return 0;
  }
  if (thumbnail < 0 || report >= 0) return 1;
  CInterfacePtr<IPack> view;
  CInterfacePtr<IPack> options;
  CInterfacePtr<IPack> fields;
  return succeeded(views->getIndPack(unsigned(thumbnail), &view)) &&
         succeeded(view->putString(kViewIDKey, CXString(kReportViewID))) &&
         succeeded(view->getPack(kViewOptionsKey, &options)) &&
         succeeded(options->getPack(kViewFieldsKey, &fields)) && removeFirstField(fields, guidText(g_fidThumbnail)) &&
         succeeded(options->putPack(kViewFieldsKey, fields)) && succeeded(view->putPack(kViewOptionsKey, options)) &&
         succeeded(views->appendPack(view)) && succeeded(set->putPack(kViewsKey, views));
}

// A field's name in the module's language; empty when it has none.
int fieldName(IFieldSupport* support, const _GUID& field, CXString* name) {
  unsigned short* units = nullptr;
  int found = 0;
  *name = CXString();
  if (!succeeded(support->getFieldName(field, getModuleDefaultLanguage(), &found, &units))) return 0;
  if (found && units) *name = CXString(units);
  if (units) uStringDispose(units);
  return 1;
}

// The field entry of a details view.
int appendViewField(IFieldSupport* support, IFieldSupport4* support4, const _GUID& field, IPack* fields) {
  CInterfacePtr<IPack> entry;
  CInterfacePtr<IPack> windows;
  CInterfacePtr<IPack> mac;
  unsigned type = 0;
  unsigned interpretation = 0;
  CXString name;
  if (!succeeded(createRecPackInstance(&entry)) || !succeeded(createRecPackInstance(&windows)) ||
      !succeeded(createRecPackInstance(&mac)) || !succeeded(support->getFieldType(field, &type)) ||
      !succeeded(support4->getValueInterpretation(field, &interpretation)) || !fieldName(support, field, &name) ||
      !succeeded(entry->putString(kViewFieldGUIDKey, guidText(field))) ||
      !succeeded(entry->putLong(kViewFieldTypeKey, int(type))) ||
      !succeeded(entry->putLong(kViewFieldInterpretationKey, int(interpretation))) ||
      (!name.isEmpty() && !succeeded(entry->putString(kViewFieldNameKey, name))) ||
      !succeeded(entry->putPack(kViewFieldWindowsKey, windows)) || !succeeded(entry->putPack(kViewFieldMacKey, mac))) {
    return 0;
  }
  return succeeded(fields->appendPack(entry));
}

// One default sub-table entry with its automatic details view.
int appendSubTableEntry(IFieldSupport* support, IFieldSupport4* support4, const tSubTableDefaultView& row,
                        IPack* subTables) {
  CXString table(row.table);
  CXString displayName;
  for (const _GUID* field : row.path) {
    CXString name;
    if (!fieldName(support, *field, &name)) return 0;
    table += CXString("/") + guidText(*field);
    if (name.isEmpty()) continue;
    if (!displayName.isEmpty()) displayName += CXString(" - ");
    displayName += name;
  }
  CInterfacePtr<IPack> entry;
  CInterfacePtr<IPack> views;
  CInterfacePtr<IPack> view;
  CInterfacePtr<IPack> options;
  CInterfacePtr<IPack> fields;
  if (!succeeded(createRecPackInstance(&entry)) || !succeeded(createListPackInstance(&views)) ||
      !succeeded(createRecPackInstance(&view)) || !succeeded(createRecPackInstance(&options)) ||
      !succeeded(createListPackInstance(&fields))) {
    return 0;
  }
  for (const _GUID* field : row.fields) {
    if (!appendViewField(support, support4, *field, fields)) return 0;
  }
  return succeeded(options->putPack(kViewFieldsKey, fields)) && succeeded(view->putLong(kViewModeKey, 0)) &&
         succeeded(view->putString(kViewIDKey, CXString(kDetailsViewID))) &&
         succeeded(view->putPack(kViewOptionsKey, options)) && succeeded(views->appendPack(view)) &&
         succeeded(entry->putString(kTableNameKey, table)) &&
         succeeded(entry->putString(kSubTableDisplayNameKey, displayName)) &&
         succeeded(entry->putLong(kAutomaticViewKey, 1)) &&
         succeeded(entry->putString(kAutomaticViewIDKey, CXString(kDetailsViewID))) &&
         succeeded(entry->putPack(kViewsKey, views)) && succeeded(subTables->appendPack(entry));
}

// 8.0 shows sub-tables: every set gains the default entries behind those it
// has.
int addSubTableViews(IPack* set) {
  CInterfacePtr<IFieldSupport> support;
  CInterfacePtr<IFieldSupport4> support4;
  CInterfacePtr<IPack> subTables;
  if (!CCatalogerFieldSupport::newObject(0, kLayoutTableRecords, IID_IFieldSupport,
                                         reinterpret_cast<void**>(&support)) ||
      !interfaceOf(static_cast<IFieldSupport*>(support), IID_IFieldSupport4, &support4) ||
      !readOptionalPack(set, kSubTablesKey, &subTables) ||
      (!subTables && !succeeded(createListPackInstance(&subTables)))) {
    return 0;
  }
  for (const tSubTableDefaultView& row : g_subTableDefaultViews) {
    if (!appendSubTableEntry(support, support4, row, subTables)) return 0;
  }
  return succeeded(set->putPack(kSubTablesKey, subTables));
}

int migrateRecordViewSet(IPack* set, int version, int* setChanged) {
  if (version >= kVersion80) return 1;
  if (!addReportView(set) || !addSubTableViews(set) || !succeeded(set->putLong(kVersionKey, kVersion80))) return 0;
  *setChanged = 1;
  return 1;
}

// ---- Catalog templates

int withEnumValues(IPack* field, int* wrote, const std::function<int(IPack* values)>& write) {
  CInterfacePtr<IPack> values;
  if (!readOptionalPack(field, kEnumValuesKey, &values)) return 0;
  if (!values) return 1;
  if (!write(values) || !succeeded(field->putPack(kEnumValuesKey, values))) return 0;
  *wrote = 1;
  return 1;
}

// The master category's value takes the resources' name of its language
// when it exists, and is made when it does not.
int assureMasterCategoryValue(IPack* values) {
  int has = 0;
  if (!hasItem(values, kMasterCategoryValue, &has)) return 0;
  if (!has) return assureStringEnumValue(CXString("Master Category"), g_fidCategoryType, kMasterCategoryValue, values);
  CXString name;
  name.loadStringEnumRsrc(g_fidCategoryType, kMasterCategoryValue, kMasterCategoryLanguage);
  if (name.isEmpty()) return 1;
  CInterfacePtr<IPack> names;
  return succeeded(values->getPack(kMasterCategoryValue, &names)) &&
         succeeded(names->putString(kMasterCategoryLanguage, name)) &&
         succeeded(values->putPack(kMasterCategoryValue, names));
}

// The values of `table` (and, with `masterCategory`, the category type's)
// for the fields of `fields`; a table field without any of them gets the
// same on its sub-fields.
template <size_t N>
int migrateFieldList(IPack* fields, int* changed, const tEnumValue (&table)[N], bool masterCategory) {
  int ignored = 0;
  return forEachItem(fields, changed ? changed : &ignored, [&](IPack* field, int* wrote) {
    int has = 0;
    _GUID id = NULL_GUID;
    if (!hasItem(field, kFieldGUIDKey, &has)) return 0;
    if (!has) return 1;
    if (!succeeded(field->getGUID(kFieldGUIDKey, &id))) return 0;
    bool known = false;
    for (const tEnumValue& row : table) known = known || *row.field == id;
    if (known) {
      return withEnumValues(field, wrote, [&](IPack* values) {
        for (const tEnumValue& row : table) {
          if (*row.field == id && !assureStringEnumValue(CXString(row.builtInName), id, row.value, values)) return 0;
        }
        return 1;
      });
    }
    if (masterCategory && id == g_fidCategoryType) return withEnumValues(field, wrote, assureMasterCategoryValue);
    int type = 0;
    CInterfacePtr<IPack> subFields;
    if (!readLong(field, kFieldTypeKey, 0, &type)) return 0;
    if (type != kTableFieldType) return 1;
    int subChanged = 0;
    if (!readOptionalPack(field, kSubFieldsKey, &subFields)) return 0;
    if (!subFields) return 1;
    if (!migrateFieldList(subFields, &subChanged, table, masterCategory)) return 0;
    if (subChanged && !succeeded(field->putPack(kSubFieldsKey, subFields))) return 0;
    *wrote = subChanged;
    return 1;
  });
}

// Runs `step` on the field list `key` of `layout`, putting a changed list
// back; *changed raised then.
int migrateLayoutList(IPack* layout, u32 key, int* changed, int (*step)(IPack*, int*)) {
  CInterfacePtr<IPack> fields;
  int listChanged = 0;
  if (!succeeded(layout->getPack(key, &fields)) || !step(fields, &listChanged)) return 0;
  if (listChanged && !succeeded(layout->putPack(key, fields))) return 0;
  *changed = *changed || listChanged;
  return 1;
}

// The record fields gain the 8.1 values; with `categoryToo` (8.5) the
// category fields as well, which must then exist.
int migrateLayoutLists(IPack* set, int (*step)(IPack*, int*), bool categoryToo) {
  CInterfacePtr<IPack> layout;
  int has = 0;
  int changed = 0;
  if (!readOptionalPack(set, kLayoutKey, &layout)) return 0;
  if (!layout) return 1;
  if (!hasItem(layout, kRecordFieldsKey, &has)) return 0;
  if (!has) return 1;
  if (!migrateLayoutList(layout, kRecordFieldsKey, &changed, step) ||
      (categoryToo && !migrateLayoutList(layout, kCategoryFieldsKey, &changed, step))) {
    return 0;
  }
  return !changed || succeeded(set->putPack(kLayoutKey, layout));
}

// Whether a field of `fields` has the GUID `id`.
int containsField(IPack* fields, const _GUID& id, bool* found) {
  unsigned count = 0;
  *found = false;
  if (!succeeded(fields->countItems(&count))) return 0;
  for (unsigned index = 0; index < count && !*found; ++index) {
    CInterfacePtr<IPack> field;
    int has = 0;
    _GUID fieldID = NULL_GUID;
    if (!succeeded(fields->getIndPack(index, &field)) || !hasItem(field, kFieldGUIDKey, &has) ||
        (has && !succeeded(field->getGUID(kFieldGUIDKey, &fieldID)))) {
      return 0;
    }
    *found = has && fieldID == id;
  }
  return 1;
}

// The custom-order field's names in every installed language that has one;
// language 1 is the built-in name, key 0.
int customOrderNames(IPack** out) {
  CInterfacePtr<IPack> names;
  if (!succeeded(createRecPackInstance(&names)) || !forEachInstalledLanguage([&](unsigned language) {
        CXString name;
        name.loadFieldNameRsrc(g_fidCustomOrder, language);
        return name.isEmpty() || succeeded(names->putString(language == 1 ? 0 : language, name));
      })) {
    return 0;
  }
  *out = names.detach();
  return 1;
}

// 8.5.2 orders categories by hand: the category fields of a template that
// keeps custom order gain its field unless they have it.
int addCustomOrderField(IPack* set) {
  CInterfacePtr<IPack> layout;
  CInterfacePtr<IPack> fields;
  int customOrder = 1;
  bool found = false;
  if (!readOptionalPack(set, kLayoutKey, &layout)) return 0;
  if (!layout) return 1;
  if (!readLong(layout, kCustomOrderKey, 1, &customOrder) || !readOptionalPack(layout, kCategoryFieldsKey, &fields)) {
    return 0;
  }
  if (!customOrder || !fields) return 1;
  if (!containsField(fields, g_fidCustomOrder, &found)) return 0;
  if (found) return 1;
  CInterfacePtr<IPack> field;
  CInterfacePtr<IPack> names;
  return succeeded(createRecPackInstance(&field)) && customOrderNames(&names) &&
         succeeded(field->putPack(kFieldNamesKey, names)) && succeeded(field->putGUID(kFieldGUIDKey, g_fidCustomOrder)) &&
         succeeded(field->putLong(kFieldTypeKey, kIntegerFieldType)) &&
         succeeded(field->putLong(kFieldFlagsKey, kCustomOrderFieldFlags)) &&
         succeeded(field->putLong(kFieldInterpretationKey, 0)) && succeeded(field->putLong(kFieldIndexKey, 1)) &&
         succeeded(field->putLong(kFieldOptionsKey, 1)) && succeeded(fields->appendPack(field)) &&
         succeeded(layout->putPack(kCategoryFieldsKey, fields)) && succeeded(set->putPack(kLayoutKey, layout));
}

// The steps one after the other, each raising the version.
int migrateCatalogTemplate(IPack* set, int version, int* setChanged) {
  const struct {
    int version;
    std::function<int()> step;
  } steps[] = {
      {kVersion81, [&] { return migrateLayoutLists(set, migrateCatalogTemplateFieldList_81, false); }},
      {kVersion85, [&] { return migrateLayoutLists(set, migrateCatalogTemplateFieldList_85, true); }},
      {kVersion852, [&] { return addCustomOrderField(set); }},
  };
  for (const auto& step : steps) {
    if (version >= step.version) continue;
    if (!step.step() || !succeeded(set->putLong(kVersionKey, step.version))) return 0;
    *setChanged = 1;
  }
  return 1;
}

}  // namespace

int migrateOptionsPack(u32 key, IPack* list, int* changed) {
  switch (key) {
    case "PeTL"_4cc:
      return migratePermissionTemplates(list, changed);
    case "RCVW"_4cc:
      return migrateRecordViewSets(list, changed);
    case "CaTp"_4cc:
      return migrateCatalogTemplates(list, changed);
    default:
      return 1;
  }
}

int migrateRecordViewSets(IPack* list, int* changed) {
  return forEachSet(list, kRecordViewSetsAbsentVersion, changed, migrateRecordViewSet);
}

int migrateCatalogTemplates(IPack* list, int* changed) {
  return forEachSet(list, kCatalogTemplatesAbsentVersion, changed, migrateCatalogTemplate);
}

int migrateCatalogTemplateFieldList_81(IPack* fields, int* changed) {
  return migrateFieldList(fields, changed, k81EnumValues, false);
}

int migrateCatalogTemplateFieldList_85(IPack* fields, int* changed) {
  return migrateFieldList(fields, changed, k85EnumValues, true);
}

int assureStringEnumValue(const CXString& builtInName, const _GUID& field, unsigned value, IPack* values) {
  CInterfacePtr<IPack> names;
  return succeeded(createRecPackInstance(&names)) && succeeded(names->putString(0, builtInName)) &&
         forEachInstalledLanguage([&](unsigned language) {
           CXString name;
           name.loadStringEnumRsrc(field, value, language);
           return name.isEmpty() || succeeded(names->putString(language, name));
         }) &&
         succeeded(values->putPack(value, names));
}
