// The page texts (PageTexts.h). A template is first filled with the page
// index as a number ("%d"); a template the formatter cannot fill that way,
// one that takes the index as a text ("%s"), is filled with the index's
// decimal text and the same name. Both go through the bounded formatter of
// CXString, so a template never reads an argument it was not given.

#include "PageTexts.h"

#include "CXString.h"
#include "ModuleIdentity.h"

namespace {

constexpr unsigned kPageNameString = 507;
constexpr unsigned kPageDisplayString = 508;

CXString moduleTemplate(unsigned id) {
  CXString text;
  text.loadRsrc(getModuleRsrcFile(), id, 0);
  return text;
}

// The page index as a 32-bit number of the formatter and as its text.
int indexNumber(unsigned pageIndex) { return int(pageIndex); }
CXString indexText(unsigned pageIndex) { return CXString((unsigned long long)pageIndex); }

int handOut(int formatted, const CXString& text, unsigned short** out) {
  *out = nullptr;
  return formatted >= 0 && text.getNewUString(out);
}

}  // namespace

int newPageNameText(unsigned pageIndex, const CXString& hostName, unsigned short** out) {
  const CXString format = moduleTemplate(kPageNameString);
  CXString text;
  int formatted = text.Format(format, indexNumber(pageIndex), hostName);
  if (formatted < 1) formatted = text.Format(format, indexText(pageIndex), hostName);
  return handOut(formatted, text, out);
}

int newPageDisplayText(unsigned pageIndex, unsigned short** out) {
  const CXString format = moduleTemplate(kPageDisplayString);
  CXString text;
  int formatted = text.Format(format, indexNumber(pageIndex));
  if (formatted < 1) formatted = text.Format(format, indexText(pageIndex));
  return handOut(formatted, text, out);
}
