// The texts the asset-store base classes show for a page: string 507 of
// the calling module (a page's name in its container, from the page index
// and the host's name) and string 508 (a reference's display text, from
// the page index), in the module's default language.

#ifndef PACKAGE_STORES_PAGE_TEXTS_H
#define PACKAGE_STORES_PAGE_TEXTS_H

class CXString;

// A new UTF-16 text of string 507 formatted with `pageIndex` and
// `hostName`; 1, or 0 when the template fits neither form or memory runs
// short.
int newPageNameText(unsigned pageIndex, const CXString& hostName, unsigned short** out);
// The same for string 508 and the page index alone.
int newPageDisplayText(unsigned pageIndex, unsigned short** out);

#endif  // PACKAGE_STORES_PAGE_TEXTS_H
