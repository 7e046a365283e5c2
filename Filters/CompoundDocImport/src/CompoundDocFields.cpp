// The field table of the compound-document filter (CompoundDocFields.h).
// Types: 0 text, 1 boolean, 2 integer, 3 real, 4 date, 5 binary, 6
// picture, 7 string enumeration; interpretations 2 resolution, 3 length, 4
// data size.

#include "CompoundDocFields.h"

#include "FieldIdentifiers.h"
#include "IAssetInformation.h"

namespace {

// Colour modes: black and white, grey, colour.
const u32 kColorModes[] = {0, 1, 2};

}  // namespace

const tFieldEntry3 g_supportedFields[kCompDocFieldCount] = {
    {g_fidFileFormat, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatIdentifier, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidEmailFrom, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidEmailTo, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidEmailCC, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidWidth, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHeight, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHorizontalResolution, 3, 0x28, 2, 0, 0, nullptr, 0, nullptr},
    {g_fidVerticalResolution, 3, 0x28, 2, 0, 0, nullptr, 0, nullptr},
    {g_fidColorMode, 7, 0x2A, 0, 0, 3, kColorModes, 0, nullptr},
    {g_fidTitle, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidSubject, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAuthor, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidKeywords, 0, 0x51, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidComments, 0, 0x2F, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidTemplate, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidLastAuthor, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidRevisionInformation, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidTotalEditingTime, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidLastPrintDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDocumentCreationDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidLastEditDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidNumberOfPages, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidNumberOfWords, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidNumberOfCharacters, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidThumbnail, 6, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCreatingSoftware, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDocumentSecurity, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidSupplementalCategories, 0, 0x51, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidPresentationFormat, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidNumberOfLines, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidNumberOfParagraphs, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidNumberOfSlides, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidNumberOfNotes, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidNumberOfHiddenSlides, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidNumberOfMMClips, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidManager, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCompany, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDirtyLinksContained, 1, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDocumentContents, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCustomDocumentProperties, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDepth, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidPixelFormat, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidScaleFactorWidth, 3, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidScaleTypeWidth, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidScaleFactorHeight, 3, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidScaleTypeHeight, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidScaleFactorDepth, 3, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidScaleTypeDepth, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFileReference, 0, 0x2E, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFileDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFileSize, 2, 0x28, 4, 0, 0, nullptr, 0, nullptr},
    {g_fidUserCity, 0, 0x2E, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDocumentText, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDocumentFootNotes, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDocumentEndNotes, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDocumentTextBoxes, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidTextAnnotations, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidContainedAssets, 5, 0x51, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidPPSlideText, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidPPSlideNotes, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFontNames, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
};

bool canSetField(IAssetInformation* info, const _GUID& field) {
  int canSet = 0;
  return info->canSetFieldValue(field, &canSet) == kcomSuccess && canSet;
}
