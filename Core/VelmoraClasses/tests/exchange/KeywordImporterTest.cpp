// The keyword import (CImporter7.h) on real local catalogs: the tree the
// keyword writer exported from one catalog rebuilt in another, and again
// without new categories; lines of every kind, related categories before
// and without their original, and lines it refuses. Each case runs in a
// child process.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CCatalog.h"
#include "CCategoryItemCollection.h"
#include "CExporter7.h"
#include "CImporter7.h"
#include "CItem.h"
#include "CVelmoraSession.h"
#include "ChildProcess.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "FieldIdentifiers.h"
#include "IDataStream.h"
#include "TestErrors.h"
#include "catalogs/CategoryTreeTestSupport.h"
#include "catalogs/ItemCollectionTestSupport.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "comsComponentsFactory.h"
#include "session/AppEnvDoubles.h"

namespace {

constexpr unsigned kMalformedFile = 51103;
constexpr char kKeywordBanner[] = "v6.0 Orvan(r) Velmora(r) Keyword Export";

CInterfacePtr<IDataStream> memoryStream(const std::string& bytes) {
  CInterfacePtr<IDataStream> stream;
  EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
  if (!bytes.empty()) {
    EXPECT_EQ(kcomSuccess, stream->write(bytes.data(), bytes.size()));
  }
  return stream;
}

// A keyword file whose columns are the name and the kind, followed by
// `lines` ("name\tkind\tID\tparent[\toriginal]").
std::string keywordFile(const std::string& lines) {
  return std::string(kKeywordBanner) + "\r%FieldUIDs\r" + CXString(g_fidCategoryName).getUTF8String() + "\t" +
         CXString(g_fidCategoryType).getUTF8String() + "\r%Data\r" + lines;
}

void forgetAppEnvs(CCatalog* catalog) {
  CInterfacePtr<CVelmoraSession> session;
  if (catalog->getVelmoraSession(&session)) session->clearAllAppEnvs();
}

// The catalog of CategoriesScope and a second one to import into, with
// its category collection.
struct KeywordScope : CategoriesScope {
  KeywordScope() : otherClient(catalogs.create("Other.vkf")), other(localCatalog(otherClient)) {
    giveDefaultAssetHandlingSet(&library.localOptions);
    EXPECT_EQ(1, other->newCategoryItemCollection(&otherCategories)) << takeError();
  }
  ~KeywordScope() {
    forgetAppEnvs(other);
    forgetAppEnvs(catalog);
  }

  ServedAssetStoreMgr managers;
  CInterfacePtr<IDatabaseClient> otherClient;
  CInterfacePtr<CCatalog> other;
  CInterfacePtr<CCategoryItemCollection> otherCategories;
};

// Every category of the collection as its tree path, with its kind when
// that is not ordinary and the path of the original of a related one;
// sorted.
std::vector<std::string> treeOf(CCategoryItemCollection* categories) {
  CStdSet<int> ids;
  EXPECT_EQ(1, categories->getSubCategories(0, 0, &ids)) << takeError();
  std::vector<std::string> tree;
  CStdSet<int>::CIterator it;
  EXPECT_EQ(1, ids.iterator(&it));
  int id = 0;
  while (it.next(&id)) {
    CInterfacePtr<CCategoryItem> category;
    CXString path;
    int type = 0;
    EXPECT_EQ(1, categories->getCategoryItemByID(id, &category)) << takeError();
    EXPECT_EQ(1, category->getCategoryTreePath(&path));
    EXPECT_EQ(1, category->getInt32Value(g_fidCategoryType, &type));
    std::string entry = path.getUTF8String();
    if (type != 0) entry += " #" + std::to_string(type);
    if (type == 4) {
      CInterfacePtr<CCategoryItem> original;
      CXString originalPath;
      EXPECT_EQ(1, category->getOriginalCategory(&original)) << takeError();
      if (original && original->getCategoryTreePath(&originalPath)) entry += " -> " + originalPath.getUTF8String();
    }
    tree.push_back(entry);
  }
  std::sort(tree.begin(), tree.end());
  return tree;
}

int importKeywords(CCategoryItemCollection* categories, const std::string& bytes) {
  CCategoryImporter7 importer;
  const int initialized = importer.initialize(memoryStream(bytes), categories, 0);
  EXPECT_EQ(1, initialized) << takeError();
  return initialized && importer.importCategories();
}

}  // namespace

// The tree the writer exported, a related category included, comes back
// alike in another catalog; importing it again there reuses every
// category, and into the catalog it came from as well.
TEST(KeywordImporter, RebuildsTheTreeTheWriterExported) {
  inChildProcess([] {
    KeywordScope scope;
    const int places = scope.engine.add(0, "Places");
    const int rome = scope.engine.add(places, "Rome");
    scope.engine.add(rome, "Forum");
    CInterfacePtr<CCategoryItem> alias;
    ASSERT_EQ(1, scope.item(places)->createRelatedCategoryItem(scope.item(rome), CXString("Roma"), &alias))
        << takeError();
    const std::vector<std::string> tree = treeOf(scope.categories);

    CStdSet<int> ids;
    ASSERT_EQ(1, scope.categories->getSubCategories(0, 0, &ids));
    CInterfacePtr<IDataStream> stream;
    ASSERT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
    CCategoryExporter7 writer;
    ASSERT_EQ(1, writer.initialize(stream, scope.categories, 1, 0)) << takeError();
    CStdVector<int> ordered;
    ASSERT_EQ(1, scope.categories->sortCategoryIDsAccordingToCategoryTree(ids, &ordered));
    for (unsigned i = 0; i < ordered.size(); ++i) {
      int id = 0;
      ASSERT_EQ(1, ordered.get(i, &id));
      ASSERT_EQ(1, writer.exportCategoryItem(scope.item(id))) << takeError();
    }

    for (CCategoryItemCollection* target : {scope.otherCategories.operator->(), scope.otherCategories.operator->(),
                                            scope.categories.operator->()}) {
      CCategoryImporter7 importer;
      ASSERT_EQ(1, importer.initialize(stream, target, 0)) << takeError();
      EXPECT_EQ(1, importer.importCategories()) << takeError();
      EXPECT_EQ(tree, treeOf(target));
    }
  });
}

// Lines of every kind into an empty tree: a related category before its
// original becomes related after the last line, one whose original never
// comes stays ordinary with a marked name, kind 64 is stored, a line
// without a name is skipped and its children go to the top, and a parent
// described later leaves its child at the top too.
TEST(KeywordImporter, ImportsLinesOfEveryKind) {
  inChildProcess([] {
    KeywordScope scope;
    const std::vector<std::string> before = treeOf(scope.otherCategories);
    ASSERT_EQ(1, importKeywords(scope.otherCategories, keywordFile("Early\t4\t1\t0\t2\r"
                                                                   "Original\t0\t2\t0\r"
                                                                   "Orphan\t4\t3\t2\t99\r"
                                                                   "Tagged\t64\t4\t0\r"
                                                                   "\t0\t5\t0\r"
                                                                   "Lost child\t0\t6\t5\r"
                                                                   "Before parent\t0\t7\t8\r"
                                                                   "Parent\t0\t8\t0\r")))
        << takeError();
    std::vector<std::string> expected = before;
    for (const char* entry :
         {"Early #4 -> Original", "Original", "Original:Orphan +mark", "Tagged #64",
          "Lost child", "Before parent", "Parent"}) {
      expected.push_back(entry);
    }
    std::sort(expected.begin(), expected.end());
    // The mark is a resource text: that there is one after a blank counts.
    std::vector<std::string> tree = treeOf(scope.otherCategories);
    const std::string orphan = "Original:Orphan ";
    for (std::string& entry : tree) {
      if (entry.size() > orphan.size() && entry.compare(0, orphan.size(), orphan) == 0) entry = orphan + "+mark";
    }
    EXPECT_EQ(expected, tree);
  });
}

// A kind it cannot make and a line longer than its columns fail the run
// with 51103, the categories of earlier lines kept; a line the stream
// breaks off makes nothing.
TEST(KeywordImporter, RefusesWhatItCannotImport) {
  inChildProcess([] {
    KeywordScope scope;
    struct tCase {
      const char* what;
      std::string lines;
      unsigned error;
      std::vector<std::string> added;
    };
    const tCase cases[] = {
        {"unknown kind", "First\t0\t1\t0\rOdd\t3\t2\t0\r", kMalformedFile, {"First"}},
        {"line too long", "Second\t0\t1\t0\textra\r", kMalformedFile, {"Second"}},
        {"ends inside a line", "Third\t0\t1", 0, {}},
    };
    for (const tCase& c : cases) {
      SCOPED_TRACE(c.what);
      const std::vector<std::string> before = treeOf(scope.otherCategories);
      EXPECT_EQ(0, importKeywords(scope.otherCategories, keywordFile(c.lines)));
      const unsigned error = takeError();
      if (c.error) {
        EXPECT_EQ(c.error, error);
      }
      std::vector<std::string> expected = before;
      expected.insert(expected.end(), c.added.begin(), c.added.end());
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(expected, treeOf(scope.otherCategories));
    }
  });
}

// With unique category names a name that exists outside the subtree of
// the line's parent is taken from there, and the run ends with 52011; without, the
// category is made where the line says.
TEST(KeywordImporter, TakesANameFromElsewhereWhenNamesAreUnique) {
  inChildProcess([] {
    KeywordScope scope;
    CategoryRecordSet engine(scope.otherClient);
    engine.add(engine.add(0, "Places"), "Rome");
    const std::vector<std::string> before = treeOf(scope.otherCategories);
    const std::string file = keywordFile("Other\t0\t1\t0\rrome\t0\t2\t1\r");
    CInterfacePtr<IPack> settings;
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&settings));
    ASSERT_EQ(kcomSuccess, settings->putBool("UKWN"_4cc, 1));
    ASSERT_EQ(kcomSuccess, scope.otherClient->setProperties(0, settings)) << takeError();
    EXPECT_EQ(0, importKeywords(scope.otherCategories, file));
    EXPECT_EQ(52011u, takeError());
    std::vector<std::string> expected = before;
    expected.push_back("Other");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, treeOf(scope.otherCategories));

    ASSERT_EQ(kcomSuccess, settings->putBool("UKWN"_4cc, 0));
    ASSERT_EQ(kcomSuccess, scope.otherClient->setProperties(0, settings)) << takeError();
    EXPECT_EQ(1, importKeywords(scope.otherCategories, file)) << takeError();
    expected.push_back("Other:rome");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, treeOf(scope.otherCategories));
  });
}
