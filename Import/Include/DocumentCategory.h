// Filing the records of a document and of the pages inside it under one
// category named after the document, for the page stores: a page's
// document is its host asset, any other asset is its own document. The
// category is found or made under the store's lock (CategoryLookup.h), so
// that threads cataloging pages of one document make it once.

#ifndef DOCUMENT_CATEGORY_H
#define DOCUMENT_CATEGORY_H

#include "IAssetAccess.h"

class CCthSimpleLock;
class CXString;
class IAssetInformation;

// The document of `access`, with one reference: its host when it is an
// asset inside another, else the asset itself. False, with errors silenced, when a host cannot
// be had.
bool documentOf(IAssetAccess* access, IAssetAccess** document);
// Sets the record's g_fidCategories to the category `heading` ":" the
// document's asset name, with errors silenced. 1, or 0 when the record
// takes no category, answers no ICategoryList, or no category can be had.
int fileUnderDocumentCategory(IAssetAccess* document, IAssetInformation* information, const CXString& heading,
                              CCthSimpleLock* lock);

#endif  // DOCUMENT_CATEGORY_H
