// The reader of the document server's project information answer
// ("/getdocinfo/" and "/getprojinfo/"): root "PROJINFO" with "FONTUSAGE"
// and "LAYOUT" children, read into a QuarkXPress information pack
// (QXPUtils.h): 'FONT' the font names, 'LAYS' one record per layout with
// 'LAYN' name, 'NPag' page count, 'SIZE' page size at 72 dpi and 'CFIL'
// picture links. Tag names are compared exactly; numbers outside the
// range of a long are held to it.

#ifndef QUARK_SERVER_STORE_QUARK_DDS_INFORMATION_H
#define QUARK_SERVER_STORE_QUARK_DDS_INFORMATION_H

class IDOMDocument;
class IDOMElement;
class IPack;

// The information pack of an answer, with one reference in *out; 0 when
// its root is not "PROJINFO" or no pack can be made. 'LAYS' is put when the
// root has any child element, even when no layout is among them.
int getInfoPackFromDOM(IDOMDocument* answer, IPack** out);
// One "LAYOUT" element as a layout record.
int getLayoutFromDOMNode(IDOMElement* layout, IPack** out);
// The fonts of a "FONTUSAGE" element as a list of names (PostScript name,
// else name); 0 for an element without child elements.
int getFontListFromDOMNode(IDOMElement* fontUsage, IPack** out);

#endif  // QUARK_SERVER_STORE_QUARK_DDS_INFORMATION_H
