// The iWork filter's settings (AppleIWorkFilterSettings.h).

#include "AppleIWorkFilterSettings.h"

#include "CPackOwner.h"
#include "FourCharCode.h"
#include "StoredOptionPack.h"
#include "intf_IOptions.h"
#include "uerErrors.h"
#include "upkPack.h"

namespace {

// Stores the filter's words as one integer array in a record pack and decodes a single word into
// what it asks for. loadSettings starts from the defaults and replaces them when wordsOf accepts
// the stored array; when the read fails, it passes the defaults to saveSettings. The two tests at
// the end keep no state and need just the word.
constexpr u32 kTextKey = "MTxt"_4cc;
constexpr u32 kLongType = "Long"_4cc;
constexpr u32 kNotes = 0x80000000u;
constexpr u32 kText = 0x40000000u;
constexpr u32 kTextNeedsCount = 0x20000000u;
constexpr u32 kCountMask = 0x1FFFFFFFu;

// The stored words over `settings`; false for an array that is not one of
// at most five integers.
bool wordsOf(unsigned char** pack, tsAppleIWorkOptions* settings) {
  u32 type = 0, size = 0;
  // A shorter array is accepted: 12 bytes replace words 0 to 2, while words 3 and 4 keep what
  // `settings` came in with. The 20-byte limit also keeps the array within the local buffer below.
  if (!upkRecGetItemInfo(pack, kTextKey, &type, &size) || type != kLongType || size % 4 != 0 ||
      size > sizeof(settings->words)) {
    return false;
  }
  int32 words[kiWorkFilterFormats] = {};
  if (!upkRecGetPtr(pack, kTextKey, &type, words, &size)) return false;
  for (u32 i = 0; i < size / 4; ++i) settings->words[i] = u32(words[i]);
  return true;
}

}  // namespace

int loadSettings(IOptions* options, tsAppleIWorkOptions* settings) {
  if (!settings) return 0;
  *settings = tsAppleIWorkOptions();
  if (!options) return 1;
  // An option that is not there is the usual case, not an error.
  CuerSilentScope silent;
  int has = 0;
  if (options->optionHasValue(GUID_APPLE_IWORK_FILTER_PARAMS, &has) != kcomSuccess) {
    saveSettings(options, *settings);
    return 1;
  }
  if (!has) return 1;
  CPackOwner pack;
  bool present = false;
  // A separate set, so that a failed read cannot disturb the defaults already in `settings`.
  tsAppleIWorkOptions read;
  if (readOptionRecordPack(options, GUID_APPLE_IWORK_FILTER_PARAMS, &pack, &present) && wordsOf(pack.pack, &read)) {
    *settings = read;
    return 1;
  }
  saveSettings(options, *settings);
  return 1;
}

int saveSettings(IOptions* options, const tsAppleIWorkOptions& settings) {
  unsigned char** handle = nullptr;
  if (!options || !upkNewRec(&handle)) return 0;
  CPackOwner pack(handle);
  int32 words[kiWorkFilterFormats];
  for (u32 i = 0; i < kiWorkFilterFormats; ++i) words[i] = int32(settings.words[i]);
  return upkRecPutPtr(pack.pack, kTextKey, kLongType, words, sizeof(words)) &&
         writeOptionRecordPack(options, GUID_APPLE_IWORK_FILTER_PARAMS, pack.pack);
}

bool wantsNotes(u32 word) { return (word & kNotes) != 0; }

bool wantsText(u32 word) {
  // 0x60000000 gives false because its count is 0; 0x60000005 and 0x40000000 give true.
  return (word & kText) && !((word & kTextNeedsCount) && (word & kCountMask) == 0);
}
