// What the first bytes of a file say about it as a camera raw image,
// before LibRaw is asked: the container its format is built on, and for
// the TIFF-based formats the camera maker the first directory names and
// whether the file holds sensor data at all.
//
// The filter is called once for each of its formats for every asset the
// cataloger reads, so this is the cheap test that keeps LibRaw from
// opening every JPEG and PDF file: it reads the first bytes and, for a
// TIFF file, a few directories through the TIFF reader core's bounded
// structure reader (TiffStructure.h), never the image data.
//
// A TIFF file holds sensor data when it is a DNG (DNGVersion), a Canon
// TIFF raw (its "CR" mark after the header), or when one of its images
// is of a kind no TIFF reader shows as a picture: colour-filter-array or
// linear raw photometry, or a compression of the camera's own. Any other
// TIFF is a picture, whichever camera's name it carries: a 16-bit
// greyscale scan stays the TIFF filter's even when LibRaw would open it.

#ifndef RAW_CAMERA_IMPORT_RAW_RAW_SIGNATURE_H
#define RAW_CAMERA_IMPORT_RAW_RAW_SIGNATURE_H

#include <string>

#include "OrvanTypes.h"

class IDataStream;

// The containers of the raw formats, told by their first bytes.
enum class tRawContainer {
  kNone,   // fewer bytes than a header, or an unreadable stream
  kTiff,   // "II*\0" or "MM\0*"
  kOrf,    // "IIRO", "IIRS", "MMOR": TIFF with the Olympus mark
  kRw2,    // "IIU\0": TIFF with the Panasonic mark
  kRaf,    // "FUJIFILM"
  kCr3,    // an ISO media file of brand "crx "
  kCrw,    // CIFF: "II", then "HEAPCCDR" at 6
  kX3f,    // "FOVb"
  kMrw,    // "\0MRM"
  kIiq,    // "IIII" or "MMMM"
  kOther,  // none of these: raws without a header, or no raw at all
};

struct tRawSignature {
  tRawContainer container = tRawContainer::kNone;
  // TIFF only: the first directory's Make tag, lower-case, trimmed; empty
  // when it has none.
  std::string make;
  // TIFF only: a DNGVersion tag in the first directory.
  bool dng = false;
  // TIFF only: the file holds sensor data (see above).
  bool sensorData = false;
};

// The signature of the stream's data, read from position 0; the stream's
// position is left where the reads end. A stream that cannot be read gives
// container kNone.
tRawSignature rawReadSignature(IDataStream* stream);

#endif  // RAW_CAMERA_IMPORT_RAW_RAW_SIGNATURE_H
