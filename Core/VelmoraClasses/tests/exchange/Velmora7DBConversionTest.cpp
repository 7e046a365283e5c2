// The conversion of version-12 catalog files (CVelmora7DB::convertToDatabase)
// into real local catalogs: settings, tables, fields, string lists,
// categories and records come across with their IDs translated, and broken
// files fail before anything is written. The old files are laid out by the
// tests' writer (OldCatalogWriter.h). Each case runs in a child process.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CPermissions.h"
#include "CVelmora7DB.h"
#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IDatabase.h"
#include "IPack.h"
#include "IProgress.h"
#include "IRecord.h"
#include "IStringListTable.h"
#include "ITable.h"
#include "TestErrors.h"
#include "TestProgress.h"
#include "TestStrings.h"
#include "catalogs/EngineTables.h"
#include "comsComponentsFactory.h"
#include "support/PackBytes.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "exchange/OldCatalogTestSupport.h"
#include "exchange/OldCatalogWriter.h"
#include "ummBytes.h"

namespace {

using oldpacks::Record;
using oldpacks::tField;

constexpr u32 kCategoriesItem = 0xFFFFFFFF;
constexpr int kCategoryFile = 10, kRecordFile = 11, kSupplierFile = 12;
constexpr u32 kMood = "Mood"_4cc, kLost = "NoGu"_4cc, kSupplierName = "SpNm"_4cc;
// The old catalog keeps the notes under an ID of its own; the new one
// under 'Desc'.
constexpr u32 kOldNotes = "Nots"_4cc, kNotes = "Desc"_4cc, kName = "Name"_4cc, kParent = "PrID"_4cc;
// {6a0d4f1e-3c55-4b9e-9a41-2f7d0c6e8b11} and {6a0d4f1e-3c55-4b9e-9a41-2f7d0c6e8b12}
constexpr _GUID kMoodField = {0x6a0d4f1e, 0x3c55, 0x4b9e, {0x9a, 0x41, 0x2f, 0x7d, 0x0c, 0x6e, 0x8b, 0x11}};
constexpr _GUID kSupplierField = {0x6a0d4f1e, 0x3c55, 0x4b9e, {0x9a, 0x41, 0x2f, 0x7d, 0x0c, 0x6e, 0x8b, 0x12}};

// What a case may change of the old catalog before it is written.
struct tOldCatalog {
  bool bigEndian = false;
  bool journal = false;
  oldpacks::tSettings settings;
  std::vector<tOldRecord> categories = {
      {5, Record().text(kName, "Animals").number(kParent, 0).take()},
      {6, Record().text(kName, "Cats").number(kParent, 5).take()},
  };
  std::vector<tOldRecord> records = {
      {100,
       Record().text(kOldNotes, "first").number(kMood, 2).text(kLost, "lost").ids(kCategoriesItem, {5, 6, 77}).take()},
      {101, Record().text(kOldNotes, "dead").take(), 1},
      {102, Record().text(kOldNotes, "bad checksum").take(), 0, true},
      {103, Record().text(kOldNotes, "second").take()},
  };
  bool withRecordsTable = true;
  bool withPrefs = true;
  bool badMasterChecksum = false;
  // The bytes of a category record that are no pack.
  bool brokenCategory = false;
};

std::vector<u8> oldCatalogFile(const tOldCatalog& old) {
  OldCatalogWriter writer(12, old.bigEndian);
  writer.setJournal(old.journal);
  const std::vector<tField> categoryFields = {oldpacks::field(kName, g_fidCategoryName, 0, "Name"),
                                              oldpacks::field(kParent, g_fidCategoryParentID, 2, "ParentID")};
  const std::vector<tField> recordFields = {oldpacks::field(kOldNotes, g_fidNotes, 0, "Old notes", "", {{1, "Notes EN"}}),
                                            oldpacks::field(kMood, kMoodField, 7, "Mood", "Moods", {}),
                                            oldpacks::fieldWithoutGuid(kLost, 0, "Lost")};
  std::vector<tOldRecord> master = {
      {1, oldpacks::tableRecord("Categories", kCategoryFile, categoryFields, {})},
      {2, oldpacks::stringListRecord("Moods", {{1, {{0, "calm"}}}, {2, {{0, "wild"}, {1, "wild (en)"}}}})},
      {4, oldpacks::tableRecord("Suppliers", kSupplierFile, {oldpacks::field(kSupplierName, kSupplierField, 0, "Supplier")}, {})},
  };
  if (old.withRecordsTable)
    master.push_back({3, oldpacks::tableRecord("AssetRecords", kRecordFile, recordFields, {{kMood, 1}, {kLost, 1}})});
  if (old.badMasterChecksum) master.back().badChecksum = true;
  writer.setFile(1, writer.recordFile(master));
  if (old.withPrefs) writer.setFile(4, writer.recordFile({{1, oldpacks::prefsRecord(old.settings)}}));
  std::vector<tOldRecord> categories = old.categories;
  if (old.brokenCategory) {
    // A record pack that counts more items than it holds.
    std::vector<u8> broken = Record().text(kName, "Broken").take();
    broken[4] = broken[5] = broken[6] = broken[7] = 9;
    categories.push_back({8, broken});
  }
  writer.setFile(kCategoryFile, writer.recordFile(categories));
  writer.setFile(kRecordFile, writer.recordFile(old.records));
  writer.setFile(kSupplierFile, writer.recordFile({{7, Record().text(kSupplierName, "ACME").take()}}));
  return writer.build();
}

// A local catalog and an old version-12 file of `old` beside it.
struct ConversionScope : OldCatalogConversion {
  explicit ConversionScope(const tOldCatalog& old) { write(oldCatalogFile(old)); }
  int convert(IProgress* progress = nullptr) { return OldCatalogConversion::convert<CVelmora7DB>(progress); }
};

class Velmora7DBConversion : public ::testing::TestWithParam<bool> {};

// The whole conversion: the settings, the category links, the records with
// their translated category assignments (a category that the old catalog
// lacks is dropped), the field without global ID left out, the new string
// list with its values in both languages, the external names, and a user
// table made anew. Dead records and records with a bad checksum are not
// converted.
TEST_P(Velmora7DBConversion, CopiesTheCatalog) {
  inChildProcess([this] {
    tOldCatalog old;
    old.bigEndian = GetParam();
    old.journal = true;
    ConversionScope scope(old);
    ASSERT_TRUE(scope.database);
    ASSERT_EQ(1, scope.convert()) << takeError();

    CInterfacePtr<IPack> properties;
    ASSERT_EQ(kcomSuccess, scope.database->getProperties(0, &properties));
    unsigned char format[8] = {};
    unsigned size = sizeof format;
    int user = 0, unique = 0, journal = 0;
    ASSERT_EQ(kcomSuccess, properties->getByteArray("COFO"_4cc, format, &size));
    EXPECT_EQ(std::vector<unsigned char>({1, 2, 3, 4, 5}), std::vector<unsigned char>(format, format + size));
    ASSERT_EQ(kcomSuccess, properties->getLong("COUS"_4cc, &user));
    EXPECT_EQ(0x12345678, user);
    ASSERT_EQ(kcomSuccess, properties->getBool("KCUn"_4cc, &unique));
    EXPECT_NE(0, unique);
    ASSERT_EQ(kcomSuccess, properties->getLong("UsJn"_4cc, &journal));
    EXPECT_EQ(1, journal);

    const CInterfacePtr<IPack> first = scope.record("AssetRecords", 100);
    EXPECT_EQ("first", textOf(first, kNotes));
    EXPECT_EQ("<none>", textOf(first, kLost));
    EXPECT_EQ(std::vector<u32>({5, 6}), categoriesOf(first));
    EXPECT_EQ("second", textOf(scope.record("AssetRecords", 103), kNotes));
    EXPECT_FALSE(scope.record("AssetRecords", 101));
    EXPECT_FALSE(scope.record("AssetRecords", 102));

    int parent = -1;
    const CInterfacePtr<IPack> cats = scope.record("Categories", 6);
    ASSERT_TRUE(cats);
    EXPECT_EQ("Cats", textOf(cats, kName));
    EXPECT_EQ(kcomSuccess, cats->getLong(kParent, &parent));
    EXPECT_EQ(5, parent);

    CInterfacePtr<IFieldProperties> fields;
    const CInterfacePtr<ITable> records = scope.table("AssetRecords");
    ASSERT_EQ(kcomSuccess, records->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&fields)));
    unsigned moodID = 0, flags = 0;
    CXString name, externalName;
    tFieldType type;
    int found = 0;
    ASSERT_EQ(kcomSuccess, fields->getByGlobalID(kMoodField, &moodID, &name, &type, &flags, &found));
    ASSERT_EQ(1, found);
    EXPECT_EQ(7u, type.type);
    int mood = 0;
    ASSERT_EQ(kcomSuccess, first->getLong(moodID, &mood));
    EXPECT_EQ(2, mood);
    CInterfacePtr<IStringListTable> moods;
    ASSERT_EQ(kcomSuccess, scope.database->getStringListTable(type.qualifier, &moods)) << takeError();
    CXString text;
    int inLanguage = 0;
    ASSERT_EQ(kcomSuccess, moods->getEntryByID(2, 1, &text, &inLanguage)) << takeError();
    EXPECT_EQ("wild (en)", text.getUTF8String());
    ASSERT_EQ(kcomSuccess, moods->getEntryByID(1, 0, &text, &inLanguage)) << takeError();
    EXPECT_EQ("calm", text.getUTF8String());
    ASSERT_EQ(kcomSuccess, fields->getExternalName(kNotes, 1, &externalName, &found));
    EXPECT_EQ("Notes EN", externalName.getUTF8String());
    // The notes field kept its ID and name in the new table.
    unsigned notesID = 0;
    ASSERT_EQ(kcomSuccess, fields->getByGlobalID(g_fidNotes, &notesID, &name, &type, &flags, &found));
    EXPECT_EQ(kNotes, notesID);
    EXPECT_EQ("Description", name.getUTF8String());

    EXPECT_EQ("ACME", textOf(scope.record("Suppliers", 7), kSupplierName));
  });
}

INSTANTIATE_TEST_SUITE_P(Orders, Velmora7DBConversion, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "BigEndian" : "LittleEndian"; });

constexpr u32 kPermissionsItem = 0xFFFFFFFC;

// A permission set granting `permission` to one user, as a record stores
// it: the bytes of the pack in big-endian order.
std::vector<u8> permissionBytes(const char* permission) {
  CPermissions set;
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(1, set.addAssignmentRemovement(CXString("U:{1}:ann"), "Perm"_4cc, CXString(permission)));
  EXPECT_EQ(1, set.getPack(&pack));
  EXPECT_EQ(kcomSuccess, pack->swap(1));
  return bytesOf(pack);
}

std::vector<u8> storedBytes(IPack* record, u32 key) {
  unsigned size = 0;
  if (!record || comFailed(record->getByteArray(key, nullptr, &size))) return {};
  std::vector<u8> bytes(size);
  EXPECT_EQ(kcomSuccess, record->getByteArray(key, bytes.data(), &size));
  return bytes;
}

std::set<std::string> holdersOf(const std::vector<u8>& bytes, const char* permission) {
  CInterfacePtr<IPack> pack;
  CPermissions set;
  CStdSet<CXString> holders;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
  EXPECT_EQ(kcomSuccess, pack->readFromBuffer(bytes.data(), unsigned(bytes.size())));
  EXPECT_EQ(kcomSuccess, pack->swap(0));
  EXPECT_EQ(1, set.initialize(CXString(), pack));
  EXPECT_EQ(1, set.getPermissionUsersAndRoles(CXString(permission), &holders));
  std::set<std::string> result;
  CStdSet<CXString>::CIterator it;
  holders.iterator(&it);
  for (CXString holder; it.next(&holder);) result.insert(holder.getUTF8String());
  return result;
}

// Old permission names of a record table's sets become the new ones; the
// "Categories" table has no "$ViewRecords" to upgrade, and a set without
// old names keeps its bytes.
TEST(Velmora7DBConversion, PermissionSetsGetTheNewNames) {
  inChildProcess([] {
    tOldCatalog old;
    const std::vector<u8> viewRecords = permissionBytes("$ViewRecords"), other = permissionBytes("$Other");
    old.records = {{100, Record().text(kOldNotes, "old names").bytes(kPermissionsItem, viewRecords).take()},
                   {103, Record().text(kOldNotes, "no old names").bytes(kPermissionsItem, other).take()}};
    old.categories.push_back(
        {7, Record().text(kName, "Birds").number(kParent, 0).bytes(kPermissionsItem, viewRecords).take()});
    ConversionScope scope(old);
    ASSERT_EQ(1, scope.convert()) << takeError();
    const std::vector<u8> upgraded = storedBytes(scope.record("AssetRecords", 100), kPermissionsItem);
    ASSERT_FALSE(upgraded.empty());
    EXPECT_EQ(std::set<std::string>{"U:{1}:ann"}, holdersOf(upgraded, "$ViewItem"));
    EXPECT_EQ(std::set<std::string>{}, holdersOf(upgraded, "$ViewRecords"));
    EXPECT_EQ(other, storedBytes(scope.record("AssetRecords", 103), kPermissionsItem));
    EXPECT_EQ(viewRecords, storedBytes(scope.record("Categories", 7), kPermissionsItem));
  });
}

// The settings of "Prefs" that are present come across, 'COUS' only with
// 'COFO'; the journal flag is set at the end when the old file had one.
TEST(Velmora7DBConversion, SettingsComeAcrossAsPresent) {
  struct tCase {
    const char* name;
    oldpacks::tSettings settings;
    bool journal;
    bool format, user, unique;
  };
  const std::vector<tCase> cases = {
      {"all", {}, false, true, true, true},
      {"no settings", {false}, true, false, false, false},
      {"no format", {true, false, true, true}, false, false, false, true},
      {"no format user", {true, true, false, false}, false, true, false, false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    inChildProcess([&] {
      tOldCatalog old;
      old.settings = c.settings;
      old.journal = c.journal;
      ConversionScope scope(old);
      const auto has = [&](u32 key) { return scope.hasProperty(key); };
      const bool format = has("COFO"_4cc), user = has("COUS"_4cc), unique = has("KCUn"_4cc);
      ASSERT_EQ(1, scope.convert()) << takeError();
      EXPECT_EQ(c.format || format, has("COFO"_4cc));
      EXPECT_EQ(c.user || user, has("COUS"_4cc));
      EXPECT_EQ(c.unique || unique, has("KCUn"_4cc));
      CInterfacePtr<IPack> properties;
      int journal = -1;
      ASSERT_EQ(kcomSuccess, scope.database->getProperties(0, &properties));
      ASSERT_EQ(kcomSuccess, properties->getLong("UsJn"_4cc, &journal));
      EXPECT_EQ(c.journal ? 1 : 0, journal);
    });
  }
}

// A broken old file fails before the first write: the catalog gets no
// category, no record and no settings.
TEST(Velmora7DBConversion, BrokenFilesLeaveTheCatalogUnwritten) {
  struct tCase {
    const char* name;
    void (*breakIt)(tOldCatalog*);
    unsigned error;
  };
  const std::vector<tCase> cases = {
      {"no Prefs", [](tOldCatalog* old) { old->withPrefs = false; }, 36},
      {"no records table", [](tOldCatalog* old) { old->withRecordsTable = false; }, 36},
      {"a master record with a bad checksum", [](tOldCatalog* old) { old->badMasterChecksum = true; }, 36},
      {"a category that is no pack", [](tOldCatalog* old) { old->brokenCategory = true; }, 1003},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    inChildProcess([&] {
      tOldCatalog old;
      old.journal = true;
      c.breakIt(&old);
      ConversionScope scope(old);
      const unsigned records = scope.countRecords("AssetRecords"), categories = scope.countRecords("Categories");
      EXPECT_EQ(0, scope.convert());
      EXPECT_EQ(c.error, takeError());
      EXPECT_EQ(records, scope.countRecords("AssetRecords"));
      EXPECT_EQ(categories, scope.countRecords("Categories"));
      EXPECT_FALSE(scope.hasProperty("UsJn"_4cc));
    });
  }
}

// A progress object that logs each caption with the first maximum it was
// given and the highest value reached before another maximum was set or
// another caption given (the catalog's own tree repair sets its value and
// maximum before it gives its caption).
struct LoggingProgress : TestProgress {
  struct tRun {
    std::string caption;
    unsigned long long maximum = 0, reached = 0;
    bool operator==(const tRun& other) const {
      return caption == other.caption && maximum == other.maximum && reached == other.reached &&
             captioned == other.captioned;
    }
    bool closed = false;
    // Begun by setString rather than init.
    bool captioned = false;
  };
  void begin(const CXString& text, bool captioned) {
    close();
    runs.push_back({utf8Of(text)});
    runs.back().captioned = captioned;
  }
  void close() {
    if (!runs.empty()) runs.back().closed = true;
  }
  void reach() {
    if (!runs.empty() && !runs.back().closed) runs.back().reached = std::max(runs.back().reached, position);
  }
  tResultCode setValue(unsigned long long value) override {
    TestProgress::setValue(value);
    reach();
    return kcomSuccess;
  }
  tResultCode addValue(unsigned long long amount) override {
    TestProgress::addValue(amount);
    reach();
    return kcomSuccess;
  }
  tResultCode init(const CXString& text, int canCancel, int option) override {
    begin(text, false);
    return TestProgress::init(text, canCancel, option);
  }
  tResultCode setString(const CXString& text) override {
    begin(text, true);
    return TestProgress::setString(text);
  }
  tResultCode setMaxValue(unsigned long long value) override {
    if (!runs.empty() && !runs.back().maximum) {
      runs.back().maximum = value;
    } else {
      close();
    }
    return TestProgress::setMaxValue(value);
  }
  std::vector<tRun> runs;
};

std::ostream& operator<<(std::ostream& out, const LoggingProgress::tRun& run) {
  return out << run.caption << ' ' << run.reached << '/' << run.maximum;
}

// The class library's progress text 119 or 120, as the library loads it:
// the text itself where its resources are installed, else the number.
std::string conversionRun(const std::string& caption) {
  for (const auto& [id, text] : std::vector<std::pair<const char*, const char*>>{
           {"119", "Converting the categories"}, {"120", "Converting the records"}})
    if (caption == text || caption.find(std::string("VelmoraClasses: *** ") + id) != std::string::npos) return id;
  return "";
}

// Each table reports its records against its header's count; the
// categories count twice, the second half for their links, and reach the
// maximum when both halves are done. (The runs of the catalog's own tree
// repair between them are left out.)
TEST(Velmora7DBConversion, ProgressCountsEachTable) {
  inChildProcess([] {
    ConversionScope scope({});
    LoggingProgress progress;
    ASSERT_EQ(1, scope.convert(&progress)) << takeError();
    progress.close();
    std::vector<LoggingProgress::tRun> ours;
    for (LoggingProgress::tRun run : progress.runs) {
      run.caption = conversionRun(run.caption);
      if (!run.caption.empty()) ours.push_back(run);
    }
    const std::vector<LoggingProgress::tRun> expected = {{"119", 4, 4, true, true}, {"120", 4, 2, true, true},
                                                         {"120", 1, 1, true, true}};
    EXPECT_EQ(expected, ours);
  });
}

}  // namespace
