// CPdfImportSettings: the settings of the PDF filter, integer values of
// the filter's options object keyed by the GUIDs below. They bound the
// text a record takes the way the other document filters bound theirs: by
// default the text of the first pages, up to 16000 characters, which
// makes a document searchable by the words its beginning holds.

#ifndef PDF_IMPORT_SETTINGS_H
#define PDF_IMPORT_SETTINGS_H

#include "OrvanGUID.h"
#include "OrvanTypes.h"

class IOptions;

// Non-zero: the pages' text goes into the document text field.
// {52F9DD83-6CF7-418D-8549-60CD9F905B1F}
inline constexpr _GUID OID_PDF_ADD_TEXT = {
    0x52F9DD83, 0x6CF7, 0x418D, {0x85, 0x49, 0x60, 0xCD, 0x9F, 0x90, 0x5B, 0x1F}};
// Non-zero: the text of every page, whatever the maximum.
// {F79833A1-7063-41D4-B94D-31BB2342D42B}
inline constexpr _GUID OID_PDF_ALL_TEXT = {
    0xF79833A1, 0x7063, 0x41D4, {0xB9, 0x4D, 0x31, 0xBB, 0x23, 0x42, 0xD4, 0x2B}};
// The most characters (UTF-16 units) taken when not all text is.
// {4A826AB4-1758-4632-A272-2E6FA8F7F979}
inline constexpr _GUID OID_PDF_MAX_CHARS = {
    0x4A826AB4, 0x1758, 0x4632, {0xA2, 0x72, 0x2E, 0x6F, 0xA8, 0xF7, 0xF9, 0x79}};

class CPdfImportSettings {
 public:
  // The defaults: add text, not all of it, at most 16000 characters.
  CPdfImportSettings() = default;

  // The defaults, then every setting the options object has a value of.
  void load(IOptions* options);

  // The most characters of text to take: 0 for none, -1 for no bound.
  int64 textBudget() const;

  int32 addText = 1;
  int32 allText = 0;
  int32 maxChars = 16000;
};

#endif  // PDF_IMPORT_SETTINGS_H
