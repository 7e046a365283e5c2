// The one way the page and media stores, their parser and references read
// a document: opened as a ZIP package through the ZIP store's archive
// interface and read by the package reader (OfficeOpenXMLPackage.h).

#ifndef OOXML_STORE_OFFICE_OPEN_XML_DOCUMENT_READ_H
#define OOXML_STORE_OFFICE_OPEN_XML_DOCUMENT_READ_H

#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "IArchiveAssetStore.h"
#include "IAssetAccess.h"
#include "IAssetStoreMgr.h"
#include "OfficeOpenXMLProperties.h"

// The ZIP store's archive interface from the manager, fetched once into
// `cache` under `lock`, as every plug-in object keeps it; null while the
// manager does not have it.
CInterfacePtr<IArchiveAssetStore> fetchArchiveStore(IAssetStoreMgr* manager, CInterfacePtr<IArchiveAssetStore>& cache,
                                                    CCthSimpleLock* lock);

// The document's package (the archive object), with one reference. 1, or
// 0 for a movie, data that do not start as a ZIP archive, or when the ZIP
// store does not open it.
int openOfficeOpenXMLPackage(IArchiveAssetStore* zip, IAssetAccess* document, IAssetAccess** package);
// The document's properties, of any kind, with `maxChars` of its text
// (getOfficeOpenXMLProperties), and its package when `package` is not
// null. 1, or 0 when it does not open or is no Office Open XML or XPS
// document.
int readOfficeOpenXMLDocument(IArchiveAssetStore* zip, IAssetAccess* document, int maxChars,
                              COpenXMLProperties* properties, IAssetAccess** package);

#endif  // OOXML_STORE_OFFICE_OPEN_XML_DOCUMENT_READ_H
