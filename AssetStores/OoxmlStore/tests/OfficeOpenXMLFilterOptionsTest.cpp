// The Office Open XML filter's settings: the text budget of a limit word,
// and the two arrays as record packs in the module options.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "CPackOwner.h"
#include "FourCharCode.h"
#include "MemoryOptions.h"
#include "OfficeOpenXMLFilterOptions.h"
#include "ommMemory.h"
#include "upkPack.h"

namespace {

constexpr u32 kTextLimits = "MTxt"_4cc;
constexpr u32 kResolutions = "PDpi"_4cc;
constexpr u32 kLong = "Long"_4cc;

struct tItem {
  u32 key;
  u32 type;
  std::string bytes;
};

// The bytes of a record pack of `items`, in the stream byte order or the
// host's.
std::string packBytes(std::initializer_list<tItem> items, bool streamOrder = true) {
  unsigned char** handle = nullptr;
  if (!upkNewRec(&handle)) return "";
  CPackOwner pack(handle);
  for (const tItem& item : items)
    if (!upkRecPutPtr(pack.pack, item.key, item.type, item.bytes.data(), u32(item.bytes.size()))) return "";
  if (streamOrder && !upkSwap(pack.pack, 0)) return "";
  const CommHdlLock data(pack.pack);
  return std::string(reinterpret_cast<const char*>(data.data()), ommGetHdlSize(pack.pack));
}

// `count` host-order words: first, first + 1, ...
std::string words(u32 count, u32 first) {
  std::string bytes;
  for (u32 i = 0; i < count; ++i) {
    const u32 word = first + i;
    bytes.append(reinterpret_cast<const char*>(&word), 4);
  }
  return bytes;
}

std::string stored(const CMemoryOptions& options) {
  const auto found = options.binaries.find(CMemoryOptions::key(GUID_OOXML_FILTER_PARAMS));
  return found == options.binaries.end() ? "<none>" : found->second;
}

std::string defaultsPack() {
  std::string limits, resolutions;
  for (u32 i = 0; i < kOOXMLFormatCount; ++i) {
    limits += words(1, kOOXMLDefaultTextLimit);
    resolutions += words(1, kOOXMLDefaultResolution);
  }
  return packBytes({{kTextLimits, kLong, limits}, {kResolutions, kLong, resolutions}});
}

void expectArrays(const tsOfficeOpenXMLOptions& settings, u32 firstLimit, u32 firstResolution, const char* what) {
  for (u32 i = 0; i < kOOXMLFormatCount; ++i) {
    EXPECT_EQ(firstLimit == kOOXMLDefaultTextLimit ? firstLimit : firstLimit + i, settings.textLimits[i])
        << what << ", limit " << i;
    EXPECT_EQ(firstResolution == kOOXMLDefaultResolution ? firstResolution : firstResolution + i,
              settings.resolutions[i])
        << what << ", resolution " << i;
  }
}

TEST(OfficeOpenXMLFilterOptions, WithoutTheOptionTheDefaultsHoldAndNothingIsWritten) {
  for (const bool withStore : {false, true}) {
    CMemoryOptions options;
    tsOfficeOpenXMLOptions settings;
    settings.textLimits[3] = 1;
    EXPECT_EQ(1, loadSettings(withStore ? &options : nullptr, &settings));
    expectArrays(settings, kOOXMLDefaultTextLimit, kOOXMLDefaultResolution, "no option");
    EXPECT_EQ("<none>", stored(options));
  }
}

TEST(OfficeOpenXMLFilterOptions, StoredArraysAreReadAndBadValuesReplacedByTheDefaults) {
  const struct {
    const char* what;
    std::string value;
    u32 firstLimit, firstResolution;  // default values stand for "all default"
    bool rewritten;
  } cases[] = {
      {"11 values per array", packBytes({{kTextLimits, kLong, words(11, 0xC0000001u)}, {kResolutions, kLong, words(11, 7200)}}),
       0xC0000001u, 7200, false},
      {"host byte order", packBytes({{kTextLimits, kLong, words(11, 5)}, {kResolutions, kLong, words(11, 100)}}, false), 5,
       100, false},
      {"12 text limits are ignored",
       packBytes({{kTextLimits, kLong, words(12, 5)}, {kResolutions, kLong, words(11, 100)}}), kOOXMLDefaultTextLimit,
       100, false},
      {"12 resolutions are ignored",
       packBytes({{kTextLimits, kLong, words(11, 5)}, {kResolutions, kLong, words(12, 100)}}), 5,
       kOOXMLDefaultResolution, false},
      {"no arrays", packBytes({{"Othr"_4cc, kLong, words(1, 1)}}), kOOXMLDefaultTextLimit, kOOXMLDefaultResolution,
       false},
      {"an array of bytes", packBytes({{kTextLimits, "Byte"_4cc, "abc"}}), kOOXMLDefaultTextLimit,
       kOOXMLDefaultResolution, true},
      {"not a pack", "garbage bytes", kOOXMLDefaultTextLimit, kOOXMLDefaultResolution, true},
      {"a pack cut short", packBytes({{kTextLimits, kLong, words(11, 5)}}).substr(0, 20), kOOXMLDefaultTextLimit,
       kOOXMLDefaultResolution, true},
      {"empty", "", kOOXMLDefaultTextLimit, kOOXMLDefaultResolution, true},
  };
  for (const auto& c : cases) {
    CMemoryOptions options;
    options.binaries[CMemoryOptions::key(GUID_OOXML_FILTER_PARAMS)] = c.value;
    tsOfficeOpenXMLOptions settings;
    EXPECT_EQ(1, loadSettings(&options, &settings)) << c.what;
    expectArrays(settings, c.firstLimit, c.firstResolution, c.what);
    EXPECT_EQ(c.rewritten ? defaultsPack() : c.value, stored(options)) << c.what;
  }
}

TEST(OfficeOpenXMLFilterOptions, ShorterArraysReplaceTheirFirstEntries) {
  CMemoryOptions options;
  options.binaries[CMemoryOptions::key(GUID_OOXML_FILTER_PARAMS)] =
      packBytes({{kTextLimits, kLong, words(2, 0x80000000u)}, {kResolutions, kLong, words(1, 300)}});
  tsOfficeOpenXMLOptions settings;
  ASSERT_EQ(1, loadSettings(&options, &settings));
  EXPECT_EQ(0x80000000u, settings.textLimits[0]);
  EXPECT_EQ(0x80000001u, settings.textLimits[1]);
  EXPECT_EQ(kOOXMLDefaultTextLimit, settings.textLimits[2]);
  EXPECT_EQ(300u, settings.resolutions[0]);
  EXPECT_EQ(kOOXMLDefaultResolution, settings.resolutions[1]);
}

TEST(OfficeOpenXMLFilterOptions, SavedSettingsReadBackInTheStreamOrder) {
  CMemoryOptions options;
  tsOfficeOpenXMLOptions saved;
  for (u32 i = 0; i < kOOXMLFormatCount; ++i) {
    saved.textLimits[i] = 0xC0000000u + i;
    saved.resolutions[i] = 100 * i;
  }
  ASSERT_EQ(1, saveSettings(&options, saved));
  // Big-endian: the record's type word comes first.
  EXPECT_EQ("reco", stored(options).substr(0, 4));
  tsOfficeOpenXMLOptions read;
  ASSERT_EQ(1, loadSettings(&options, &read));
  for (u32 i = 0; i < kOOXMLFormatCount; ++i) {
    EXPECT_EQ(saved.textLimits[i], read.textLimits[i]) << i;
    EXPECT_EQ(saved.resolutions[i], read.resolutions[i]) << i;
  }
  EXPECT_EQ(0, saveSettings(nullptr, saved));
}

TEST(OfficeOpenXMLFilterOptions, TextLimitsDecodeToBudgets) {
  const struct {
    u32 limit;
    int32 budget;
  } cases[] = {
      {kOOXMLDefaultTextLimit, 0},  // bit 31 clear: no text
      {0x40000064u, 0},
      {0xC0000064u, 100},
      {0xFF000064u, 100},            // only the low 24 bits count
      {0xC0FFFFFFu, 0xFFFFFF},
      {0xC0000000u, 0},
      {0x80000000u, -1},             // no limit
      {0x9FFFFFFFu, -1},
  };
  tsOfficeOpenXMLOptions settings;
  for (const auto& c : cases) {
    for (u32 format = 0; format < kOOXMLFormatCount; ++format) settings.textLimits[format] = c.limit;
    for (u32 format = 0; format < kOOXMLFormatCount; ++format)
      EXPECT_EQ(c.budget, maxCharsFromOptions(settings, format)) << std::hex << c.limit << " format " << format;
    EXPECT_EQ(0, maxCharsFromOptions(settings, kOOXMLFormatCount)) << "past the table";
  }
  settings.textLimits[4] = 0xC0000007u;
  EXPECT_EQ(7, maxCharsFromOptions(settings, 4));
  EXPECT_EQ(-1, maxCharsFromOptions(settings, 5));
}

}  // namespace
