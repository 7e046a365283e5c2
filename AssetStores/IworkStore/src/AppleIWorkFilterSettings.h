// The iWork filter's settings: one word per format index, stored in the
// filter's options under GUID_APPLE_IWORK_FILTER_PARAMS as the bytes of a
// record pack (stream byte order) holding 'MTxt', an array of at most five
// 32-bit integers. In a word, bit 31 asks for the notes and bit 30 for the
// document text; with bit 29 also set, the text is wanted only when the low
// 29 bits are not 0. Every word defaults to 10000: neither.

#ifndef IWORK_STORE_APPLE_IWORK_FILTER_SETTINGS_H
#define IWORK_STORE_APPLE_IWORK_FILTER_SETTINGS_H

#include "OrvanGUID.h"
#include "OrvanTypes.h"

class IOptions;

// {06D6A2DF-3AE9-4324-93E0-C82B9324F831}
inline constexpr _GUID GUID_APPLE_IWORK_FILTER_PARAMS = {
    0x06D6A2DF, 0x3AE9, 0x4324, {0x93, 0xE0, 0xC8, 0x2B, 0x93, 0x24, 0xF8, 0x31}};

constexpr u32 kiWorkFilterFormats = 5;
constexpr u32 kiWorkDefaultSetting = 10000;

struct tsAppleIWorkOptions {
  u32 words[kiWorkFilterFormats] = {kiWorkDefaultSetting, kiWorkDefaultSetting, kiWorkDefaultSetting,
                                    kiWorkDefaultSetting, kiWorkDefaultSetting};
};

// The stored words over the defaults: a stored array of more than five
// words, or one that cannot be read, leaves the defaults, which are then
// stored back; so is a store that cannot tell whether it has a value.
// 0 only for a null `settings`.
int loadSettings(IOptions* options, tsAppleIWorkOptions* settings);
// Stores the words; nothing when the pack cannot be built. 1 when stored.
int saveSettings(IOptions* options, const tsAppleIWorkOptions& settings);

// What a word asks for.
bool wantsNotes(u32 word);
bool wantsText(u32 word);

#endif  // IWORK_STORE_APPLE_IWORK_FILTER_SETTINGS_H
