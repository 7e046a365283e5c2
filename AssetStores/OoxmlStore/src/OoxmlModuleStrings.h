// The OoxmlStore plug-in's own texts for its page and media stores: a
// string of the module's resources in the module's default language, else
// in the base language (empty when neither has it), and the texts chosen by
// a document or page kind or a media type.

#ifndef OOXML_STORE_OOXML_MODULE_STRINGS_H
#define OOXML_STORE_OOXML_MODULE_STRINGS_H

#include "CXString.h"
#include "IUnknown.h"
#include "OfficeOpenXMLProperties.h"

CXString ooxmlModuleString(unsigned id);
// The name of the kind: of a word-processing document (and its template),
// a workbook or sheet, a presentation or slide, an XPS document or page;
// another text for any other value. The root of the stores' categories and
// the kind of a reference's display.
CXString ooxmlKindName(int kind);
// The word for the media type: image, video, audio, or media.
CXString ooxmlMediaWord(tOXMLMediaType type);
// Records the module's out-of-memory error (1000); 0x80000008.
tResultCode ooxmlOutOfMemory();

#endif  // OOXML_STORE_OOXML_MODULE_STRINGS_H
