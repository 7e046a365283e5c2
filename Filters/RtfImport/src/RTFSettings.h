// The RTF filter's settings: integer values of its options object, keyed
// by the GUIDs below.

#ifndef RTF_SETTINGS_H
#define RTF_SETTINGS_H

#include "OrvanGUID.h"
#include "OrvanTypes.h"

// Non-zero: the document's text goes into the document text field.
// {AC52F563-48ED-46FD-8811-3605A1762339}
inline constexpr _GUID ID_AddText = {0xAC52F563, 0x48ED, 0x46FD, {0x88, 0x11, 0x36, 0x05, 0xA1, 0x76, 0x23, 0x39}};
// Non-zero: the text is cut at ID_MaxText units.
// {A0643CCE-21F4-464E-8181-6B725FF6FD7E}
inline constexpr _GUID ID_LimitText = {0xA0643CCE, 0x21F4, 0x464E, {0x81, 0x81, 0x6B, 0x72, 0x5F, 0xF6, 0xFD, 0x7E}};
// The most UTF-16 units of text taken when the text is cut.
// {43171653-6AFA-424A-8A42-49EC8E0E5151}
inline constexpr _GUID ID_MaxText = {0x43171653, 0x6AFA, 0x424A, {0x8A, 0x42, 0x49, 0xEC, 0x8E, 0x0E, 0x51, 0x51}};

struct tRTFSetupValues {
  int32 addText = 0;
  int32 limitText = 1;
  int32 maxText = 10000;
};

#endif  // RTF_SETTINGS_H
