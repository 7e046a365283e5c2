// The parameter string with which an imaging pixmap asks the pixel
// converter for a file: format, compression, colour space, resolution and
// which metadata to embed, as the converter's Key=value items.

#ifndef VELMORA_CLASSES_ITEMS_IMAGING_EXPORT_PARAMETERS_H
#define VELMORA_CLASSES_ITEMS_IMAGING_EXPORT_PARAMETERS_H

#include <string>

// The export's choices as the Java bridge passes them.
struct tImagingExportChoices {
  int format;  // 0 JPEG, 1 TIFF, 2 BMP, 3 PDF, 4 SCT, 5 PNG, 6 PCX, 7 GIF
  int colorSpace;  // a picture colour-space code; others keep the picture's
  int tiffCompression;  // 0 none, 1 Flate
  int quality;  // JPEG quality on the converter's scale (0 to 10), or compression rate
  int showTransparencyGrid;
  int scale;  // above 0: enlarged to this percentage
  int storeIPTC;
  int storeXMP;
};

// The items in the converter's order; 0 (and *out empty) for a format
// outside 0 to 7 or a TIFF compression other than 0 and 1.
int imagingExportParameters(const tImagingExportChoices& choices, std::string* out);

#endif  // VELMORA_CLASSES_ITEMS_IMAGING_EXPORT_PARAMETERS_H
