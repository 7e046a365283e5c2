// The field values of a raw file as LibRaw reads them (RawDecoder.h), and
// the field table of the filter that sets them. LibRaw's names are the
// record's: its normalised maker and model ("Nikon", "D850", not "NIKON
// CORPORATION"), whichever of the file's directories, maker notes or
// EXIF data held them.
//
// The map, LibRaw's data to field:
//   idata.make, idata.model, idata.software   g_fidCameraManufacturer, g_fidCameraModel,
//                                             g_fidCreatingSoftware        string
//   lens.Lens (else the maker notes' Lens),   g_fidLensModel,
//   lens.LensMake                             g_fidLensManufacturer        string
//   shootinginfo.BodySerial (else the
//   internal serial the maker notes give)     g_fidSerialNumber            string
//   other.timestamp                           g_fidDateTimeOriginal (local time)  date
//   other.shutter, aperture, focal_len        g_fidExposureTime (s), g_fidFNumber,
//                                             g_fidFocalLength (mm)        real
//   other.iso_speed                           g_fidISOSpeed, decimal text  string
//   the EXIF Flash tag, bit 0                 g_fidFlashFired              boolean
//   sizes.flip                                g_fidImageOrientation (EXIF's 1 to 8)  real
//   other.parsed_gps                          g_fidGPSLatitude, g_fidGPSLongitude (degrees,
//                                             south and west negative), g_fidGPSAltitude
//                                             (metres, below sea level negative)  real
//   sizes.raw_width, raw_height               g_fidRawWidth, g_fidRawHeight  integer
//   the output size (RawDecoder::outputSize)  g_fidWidth, g_fidHeight (inches at 72 pixels
//                                             an inch), the resolutions   real
//   idata.colors                              g_fidColorMode (grey for one colour, else
//                                             colour)                      enumeration
//   color.maximum                             g_fidBitsPerChannel: the bits its value takes
//                                                                          integer
//   idata.filters with idata.cdesc            g_fidCFAPattern: the colours of the repeating
//                                             cell row by row, "RGGB"; the 6 rows of an
//                                             X-Trans cell joined by "/"   string
//   color.cam_mul                             g_fidWhiteBalanceAsShot: the red, green and
//                                             blue multipliers as shot, green 1, "2.01 1 1.45"
//                                                                          string
// A value LibRaw did not find (zero, empty) sets nothing, so that the
// sub-filters' reading of the file's EXIF and XMP blocks may still give it.

#ifndef RAW_CAMERA_IMPORT_RAW_RAW_FIELDS_H
#define RAW_CAMERA_IMPORT_RAW_RAW_FIELDS_H

#include <string>

#include "CFieldSupport.h"
#include "raw/RawDecoder.h"

class IAssetInformation;

// The filter's field table: the fields above with the format, format
// identifier and thumbnail fields.
extern const tFieldEntry3 g_rawFieldEntries[];
extern const unsigned long g_rawFieldEntryCount;

// Sets the fields of the opened raw that the information takes.
void rawSetFields(CRawDecoder& decoder, IAssetInformation* info);

// The texts of the CFA pattern and of the white balance as shot; empty
// when the raw has none (a linear raw, no multipliers).
std::string rawFilterPattern(CRawDecoder& decoder);
std::string rawWhiteBalanceText(const libraw_colordata_t& color);

#endif  // RAW_CAMERA_IMPORT_RAW_RAW_FIELDS_H
