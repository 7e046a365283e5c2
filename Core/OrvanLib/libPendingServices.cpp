// Placeholders for the start and stop of the language and locale service
// and of the text resources, answering success until those services exist:
// the library's start and stop (OrvanLib.h) call them in their places.

#include "CXString.h"
#include "uiuLanguage.h"

int uiuInit() { return 1; }
void uiuExit() {}

int xStringInit() { return 1; }
void xStringExit() {}
