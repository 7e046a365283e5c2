// The OPI references that a layout file carries to its high-resolution
// image: a comment of one of several OPI systems in the PostScript header
// of an EPS file, the OPI image-ID tag in the first directory of a TIFF
// file, or a HELIOS record in the APP11 segments of a JPEG file. The scans
// read the asset's data, which come from outside, through bounded reads
// only: a broken file gives no reference, never a crash, and no error is
// recorded.

#ifndef OPI_REFERENCES_H
#define OPI_REFERENCES_H

#include <string>

#include "OrvanTypes.h"

class IAssetAccess;

// -1 not determined, 1 none found, 2 to 8 the systems of g_opiMap (3 is
// HELIOS, also the system of TIFF and JPEG references).
typedef int32 tOPISystem;
enum : tOPISystem { kopiUndetermined = -1, kopiNoSystem = 1, kopiHelios = 3, kopiCompFile = 4 };

// -1 unknown, 0 a high-resolution file, 1 a layout file.
typedef int32 tFileTypeOPI;
enum : tFileTypeOPI { kopiUnknownFile = -1, kopiHiResFile = 0, kopiLayoutFile = 1 };

// The format of an asset's data, from its first bytes.
typedef int32 tLayoutType;
enum : tLayoutType { kopiUnknownFormat = -1, kopiEPS = 0, kopiTIFF = 1, kopiJPEG = 2, kopiPDF = 3 };

// One row of the comment table: the comment that names the system, the
// one that holds the path (often the same), the system and the module
// resource string of its name.
struct tOPIComment {
  const char* systemComment;
  const char* pathComment;
  tOPISystem system;
  unsigned nameString;
};
inline constexpr unsigned kopiCommentRows = 9;
extern const tOPIComment g_opiMap[kopiCommentRows];

// What a scan found: the table row (-1 none), the system (1 none) and the
// path of the high-resolution image (UTF-8 or the file's own bytes).
struct tOPIReference {
  int row = -1;
  tOPISystem system = kopiNoSystem;
  std::string path;
};

// The format from the first 20 bytes of the data, which must be at least
// 21 bytes long; TIFF, EPS, PDF and JPEG are tried in this order. 1 when
// one is recognised.
int getLayoutType(IAssetAccess* asset, tLayoutType* format);

// The scans: 1 and what was found (start values when nothing was), 0 when
// the data cannot be read as that format.
int getOPIInfoFromEPSF(IAssetAccess* asset, tOPIReference* reference);
int getOPIInfoFromTIFF(IAssetAccess* asset, tOPIReference* reference);
int getOPIInfoFromJPEG(IAssetAccess* asset, tOPIReference* reference);
// PDF files carry no reference here: always 0.
int getOPIInfoFromPDF(IAssetAccess* asset, tOPIReference* reference);

// The path of a HELIOS layout reference: everything up to and including
// the first "}" dropped (when there is one), then every backslash removed.
std::string getPathnameFromHeliosLayoutRef(const std::string& reference);

#endif  // OPI_REFERENCES_H
