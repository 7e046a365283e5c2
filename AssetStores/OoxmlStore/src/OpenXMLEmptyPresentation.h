// The built-in empty presentation that a new destination starts from: a
// package without slides holding one slide master (id 2147483648) with one
// layout, a notes master, their themes, the presentation, view and table
// style properties and the document properties (Slides 0), on 4:3 slides
// of 9144000 x 6858000 EMU with notes of 6858000 x 9144000.

#ifndef OOXML_STORE_OPEN_XML_EMPTY_PRESENTATION_H
#define OOXML_STORE_OPEN_XML_EMPTY_PRESENTATION_H

class IDataStream;

// Writes the package into `out` (emptied first): 1, or 0 when a part
// cannot be deflated or written.
int writeEmptyPresentation(IDataStream* out);

#endif  // OOXML_STORE_OPEN_XML_EMPTY_PRESENTATION_H
