// The texts of a document's page records (OfficeOpenXMLFilterTexts.h).

#include "OfficeOpenXMLFilterTexts.h"

#include <vector>

namespace {

// A page's part: a CR first when something was gathered, also before an
// empty part.
void appendPage(CXString* gathered, const CXString& part) {
  if (!gathered->isEmpty()) gathered->append(CXString("\r"));
  gathered->append(part);
}

}  // namespace

tOOXMLTexts gatherDocumentTexts(const CListOf<COpenXMLPageProperties>& pages, int32 budget) {
  tOOXMLTexts texts;
  std::vector<const CXString*> fonts;
  for (u32 i = 0; i < pages.count; ++i) {
    const COpenXMLPageProperties& page = pages.elements[i];
    appendPage(&texts.documentText, page.text);
    appendPage(&texts.notes, page.notes);
    for (u32 f = 0; f < page.fonts.count; ++f) {
      const CXString& font = page.fonts.elements[f];
      if (font.isEmpty()) continue;
      bool known = false;
      for (const CXString* seen : fonts) known = known || seen->equals(font, kStringCompareExact);
      if (known) continue;
      fonts.push_back(&font);
      appendPage(&texts.fontNames, font);
    }
  }
  const u64 room = u64(budget) + pages.count;
  if (budget > 0 && texts.documentText.length() > room) texts.documentText = texts.documentText.substring(0, u32(room));
  return texts;
}
