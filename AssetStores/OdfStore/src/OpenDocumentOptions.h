// The OpenDocument filter's settings: how much document text each group of
// formats takes, kept in the filter's module options as a record pack, and
// the groups the formats of the filter's table belong to.
//
// A settings word asks for text with bit 31; with bit 30 as well its low 30
// bits are the character budget, otherwise the budget is 0x3FFFFFFF. A word
// without bit 31 takes no text.

#ifndef OPEN_DOCUMENT_OPTIONS_H
#define OPEN_DOCUMENT_OPTIONS_H

#include "OrvanGUID.h"
#include "OrvanTypes.h"

class IOptions;

// {80F9DE6C-1575-4466-876D-180EB9DF752E}: the option holding the settings,
// a binary value: the bytes of a record pack in the big-endian stream
// order with one item, 'MTxt', up to five 'Long' words.
inline constexpr _GUID GUID_ODF_FILTER_PARAMS = {
    0x80F9DE6C, 0x1575, 0x4466, {0x87, 0x6D, 0x18, 0x0E, 0xB9, 0xDF, 0x75, 0x2E}};

// The groups of the filter's formats.
enum tODFFormatGroup : u32 {
  kODFGroupText = 0,
  kODFGroupSpreadsheet,
  kODFGroupPresentation,
  kODFGroupDrawing,
  kODFGroupFormula,
  kODFGroupMaster,
  kODFGroupDatabase,
  kODFGroupCount
};

// The number of formats of the filter's table.
constexpr u32 kODFFormatCount = 21;

// The group of a format index; text for an index past the table.
tODFFormatGroup odfFormatGroup(u32 formatIndex);

// One word per group of settings: text, spreadsheet, presentation,
// drawing, other.
constexpr u32 kODFOptionWords = 5;
constexpr u32 kODFDefaultOptionWord = 10000;  // no text

struct tsOpenDocumentOptions {
  u32 words[kODFOptionWords] = {kODFDefaultOptionWord, kODFDefaultOptionWord, kODFDefaultOptionWord,
                                kODFDefaultOptionWord, kODFDefaultOptionWord};
};

// The settings in `store`: the defaults when there are none; when the
// stored value cannot be read, the defaults, which are then written back.
// 1, or 0 when the defaults could not be written.
int loadSettings(IOptions* store, tsOpenDocumentOptions* settings);
// Writes the settings; 1 on success.
int saveSettings(IOptions* store, const tsOpenDocumentOptions& settings);

// The text budget of a format: 0 for formula and database documents,
// else as its group's word says (master documents use the text word).
u32 ulMaxCharsFromOptions(const tsOpenDocumentOptions& settings, u32 formatIndex);

#endif  // OPEN_DOCUMENT_OPTIONS_H
