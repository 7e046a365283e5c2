// The formats of the compound-document filter: its 26 rows in the filter
// base's form (so that the base answers every format query from them), the
// lists of root class IDs that tell each application's files, and the
// recognition of a row's files (quickTest).
//
// A row's list decides in full for its owning row, the application's main
// row; the other rows that share the list take a file of that class only by
// their extension or Mac file type, so a Word file named .dot is the
// template row and one named otherwise falls to the document row. Files
// whose root class is all zero are told by their extension, Mac file type
// or creator alone. Names are compared ignoring case, and an empty name of
// the row equals an empty name of the asset.

#ifndef COMPOUND_DOC_FORMATS_H
#define COMPOUND_DOC_FORMATS_H

#include "FilterModule.h"
#include "OrvanGUID.h"
#include "OrvanTypes.h"

class IAssetAccess;

// The root class IDs of one application, and the row that owns them.
struct tCompDocAppEntry {
  u32 owningRow;
  const _GUID* classIds;
  u32 count;
};

// The rows, in index order.
enum : unsigned {
  kCompDocRowOutlookTemplate = 0,
  kCompDocRowOutlookMessage = 1,
  kCompDocRowPublisher = 2,
  kCompDocRowBinder = 3,
  kCompDocRowBinderWizard = 4,
  kCompDocRowBinderTemplate = 5,
  kCompDocRowAccessProject = 6,
  kCompDocRowAccessWizard = 7,
  kCompDocRowPowerPointAddIn = 8,
  kCompDocRowPowerPointWizard = 9,
  kCompDocRowPowerPointTemplate = 10,
  kCompDocRowPowerPointShow = 11,
  kCompDocRowPowerPoint = 12,
  kCompDocRowExcelAddIn = 13,
  kCompDocRowExcelTemplate = 14,
  kCompDocRowExcel = 15,
  kCompDocRowWordWizard = 16,
  kCompDocRowWordTemplate = 17,
  kCompDocRowWord = 18,
  kCompDocRowGeneric = 19,
  kCompDocRowFlashPix = 20,
  kCompDocRowPictureIt = 21,
  kCompDocRowVisio = 22,
  kCompDocRowRevit = 23,
  kCompDocRowZeiss = 24,
  // A slide or presentation reached through the PowerPoint stores (the
  // asset answers IPowerPointAssetAccess); row 12 is every other one.
  kCompDocRowPowerPointStore = 25,
  kCompDocFormatCount = 26
};

extern const tFilterFormatEntry g_supportedFormats[kCompDocFormatCount];
// The class-ID list of each row; rows of one application share one list.
extern const tCompDocAppEntry* const g_formatApplications[kCompDocFormatCount];

// Row 19 (the generic compound document): the class is in none of the
// lists. Any other row: the class is in the row's own list.
int isSupportedApp(const _GUID& clsid, unsigned index);

// Non-zero when the asset is a compound file of row `index`'s format; 0
// also when a question to the asset fails or the index is past the table.
int quickTest(IAssetAccess* asset, unsigned index);

#endif  // COMPOUND_DOC_FORMATS_H
