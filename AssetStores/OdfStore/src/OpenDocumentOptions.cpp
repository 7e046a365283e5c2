// The OpenDocument filter's settings (OpenDocumentOptions.h).

#include "OpenDocumentOptions.h"

#include "CPackOwner.h"
#include "FourCharCode.h"
#include "StoredOptionPack.h"
#include "intf_IOptions.h"
#include "uerErrors.h"
#include "ummHandles.h"
#include "upkPack.h"

namespace {

constexpr u32 kTextKey = "MTxt"_4cc;
constexpr u32 kLongType = "Long"_4cc;
constexpr u32 kWantsText = 0x80000000u;
constexpr u32 kHasBudget = 0x40000000u;
constexpr u32 kBudgetMask = 0x3FFFFFFFu;

const tODFFormatGroup kGroups[kODFFormatCount] = {
    kODFGroupText,         kODFGroupText,         kODFGroupSpreadsheet, kODFGroupSpreadsheet,  kODFGroupPresentation,
    kODFGroupPresentation, kODFGroupDrawing,      kODFGroupDrawing,     kODFGroupFormula,      kODFGroupMaster,
    kODFGroupDatabase,     kODFGroupText,         kODFGroupText,        kODFGroupSpreadsheet,  kODFGroupSpreadsheet,
    kODFGroupPresentation, kODFGroupPresentation, kODFGroupDrawing,     kODFGroupDrawing,      kODFGroupFormula,
    kODFGroupMaster,
};

// The words of a stored pack.
bool wordsOf(unsigned char** pack, tsOpenDocumentOptions* settings) {
  u32 type = 0, size = 0;
  if (!upkRecGetItemInfo(pack, kTextKey, &type, &size) || type != kLongType || size % 4 != 0 ||
      size > sizeof(settings->words)) {
    return false;
  }
  int32 words[kODFOptionWords] = {};
  if (!upkRecGetPtr(pack, kTextKey, &type, words, &size)) return false;
  for (u32 i = 0; i < size / 4; ++i) settings->words[i] = u32(words[i]);
  return true;
}

}  // namespace

tODFFormatGroup odfFormatGroup(u32 formatIndex) {
  return formatIndex < kODFFormatCount ? kGroups[formatIndex] : kODFGroupText;
}

int loadSettings(IOptions* store, tsOpenDocumentOptions* settings) {
  *settings = tsOpenDocumentOptions();
  if (!store) return 1;
  // An option that is not there is the usual case, not an error.
  CuerSilentScope silent;
  CPackOwner pack;
  bool present = false;
  tsOpenDocumentOptions read;
  if (readOptionRecordPack(store, GUID_ODF_FILTER_PARAMS, &pack, &present) && wordsOf(pack.pack, &read)) {
    *settings = read;
    return 1;
  }
  return present ? saveSettings(store, *settings) : 1;
}

int saveSettings(IOptions* store, const tsOpenDocumentOptions& settings) {
  unsigned char** handle = nullptr;
  if (!store || !upkNewRec(&handle)) return 0;
  CPackOwner pack(handle);
  int32 words[kODFOptionWords];
  for (u32 i = 0; i < kODFOptionWords; ++i) words[i] = int32(settings.words[i]);
  return upkRecPutPtr(pack.pack, kTextKey, kLongType, words, sizeof(words)) &&
         writeOptionRecordPack(store, GUID_ODF_FILTER_PARAMS, pack.pack);
}

u32 ulMaxCharsFromOptions(const tsOpenDocumentOptions& settings, u32 formatIndex) {
  u32 word = 0;
  switch (odfFormatGroup(formatIndex)) {
    case kODFGroupText:
    case kODFGroupMaster:
      word = settings.words[0];
      break;
    case kODFGroupSpreadsheet:
      word = settings.words[1];
      break;
    case kODFGroupPresentation:
      word = settings.words[2];
      break;
    case kODFGroupDrawing:
      word = settings.words[3];
      break;
    default:
      return 0;
  }
  if (!(word & kWantsText)) return 0;
  return word & kHasBudget ? word & kBudgetMask : kBudgetMask;
}
