// The text-extraction settings of the compound-document filter: per
// application (Word, Excel, PowerPoint, Visio) whether its text is read
// (add), whether a limit applies (limit) and the limit in characters
// (max). They live in the module options as integer options, read anew on
// every read of an asset; a missing one is written there with its default
// (1, 1, 10000) the first time.

#ifndef COMPOUND_DOC_SETTINGS_H
#define COMPOUND_DOC_SETTINGS_H

#include "OrvanGUID.h"

class IOptions;

struct tCompDocSetupValues {
  int wordAddText = 1, wordMaxText = 10000, wordLimitText = 1;
  int excelAddText = 1, excelMaxText = 10000, excelLimitText = 1;
  int powerPointAddText = 1, powerPointMaxText = 10000, powerPointLimitText = 1;
  int visioAddText = 1, visioMaxText = 10000, visioLimitText = 1;
};

// {BA8D629A-FBCB-4512-8C53-9D080645B24A}
inline constexpr _GUID ID_WordAddText = {0xBA8D629A, 0xFBCB, 0x4512, {0x8C, 0x53, 0x9D, 0x08, 0x06, 0x45, 0xB2, 0x4A}};
// {A3167FCD-7304-4E62-AD68-9AAA4A8B1228}
inline constexpr _GUID ID_WordLimitText = {0xA3167FCD, 0x7304, 0x4E62, {0xAD, 0x68, 0x9A, 0xAA, 0x4A, 0x8B, 0x12, 0x28}};
// {0A5321E3-BC67-4809-B35A-04C93B851144}
inline constexpr _GUID ID_WordMaxText = {0x0A5321E3, 0xBC67, 0x4809, {0xB3, 0x5A, 0x04, 0xC9, 0x3B, 0x85, 0x11, 0x44}};
// {24F8B23B-CFA0-4224-AF29-7552DAD77528}
inline constexpr _GUID ID_ExcelAddText = {0x24F8B23B, 0xCFA0, 0x4224, {0xAF, 0x29, 0x75, 0x52, 0xDA, 0xD7, 0x75, 0x28}};
// {7C4EDAB5-DF66-4657-9A36-FD6277582BC4}
inline constexpr _GUID ID_ExcelLimitText = {0x7C4EDAB5, 0xDF66, 0x4657, {0x9A, 0x36, 0xFD, 0x62, 0x77, 0x58, 0x2B, 0xC4}};
// {5479B130-5A5A-43DD-BC89-42D7A296E9E1}
inline constexpr _GUID ID_ExcelMaxText = {0x5479B130, 0x5A5A, 0x43DD, {0xBC, 0x89, 0x42, 0xD7, 0xA2, 0x96, 0xE9, 0xE1}};
// {9FA2CFFE-0662-4C26-A36C-278D54130E5E}
inline constexpr _GUID ID_PowerPointAddText = {
    0x9FA2CFFE, 0x0662, 0x4C26, {0xA3, 0x6C, 0x27, 0x8D, 0x54, 0x13, 0x0E, 0x5E}};
// {66E25F6B-7C65-48C2-BC9B-462E6075768B}
inline constexpr _GUID ID_PowerPointLimitText = {
    0x66E25F6B, 0x7C65, 0x48C2, {0xBC, 0x9B, 0x46, 0x2E, 0x60, 0x75, 0x76, 0x8B}};
// {CD75EC12-467D-4302-B00F-7F622571511B}
inline constexpr _GUID ID_PowerPointMaxText = {
    0xCD75EC12, 0x467D, 0x4302, {0xB0, 0x0F, 0x7F, 0x62, 0x25, 0x71, 0x51, 0x1B}};
// {E0F0E8DF-A57B-4AEC-9773-0911B0C44908}
inline constexpr _GUID ID_Visio_AddText = {0xE0F0E8DF, 0xA57B, 0x4AEC, {0x97, 0x73, 0x09, 0x11, 0xB0, 0xC4, 0x49, 0x08}};
// {EBACF06F-F809-4FA4-80D9-3B4E400D0FA1}
inline constexpr _GUID ID_Visio_LimitText = {
    0xEBACF06F, 0xF809, 0x4FA4, {0x80, 0xD9, 0x3B, 0x4E, 0x40, 0x0D, 0x0F, 0xA1}};
// {E8FF2B3C-D5EF-4702-989A-3AB18CFFB864}
inline constexpr _GUID ID_Visio_MaxText = {0xE8FF2B3C, 0xD5EF, 0x4702, {0x98, 0x9A, 0x3A, 0xB1, 0x8C, 0xFF, 0xB8, 0x64}};

// Reads the three values of one application: each stored one, else the
// default, which is then written. A stored max below 0 is used as 10000
// and left stored as it is. 1, or 0 when reading or writing max failed.
int loadFormatSetting(IOptions* options, const _GUID& addId, const _GUID& limitId, const _GUID& maxId, int* add,
                      int* limit, int* max);
// Word, Excel, PowerPoint and Visio in this order, stopping at the first
// that fails: 1, or 0 (also without options).
int loadSettings(IOptions* options, tCompDocSetupValues* values);
// Writes the twelve values: 1, or 0 at the first that cannot be written.
int saveSettings(IOptions* options, const tCompDocSetupValues& values);

#endif  // COMPOUND_DOC_SETTINGS_H
