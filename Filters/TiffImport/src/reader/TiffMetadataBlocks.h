// The metadata blocks of a TIFF page as the sub-filters take them, cut out
// of the file: the XMP packet (tag 700) and the IPTC record (tag 33723,
// else resource 1028 of the Photoshop image resources of tag 34377) as
// stored, and an EXIF block, a TIFF structure of its own in the file's
// byte order built from the page's directory: its camera and text tags
// with the EXIF (34665) and GPS (34853) directories they lead to.
//
// The EXIF block is classic TIFF whatever the file's form: entries of
// BigTIFF's 8-byte types are left out, as are the pointers of the EXIF
// directory that lead further (the interoperability directory) and the
// maker note, whose offsets would lead nowhere in the block.

#ifndef TIFF_IMPORT_READER_TIFF_METADATA_BLOCKS_H
#define TIFF_IMPORT_READER_TIFF_METADATA_BLOCKS_H

#include <vector>

#include "OrvanTypes.h"
#include "reader/TiffStructure.h"

inline constexpr u16 kTiffTagXMP = 700;
inline constexpr u16 kTiffTagIPTC = 33723;
inline constexpr u16 kTiffTagPhotoshop = 34377;
inline constexpr u16 kTiffTagExifIFD = 34665;
inline constexpr u16 kTiffTagGPSIFD = 34853;

// The largest block read; a larger value is left unread.
inline constexpr u64 kTiffLargestBlock = u64(16) << 20;

// The value of `tag` in `directory` as stored; false when it has none, or
// one above kTiffLargestBlock or outside the file.
bool tiffReadBlock(const CTiffStructure& structure, const CTiffDirectory& directory, u16 tag, std::vector<u8>* out);

// The IPTC record; false when the directory holds none.
bool tiffReadIPTC(const CTiffStructure& structure, const CTiffDirectory& directory, std::vector<u8>* out);

// The EXIF block of the directory; false when it has none of the tags the
// block takes.
bool tiffBuildExifBlock(const CTiffStructure& structure, const CTiffDirectory& directory, std::vector<u8>* out);

#endif  // TIFF_IMPORT_READER_TIFF_METADATA_BLOCKS_H
