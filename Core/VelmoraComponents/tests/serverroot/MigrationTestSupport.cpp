// The migration tests' fixture (MigrationTestSupport.h).

#include "serverroot/MigrationTestSupport.h"

#include <filesystem>
#include <mutex>

#include "COrvanCOM.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IRecord.h"
#include "ModuleIdentity.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "configuration/ResourceFiles.h"
#include "osFileSpec.h"
#include "oslSystemLog.h"

namespace {

// {3AB9CAD0-430A-11D2-8CB2-0000C000CDD3}: the engine's database selector.
constexpr _GUID kEngineSelector = {0x3AB9CAD0, 0x430A, 0x11D2, {0x8C, 0xB2, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};

// The mutex guards the texts; the three places that touch them, in recordEvent, SetUp and
// loggedEvents, hold it while they do.
struct tEventLog {
  std::mutex mutex;
  std::vector<std::string> texts;
};

// There is one log for the whole process, because recordEvent is a plain function and gets no
// pointer to the running test. It is made on first use, and SetUp must empty it, or a test would
// see the events of the one before.
tEventLog& eventLog() {
  static tEventLog log;
  return log;
}

// Installed by SetUp through oslInit. The number is ignored, and the text must not be null, as it
// is dereferenced at once.
void recordEvent(unsigned long, const CXString* text) {
  std::lock_guard<std::mutex> guard(eventLog().mutex);
  eventLog().texts.push_back(utf8Of(*text));
}

// Gives "-" both for a null pack and for one that can't be written as XML, so a snapshot always
// has something in this place and its columns stay aligned.
std::string packText(IPack* pack) {
  CXString xml;
  if (!pack || comFailed(pack->getAsXMLString(&xml))) return "-";
  return utf8Of(xml);
}

// Builds the string ID used in the resource files: the GUID text alone for a field, or with "_10"
// appended for its list value 10. A negative value means the field itself; 0 would still give
// "_0".
std::string keyOf(const _GUID& field, int value = -1) {
  return utf8Of(CXString(field)) + (value < 0 ? "" : "_" + std::to_string(value));
}

}  // namespace

// The texts that the tests expect to find in the resources. A null German text leaves the entry
// out of the German file, which gives the tests names that exist in English alone. Whoever adds a
// row can change results in both test files, since some tests count on a value having no name
// here.
const std::vector<tFixtureFieldName> kFixtureFieldNames = {
    {keyOf(g_fidLabel), "Label", "Markierung"},
    {keyOf(g_fidRating), "Rating", "Bewertung"},
    {keyOf(g_fidCustomOrder), "Custom Order", "Eigene Reihenfolge"},
    {keyOf(g_fidCategoryAsPT), "Permissions Template", nullptr},
    {keyOf(g_fidColorModel), "Color Model", "Farbmodell"},
    {keyOf(g_fidColorModel, 10), "Duotone", "Duplex"},
    {keyOf(g_fidCategoryType), "Category Type", "Kategorietyp"},
    {keyOf(g_fidCategoryType, 64), "Master Category", "Hauptkategorie"},
    {keyOf(g_fidUserCommentType), "Comment Type", "Kommentarart"},
    {keyOf(g_fidUserCommentType, 2), "Polygon", "Vieleck"},
    {keyOf(g_fidAuthenticationMethod, 1), "Built-in", "Eingebaut"},
    {keyOf(g_fidCatalogNames), "Catalog Names", nullptr},
    {keyOf(g_fidCreationDate), "Creation Date", nullptr},
    {keyOf(g_fidUserUniqueID), "User Unique ID", nullptr},
    {keyOf(g_fidSearchTerms), "Search Terms", nullptr},
    {keyOf(g_fidResultCountBeforeLiveFilter), "Result Count Before Live Filter", nullptr},
    {keyOf(g_fidResultCount), "Result Count", nullptr},
    {keyOf(g_fidNumberOfClientsConnected), "Clients Connected", nullptr},
    {keyOf(g_fidContainedAssets), "Related Sub Assets", nullptr},
    {keyOf(g_fidContainerAssets), "Related Master Assets", "Verwandte Hauptassets"},
};

// Writes one string file for each of the two locales into the test's folder, then points the base
// library's resource path at a library name beside them, so that lookups read these files. The
// texts go into the XML as they are, so names in the table must be free of markup characters such
// as & and <.
void MigrationTest::writeFieldNames() {
  for (const char* locale : {"en", "de"}) {
    std::string entries;
    for (const tFixtureFieldName& name : kFixtureFieldNames) {
      // Wrapped in std::string to compare the characters; two char pointers would be compared by
      // address.
      const char* text = std::string(locale) == "en" ? name.english : name.german;
      if (text) entries += "<string id=\"" + name.key + "\">" + text + "</string>\n";
    }
    const std::string bundle = std::string("lib/OrvanLib.lproj/") + locale;
    std::filesystem::create_directories(folder.path(bundle));
    folder.writeFile(bundle + "/FieldNames.Strings.xml",
                     "<?xml version=\"1.0\"?>\n<!DOCTYPE strings>\n<strings>\n" + entries + "</strings>\n");
  }
  // Must be saved before the next line overwrites it, because TearDown puts it back for the tests
  // that follow.
  savedResourcePath = getBaseLibraryRsrcFile()->path;
  getBaseLibraryRsrcFile()->path = folder.path("lib/libOrvanLib.so").c_str();
  xStringExit();
}

// The order matters: the folder must exist before the name files are written, the log is emptied
// before the callback is installed, and the engine's module is registered before its selector can
// be created. A failing ASSERT skips the test body, but GoogleTest still calls TearDown.
void MigrationTest::SetUp() {
  InstalledLocales::SetUp();
  ASSERT_TRUE(folder.ok());
  writeFieldNames();
  {
    // The inner block releases the mutex before oslInit installs the callback, which takes the
    // same mutex; a std::mutex can't be locked twice by one thread.
    std::lock_guard<std::mutex> guard(eventLog().mutex);
    eventLog().texts.clear();
  }
  oslInit(recordEvent);
  const osFileSpec module(VLDBENGINE_MODULE_PATH);
  ASSERT_EQ(1, comregRegisterModule(&module));
  ASSERT_EQ(kcomSuccess,
            comGetFramework()->CoCreateInstance(kEngineSelector, IID_IDBSelector, reinterpret_cast<void**>(&selector)));
}

// Undoes SetUp roughly backwards. Catalogs are closed and let go while the selector that made them
// is still held, then the selector is released, and the event callback is taken out before the log
// is shut down. The saved resource path is restored last but for the base class.
void MigrationTest::TearDown() {
  for (auto& catalog : m_catalogs) catalog->close();
  m_catalogs.clear();
  selector = nullptr;
  oslInit(nullptr);
  oslExit();
  xStringExit();
  getBaseLibraryRsrcFile()->path = savedResourcePath;
  InstalledLocales::TearDown();
}

// Returns a copy that is made while the lock is held, so the caller can go through it while
// further events arrive.
std::vector<std::string> MigrationTest::loggedEvents() {
  std::lock_guard<std::mutex> guard(eventLog().mutex);
  return eventLog().texts;
}

// The caller gets a plain pointer and must not release it: m_catalogs holds the catalog until
// TearDown closes it. A test that needs two catalogs must pass different file names, as both land
// in the same folder. On failure the result is null and the expectation has already failed.
IDatabase* MigrationTest::newCatalog(const std::string& fileName) {
  CInterfacePtr<IDatabase> db;
  EXPECT_EQ(kcomSuccess, selector->create(CXString(folder.path(fileName).c_str()), &db)) << takeError();
  if (!db) return nullptr;
  m_catalogs.push_back(db);
  return db;
}

// A failed lookup is reported but not fatal, so the pointer returned can then be null.
CInterfacePtr<ITable> MigrationTest::tableOf(IDatabase* db, const char* name) {
  CInterfacePtr<ITable> table;
  EXPECT_EQ(kcomSuccess, db->getTable(CXString(name), &table)) << name << takeError();
  return table;
}

// Goes from the field's GUID to its type: for type 7 the qualifier is the name of the string-list
// table, and that name opens the list. Any other type, or a missing field, fails the expectation.
CInterfacePtr<IStringListTable> MigrationTest::listOf(IDatabase* db, const char* table, const _GUID& field) {
  CInterfacePtr<IFieldProperties> properties;
  CInterfacePtr<IStringListTable> list;
  EXPECT_EQ(kcomSuccess,
            tableOf(db, table)->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)));
  unsigned id = 0;
  tFieldType type;
  int found = 0;
  EXPECT_EQ(kcomSuccess, properties->getByGlobalID(field, &id, nullptr, &type, nullptr, &found));
  EXPECT_TRUE(found && type.type == 7);
  EXPECT_EQ(kcomSuccess, db->getStringListTable(type.qualifier, &list)) << takeError();
  return list;
}

CInterfacePtr<IPack> MigrationTest::catalogProperties(IDatabase* db) {
  CInterfacePtr<IPack> properties;
  EXPECT_EQ(kcomSuccess, db->getProperties(0, &properties)) << takeError();
  return properties;
}

// Gives -1 when the catalog has no version entry, which matches setVersion, where a negative
// number removes the entry.
int MigrationTest::versionOf(IDatabase* db) {
  CInterfacePtr<IPack> properties = catalogProperties(db);
  int has = 0, version = -1;
  EXPECT_EQ(kcomSuccess, properties->hasKey("Vers"_4cc, &has));
  if (has) {
    EXPECT_EQ(kcomSuccess, properties->getLong("Vers"_4cc, &version));
  }
  return version;
}

// Reads the whole property pack, changes one key and writes the pack back, so the other properties
// are kept. The key is deleted only if it is there, so removing a missing version is fine.
void MigrationTest::setVersion(IDatabase* db, int version) {
  CInterfacePtr<IPack> properties = catalogProperties(db);
  int has = 0;
  ASSERT_EQ(kcomSuccess, properties->hasKey("Vers"_4cc, &has));
  if (version >= 0) {
    ASSERT_EQ(kcomSuccess, properties->putLong("Vers"_4cc, version));
  } else if (has) {
    ASSERT_EQ(kcomSuccess, properties->deleteItem("Vers"_4cc));
  }
  ASSERT_EQ(kcomSuccess, db->setProperties(0, properties)) << takeError();
}

// Gives 0 when the table has no field with this GUID. Tests rely on that as the sign for an absent
// field.
unsigned MigrationTest::fieldID(ITable* table, const _GUID& field) {
  CInterfacePtr<IFieldProperties> properties;
  EXPECT_EQ(kcomSuccess, table->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)));
  unsigned id = 0;
  int found = 0;
  EXPECT_EQ(kcomSuccess, properties->getByGlobalID(field, &id, nullptr, nullptr, nullptr, &found));
  return found ? id : 0;
}

void MigrationTest::removeField(IDatabase* db, const char* table, const _GUID& field) {
  CInterfacePtr<ITable> records = tableOf(db, table);
  const unsigned id = fieldID(records, field);
  // Stops before deleteField when the field is missing, since a test that removes a field counts
  // on it having been there.
  ASSERT_NE(0u, id);
  ASSERT_EQ(kcomSuccess, records->deleteField(id)) << takeError();
}

CInterfacePtr<IPack> MigrationTest::additionalOf(ITable* table, const _GUID& field) {
  CInterfacePtr<IFieldProperties> properties;
  CInterfacePtr<IPack> additional;
  EXPECT_EQ(kcomSuccess, table->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)));
  EXPECT_EQ(kcomSuccess, properties->getFieldAdditionalProperties(fieldID(table, field), &additional)) << takeError();
  return additional;
}

// Reads one number from the field's additional properties and gives `absent` when the key is not
// there, so a stored 0 and a missing key can be told apart. The key must have at least four
// characters; "fFlg" becomes one four-character code.
int MigrationTest::additionalLong(ITable* table, const _GUID& field, const char* key, int absent) {
  CInterfacePtr<IPack> additional = additionalOf(table, field);
  const unsigned code = fourCharCode(u8(key[0]), u8(key[1]), u8(key[2]), u8(key[3]));
  int has = 0, value = absent;
  EXPECT_EQ(kcomSuccess, additional->hasKey(code, &has));
  if (has) {
    EXPECT_EQ(kcomSuccess, additional->getLong(code, &value));
  }
  return value;
}

// Fetches the present pack first and stores it again with the one key changed; writing a new pack
// would lose the field's other properties.
void MigrationTest::putAdditionalLong(ITable* table, const _GUID& field, const char* key, int value) {
  CInterfacePtr<IFieldProperties> properties;
  ASSERT_EQ(kcomSuccess, table->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)));
  CInterfacePtr<IPack> additional = additionalOf(table, field);
  const unsigned code = fourCharCode(u8(key[0]), u8(key[1]), u8(key[2]), u8(key[3]));
  ASSERT_EQ(kcomSuccess, additional->putLong(code, value));
  ASSERT_EQ(kcomSuccess, properties->setFieldAdditionalProperties(fieldID(table, field), additional)) << takeError();
}

// Makes an empty table and then a field in AssetRecords that refers to it. Type 10 marks the
// sub-table field, and its qualifier must be the same name as the table's: "AssetRecords/"
// followed by the GUID text. The display name is "Thread" for any GUID, so look the field up by
// GUID, not by name.
CInterfacePtr<ITable> MigrationTest::addSubTable(IDatabase* db, const _GUID& field) {
  const CXString name = CXString("AssetRecords/") + CXString(field);
  CInterfacePtr<ITable> subTable, records = tableOf(db, "AssetRecords");
  CInterfacePtr<IFieldProperties> properties;
  EXPECT_EQ(kcomSuccess, db->createTableWithFieldProperties(name, &subTable)) << takeError();
  EXPECT_EQ(kcomSuccess, records->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)));
  unsigned id = 0;
  tFieldType type;
  type.type = 10;
  type.qualifier = name;
  EXPECT_EQ(kcomSuccess, records->makeNewFieldID(&id));
  EXPECT_EQ(kcomSuccess, records->createField(id, CXString("Thread"), type)) << takeError();
  // The GUID is attached last because the field must exist first; without it the steps could not
  // find the sub-table by its field.
  EXPECT_EQ(kcomSuccess, properties->setGlobalID(id, field)) << takeError();
  return subTable;
}

std::string MigrationTest::externalName(ITable* table, const _GUID& field, unsigned language) {
  CInterfacePtr<IFieldProperties> properties;
  EXPECT_EQ(kcomSuccess, table->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)));
  CXString name;
  int found = 0;
  EXPECT_EQ(kcomSuccess, properties->getExternalName(fieldID(table, field), language, &name, &found));
  return found ? utf8Of(name) : "<none>";
}

void MigrationTest::setExternalName(ITable* table, const _GUID& field, unsigned language, const char* name) {
  CInterfacePtr<IFieldProperties> properties;
  ASSERT_EQ(kcomSuccess, table->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)));
  // The engine takes the name before the language, the reverse of this helper's own order.
  ASSERT_EQ(kcomSuccess, properties->setExternalName(fieldID(table, field), CXString(name), language));
}

// Turns the list into one line for each value. The outer pack is keyed by value ID and holds a
// pack keyed by language, so value 2 with three texts becomes "2: 0=Polygon 1=Polygon 2=Vieleck".
// The order is that of the packs, and tests that look at the first or last line depend on it.
std::vector<std::string> MigrationTest::entriesOf(IStringListTable* list) {
  CInterfacePtr<IPack> entries;
  EXPECT_EQ(kcomSuccess, list->getEntriesPack(&entries)) << takeError();
  std::vector<std::string> lines;
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, entries->countItems(&count));
  for (unsigned index = 0; index < count; ++index) {
    unsigned key = 0;
    CInterfacePtr<IPack> entry;
    EXPECT_EQ(kcomSuccess, entries->getIndKey(index, &key));
    EXPECT_EQ(kcomSuccess, entries->getPack(key, &entry));
    // The pack's keys are unsigned; the cast prints an ID above the int range as the negative
    // number it stands for.
    std::string line = std::to_string(int(key)) + ":";
    unsigned languages = 0;
    EXPECT_EQ(kcomSuccess, entry->countItems(&languages));
    for (unsigned language = 0; language < languages; ++language) {
      unsigned languageKey = 0;
      CXString text;
      EXPECT_EQ(kcomSuccess, entry->getIndKey(language, &languageKey));
      EXPECT_EQ(kcomSuccess, entry->getString(languageKey, &text));
      line += " " + std::to_string(languageKey) + "=" + utf8Of(text);
    }
    lines.push_back(line);
  }
  return lines;
}

// Parent 0 puts the category at the top level. The new ID is returned, or 0 if the engine set
// none.
int MigrationTest::addCategory(IDatabase* db, int parent, const char* name) {
  CInterfacePtr<IDBCategoriesPrivate> categories;
  EXPECT_EQ(kcomSuccess, db->QueryInterface(IID_IDBCategoriesPrivate, reinterpret_cast<void**>(&categories)));
  int id = 0;
  EXPECT_EQ(kcomSuccess, categories->addCategory(parent, CXString(name), &id)) << takeError();
  return id;
}

int MigrationTest::masterCategoryNamed(IDatabase* db, const char* name) {
  CInterfacePtr<IDBCategoriesPrivate> categories;
  EXPECT_EQ(kcomSuccess, db->QueryInterface(IID_IDBCategoriesPrivate, reinterpret_cast<void**>(&categories)));
  int found = 0, id = 0;
  // Searches below parent 0, so a category of the same name deeper in the tree is not taken.
  EXPECT_EQ(kcomSuccess, categories->findCategoryByName(0, CXString(name), &found, &id)) << takeError();
  if (!found) return 0;
  CInterfacePtr<ITable> table = tableOf(db, "Categories");
  CInterfacePtr<IRecord> record;
  EXPECT_EQ(kcomSuccess, table->getRecord(id, nullptr, &record)) << takeError();
  int kind = -1;
  EXPECT_EQ(kcomSuccess, record->getStringEnum(fieldID(table, g_fidCategoryType), &kind)) << takeError();
  // The name alone is not enough: the type must be the master value 64. A result of 0 therefore
  // means either that no such category exists or that it has another type.
  return kind == 64 ? id : 0;
}

// Writes the table's fields as text, with their types, indexes, names and additional properties,
// and goes down into whatever the fields refer to. Two equal texts mean that nothing in these
// parts has changed.
std::string MigrationTest::fieldsState(IDatabase* db, const CXString& table) {
  CInterfacePtr<ITable> fields;
  CInterfacePtr<IFieldProperties2> properties;
  EXPECT_EQ(kcomSuccess, db->getTable(table, &fields)) << takeError();
  EXPECT_EQ(kcomSuccess, fields->QueryInterface(IID_IFieldProperties2, reinterpret_cast<void**>(&properties)));
  int count = 0;
  EXPECT_EQ(kcomSuccess, fields->countFields(&count));
  std::string state = utf8Of(table) + "\n";
  for (int index = 0; index < count; ++index) {
    unsigned id = 0, indexing = 0, language = 0;
    int hasGUID = 0;
    // Zeroed so that a field without a GUID prints the same text each time and two snapshots stay
    // comparable.
    _GUID guid = {};
    tFieldType type;
    CXString name, externalName;
    CInterfacePtr<IPack> externalNames, additional;
    EXPECT_EQ(kcomSuccess, properties->getIndFieldProperties(index, &id, &hasGUID, &guid, &type, &indexing, &name,
                                                             &language, &externalName, &externalNames, &additional));
    state += std::to_string(id) + " " + utf8Of(name) + " " + std::to_string(type.type) + " " + utf8Of(type.qualifier) +
             " " + std::to_string(indexing) + " " + utf8Of(CXString(guid)) + " " + packText(externalNames) + " " +
             packText(additional) + "\n";
    // The qualifier names the sub-table, so the same routine runs on it and its fields follow
    // directly after the line of the field that owns it.
    if (type.type == 10) state += fieldsState(db, type.qualifier);
    if (type.type == 7) {
      CInterfacePtr<IStringListTable> list;
      EXPECT_EQ(kcomSuccess, db->getStringListTable(type.qualifier, &list));
      // The list's values belong to the state too; without them a step that added or renamed a
      // value would look as if it had done nothing.
      for (const std::string& line : entriesOf(list)) state += "  " + line + "\n";
    }
  }
  return state;
}

// Joins the fields of both tables, the category tree and the catalog's own properties into one
// text for before-and-after comparisons. Values stored in the asset records are not part of it, so
// a change there needs its own check.
std::string MigrationTest::stateOf(IDatabase* db) {
  CInterfacePtr<IDBCategoriesPrivate> categories;
  EXPECT_EQ(kcomSuccess, db->QueryInterface(IID_IDBCategoriesPrivate, reinterpret_cast<void**>(&categories)));
  CStdSet<int> kids;
  // Collects the categories below the root 0; each then adds its ID, parent, flags and name, so
  // added, moved and renamed categories all show up.
  EXPECT_EQ(kcomSuccess, categories->addAllKids(0, 0, &kids));
  std::string tree;
  CStdSet<int>::CIterator it;
  kids.iterator(&it);
  int id = 0;
  while (it.next(&id)) {
    int parent = 0;
    unsigned flags = 0;
    CXString name;
    EXPECT_EQ(kcomSuccess, categories->getCategoryInfo(id, &parent, &flags, nullptr, &name));
    tree += std::to_string(id) + " " + std::to_string(parent) + " " + std::to_string(flags) + " " + utf8Of(name) + "\n";
  }
  return fieldsState(db, CXString("AssetRecords")) + fieldsState(db, CXString("Categories")) + tree +
         packText(catalogProperties(db));
}
