// The OpenDocument filter's settings: the text budget of each format, and
// the settings as record packs in the module options.

#include <gtest/gtest.h>

#include <string>

#include "CPackOwner.h"
#include "FourCharCode.h"
#include "OdfTestSupport.h"
#include "OpenDocumentOptions.h"
#include "ommMemory.h"
#include "upkPack.h"

namespace odf_test {
namespace {

// The bytes of a record pack holding `key` as `type` with `bytes`, in the
// stream byte order or the host's.
std::string packBytes(u32 key, u32 type, const std::string& bytes, bool streamOrder = true) {
  unsigned char** handle = nullptr;
  // Each failing step returns an empty string instead of stopping the test, so a caller sees the
  // failure only as bytes that do not match.
  if (!upkNewRec(&handle)) return "";
  CPackOwner pack(handle);
  if (!upkRecPutPtr(pack.pack, key, type, bytes.data(), u32(bytes.size()))) return "";
  // The swap comes last because it turns the whole pack: the words handed in are in host order and
  // change together with the record around them.
  if (streamOrder && !upkSwap(pack.pack, 0)) return "";
  // The returned string is built before the locals are destroyed, so the bytes are copied while
  // `data` still exists.
  const CommHdlLock data(pack.pack);
  return std::string(reinterpret_cast<const char*>(data.data()), ommGetHdlSize(pack.pack));
}

std::string hostWords(std::initializer_list<u32> words) {
  std::string bytes;
  // Every word adds its four bytes as they lie in memory, so {1, 2} gives eight bytes in host
  // order.
  for (const u32 word : words) bytes.append(reinterpret_cast<const char*>(&word), 4);
  return bytes;
}

TEST(OpenDocumentOptions, TextBudgetsOfTheFormats) {
  tsOpenDocumentOptions settings;
  for (u32 format = 0; format < kODFFormatCount; ++format) {
    EXPECT_EQ(0u, ulMaxCharsFromOptions(settings, format)) << "defaults take no text, format " << format;
  }
  // Bit 31 switches text on. Bit 30 says that the low bits hold the budget; without it the budget
  // is the largest, 0x3FFFFFFF. So 0xC0000064 gives 100, and 0x40000064 gives 0 because bit 31 is
  // clear.
  settings.words[0] = 0x80000000u;           // text and master documents
  settings.words[1] = 0xC0000064u;           // spreadsheets: 100
  settings.words[2] = 0x40000064u;           // presentations: no bit 31, no text
  settings.words[3] = 0xC0000000u;           // drawings: a budget of 0
  settings.words[4] = 0x80000000u;           // the other word serves no format
  // Formats 0, 1, 9, 11, 12 and 20 share word 0, and 2, 3, 13 and 14 share word 1. Formats 8, 10
  // and 19 stay at 0.
  const struct {
    u32 format;
    u32 budget;
  } cases[] = {
      {0, 0x3FFFFFFF},  {1, 0x3FFFFFFF}, {11, 0x3FFFFFFF}, {12, 0x3FFFFFFF}, {9, 0x3FFFFFFF}, {20, 0x3FFFFFFF},
      {2, 100},         {3, 100},        {13, 100},        {14, 100},        {4, 0},          {5, 0},
      {15, 0},          {16, 0},         {6, 0},           {7, 0},           {17, 0},         {18, 0},
      {8, 0},           {19, 0},         {10, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.budget, ulMaxCharsFromOptions(settings, c.format)) << c.format;
  // With every bit set, a format tied to some word would get 0x3FFFFFFF, so a 0 here shows that 8,
  // 10 and 19 read none.
  for (u32& word : settings.words) word = 0xFFFFFFFFu;
  for (const u32 format : {8u, 10u, 19u}) EXPECT_EQ(0u, ulMaxCharsFromOptions(settings, format)) << format;
}

TEST(OpenDocumentOptions, StoredSettingsAreReadAndBadOnesReplaced) {
  const u32 key = "MTxt"_4cc, longs = "Long"_4cc;
  const struct {
    const char* what;
    std::string stored;
    u32 first, second;
    bool rewritten;
  } cases[] = {
      {"five words in stream order", packBytes(key, longs, hostWords({0x80000000u, 7, 8, 9, 10})), 0x80000000u, 7,
       false},
      {"two words: the rest stay default", packBytes(key, longs, hostWords({1, 2})), 1, 2, false},
      {"host order is read too", packBytes(key, longs, hostWords({3, 4}), false), 3, 4, false},
      {"six words", packBytes(key, longs, hostWords({1, 2, 3, 4, 5, 6})), 10000, 10000, true},
      {"another key", packBytes("MTxx"_4cc, longs, hostWords({1})), 10000, 10000, true},
      {"another type", packBytes(key, "Byte"_4cc, "abcd"), 10000, 10000, true},
      {"no pack", "garbage bytes", 10000, 10000, true},
      {"empty", "", 10000, 10000, true},
  };
  for (const auto& c : cases) {
    CBinaryOptions store;
    store.setBytes(GUID_ODF_FILTER_PARAMS, c.stored);
    tsOpenDocumentOptions settings;
    // A value that no case expects, so a load that leaves the settings untouched is noticed.
    settings.words[0] = 42;
    // Bad stored bytes are no failure: the call still returns 1 and falls back to the defaults.
    EXPECT_EQ(1, loadSettings(&store, &settings)) << c.what;
    EXPECT_EQ(c.first, settings.words[0]) << c.what;
    EXPECT_EQ(c.second, settings.words[1]) << c.what;
    EXPECT_EQ(c.rewritten ? 1u : 0u, store.writes) << c.what;
    if (c.rewritten) {
      // The replacement is a complete pack of five defaults in stream order. 10000 has bit 31
      // clear, so these defaults take no text.
      EXPECT_EQ(packBytes(key, longs, hostWords({10000, 10000, 10000, 10000, 10000})),
                store.bytes(GUID_ODF_FILTER_PARAMS))
          << c.what;
    }
  }
  CBinaryOptions none;
  tsOpenDocumentOptions settings;
  EXPECT_EQ(1, loadSettings(&none, &settings));
  // Where nothing was ever stored, the defaults are given but not written back.
  EXPECT_EQ(0u, none.writes);
  EXPECT_EQ(10000u, settings.words[4]);
}

TEST(OpenDocumentOptions, SavedSettingsReadBack) {
  CBinaryOptions store;
  tsOpenDocumentOptions saved;
  // A different value in each word, so words that change places are noticed.
  for (u32 i = 0; i < kODFOptionWords; ++i) saved.words[i] = 0xC0000000u + i;
  ASSERT_EQ(1, saveSettings(&store, saved));
  // The stream order is big-endian: the record's type word comes first.
  EXPECT_EQ("reco", store.bytes(GUID_ODF_FILTER_PARAMS).substr(0, 4));
  tsOpenDocumentOptions read;
  ASSERT_EQ(1, loadSettings(&store, &read));
  for (u32 i = 0; i < kODFOptionWords; ++i) EXPECT_EQ(saved.words[i], read.words[i]) << i;
}

}  // namespace
}  // namespace odf_test
