// EXIF blocks for the tests of the TIFF and EXIF filters and the seeds of
// their fuzz target: blocks that Exiv2 encodes from tags the tests give,
// and structures laid byte by byte where a block must be damaged in a
// particular way.

#ifndef TIFF_IMPORT_TESTS_EXIF_TEST_BLOCKS_H
#define TIFF_IMPORT_TESTS_EXIF_TEST_BLOCKS_H

#include <exiv2/exiv2.hpp>

#include <string>
#include <vector>

#include "OrvanTypes.h"

// The block Exiv2 encodes from `tags` in `order`.
std::string encodedBlock(const Exiv2::ExifData& tags, Exiv2::ByteOrder order);
// The tags Exiv2 decodes from a block.
Exiv2::ExifData decodedTags(const std::string& block);

// Tags of every row of the filters' map: "Velmora Optics" "VX-1", dates of
// 2024-02-29 13:05:00, 13:06:00 and 13:07:00, 1/250 s, F 28/10, -2/3 EV,
// 50 mm (75 mm on film), ISO 400 and 800, the comment "Harbour at dawn",
// 48/1 51/1 2400/100 S, 2/1 21/1 700/100 W, and 35/1 m below sea level.
Exiv2::ExifData cameraTags();
// The camera tags with an IFD1 thumbnail, a maker note of a maker unknown
// to Exiv2 and an unknown private tag in the EXIF IFD.
Exiv2::ExifData cameraTagsWithExtras();

// The empty structure that the JPEG write-back starts from: a little-endian
// header and an IFD0 without entries (14 bytes).
std::string emptyStructure();

// One IFD entry laid by hand; `value` is the 4-byte value or offset.
struct tLaidEntry {
  u16 tag;
  u16 type;
  u32 count;
  u32 value;
};
// A little-endian structure with IFD0 at offset 8 holding `entries`,
// followed by the next-IFD offset `nextIFD`.
std::string laidStructure(const std::vector<tLaidEntry>& entries, u32 nextIFD);

#endif  // TIFF_IMPORT_TESTS_EXIF_TEST_BLOCKS_H
