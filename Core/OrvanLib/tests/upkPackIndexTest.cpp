// Big packs, which find their items through an item index carried by the
// handle: the bytes are those every put, append, insert and delete wrote
// before, and answers stay right when the bytes change behind the index.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "PackTestSupport.h"
#include "TestErrors.h"
#include "ValueHelpers.h"
#include "upkPack.h"

namespace {

constexpr u32 kShort = "Shrt"_4cc;

// Well past the size from which a pack keeps an index.
constexpr u32 kKeys = 300;

u32 keyOf(u32 k) { return "K\0\0\0"_4cc | k; }

// A record pack as the format writes it: its items in order.
struct tModelItem {
  u32 key;
  u32 type;
  std::string data;
};

std::string padded(const std::string& data) { return data + std::string((4 - data.size() % 4) % 4, '\0'); }

std::string recordBytes(const std::vector<tModelItem>& items) {
  std::string bytes = wordBytes({kReco, u32(items.size())});
  for (const tModelItem& item : items) bytes += wordBytes({u32(item.data.size()), item.key, item.type}) + padded(item.data);
  return bytes;
}

// Puts as the format prescribes: the same size in place, another size
// moves the item to the end, a new key goes to the end.
void modelPut(std::vector<tModelItem>* items, const tModelItem& item) {
  for (auto it = items->begin(); it != items->end(); ++it) {
    if (it->key != item.key) continue;
    if (it->data.size() == item.data.size()) {
      *it = item;
      return;
    }
    items->erase(it);
    break;
  }
  items->push_back(item);
}

const tModelItem* modelFind(const std::vector<tModelItem>& items, u32 key) {
  for (const tModelItem& item : items) {
    if (item.key == key) return &item;
  }
  return nullptr;
}

std::string itemData(const Pack& pack, u32 key, u32* type) {
  char buffer[16] = {};
  u32 size = sizeof buffer;
  EXPECT_EQ(1, upkRecGetPtr(pack.get(), key, type, buffer, &size)) << key;
  return std::string(buffer, size);
}

TEST(BigRecordPack, PutsGetsAndDeletesWriteWhatTheFormatPrescribes) {
  std::mt19937 random(119);
  Pack pack = Pack::record();
  std::vector<tModelItem> model;
  for (int step = 0; step < 4000; ++step) {
    const u32 key = keyOf(random() % kKeys);
    const unsigned action = random() % 10;
    if (action < 6) {
      // Sizes 2, 4 and 6: a new size moves the item, 2 and 4 pad alike.
      const u32 size = 2 * (1 + random() % 3);
      const tModelItem item{key, size == 4 ? kLong : kShort, std::string(size, char('a' + step % 26))};
      ASSERT_EQ(1, upkRecPutPtr(pack.get(), key, item.type, item.data.data(), size));
      modelPut(&model, item);
    } else if (action < 8) {
      ASSERT_EQ(1, upkRecDeleteItem(pack.get(), key));
      for (auto it = model.begin(); it != model.end(); ++it) {
        if (it->key == key) {
          model.erase(it);
          break;
        }
      }
    } else {
      unsigned char has = 0;
      ASSERT_EQ(1, upkRecHasKey(pack.get(), key, &has));
      const tModelItem* expected = modelFind(model, key);
      ASSERT_EQ(expected != nullptr, has != 0) << step;
      if (expected) {
        u32 type = 0;
        EXPECT_EQ(expected->data, itemData(pack, key, &type)) << step;
        EXPECT_EQ(expected->type, type) << step;
      }
    }
    if (step % 97 == 0) {
      ASSERT_EQ(recordBytes(model), pack.bytes()) << step;
    }
  }
  ASSERT_EQ(recordBytes(model), pack.bytes());
  for (u32 i = 0; i < model.size(); ++i) {
    u32 key = 0;
    ASSERT_EQ(1, upkRecGetIndKey(pack.get(), i, &key));
    EXPECT_EQ(model[i].key, key) << i;
  }
}

// A big record pack of one Long per key, value k.
Pack bigRecord() {
  Pack pack = Pack::record();
  for (u32 k = 0; k < kKeys; ++k) EXPECT_EQ(1, upkRecPutLong(pack.get(), keyOf(k), int32(k)));
  return pack;
}

int32 longOf(const Pack& pack, u32 key) {
  int32 value = -1;
  EXPECT_EQ(1, upkRecGetLong(pack.get(), key, &value)) << key;
  return value;
}

// The first item's key is rewritten: no size or count changes.
void renameFirstItem(unsigned char* bytes, u32 key) { std::memcpy(bytes + 12, &key, 4); }

TEST(BigRecordPack, BytesChangedBehindTheIndexAreReadAsTheyAre) {
  const u32 renamed = "New "_4cc;
  struct tCase {
    const char* name;
    void (*change)(unsigned char** pack, u32 key);
  };
  const tCase cases[] = {
      {"through a pointer of a locked pack",
       [](unsigned char** pack, u32 key) {
         CommHdlLock lock(pack);
         renameFirstItem(lock.data(), key);
       }},
      {"by another handle's bytes copied in",
       [](unsigned char** pack, u32 key) {
         std::string bytes(reinterpret_cast<char*>(*pack), ommGetHdlSize(pack));
         renameFirstItem(reinterpret_cast<unsigned char*>(bytes.data()), key);
         unsigned char** other = nullptr;
         ASSERT_EQ(1, ummNewHdlFromPtr(bytes.data(), u32(bytes.size()), &other));
         ASSERT_EQ(1, ummCopyHandle(other, pack));
         ommDisposeHdl(other);
       }},
      {"swapped to the other byte order and back",
       [](unsigned char** pack, u32 key) {
         ASSERT_EQ(1, upkSwap(pack, 0));
         renameFirstItem(*pack, swap32(key));
         ASSERT_EQ(1, upkSwap(pack, 1));
       }},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    Pack pack = bigRecord();
    ASSERT_EQ(7, longOf(pack, keyOf(7)));  // the index is made
    c.change(pack.get(), renamed);
    EXPECT_EQ(0, longOf(pack, renamed));
    unsigned char has = 1;
    ASSERT_EQ(1, upkRecHasKey(pack.get(), keyOf(0), &has));
    EXPECT_EQ(0, has);
    EXPECT_EQ(299, longOf(pack, keyOf(299)));
    // A put of the old key adds it at the end, once.
    ASSERT_EQ(1, upkRecPutLong(pack.get(), keyOf(0), 1000));
    u32 count = 0;
    ASSERT_EQ(1, upkCountItems(pack.get(), &count));
    EXPECT_EQ(kKeys + 1, count);
    EXPECT_EQ(1000, longOf(pack, keyOf(0)));
  }
}

TEST(BigRecordPack, DamageIsReportedAsInASmallPack) {
  Pack pack = bigRecord();
  // The last item claims more bytes than the pack holds.
  std::string bytes = pack.bytes();
  const u32 huge = 0xFFFFFFF0u;
  std::memcpy(&bytes[bytes.size() - 16], &huge, 4);
  Pack damaged(bytes);
  EXPECT_EQ(5, longOf(damaged, keyOf(5)));
  int32 value = 0;
  EXPECT_EQ(0, upkRecGetLong(damaged.get(), keyOf(kKeys - 1), &value));
  EXPECT_EQ(1003u, takeError());
  unsigned char has = 0;
  EXPECT_EQ(0, upkRecHasKey(damaged.get(), "none"_4cc, &has));
  EXPECT_EQ(1003u, takeError());
}

TEST(BigListPack, AppendsInsertsAndDeletesKeepEveryPosition) {
  Pack pack = Pack::list();
  std::vector<int32> model;
  for (int32 v = 0; v < int32(kKeys); ++v) {
    ASSERT_EQ(1, upkListAppendPtr(pack.get(), kLong, &v, sizeof v));
    model.push_back(v);
  }
  const int32 first = -1, middle = -2;
  ASSERT_EQ(1, upkListInsertPtr(pack.get(), 0, kLong, &first, sizeof first));
  model.insert(model.begin(), first);
  ASSERT_EQ(1, upkListInsertPtr(pack.get(), 150, kLong, &middle, sizeof middle));
  model.insert(model.begin() + 150, middle);
  ASSERT_EQ(1, upkListDeleteItem(pack.get(), 10));
  model.erase(model.begin() + 10);
  const int32 last = -3;
  ASSERT_EQ(1, upkListAppendPtr(pack.get(), kLong, &last, sizeof last));
  model.push_back(last);
  for (u32 i = 0; i < model.size(); ++i) {
    int32 value = 0;
    u32 type = 0, size = sizeof value;
    ASSERT_EQ(1, upkListGetIndPtr(pack.get(), i, &type, &value, &size)) << i;
    EXPECT_EQ(model[i], value) << i;
  }
  std::string expected = wordBytes({kList, u32(model.size())});
  for (const int32 v : model) expected += wordBytes({4, kLong, u32(v)});
  EXPECT_EQ(expected, pack.bytes());
}

}  // namespace
