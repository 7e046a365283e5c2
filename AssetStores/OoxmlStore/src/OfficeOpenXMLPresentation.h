// The reader of presentations, their templates and slide shows: one page
// record per slide of the slide list, with the slide id as id, the slide's
// text (paragraphs end with CR, line breaks are CRs), the text of its notes
// slide as notes, the typefaces of its runs and of its master's text
// styles that fit the runs' language, and the media of the slide, its
// layout and master. Pictures are named by their description or name; a
// clip's poster picture is left out for the clip itself.

#ifndef OFFICE_OPEN_XML_PRESENTATION_H
#define OFFICE_OPEN_XML_PRESENTATION_H

#include <expat.h>

class COXMLInfo;
class IAssetAccess;

// The start elements of presentation, slide, notes-slide and slide-master
// parts; roots are recognised only as the document element.
void XMLCALL ParsePresentationHandlerStart(void* user, const XML_Char* name, const XML_Char** attributes);

// The presentation part (slide size, slide list) then every slide.
void parsePresentation(IAssetAccess* package, COXMLInfo* info);

#endif  // OFFICE_OPEN_XML_PRESENTATION_H
