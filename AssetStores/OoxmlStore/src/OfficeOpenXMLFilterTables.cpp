// The Office Open XML filter's format and field tables
// (OfficeOpenXMLFilterTables.h). The UI names are the module's string
// resources 201 to 211; pages carry a Mac type of their own so that the
// page store's assets are told apart from the documents.

#include "OfficeOpenXMLFilterTables.h"

#include "FieldIdentifiers.h"

// Holds constant tables whose rows are found by position, so the row order is part of their
// meaning. A format index picks its row here and also its icon, text limit and resolution in other
// arrays of the same length; moving a row means moving those and the page format constants with
// it. Name numbers do not follow the rows: index 8, the sheet, has 205, between the spreadsheet
// and presentation documents.
const tFilterFormatEntry kOOXMLFormats[kOOXMLFormatCount] = {
    {"docx/docm", 201, "", "", "application/msword"},
    {"dotx/dotm", 202, "", "", "application/msword"},
    {"xlsx/xlsm/xlsb", 203, "", "", "application/msexcel"},
    {"xltx/xltm", 204, "", "", "application/msexcel"},
    {"pptx/pptm", 206, "", "", "application/mspowerpoint"},
    {"potx/potm", 207, "", "", "application/mspowerpoint"},
    {"ppsx", 208, "", "", "application/mspowerpoint"},
    {"xps", 210, "", "", "application/xps"},
    {"", 205, "XLSX", "", "application/msexcel"},
    {"", 209, "SLDX", "", "application/mspowerpoint"},
    {"", 211, "XPSP", "", "application/xps"},
};

// The 30 rows fill the array exactly. One row too many does not compile, but one too few does and
// leaves a zeroed entry at the end, so kOOXMLFieldCount has to change together with the rows.
// Fields of like content share their second number: the three dates have 4, the page, slide,
// paragraph, word and character counts 2, sizes and resolutions 3.
const tFieldEntry3 kOOXMLFields[kOOXMLFieldCount] = {
    {g_fidFileFormat, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatIdentifier, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidThumbnail, 6, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidWidth, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHeight, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidFontNames, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidContainedAssets, 5, 0x51, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDocumentText, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidHorizontalResolution, 3, 0x28, 2, 0, 0, nullptr, 0, nullptr},
    {g_fidVerticalResolution, 3, 0x28, 2, 0, 0, nullptr, 0, nullptr},
    {g_fidPPSlideNotes, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCreatingSoftware, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidTitle, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidComments, 0, 0x2F, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidSubject, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAuthor, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDocumentCreationDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidLastAuthor, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidLastEditDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidLastPrintDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidKeywords, 0, 0x51, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidRevisionNumber, 2, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidSupplementalCategories, 0, 0x51, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidNumberOfPages, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidNumberOfSlides, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidNumberOfParagraphs, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidNumberOfWords, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidNumberOfCharacters, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidTotalEditingTime, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidProgramVersion, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
};
