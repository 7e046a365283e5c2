// The Office Open XML filter's settings (OfficeOpenXMLFilterOptions.h).

#include "OfficeOpenXMLFilterOptions.h"

#include "CPackOwner.h"
#include "FourCharCode.h"
#include "StoredOptionPack.h"
#include "intf_IOptions.h"
#include "uerErrors.h"
#include "ummHandles.h"
#include "upkPack.h"

namespace {

// Keeps a text limit and a resolution for each format as two arrays of words in one option record,
// and turns a limit into the budget the filter reads with. loadSettings starts from the defaults
// and takes the record only when both arrays can be read; a record that is present but unreadable
// is overwritten with the defaults through saveSettings.
constexpr u32 kTextLimitsKey = "MTxt"_4cc;
constexpr u32 kResolutionsKey = "PDpi"_4cc;
constexpr u32 kLongType = "Long"_4cc;
constexpr u32 kWantsText = 0x80000000u;
constexpr u32 kHasBudget = 0x40000000u;
constexpr u32 kBudgetMask = 0x00FFFFFFu;

// Copies the array under `key` over `words` when it has at most 11 words; a
// missing or longer array leaves them. False for an item that is no array
// of words.
bool readArray(unsigned char** pack, u32 key, u32* words) {
  unsigned char has = 0;
  if (!upkRecHasKey(pack, key, &has)) return false;
  if (!has) return true;
  u32 type = 0, size = 0;
  if (!upkRecGetItemInfo(pack, key, &type, &size) || type != kLongType || size % 4 != 0) return false;
  // Also keeps the copy within `stored`. A shorter array replaces only the first entries: 32 bytes
  // set 8 words and leave the other 3 as they were.
  if (size > kOOXMLFormatCount * 4) return true;
  int32 stored[kOOXMLFormatCount] = {};
  if (!upkRecGetPtr(pack, key, &type, stored, &size)) return false;
  for (u32 i = 0; i < size / 4; ++i) words[i] = u32(stored[i]);
  return true;
}

bool putArray(unsigned char** pack, u32 key, const u32* words) {
  int32 stored[kOOXMLFormatCount];
  for (u32 i = 0; i < kOOXMLFormatCount; ++i) stored[i] = int32(words[i]);
  return upkRecPutPtr(pack, key, kLongType, stored, sizeof(stored));
}

}  // namespace

tsOfficeOpenXMLOptions::tsOfficeOpenXMLOptions() {
  for (u32 i = 0; i < kOOXMLFormatCount; ++i) {
    textLimits[i] = kOOXMLDefaultTextLimit;
    resolutions[i] = kOOXMLDefaultResolution;
  }
}

int loadSettings(IOptions* options, tsOfficeOpenXMLOptions* settings) {
  *settings = tsOfficeOpenXMLOptions();
  if (!options) return 1;
  // An option that is not there is the usual case, not an error.
  CuerSilentScope silent;
  CPackOwner pack;
  bool present = false;
  // Filled apart from *settings, so a failure in the second array does not leave the first one's
  // values behind.
  tsOfficeOpenXMLOptions read;
  if (readOptionRecordPack(options, GUID_OOXML_FILTER_PARAMS, &pack, &present) &&
      readArray(pack.pack, kTextLimitsKey, read.textLimits) &&
      readArray(pack.pack, kResolutionsKey, read.resolutions)) {
    *settings = read;
    return 1;
  }
  return present ? saveSettings(options, *settings) : 1;
}

int saveSettings(IOptions* options, const tsOfficeOpenXMLOptions& settings) {
  unsigned char** handle = nullptr;
  if (!options || !upkNewRec(&handle)) return 0;
  CPackOwner pack(handle);
  return putArray(pack.pack, kTextLimitsKey, settings.textLimits) &&
         putArray(pack.pack, kResolutionsKey, settings.resolutions) &&
         writeOptionRecordPack(options, GUID_OOXML_FILTER_PARAMS, pack.pack);
}

int32 maxCharsFromOptions(const tsOfficeOpenXMLOptions& settings, u32 format) {
  if (format >= kOOXMLFormatCount) return 0;
  const u32 limit = settings.textLimits[format];
  if (!(limit & kWantsText)) return 0;
  // 0xC00003E8 gives 1000 and 0x80000000 gives -1, while 0x40000064 has already given 0 above
  // because its top bit is clear.
  return limit & kHasBudget ? int32(limit & kBudgetMask) : -1;
}
