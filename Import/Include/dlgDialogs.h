// The dialogs of the base library. It shows none: each function answers
// as though the user had taken the default at once.

#ifndef DLG_DIALOGS_H
#define DLG_DIALOGS_H

class CXString;
struct tRsrcFileRec;

extern "C" {

// Each returns `defaultAnswer`, the answer the caller offers as the
// default, at once.
int dlgShowDialog(int kind, const CXString* text, int defaultAnswer, const CXString* title);
int dlgShowDialog2(int kind, const CXString* text, int defaultAnswer, const CXString* title,
                   const CXString* details);
int dlgShowDialog3(int kind, const CXString* text, int defaultAnswer, const CXString* title,
                   const CXString* details, const CXString* buttons);
int dlgShowDialog_hlp(int kind, const CXString* text, int defaultAnswer, const CXString* title,
                      const CXString* helpTopic);

// No work.
void dlgShowWarning(tRsrcFileRec* rsrcFile, unsigned id);
void dlgMessageBox(const CXString* text, const CXString* title);
void dlgMessageBox2(const CXString* text, const CXString* title, int kind);

// Whether a dialog is open: never.
int dlgIsVisible();

}  // extern "C"

#endif  // DLG_DIALOGS_H
