// The Office Open XML filter's settings: per format of the filter's table
// a text limit and a preview resolution, kept in the filter's module
// options as a record pack.
//
// A text limit word takes no text without bit 31; with bits 31 and 30 its
// low 24 bits are the character budget; with bit 31 alone the text is not
// limited. Bit 28 is handed to the picture makers, which do not use it. A
// resolution is in hundredths of a dot per inch (9600: 96 dpi).

#ifndef OFFICE_OPEN_XML_FILTER_OPTIONS_H
#define OFFICE_OPEN_XML_FILTER_OPTIONS_H

#include "OrvanGUID.h"
#include "OrvanTypes.h"

class IOptions;

// {A0BC2F6F-E6A2-4270-A72D-D5C1EDB1F240}: the option holding the settings,
// a binary value: the bytes of a record pack in the big-endian stream
// order with two items of up to 11 'Long' words, 'MTxt' (text limits) and
// 'PDpi' (resolutions).
inline constexpr _GUID GUID_OOXML_FILTER_PARAMS = {
    0xA0BC2F6F, 0xE6A2, 0x4270, {0xA7, 0x2D, 0xD5, 0xC1, 0xED, 0xB1, 0xF2, 0x40}};

// The number of formats of the filter's table (documents, then sheet,
// slide and XPS page).
constexpr u32 kOOXMLFormatCount = 11;

constexpr u32 kOOXMLDefaultTextLimit = 0x50002710u;  // no text
constexpr u32 kOOXMLDefaultResolution = 9600;        // 96 dpi

struct tsOfficeOpenXMLOptions {
  tsOfficeOpenXMLOptions();

  u32 textLimits[kOOXMLFormatCount];
  u32 resolutions[kOOXMLFormatCount];
};

// The settings in `options` over the defaults: nothing stored leaves the
// defaults and writes nothing; each stored array of at most 11 words
// replaces the first entries of its array (a longer one is ignored); a
// value that cannot be read gives the defaults, which are then written.
// 1, or 0 when the defaults could not be written.
int loadSettings(IOptions* options, tsOfficeOpenXMLOptions* settings);
// Writes both arrays whole; 1 on success.
int saveSettings(IOptions* options, const tsOfficeOpenXMLOptions& settings);

// The character budget of a format's text limit: 0 (no text), the low 24
// bits, or -1 (no limit); 0 for a format past the table.
int32 maxCharsFromOptions(const tsOfficeOpenXMLOptions& settings, u32 format);

#endif  // OFFICE_OPEN_XML_FILTER_OPTIONS_H
