// What the tests of string-enumeration orders share: a string-list table
// double whose entries the test holds and whose changes reach listeners
// through a real string-list channel, and the builder of an order option
// ('fESL').

#ifndef VELMORACLASSES_TESTS_STRING_ENUM_TEST_SUPPORT_H
#define VELMORACLASSES_TESTS_STRING_ENUM_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "IStringListTable.h"
#include "StringListTableListener.h"
#include "comsComponentsFactory.h"
#include "intf_IUpdateSource.h"

// Entries in table order: an ID and its names by language. Counts its
// references (it lives on the test's stack) and the times its entries were
// counted, which is what every order computation starts with. Appending,
// updating and deleting an entry and ending a bulk update fire their
// events; the other changes are not offered.
class CStringListTableDouble : public IStringListTable, public IUpdateSource {
 public:
  typedef std::vector<std::pair<int, std::map<unsigned, std::string>>> tEntries;

  explicit CStringListTableDouble(tEntries held) : entries(std::move(held)) {}
  virtual ~CStringListTableDouble() = default;

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IStringListTable)
      *out = static_cast<IStringListTable*>(this);
    else if (iid == IID_IUpdateSource)
      *out = static_cast<IUpdateSource*>(this);
    else
      *out = nullptr;
    if (!*out) return kcomNoInterface;
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_count; }
  u32 Release() override { return --m_count; }
  // References beyond the test's own.
  u32 held() const { return m_count - 1; }

  tResultCode registerUpdateInterface(const _GUID& iid, IUnknown* listener) override {
    return comResultOf(iid != IID_IStringListTableListener || channel.registerUpdateInterface(listener));
  }
  tResultCode unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) override {
    if (iid == IID_IStringListTableListener) channel.unregisterUpdateInterface(listener);
    return kcomSuccess;
  }

  tResultCode close() override { return kcomFailure; }
  tResultCode isValid(int*) override { return kcomFailure; }
  tResultCode getName(CXString*) override { return kcomFailure; }
  tResultCode countEntries(int* count) override {
    ++counted;
    *count = int(entries.size());
    return 0;
  }
  tResultCode getIndEntry(int position, unsigned, int* id, CXString*, int*) override {
    if (position < 0 || size_t(position) >= entries.size() || entries[size_t(position)].first == unreadable)
      return kcomFailure;
    *id = entries[size_t(position)].first;
    return 0;
  }
  tResultCode getEntryByID(int id, unsigned language, CXString* text, int* inLanguage) override {
    const auto entry = find(id);
    if (entry == entries.end()) return kcomFailure;
    const auto name = entry->second.find(language);
    *inLanguage = name != entry->second.end();
    *text = CXString(*inLanguage ? name->second.c_str() : "");
    return name == entry->second.end() ? kcomFailure : 0;
  }
  tResultCode getEntriesPack(IPack**) override { return kcomFailure; }
  tResultCode findEntryByName(const CXString&, int*, int*) override { return kcomFailure; }
  tResultCode appendEntry(unsigned language, const CXString* text, int* newID) override {
    int id = 0;
    for (const auto& entry : entries) id = std::max(id, entry.first);
    *newID = id + 1;
    entries.push_back({*newID, {{language, text->getCharBuf()}}});
    channel.notifyStringListTableEntryAdded(this, *newID, int32(entries.size() - 1));
    return 0;
  }
  tResultCode appendEntryGivenID(unsigned, const CXString*, int) override { return kcomFailure; }
  tResultCode insertEntry(unsigned, const CXString*, int, int*) override { return kcomFailure; }
  tResultCode insertEntryGivenID(unsigned, const CXString*, int, int) override { return kcomFailure; }
  tResultCode insertEntryAtEntry(unsigned, const CXString*, int, tDirection, int*) override { return kcomFailure; }
  tResultCode insertEntryAtEntryGivenID(unsigned, const CXString*, int, tDirection, int) override {
    return kcomFailure;
  }
  tResultCode updateEntry(int id, unsigned language, const CXString* text) override {
    const auto entry = find(id);
    if (entry == entries.end()) return kcomFailure;
    entry->second[language] = text->getCharBuf();
    channel.notifyStringListTableEntryUpdated(this, id);
    return 0;
  }
  tResultCode deleteEntry(int) override { return kcomFailure; }
  tResultCode deleteEntryByID(int id) override {
    const auto entry = find(id);
    if (entry == entries.end()) return kcomFailure;
    entries.erase(entry);
    channel.notifyStringListTableEntryDeleted(this, id);
    return 0;
  }
  tResultCode startBulkUpdate() override { return 0; }
  tResultCode endBulkUpdate() override {
    channel.notifyStringListTableEntriesChanged(this);
    return 0;
  }

  tEntries entries;
  int unreadable = -1;  // an ID whose table entry cannot be read
  int counted = 0;
  CUpdateSourceStringListTable<CStringListTableDouble> channel;

 private:
  tEntries::iterator find(int id) {
    return std::find_if(entries.begin(), entries.end(), [&](const auto& entry) { return entry.first == id; });
  }

  std::atomic<u32> m_count{1};
};

// An 'fESL' pack: sort type `type` (-1: none) and the stored orders.
inline CInterfacePtr<IPack> sortOption(int type, std::map<unsigned, std::vector<int>> orders) {
  CInterfacePtr<IPack> option, sort;
  EXPECT_FALSE(comFailed(createRecPackInstance(&option)));
  EXPECT_FALSE(comFailed(createRecPackInstance(&sort)));
  if (type >= 0) option->putLong("STyp"_4cc, type);
  for (auto& [language, ids] : orders) sort->putLongArray(language, ids.data(), unsigned(ids.size()));
  if (!orders.empty()) option->putPack("Sort"_4cc, sort);
  return option;
}

#endif  // VELMORACLASSES_TESTS_STRING_ENUM_TEST_SUPPORT_H
