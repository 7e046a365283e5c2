// The RTF parser's result record (CRTFProperties.h).

#include "CRTFProperties.h"

namespace {

// Clears the record and fills in the sizes a document does not give. reset sets each size to 0,
// and fixDimensions later takes a size still at 0 as not given and replaces it, so a margin stored
// as 0 also becomes the default.
constexpr double kSideMargin = 1.25;
constexpr double kTopBottomMargin = 1.0;
constexpr double kLetterWidth = 8.5;
constexpr double kLetterHeight = 11.0;

void orDefault(double* value, double fallback) {
  if (*value == 0) *value = fallback;
}

}  // namespace

void CRTFProperties::reset() {
  for (CXString* text : {&title, &subject, &author, &manager, &company, &op, &category, &keywords, &comment, &generator,
                         &fontNames, &documentText})
    *text = CXString();
  rtfVersion = infoVersion = 0;
  pageCount = wordCount = charCount = charCountWithSpaces = 0;
  internalID = editingMinutes = 0;
  paperWidth = paperHeight = viewWidth = viewHeight = 0;
  marginLeft = marginRight = marginTop = marginBottom = 0;
  creationDate = revisionDate = printDate = backupDate = tRTFDate();
  usedFonts.clear();
}

void CRTFProperties::fixDimensions() {
  orDefault(&marginLeft, kSideMargin);
  orDefault(&marginRight, kSideMargin);
  orDefault(&marginTop, kTopBottomMargin);
  orDefault(&marginBottom, kTopBottomMargin);
  orDefault(&paperWidth, kLetterWidth);
  orDefault(&paperHeight, kLetterHeight);
  // Paper and margins must be settled first: with the defaults the view is 8.5 - 1.25 - 1.25 = 6
  // inches wide and 11 - 1 - 1 = 9 high.
  orDefault(&viewWidth, paperWidth - marginLeft - marginRight);
  orDefault(&viewHeight, paperHeight - marginTop - marginBottom);
}
