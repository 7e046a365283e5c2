// The record fields both PDF stores fill, shared by the page store
// (PdfStore.h) and the image store (PDFImageAssetStore.h), with the
// plug-ins' interface queries (InterfaceQueries.h): setting a field only
// where the information takes it, the name, data sizes, dates and identifiers of an access, and filing an
// asset under a category found or added once. Every setter skips fields
// the information refuses; failures of single fields are not reported.

#ifndef PDF_RECORD_FIELDS_H
#define PDF_RECORD_FIELDS_H

#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IUnknown.h"
#include "InterfaceQueries.h"

bool canSetField(IAssetInformation* information, const _GUID& field);
void setTextField(IAssetInformation* information, const _GUID& field, const CXString& text);
// The access's name in its container.
void readNameField(IAssetAccess* access, IAssetInformation* information);
// Both data sizes of the access's data (the 64-bit one only through
// IAssetInformation4, the 32-bit one cut); nothing without data.
void readDataSizeFields(IAssetAccess* access, IAssetInformation* information);
// Creation and modification dates, the modification identifier (the
// modification date without the hours of its day) and, when `key` is not
// 0, the almost-unique identifier: `key` plus the hash of the path of a
// ZIP entry hosting the access, else plus the creation date without the
// hours of its day.
void readDateFields(IAssetAccess* access, IAssetInformation* information, u32 key);
// Files the asset under category `path` when `information` takes
// categories and offers the category list; the category is found or added
// under `lock`, so that threads filing assets of one host add it once.
// Records no error.
void fileUnderCategory(CCthSimpleLock& lock, IAssetInformation* information, const CXString& path);

#endif  // PDF_RECORD_FIELDS_H
