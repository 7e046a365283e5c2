// What the vault server tests share: packs built as a client builds them,
// and the error the serving thread recorded.

#ifndef VAULT_STORE_TESTS_VAULT_TEST_SUPPORT_H
#define VAULT_STORE_TESTS_VAULT_TEST_SUPPORT_H

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CPackOwner.h"
#include "CXString.h"
#include "upkPack.h"
#include "uerErrors.h"

namespace vault_test {

// The pending error's number, taken so that the next step starts clean.
inline unsigned takeError() {
  unsigned number = 0;
  uerGetError(&number);
  uerResetError();
  return number;
}

// The names in a folder, sorted.
inline std::vector<std::string> entriesOf(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

inline CXString text(const std::string& utf8) { return CXString(utf8.c_str()); }

// A record pack that frees itself.
struct Pack : CPackOwner {
  Pack() { upkNewRec(&pack); }
  Pack(Pack&& other) noexcept { pack = other.release(); }
  Pack& put(u32 key, const std::string& value) {
    upkRecPutCXString(pack, key, text(value));
    return *this;
  }
  Pack& putLong(u32 key, int32 value) {
    upkRecPutLong(pack, key, value);
    return *this;
  }
  Pack& putBool(u32 key, bool value) {
    upkRecPutBool(pack, key, value ? 1 : 0);
    return *this;
  }
  Pack& putInt64(u32 key, int64 value) {
    upkRecPutInt64(pack, key, value);
    return *this;
  }
  Pack& putBytes(u32 key, const std::string& bytes) {
    upkRecPutPtr(pack, key, "Byte"_4cc, bytes.data(), u32(bytes.size()));
    return *this;
  }
  bool has(u32 key) const {
    unsigned char found = 0;
    return upkRecHasKey(pack, key, &found) && found;
  }
  std::string string(u32 key) const {
    CXString value;
    return has(key) && upkRecGetCXString(pack, key, &value) ? value.getUTF8String() : "<missing>";
  }
  int32 longValue(u32 key) const {
    int32 value = -12345;
    if (has(key)) upkRecGetLong(pack, key, &value);
    return value;
  }
  bool boolValue(u32 key) const {
    unsigned char value = 0;
    return has(key) && upkRecGetBool(pack, key, &value) && value;
  }
  u32 count() const {
    u32 items = 0;
    upkCountItems(pack, &items);
    return items;
  }
};

// Calls visit(record) for each record of the list under `key` of the
// answer, in list order; false when there is no such list.
inline bool forEachListRecord(unsigned char** answer, u32 key, const std::function<void(const Pack&)>& visit) {
  unsigned char** list = nullptr;
  if (!upkRecGetPack(answer, key, &list)) return false;
  u32 count = 0;
  upkCountItems(list, &count);
  for (u32 i = 0; i < count; ++i) {
    unsigned char** item = nullptr;
    Pack record;
    if (upkListGetIndPack(list, i, &item)) record.reset(item);
    visit(record);
  }
  upkDispose(list);
  return true;
}

}  // namespace vault_test

#endif  // VAULT_STORE_TESTS_VAULT_TEST_SUPPORT_H
