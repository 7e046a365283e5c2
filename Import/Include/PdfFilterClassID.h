// The class ID of the PDF filter (Filters/PdfImport). Plug-ins that hold
// PDF data of their own (the iWork filter's saved previews) ask the filter
// manager for the filter by this ID and draw the data through its
// getPreview: an IPixmap of the first page, which answers IMultiPage for
// the others.

#ifndef PDF_FILTER_CLASS_ID_H
#define PDF_FILTER_CLASS_ID_H

#include "OrvanGUID.h"

// {D3526DB3-981D-4403-8DB8-BC3423F19DD9}
inline constexpr _GUID CLSID_PDFFilter = {0xD3526DB3, 0x981D, 0x4403, {0x8D, 0xB8, 0xBC, 0x34, 0x23, 0xF1, 0x9D, 0xD9}};

#endif  // PDF_FILTER_CLASS_ID_H
