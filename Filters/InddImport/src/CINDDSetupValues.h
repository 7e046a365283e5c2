// CINDDSetupValues: the InDesign filter's settings, four integers in the
// module options under GUID keys: whether the document text is read, with
// or without the length limit, the limit in characters, and which preview
// the thumbnail is drawn from first.

#ifndef INDD_IMPORT_CINDD_SETUP_VALUES_H
#define INDD_IMPORT_CINDD_SETUP_VALUES_H

#include "OrvanGUID.h"
#include "OrvanTypes.h"

class IOptions;

// {7A679216-871D-4551-86BE-F62DB8BAF526}
inline constexpr _GUID OID_INDD_ADD_TEXT = {0x7A679216, 0x871D, 0x4551, {0x86, 0xBE, 0xF6, 0x2D, 0xB8, 0xBA, 0xF5, 0x26}};
// {1A2E6628-F870-4FE4-A72C-DFE430CF26A9}
inline constexpr _GUID OID_INDD_ALL_TEXT = {0x1A2E6628, 0xF870, 0x4FE4, {0xA7, 0x2C, 0xDF, 0xE4, 0x30, 0xCF, 0x26, 0xA9}};
// {CA96793F-74E3-48B7-BEC5-1992A6D6BCD8}
inline constexpr _GUID OID_INDD_MAX_CHARS = {
    0xCA96793F, 0x74E3, 0x48B7, {0xBE, 0xC5, 0x19, 0x92, 0xA6, 0xD6, 0xBC, 0xD8}};
// {A29FDFAF-D4AE-4D18-B61E-9C9A0C5804FB}
inline constexpr _GUID OID_INDD_PREVIEW_SOURCE = {
    0xA29FDFAF, 0xD4AE, 0x4D18, {0xB6, 0x1E, 0x9C, 0x9A, 0x0C, 0x58, 0x04, 0xFB}};

class CINDDSetupValues {
 public:
  static constexpr int32 kDefaultMaxChars = 16000;
  // Preview source 1: the spread (document) preview first.
  static constexpr int32 kSpreadPreview = 1;

  CINDDSetupValues() { initMembers(); }
  CINDDSetupValues(const CINDDSetupValues& other) = default;
  CINDDSetupValues& operator=(const CINDDSetupValues& other) = default;

  // The defaults.
  void initMembers();
  bool equals(const CINDDSetupValues& other) const;
  bool operator==(const CINDDSetupValues& other) const { return equals(other); }
  bool operator!=(const CINDDSetupValues& other) const { return !equals(other); }

  // Each value from its option when the options say it has one and it
  // reads; else its default. 1.
  int loadSettings(IOptions* options);
  // Writes preview source, add text, all text and maximum, in that order.
  // 1, or 0 when a write fails or there are no options.
  int saveSettings(IOptions* options) const;

  // Whether the text is asked for at all.
  bool wantsText() const { return addText != 0 && (allText != 0 || maxChars > 0); }

  int32 addText;
  int32 allText;
  int32 maxChars;
  int32 previewSource;
};

#endif  // INDD_IMPORT_CINDD_SETUP_VALUES_H
