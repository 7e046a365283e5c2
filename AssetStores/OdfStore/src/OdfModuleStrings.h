// The OpenDocument plug-in's own texts for its picture store: a string of
// the module's resources in the module's default language, else in the
// base language (empty when neither has it), and the texts built on them.

#ifndef ODF_STORE_ODF_MODULE_STRINGS_H
#define ODF_STORE_ODF_MODULE_STRINGS_H

#include "CXString.h"
#include "IUnknown.h"

CXString odfModuleString(unsigned id);
// The root of the documents' categories and the kind of a picture
// reference's display.
CXString odfDocumentLabel();
// Records the module's out-of-memory error (1000); 0x80000008.
tResultCode odfOutOfMemory();

#endif  // ODF_STORE_ODF_MODULE_STRINGS_H
