// The record import (CImporter7.h) on real local catalogs: what the record
// writer exported from one catalog gives the same records and category
// assignments in another, lines of every shape, and files that break off.
// Each case runs in a child process.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "CCatalog.h"
#include "CCategoriesFieldValue.h"
#include "CCategoryItemCollection.h"
#include "CExporter7.h"
#include "CImporter7.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CVelmoraSession.h"
#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "IDataStream.h"
#include "TestErrors.h"
#include "catalogs/CategoryTreeTestSupport.h"
#include "catalogs/ItemCollectionTestSupport.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "comsComponentsFactory.h"
#include "session/AppEnvDoubles.h"

namespace {

constexpr unsigned kWrongBanner = 32827;
constexpr char kRecordBanner[] = "v5.0 Orvan(r) Velmora(r) Record Export";

CInterfacePtr<IDataStream> streamOf(const std::string& bytes) {
  CInterfacePtr<IDataStream> stream;
  EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
  if (!bytes.empty()) {
    EXPECT_EQ(kcomSuccess, stream->write(bytes.data(), bytes.size()));
  }
  return stream;
}

// A record file whose columns are the notes and the record ID, by
// identifier, followed by `lines`.
std::string recordFile(const std::string& lines) {
  return std::string(kRecordBanner) + "\r%Fieldnames\rNotes\tID\r%FieldUIDs\r" +
         CXString(g_fidNotes).getUTF8String() + "\t" + CXString(g_fidRecordID).getUTF8String() + "\r%Data\r" +
         lines;
}

void clearAppEnvs(CCatalog* catalog) {
  CInterfacePtr<CVelmoraSession> session;
  if (catalog->getVelmoraSession(&session)) session->clearAllAppEnvs();
}

// The catalog of CategoriesScope, as an import binds one (see
// ImporterTest.cpp), and a second empty catalog of the same session to
// import into.
struct ImportScope : CategoriesScope {
  ImportScope() : otherClient(catalogs.create("Other.vkf")), other(localCatalog(otherClient)) {
    giveDefaultAssetHandlingSet(&library.localOptions);
  }
  ~ImportScope() {
    clearAppEnvs(other);
    clearAppEnvs(catalog);
  }

  // A new empty record collection of `target`.
  static CInterfacePtr<CItemCollection> emptyRecords(CCatalog* target) {
    CInterfacePtr<CItemCollection> records;
    EXPECT_EQ(1, target->newItemCollection(CXString("AssetRecords"), 0, &records)) << takeError();
    return records;
  }

  ServedAssetStoreMgr managers;
  CInterfacePtr<IDatabaseClient> otherClient;
  CInterfacePtr<CCatalog> other;
};

// One record as the import left it: its notes and the tree paths of its
// categories.
struct tImported {
  std::string notes;
  std::vector<std::string> paths;

  bool operator==(const tImported&) const = default;
};

std::ostream& operator<<(std::ostream& out, const tImported& record) {
  out << '"' << record.notes << '"';
  for (const std::string& path : record.paths) out << " [" << path << ']';
  return out;
}

tImported imported(CItemCollection* records, int id) {
  tImported result;
  CInterfacePtr<CItem> item;
  CXString notes;
  CInterfacePtr<CCategoriesFieldValue> value;
  CStdSet<int> ids;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CAllCategoriesItemCollection> categories;
  EXPECT_EQ(1, records->getItemByID(id, &item)) << takeError();
  if (!item) return result;
  int has = 0;
  EXPECT_EQ(1, item->hasValue(g_fidNotes, &has));
  if (has) {
    EXPECT_EQ(1, item->getStringValue(g_fidNotes, &notes));
  }
  result.notes = notes.getUTF8String();
  auto* record = dynamic_cast<CRecordItem*>(static_cast<CItem*>(item));
  EXPECT_TRUE(record);
  if (!record) return result;
  EXPECT_EQ(1, record->getCategoriesValue(&value));
  EXPECT_EQ(1, value->getIDs(&ids));
  EXPECT_EQ(1, records->getCatalog(&catalog));
  EXPECT_EQ(1, catalog->getAllCategoriesItemCollection(&categories));
  CStdSet<int>::CIterator it;
  EXPECT_EQ(1, ids.iterator(&it));
  int category = 0;
  while (it.next(&category)) {
    CXString path;
    EXPECT_EQ(1, categories->getCategoryTreePath(category, &path)) << takeError();
    result.paths.push_back(path.getUTF8String());
  }
  return result;
}

// The records of the collection in its order.
std::vector<tImported> contents(CItemCollection* records) {
  int count = 0;
  CStdVector<int> ids;
  EXPECT_EQ(1, records->countItems(&count, nullptr));
  EXPECT_EQ(1, records->getItemIDs(0, count, &ids));
  std::vector<tImported> result;
  for (unsigned i = 0; i < ids.size(); ++i) {
    int id = 0;
    EXPECT_EQ(1, ids.get(i, &id));
    result.push_back(imported(records, id));
  }
  return result;
}

// Imports `bytes` into a new empty collection of `target`; the result of
// importItems and the error it left.
std::pair<int, unsigned> importInto(CItemCollection* records, const std::string& bytes) {
  CRecordImporter7 importer;
  const int initialized = importer.initialize(streamOf(bytes), records, 0);
  EXPECT_EQ(1, initialized) << takeError();
  if (!initialized) return {0, 0};
  const int result = importer.importItems();
  return {result, takeError()};
}

}  // namespace

// Records the writer exported from one catalog, with notes holding the
// format's separators and categories nested and with ':' in their names,
// come back in another catalog alike, their categories made there; a
// second import makes every record again.
TEST(RecordImporter, ImportsWhatTheWriterExported) {
  inChildProcess([] {
    ImportScope scope;
    const int places = scope.engine.add(0, "Places");
    const int rome = scope.engine.add(places, "Rome");
    const int odd = scope.engine.add(0, "a:b");
    const int first = scope.addAssetRecord({rome, odd});
    const int second = scope.addAssetRecord({});
    CInterfacePtr<CItemCollection> sources;
    ASSERT_EQ(1, scope.catalog->newItemCollection(CXString("AssetRecords"), 1, &sources)) << takeError();
    const std::map<int, const char*> notes = {{first, "one\ttwo\rthree \xC3\xA9"}, {second, "plain"}};
    CInterfacePtr<IDataStream> stream;
    ASSERT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
    CRecordExporter7 writer;
    ASSERT_EQ(1, writer.initialize(stream, sources, 1, 0)) << takeError();
    for (const auto& [id, text] : notes) {
      CInterfacePtr<CItem> item;
      ASSERT_EQ(1, sources->getItemByID(id, &item)) << takeError();
      CXString value;
      value.setFromUTF8(text);
      ASSERT_EQ(1, item->setStringValue(g_fidNotes, value));
      ASSERT_EQ(1, item->save()) << takeError();
      ASSERT_EQ(1, writer.exportItem(item)) << takeError();
    }

    const std::vector<tImported> expected = {{notes.at(first), {"Places:Rome", "a::b"}}, {notes.at(second), {}}};
    CInterfacePtr<CItemCollection> records = ImportScope::emptyRecords(scope.other);
    for (int run = 1; run <= 2; ++run) {
      SCOPED_TRACE(run);
      CRecordImporter7 importer;
      ASSERT_EQ(1, importer.initialize(stream, records, 0)) << takeError();
      EXPECT_EQ(1, importer.importItems()) << takeError();
      EXPECT_EQ(0u, takeError());
    }
    std::vector<tImported> twice = expected;
    twice.insert(twice.end(), expected.begin(), expected.end());
    EXPECT_EQ(twice, contents(records));
    // The categories were made once, the nested one below its parent.
    CInterfacePtr<CCategoryItemCollection> categories;
    ASSERT_EQ(1, scope.other->newCategoryItemCollection(&categories)) << takeError();
    int id = 0;
    EXPECT_EQ(1, categories->getCategoryTreeItemIDByPath(CXString("Places:Rome"), &id)) << takeError();
    CStdVector<int> top, before;
    EXPECT_EQ(1, categories->getSubCategories(0, &top));
    ASSERT_EQ(1, scope.categories->getSubCategories(0, &before));
    EXPECT_EQ(before.size(), top.size());
  });
}

// Lines of every shape: the record ID column never sets anything, tokens
// after the columns are category paths (empty ones assign nothing,
// missing ancestors are made below those that exist), and a short line
// leaves the rest unset.
TEST(RecordImporter, ReadsLinesOfEveryShape) {
  inChildProcess([] {
    ImportScope scope;
    const int places = scope.engine.add(0, "Places");
    const size_t topLevel = scope.topLevel().size();
    struct tCase {
      const char* what;
      std::string line;
      tImported record;
    };
    const tCase cases[] = {
        {"fields only", "a\t77\r", {"a", {}}},
        {"short line", "b\r", {"b", {}}},
        {"empty line", "\r", {"", {}}},
        {"paths", "c\t\tPlaces\t\tPlaces:Italy:Rome\tnew::one\r", {"c", {"Places", "Places:Italy:Rome", "new::one"}}},
        {"path again", "d\t\tPlaces:Italy\r", {"d", {"Places:Italy"}}},
    };
    for (const tCase& c : cases) {
      SCOPED_TRACE(c.what);
      CInterfacePtr<CItemCollection> target = ImportScope::emptyRecords(scope.catalog);
      EXPECT_EQ(1, importInto(target, recordFile(c.line)).first);
      const std::vector<tImported> made = contents(target);
      ASSERT_EQ(1u, made.size());
      std::vector<std::string> paths = made[0].paths;
      std::sort(paths.begin(), paths.end());
      EXPECT_EQ(c.record, (tImported{made[0].notes, paths}));
      // The record ID column of "fields only" named no record to take.
      int held = 1;
      EXPECT_EQ(1, target->hasItem(77, &held));
      EXPECT_EQ(0, held);
    }
    // "Places" was found, not made again; "Italy" was made once.
    EXPECT_EQ(topLevel + 1, scope.topLevel().size());
    CStdVector<int> below;
    EXPECT_EQ(1, scope.categories->getSubCategories(places, &below));
    EXPECT_EQ(1u, below.size());
  });
}

// A file that breaks off: the lines before stay imported, the one without
// its CR is not; a header without lines imports nothing and fails; a
// keyword file is refused before anything is read.
TEST(RecordImporter, StopsWhereTheFileBreaksOff) {
  inChildProcess([] {
    ImportScope scope;
    struct tCase {
      const char* what;
      std::string bytes;
      int result;
      std::vector<std::string> notes;
    };
    const tCase cases[] = {
        {"CR LF lines", recordFile("a\r\nb\r\n"), 1, {"a", "b"}},
        {"last line without CR", recordFile("a\rb\tc"), 0, {"a"}},
        {"no data lines", recordFile(""), 0, {}},
    };
    for (const tCase& c : cases) {
      SCOPED_TRACE(c.what);
      CInterfacePtr<CItemCollection> target = ImportScope::emptyRecords(scope.catalog);
      int count = 0;
      unsigned before = 0, after = 0;
      EXPECT_EQ(1, target->countItems(&count, &before));
      EXPECT_EQ(c.result, importInto(target, c.bytes).first);
      std::vector<std::string> notes;
      for (const tImported& record : contents(target)) notes.push_back(record.notes);
      EXPECT_EQ(c.notes, notes);
      // Nothing half-read was stored.
      EXPECT_EQ(1, target->countItems(&count, &after));
      EXPECT_EQ(c.notes.size(), after - before);
      takeError();
    }
    CRecordImporter7 importer;
    CInterfacePtr<CItemCollection> target = ImportScope::emptyRecords(scope.catalog);
    EXPECT_EQ(0, importer.initialize(streamOf("v6.0 Orvan(r) Velmora(r) Keyword Export\r%Data\ra\r"), target, 0));
    EXPECT_EQ(kWrongBanner, takeError());
  });
}
