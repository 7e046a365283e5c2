// CMemoryCategoryList: the category tree a filter's test or fuzz target
// offers through the asset information, as the cataloger's information
// offers the catalog's tree. It holds categories directly under the root,
// found by name (exactly) and added with the next ID; paths with colons,
// folders and URLs are not its business and fail.
//
// It lives on its user's stack: references are counted, never deleted.

#ifndef FILTER_TEST_SUPPORT_MEMORY_CATEGORY_LIST_H
#define FILTER_TEST_SUPPORT_MEMORY_CATEGORY_LIST_H

#include <atomic>
#include <string>
#include <vector>

#include "ICategoryList.h"

class CMemoryCategoryList final : public ICategoryList {
 public:
  // The categories, in the order they were added; category i has ID i + 1.
  std::vector<std::string> names() const { return m_names; }
  // Adds `name` (UTF-8) and answers its ID.
  int add(const std::string& name);

  tResultCode QueryInterface(const _GUID& iid, void** out) override;
  u32 AddRef() override { return ++m_references; }
  u32 Release() override { return --m_references; }

  tResultCode getCategoryName(int id, unsigned short** name) override;
  tResultCode getCategoryType(int id, unsigned* type) override;
  tResultCode countSubCategories(int id, unsigned* count) override;
  tResultCode getIndSubCategory(int id, unsigned index, int* sub) override;
  tResultCode findCategory(unsigned short* path, int* id) override;
  tResultCode findDirIDCategory(unsigned, unsigned, int*) override { return kcomFailure; }
  tResultCode findDirPathCategory(unsigned short*, int*) override { return kcomFailure; }
  // Under the root (parent 0) only.
  tResultCode addCategory(unsigned short* path, int parent, int* id) override;
  tResultCode addDirIDCategory(unsigned, unsigned, unsigned short*, int, int*) override { return kcomFailure; }
  tResultCode addDirPathCategory(unsigned short*, unsigned short*, int, int*) override { return kcomFailure; }
  tResultCode findURLPathCategory(unsigned short*, int*) override { return kcomFailure; }
  tResultCode addURLPathCategory(unsigned short*, unsigned short*, int, int*) override { return kcomFailure; }

 private:
  bool known(int id) const { return id >= 1 && size_t(id) <= m_names.size(); }

  std::vector<std::string> m_names;  // UTF-8
  std::atomic<u32> m_references{1};
};

#endif  // FILTER_TEST_SUPPORT_MEMORY_CATEGORY_LIST_H
