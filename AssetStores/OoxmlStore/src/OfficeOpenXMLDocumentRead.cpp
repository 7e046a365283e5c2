// Reading a document through the ZIP store (OfficeOpenXMLDocumentRead.h).

#include "OfficeOpenXMLDocumentRead.h"

#include "CInterfacePtr.h"
#include "OfficeOpenXMLPackage.h"

int openOfficeOpenXMLPackage(IArchiveAssetStore* zip, IAssetAccess* document, IAssetAccess** package) {
  if (!package) return 0;
  *package = nullptr;
  return zip && document && zip->getArchiveAccess(document, package) == kcomSuccess && *package ? 1 : 0;
}

int readOfficeOpenXMLDocument(IArchiveAssetStore* zip, IAssetAccess* document, int maxChars,
                              COpenXMLProperties* properties, IAssetAccess** package) {
  CInterfacePtr<IAssetAccess> opened;
  if (!openOfficeOpenXMLPackage(zip, document, &opened) ||
      !getOfficeOpenXMLProperties(opened, kOXMLAnyKind, maxChars, properties, nullptr)) {
    return 0;
  }
  if (package) *package = opened.detach();
  return 1;
}
