// What the category collection tests share: a local catalog whose category
// tree is built through the engine (the category interface of a record set
// of its own, whose changes reach the collection under test as the
// catalog's announcements), the collection the catalog's factory makes, and
// a category interface double that forwards to a real one and fails the
// operations a case names.

#ifndef VELMORA_CLASSES_TESTS_CATEGORY_TREE_TEST_SUPPORT_H
#define VELMORA_CLASSES_TESTS_CATEGORY_TREE_TEST_SUPPORT_H

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "CCategoryItemCollection.h"
#include "CInterfacePtr.h"
#include "ICollectionClient.h"
#include "IDBCategories.h"
#include "intf_IUpdateSource.h"
#include "catalogs/LocalCatalogTestSupport.h"

// The error of a missing path part, a missing or unfit category argument.
constexpr unsigned kCategoryRefused = 28;

// A record set of the catalog's categories and its category interface.
struct CategoryRecordSet {
  explicit CategoryRecordSet(IDatabaseClient* client);

  // A new category under `parent` (0: the top level); its ID.
  int add(int parent, const char* name);

  CInterfacePtr<ICollectionClient> records;
  CInterfacePtr<IDBCategories> categories;
};

// A started library, a local catalog and its category collection.
struct CategoriesScope : LocalCatalogScope {
  CategoriesScope();

  // The IDs of the top-level categories in the collection's sibling order.
  std::vector<int> topLevel();
  // The item of `id`; fails the test when there is none.
  CInterfacePtr<CCategoryItem> item(int id);
  // A new asset record assigned to `categories`, added through the engine.
  int addAssetRecord(const std::vector<int>& categories);

  CategoryRecordSet engine;
  CInterfacePtr<CCategoryItemCollection> categories;
};

// Forwards every IDBCategories call to `real`, counts it by name and fails
// those named in `failing` or whose `failingAfter` count is used up (error
// 28 left on the thread).
class CategoriesDouble final : public IDBCategories {
 public:
  explicit CategoriesDouble(IDBCategories* categories, bool deafListeners = false)
      : real(categories), deaf(deafListeners) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override;
  u32 AddRef() override { return ++m_count; }
  u32 Release() override { return --m_count; }

#define CATEGORIES_DOUBLE_FORWARD(name, params, args) \
  tResultCode name params override {                  \
    if (refused(#name)) return kcomFailure;           \
    const tResultCode result = real->name args;       \
    if (afterCall) afterCall(#name);                  \
    return result;                                    \
  }
  IDBCATEGORIES_OPERATIONS(CATEGORIES_DOUBLE_FORWARD)
#undef CATEGORIES_DOUBLE_FORWARD

  int calls(const std::string& name) const;

  CInterfacePtr<IDBCategories> real;
  std::set<std::string> failing;
  // Operations that succeed this many more times, then fail.
  std::map<std::string, int> failingAfter;
  // Run after each forwarded call with its name: what reaches the
  // collection between the catalog's answer and the caller's next step.
  std::function<void(const char*)> afterCall;
  // Whether listeners registered through the double hear nothing, as a
  // served client's collection has not yet heard the announcement of a
  // change the server has just answered for.
  const bool deaf;

 private:
  // Takes registrations and delivers nothing.
  class DeafSource final : public IUpdateSource {
   public:
    tResultCode QueryInterface(const _GUID& iid, void** out) override;
    u32 AddRef() override { return 1; }
    u32 Release() override { return 1; }
    tResultCode registerUpdateInterface(const _GUID&, IUnknown*) override { return kcomSuccess; }
    tResultCode unregisterUpdateInterface(const _GUID&, IUnknown*) override { return kcomSuccess; }
  };

  bool refused(const char* name);

  std::atomic<u32> m_count{1};
  std::vector<std::string> m_calls;
  DeafSource m_deafSource;
};

// Logs each category announcement as "<event> <arguments>" (names in
// UTF-8) with its origin and answers `result`.
class RecordingCategoriesListener final : public ICategoriesListener {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override;
  u32 AddRef() override { return ++m_count; }
  u32 Release() override { return --m_count; }

  tResultCode categoryAdded(long long source, int32 catalog, int32 parentID, int32 categoryID, unsigned type,
                            const CXString& name) override;
  tResultCode relatedCategoryAdded(long long source, int32 catalog, int32 parentID, int32 originalID,
                                   int32 categoryID, const CXString& name) override;
  tResultCode categoryDeleted(long long source, int32 catalog, int32 categoryID) override;
  tResultCode categoryChangedParent(long long source, int32 catalog, int32 categoryID, int32 parentID) override;
  tResultCode categoryChangedType(long long source, int32 catalog, int32 categoryID, unsigned type) override;
  tResultCode categoryChangedToRelated(long long source, int32 catalog, int32 categoryID,
                                       int32 originalID) override;
  tResultCode categoryRenamed(long long source, int32 catalog, int32 categoryID, const CXString& name) override;
  tResultCode categoryTreeReset(long long source, int32 catalog) override;
  tResultCode recordAssignmentChanged(long long source, int32 catalog, const CStdSet<int32>& categoryIDs) override;

  std::vector<std::string> events() const;
  std::set<long long> origins() const;

  tResultCode result = kcomSuccess;

 private:
  tResultCode logged(long long source, const std::string& event);

  std::atomic<u32> m_count{1};
  mutable std::mutex m_mutex;
  std::vector<std::string> m_events;
  std::set<long long> m_origins;
};

// The origin a collection's republished announcements carry.
long long originOf(CItemCollection* collection);

// A category collection of `scope`'s catalog over its own record set of all
// categories whose category interface is `categories`.
CInterfacePtr<CCategoryItemCollection> collectionOver(CategoriesScope& scope, IDBCategories* categories,
                                                      ICollectionClient* records);

#endif  // VELMORA_CLASSES_TESTS_CATEGORY_TREE_TEST_SUPPORT_H
