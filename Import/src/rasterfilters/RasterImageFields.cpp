// The raster filters' image fields (RasterImageFields.h).

#include "RasterImageFields.h"

#include "FieldIdentifiers.h"
#include "IAssetInformation.h"

// Stores the size as pixels divided by resolution, so 600 pixels at 300 give 2. A resolution that
// is zero, negative or not a number is replaced first, which keeps the divisions valid.
void setRasterImageFields(IAssetInformation* info, u32 width, u32 height, double horizontalResolution,
                          double verticalResolution) {
  const double horizontal = horizontalResolution > 0 ? horizontalResolution : kDefaultPixelsPerInch;
  const double vertical = verticalResolution > 0 ? verticalResolution : kDefaultPixelsPerInch;
  info->setFieldRealValue(g_fidHorizontalResolution, horizontal);
  info->setFieldRealValue(g_fidVerticalResolution, vertical);
  info->setFieldRealValue(g_fidWidth, width / horizontal);
  info->setFieldRealValue(g_fidHeight, height / vertical);
}
