// The "ASSET_REFERENCE" documents that carry asset references as text: one
// reference (CAssetReference::getAsXML) or a list of them (a collection
// text, CAssetCollection.h), each as the XML form of its pack.

#ifndef ASSET_REFERENCE_DOCUMENTS_H
#define ASSET_REFERENCE_DOCUMENTS_H

class CXString;
class IDOMDocument;
class IDOMElement;
class IPack;

// 1 when `text` is such a document rather than a path or URL.
bool isReferenceDocumentText(const CXString& text);
// A new document with its empty root element.
int newReferenceDocument(IDOMDocument** document, IDOMElement** root);
// Appends the XML form of `pack` to `root`.
int appendPackElement(IDOMDocument* document, IDOMElement* root, IPack* pack);
// The document as UTF-16 text, indented, without a byte-order mark.
int referenceDocumentText(IDOMDocument* document, CXString* text);
// Parses a text that starts with "<?xml" as the UTF-16 text it is held in,
// whatever encoding it declares; 1003 without "?>".
int parseReferenceDocument(const CXString& text, IDOMDocument** document);
// The list pack that `element` holds; 1003 when it holds none.
int packOfElement(IDOMElement* element, IPack** pack);

#endif  // ASSET_REFERENCE_DOCUMENTS_H
