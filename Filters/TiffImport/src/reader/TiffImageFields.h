// The field values of a TIFF page, read through libtiff from a reader's
// current directory into an information, for the filters that compile the
// TIFF reader in.
//
// Image fields: the raster filters' resolution and physical size
// (RasterImageFields.h; 72 pixels per inch without a resolution or with a
// unit of none), upright as the orientation describes the picture, as the
// JPEG filter does; colour mode and model, colour channels (samples per
// pixel) and bits per channel, compression, ICC profile name, page count,
// orientation (g_fidImageOrientation, 1 to 8), the photometric
// interpretation (g_fidColorSpace), the planar configuration
// (g_fidColorLayout) and the samples with their alpha (g_fidPixelFormat).
//
// Text fields, each tag into the fields the photo template holds for it:
// ImageDescription into g_fidCaption and g_fidDescription, Artist into
// g_fidByline and g_fidAuthor, Copyright, Software, Make and Model into
// g_fidCopyright, g_fidCreatingSoftware, g_fidCameraManufacturer and
// g_fidCameraModel, DocumentName, PageName and HostComputer into
// g_fidDocumentName, g_fidPageName and g_fidPlatform. Texts are read as
// tiffStoredText gives them.
//
// The names (compressions, photometric interpretations, planar
// configurations, sample layouts) are module strings of the filter that
// compiles this in, numbers 10100 to 10234 (its Strings.xml gives them).

#ifndef TIFF_IMPORT_READER_TIFF_IMAGE_FIELDS_H
#define TIFF_IMPORT_READER_TIFF_IMAGE_FIELDS_H

#include <string>
#include <string_view>

#include "FilterModule.h"
#include "reader/TiffReader.h"

class IAssetInformation;

// A text tag and the fields it fills, in order: a read sets each, a
// write-back takes the first that has a value. `written` is false for
// Software, whose field names the program that last saved the record's
// values rather than the one that wrote the file.
struct tTiffTextTag {
  u16 tag;
  const _GUID* fields[2];
  bool written;
};
extern const tTiffTextTag g_tiffTextTags[];
extern const size_t g_tiffTextTagCount;

// The text of an ASCII entry as a record holds it: up to its first NUL,
// without the trailing spaces cameras pad Make and Model with to a fixed
// width, UTF-8 decoded as the system decodes it. The EXIF and TIFF readers
// and the write-back's comparison all go through it, so that a value read
// and handed back unchanged compares equal to the file's own.
std::string tiffStoredText(std::string_view bytes);

// Module string `id` of `filter` in language 0; empty when it has none.
CXString tiffModuleString(CFilterModule* filter, unsigned id);

// Sets the image fields of the reader's current directory, and its page
// count.
void tiffSetImageFields(CFilterModule* filter, CTiffReader* reader, IAssetInformation* info);
// Sets the text fields of the reader's current directory.
void tiffSetTextFields(CFilterModule* filter, CTiffReader* reader, IAssetInformation* info);

#endif  // TIFF_IMPORT_READER_TIFF_IMAGE_FIELDS_H
