// The formats of the camera raw filter: one row per camera maker with the
// file-name extensions its raw files carry, named "Camera raw (<maker>)"
// so that a user searches by maker; DNG files are "Camera raw (DNG)"
// whoever made them, and a last row takes the raws of every other maker
// LibRaw reads, its files named after the maker LibRaw finds.
//
// Which row a file belongs to is decided by its content (RawSignature.h),
// not by its name: a DNG is the DNG row's; a TIFF raw is the row of the
// maker its first directory names, by pieces of the Make tag as cameras
// write it ("nikon" in "NIKON CORPORATION"), else the other makers' row;
// each other container is its maker's, the maker LibRaw names choosing
// where two makers share one (RW2 from Panasonic or Leica). Data whose
// first bytes name no container (raws without a header, which LibRaw
// knows by their size alone, and the few containers the signature does
// not know) are taken, by the other makers' row, only under a raw file's
// extension: a size says nothing of what a file holds. Exactly one row
// takes a raw: the filter's reads under the others fail.

#ifndef RAW_CAMERA_IMPORT_RAW_RAW_FORMATS_H
#define RAW_CAMERA_IMPORT_RAW_RAW_FORMATS_H

#include <string>

#include "FilterModule.h"
#include "raw/RawSignature.h"

inline constexpr unsigned kRawFormatCount = 19;
// The row of DNG files and the row of the other makers.
inline constexpr unsigned kRawFormatDng = 0;
inline constexpr unsigned kRawFormatOtherMakers = kRawFormatCount - 1;

// The rows as the filter base class serves them: the extensions, module
// string 200 + the row's index, no Mac type or creator, a MIME type.
extern const tFilterFormatEntry g_rawFormatEntries[kRawFormatCount];

// Whether a file of this content and name extension (without the dot,
// any case) may be a raw of row `index`, before LibRaw is asked: true for
// the one row the content names, and for each row of a container that
// LibRaw's maker chooses between.
bool rawMayBeFormat(const tRawSignature& signature, const std::string& extension, unsigned index);

// The row of a raw that LibRaw has opened, of the maker LibRaw names
// `librawMake` ("Leica", of a camera Panasonic made for Leica). REQUIRES:
// rawMayBeFormat holds for some row.
unsigned rawFormatOfOpened(const tRawSignature& signature, const std::string& librawMake);

// The MIME type of a raw of row `index` in `container`: the row's, but for
// the containers of a maker's other raw kinds (Canon's CR3 and CRW).
const char* rawMimeTypeOf(unsigned index, tRawContainer container);

#endif  // RAW_CAMERA_IMPORT_RAW_RAW_FORMATS_H
