// CPlainTextOptions: the settings of the plain-text filter, integer values
// of the filter's options object keyed by the GUIDs below.

#ifndef C_PLAIN_TEXT_OPTIONS_H
#define C_PLAIN_TEXT_OPTIONS_H

#include "OrvanGUID.h"
#include "OrvanTypes.h"

class IOptions;

// Non-zero: the text goes into the document text field.
// {EBB260A6-E727-49AB-A143-0D1BF8AB3B12}
inline constexpr _GUID OID_PLAINTEXT_ADD_TEXT = {
    0xEBB260A6, 0xE727, 0x49AB, {0xA1, 0x43, 0x0D, 0x1B, 0xF8, 0xAB, 0x3B, 0x12}};
// Non-zero: the whole file, whatever the maximum.
// {CEF800FB-4C42-4A77-925F-3429806A8B16}
inline constexpr _GUID OID_PLAINTEXT_ALL_TEXT = {
    0xCEF800FB, 0x4C42, 0x4A77, {0x92, 0x5F, 0x34, 0x29, 0x80, 0x6A, 0x8B, 0x16}};
// The most code units taken when not all text is.
// {BE755789-9E79-4DA1-9BD3-8E291AB9B50C}
inline constexpr _GUID OID_PLAINTEXT_MAX_CHARS = {
    0xBE755789, 0x9E79, 0x4DA1, {0x9B, 0xD3, 0x8E, 0x29, 0x1A, 0xB9, 0xB5, 0x0C}};
// Non-zero: runs of line breaks are kept as one.
// {329150C0-BC4A-470A-A007-E7A508242968}
inline constexpr _GUID OID_PLAINTEXT_IGNORE_EMPTY_LINES = {
    0x329150C0, 0xBC4A, 0x470A, {0xA0, 0x07, 0xE7, 0xA5, 0x08, 0x24, 0x29, 0x68}};
// The side of the square thumbnail in pixels.
// {EA289062-9D54-4196-9AF2-5E1B904EEAF1}
inline constexpr _GUID OID_PLAINTEXT_RENDERING_SIZE = {
    0xEA289062, 0x9D54, 0x4196, {0x9A, 0xF2, 0x5E, 0x1B, 0x90, 0x4E, 0xEA, 0xF1}};

class CPlainTextOptions {
 public:
  CPlainTextOptions() { initMembers(); }
  CPlainTextOptions(const CPlainTextOptions& other) = default;
  CPlainTextOptions& operator=(const CPlainTextOptions& other) = default;
  virtual ~CPlainTextOptions() = default;

  // The defaults: add text, not all of it, at most 16000 units, empty lines
  // kept, 1024 pixels.
  void initMembers();
  bool equals(const CPlainTextOptions& other) const;
  bool operator==(const CPlainTextOptions& other) const { return equals(other); }
  bool operator!=(const CPlainTextOptions& other) const { return !equals(other); }

  // The defaults, then every setting the options object has a value of.
  // Returns 1.
  int loadOptions(IOptions* options);
  // Writes the five settings; returns 1.
  int saveOptions(IOptions* options) const;

  int32 addText;
  int32 allText;
  int32 maxChars;
  int32 ignoreEmptyLines;
  int32 renderingSize;
};

#endif  // C_PLAIN_TEXT_OPTIONS_H
