// The EXIF fields of the TIFF and EXIF filters: reading the tags of a TIFF
// structure (an EXIF block, as JPEG files embed it behind "Exif\0\0") into
// an information, and writing an information's values back into it. The
// IFDs are parsed and written by Exiv2 (libexiv2), which keeps the IFD1
// thumbnail, the maker note and every tag this table does not map.
//
// The map is this filter's own choice, tag (IFD) to field:
//   0x010F Make, 0x0110 Model (IFD0)     g_fidCameraManufacturer, g_fidCameraModel  string
//   0x0131 Software (IFD0)               g_fidCreatingSoftware, read only           string
//   0x0112 Orientation (IFD0)            g_fidImageOrientation (1 to 8)             real
//   0x0132 DateTime (IFD0)               g_fidDateCaptured                          date
//   0x9003 DateTimeOriginal,
//   0x9004 DateTimeDigitized (EXIF)      g_fidDateTimeOriginal, g_fidDateTimeDigitized  date
//   0x829A ExposureTime, 0x829D FNumber,
//   0x9204 ExposureBiasValue,
//   0x920A FocalLength,
//   0xA405 FocalLengthIn35mmFilm (EXIF)  g_fidExposureTime (s), g_fidFNumber, g_fidExposureBias,
//                                        g_fidFocalLength (mm), g_fidFocalLength35mmFilm  real
//   0x8827 ISOSpeedRatings (EXIF)        g_fidISOSpeed: the first value as decimal text  string
//   0xA434 LensModel (EXIF)              g_fidLensModel, read only                  string
//   0x9209 Flash (EXIF)                  g_fidFlashFired: bit 0, the flash fired; a
//                                        write sets that bit and keeps the others   boolean
//   0x9286 UserComment (EXIF)            g_fidUserComment: "ASCII\0\0\0" and "UNICODE\0"
//                                        comments only                               string
//   0x0001-0x0006 (GPS)                  g_fidGPSLatitude, g_fidGPSLongitude (degrees, south
//                                        and west negative), g_fidGPSAltitude (metres, below
//                                        sea level negative)                         real
//
// Dates are "YYYY:MM:DD HH:MM:SS" in local time; blank and zero dates give
// nothing. Written reals become rationals: an exposure time below 1 s as
// 1/n when that reads back within 0.5 %, else over 1,000,000; GPS positions
// as degrees/1, minutes/1, seconds x 1000/1000 with their reference; every
// other real over 1,000.
//
// The format rows of the filters are this filter's choice too: the TIFF
// filter's "tif", 200, 'TIFF', '8BIM', "image/tiff", and the EXIF
// sub-filter's "exif", 201, 'EXIF', '8BIM', "image/x-exif" (the row exists
// because sub-filters are called once per format entry; its name is
// string 201 since both filters share the plug-in's strings); both of
// priority 0.
//
// No exception leaves these functions: damage that Exiv2 cannot step over
// becomes kcomFailure, memory running out error 1000 of the module.

#ifndef EXIF_FIELDS_H
#define EXIF_FIELDS_H

#include <cstddef>
#include <vector>

#include "CFieldSupport.h"
#include "IUnknown.h"
#include "OrvanTypes.h"

class IAssetInformation;

// The field-table rows of the map, for the filters' field support.
extern const tFieldEntry3 g_exfFieldEntries[];
extern const unsigned long g_exfFieldEntryCount;

// Whether the bytes begin with a TIFF header, "II*\0" or "MM\0*".
bool exfIsTIFFHeader(const u8* bytes, size_t size);

// Sets the mapped fields that the structure holds and the information
// accepts; a field the information refuses is skipped. IFDs that point
// outside the structure or back into the chain give what lies inside.
// kcomFailure, setting nothing, when there is no TIFF header.
tResultCode exfReadFields(const u8* structure, size_t size, IAssetInformation* info);

// Writes into the structure each mapped field but the read-only ones whose
// value in `info` differs from the structure's own; a field without a value in `info` is
// left as it is. *changed tells whether any did: when none did the bytes
// are untouched, never re-encoded. kcomFailure, leaving the bytes as they
// were, when they are not a TIFF structure, when it holds image data (strip
// or tile offsets, which an EXIF write would drop), or when it cannot be
// written.
tResultCode exfWriteFields(IAssetInformation* info, std::vector<u8>* structure, bool* changed);

#endif  // EXIF_FIELDS_H
