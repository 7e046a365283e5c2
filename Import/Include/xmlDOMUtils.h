// Small utilities over DOM trees (IDOMNode.h): walking child elements,
// finding children by name, reading an element's text, and stripping and indenting a document before
// it is written.
//
// Each function returns 1 on success and 0 on failure; every node handed
// out carries one reference for the caller, and on failure the out-parameter
// is not set. Walks go from the first child through the next siblings and
// end where the DOM answers that there is no further node; a node whose kind
// cannot be read ends a walk with failure. No error of their own is
// recorded.

#ifndef XML_DOM_UTILS_H
#define XML_DOM_UTILS_H

class CXString;
class IDOMElement;
class IDOMNamedNodeMap;
class IDOMNode;

// The first child of `node` that is an element.
int xmlGetFirstElement(IDOMNode* node, IDOMElement** out);
// The first following sibling of `element` that is an element.
int xmlGetNextElement(IDOMNode* element, IDOMElement** out);
// The first child element whose node name is `name` (exact).
int xmlGetElementByName(IDOMNode* node, const CXString& name, IDOMElement** out);
// The first child element with the local name and namespace URI (exact).
int xmlGetElementByNameNS(IDOMNode* element, const CXString& namespaceURI, const CXString& localName,
                          IDOMElement** out);
// The first child of `node`, of any kind, whose node name equals `name`
// ignoring case and which, when `attributes` is given, has for each of its
// attributes one of the same name (without namespace) whose value equals it
// ignoring case; with `exactCount` set, also exactly as many attributes.
int xmlGetNamedChildNode(const CXString& name, IDOMNamedNodeMap* attributes, int exactCount, IDOMNode* node,
                         IDOMNode** out);

// Sets *text to the values of the text and CDATA children of `node` joined
// in order (the element's text, comments and child elements left out), up
// to the first child whose kind or value cannot be read. *text is emptied
// first; fails for a null node or one without children.
int getChildNodeText(IDOMNode* node, CXString* text);

// Strips white-space structure: when `node` has a child element, every text
// child of `node` is removed and every child element compacted in turn. A
// node without child elements keeps its text.
int xmlCompactNode(IDOMNode* node);
// Compacts the node, then indents it: before each child element a text of
// character 30 (kxmlLineBreakMarker) and one tab per level, and after the
// last child, when it is an element, the same one level out (an empty text
// at the top). The document element thus starts on a line of its own after
// the header, and each closing tag of an element with child elements stands
// on its own line. Indenting twice gives what indenting once gives.
int xmlBeautifyNode(IDOMNode* node);

// Does nothing.
void xmlTest();

#endif  // XML_DOM_UTILS_H
