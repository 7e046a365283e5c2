// The dialogs of the base library (dlgDialogs.h): it shows none.

#include "dlgDialogs.h"

int dlgShowDialog(int, const CXString*, int defaultAnswer, const CXString*) { return defaultAnswer; }

int dlgShowDialog2(int, const CXString*, int defaultAnswer, const CXString*, const CXString*) { return defaultAnswer; }

int dlgShowDialog3(int, const CXString*, int defaultAnswer, const CXString*, const CXString*, const CXString*) {
  return defaultAnswer;
}

int dlgShowDialog_hlp(int, const CXString*, int defaultAnswer, const CXString*, const CXString*) {
  return defaultAnswer;
}

void dlgShowWarning(tRsrcFileRec*, unsigned) {}

void dlgMessageBox(const CXString*, const CXString*) {}

void dlgMessageBox2(const CXString*, const CXString*, int) {}

// Nothing in the library opens a dialog.
int dlgIsVisible() { return 0; }
