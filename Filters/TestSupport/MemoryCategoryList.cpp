/*
 * Keeps a flat category tree in one vector of names, where a category's ID is its position plus
 * one and 0 stands for the root. Names are only appended, so an ID stays valid once given. Lookups
 * by path and additions through the interface both pass plainName first, which turns whatever they
 * must refuse into an empty string.
 */
#include "MemoryCategoryList.h"

#include <algorithm>

#include "CXString.h"

namespace {

// A path naming one category under the root; empty for a colon path.
std::string plainName(unsigned short* path) {
  // A null path also gives the empty name. "Rome" comes back unchanged, while "Places:Rome"
  // becomes empty.
  const std::string name = path ? CXString(path).getUTF8String() : std::string();
  return name.find(':') == std::string::npos ? name : std::string();
}

}  // namespace

int CMemoryCategoryList::add(const std::string& name) {
  m_names.push_back(name);
  return int(m_names.size());
}

tResultCode CMemoryCategoryList::QueryInterface(const _GUID& iid, void** out) {
  *out = iid == IID_IUnknown || iid == IID_ICategoryList ? static_cast<ICategoryList*>(this) : nullptr;
  if (!*out) return kcomNoInterface;
  AddRef();
  return kcomSuccess;
}

tResultCode CMemoryCategoryList::getCategoryName(int id, unsigned short** name) {
  if (!known(id)) return kcomFailure;
  return CXString(m_names[size_t(id) - 1].c_str()).getNewUString(name) ? kcomSuccess : kcomFailure;
}

tResultCode CMemoryCategoryList::getCategoryType(int id, unsigned* type) {
  if (!known(id)) return kcomFailure;
  *type = 0;
  return kcomSuccess;
}

tResultCode CMemoryCategoryList::countSubCategories(int id, unsigned* count) {
  // The root can be counted although known() rejects 0; a category answers 0, having no children.
  if (id != 0 && !known(id)) return kcomFailure;
  *count = id == 0 ? unsigned(m_names.size()) : 0;
  return kcomSuccess;
}

tResultCode CMemoryCategoryList::getIndSubCategory(int id, unsigned index, int* sub) {
  if (id != 0 || index >= m_names.size()) return kcomFailure;
  *sub = int(index) + 1;
  return kcomSuccess;
}

tResultCode CMemoryCategoryList::findCategory(unsigned short* path, int* id) {
  const std::string name = plainName(path);
  const auto found = std::find(m_names.begin(), m_names.end(), name);
  // The empty check matters even after a match, since add() itself accepts an empty name.
  if (name.empty() || found == m_names.end()) return kcomFailure;
  *id = int(found - m_names.begin()) + 1;
  return kcomSuccess;
}

tResultCode CMemoryCategoryList::addCategory(unsigned short* path, int parent, int* id) {
  const std::string name = plainName(path);
  // Existing names are not searched: adding "Rome" twice gives two IDs, and findCategory answers
  // the lower.
  if (parent != 0 || name.empty()) return kcomFailure;
  *id = add(name);
  return kcomSuccess;
}
