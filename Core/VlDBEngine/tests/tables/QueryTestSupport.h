// What the tests of query conditions and the query text share:
// - QueryTableTest: a catalog whose master table holds the table "Photos"
//   with one field of each type the conditions tell apart, the engine's
//   temporary file, and queries on "Photos" built condition by condition;
// - FakeCategories: a category tree as IDBCategoriesPrivate answers it
//   (names and parents only).

#ifndef VLDBENGINE_TESTS_QUERY_TEST_SUPPORT_H
#define VLDBENGINE_TESTS_QUERY_TEST_SUPPORT_H

#include <map>
#include <string>
#include <vector>

#include "database/DatabaseTestSupport.h"
#include "FourCharCode.h"
#include "IQuery.h"
#include "SessionFakes.h"
#include "SessionScope.h"
#include "storage/TempFileTestSupport.h"

// The fields of "Photos".
enum tPhotoField : unsigned {
  kTitle = 1,      // text
  kCount = 2,      // 32-bit integer
  kPrice = 3,      // real
  kTaken = 4,      // date
  kData = 5,       // binary
  kContained = 6,  // binary, the contained assets
  kFlag = 7,       // boolean
  kBig = 8,        // 64-bit integer
  kKind = 9,       // string enumeration
  kPicture = 10,   // picture
};

class QueryTableTest : public MasterTableTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new query on "Photos" without conditions.
  CInterfacePtr<IQuery> newQuery();
  // Appends a field condition whose value is `bytes` of `itemType` (none
  // when `itemType` is 0).
  void append(IQuery* query, tQueryBoolOperation boolOp, unsigned field, tQueryFindOperation findOp, unsigned itemType,
              const std::vector<unsigned char>& bytes, unsigned flags = 0);
  // A query of that one condition.
  CInterfacePtr<IQuery> queryOf(unsigned field, tQueryFindOperation findOp, unsigned itemType,
                                const std::vector<unsigned char>& bytes, unsigned flags = 0);
  ITempFile* tempInterface();

  tTestTempFile tempFile;
};

// The bytes of a value as a query holds it.
template <class Value>
std::vector<unsigned char> bytesOf(const Value& value) {
  const auto* first = reinterpret_cast<const unsigned char*>(&value);
  return std::vector<unsigned char>(first, first + sizeof value);
}
// UTF-16 units of an ASCII or UTF-8 text.
std::vector<unsigned char> unitsOf(const char* text);

class FakeCategories : public CStackCounted<IDBCategoriesPrivate> {
 public:
  FakeCategories() : CStackCounted(IID_IDBCategoriesPrivate) {}

  struct tCategory {
    int parent;
    std::string name;
  };
  std::map<int, tCategory> categories;

  tResultCode getCategoryInfo(int id, int* parent, unsigned* flags, int* original, CXString* name) override;
  tResultCode getCategoryTree(unsigned char***) override { return kcomNotImplemented; }
  tResultCode addCategory(int, const CXString&, int*) override { return kcomNotImplemented; }
  tResultCode deleteCategory(int) override { return kcomNotImplemented; }
  tResultCode setParentCategory(int, int) override { return kcomNotImplemented; }
  tResultCode setMasterCategory(int) override { return kcomNotImplemented; }
  tResultCode setCategoryName(int, const CXString&) override { return kcomNotImplemented; }
  tResultCode addAllCategoriesAbove(int, CStdVector<int>*) override { return kcomNotImplemented; }
  tResultCode addAllKids(int, unsigned char, CStdSet<int>*) override { return kcomNotImplemented; }
  tResultCode getOriginalCategory(int, int*) override { return kcomNotImplemented; }
  tResultCode repairCategoryTree(IProgress*) override { return kcomNotImplemented; }
  tResultCode resetCategoryTree() override { return kcomNotImplemented; }
  tResultCode removeCategoryFromCollection(int, ICollection*) override { return kcomNotImplemented; }
  tResultCode addCategoryAndAllSubCategoriesToCollection(int, ICollection*) override { return kcomNotImplemented; }
  tResultCode findCategoryByName(int, const CXString&, int*, int*) override { return kcomNotImplemented; }
  tResultCode getAllKids(int, CStdSet<int>*) override { return kcomNotImplemented; }
};

#endif  // VLDBENGINE_TESTS_QUERY_TEST_SUPPORT_H
