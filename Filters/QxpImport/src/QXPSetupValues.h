// CQXPSetupValues: the QuarkXPress filter's settings, each kept as an
// integer option of the filter's options object under the IDs below.

#ifndef QXP_SETUP_VALUES_H
#define QXP_SETUP_VALUES_H

#include <compare>

#include "OrvanGUID.h"
#include "OrvanTypes.h"

class IOptions;

// Previews open the document in the QuarkXPress application (interactive
// processes only). {3515A111-C118-11D4-B4D2-0050BAEBA6C7}
inline constexpr _GUID PID_USE_QUARKXPRESS_APPL = {
    0x3515A111, 0xC118, 0x11D4, {0xB4, 0xD2, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};
// The document text is filled. {895DDD31-5F38-11D5-B564-0050BAEBA6C7}
inline constexpr _GUID PID_ADD_TEXT_NOTES = {
    0x895DDD31, 0x5F38, 0x11D5, {0xB5, 0x64, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};
// The whole text is taken. {07043FCF-251A-4B37-AD84-9F53A6A2E480}
inline constexpr _GUID PID_ALL_TEXT_NOTES = {
    0x07043FCF, 0x251A, 0x4B37, {0xAD, 0x84, 0x9F, 0x53, 0xA6, 0xA2, 0xE4, 0x80}};
// Otherwise the text is cut to this many characters.
// {895DDD32-5F38-11D5-B564-0050BAEBA6C7}
inline constexpr _GUID PID_MAX_TEXT_NOTES = {
    0x895DDD32, 0x5F38, 0x11D5, {0xB5, 0x64, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

struct CQXPSetupValues {
  int32 useApplication = 0;
  int32 addText = 0;
  int32 allText = 0;
  int32 maxText = 16000;

  auto operator<=>(const CQXPSetupValues&) const = default;

  // Reads each value the options hold; a value they lack, or one that
  // cannot be read, takes its default, which is written into the options.
  // Null options give the defaults.
  void load(IOptions* options);
  // The most characters of text taken: 0 for the whole text.
  unsigned textLimit() const { return allText ? 0 : unsigned(maxText > 0 ? maxText : 0); }
  // Whether any text is taken at all.
  bool takesText() const { return addText && (allText || maxText > 0); }
};

#endif  // QXP_SETUP_VALUES_H
