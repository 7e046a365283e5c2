// The IPTC trailer: a directory some page-layout systems append to a JPEG
// file to say where its IPTC data lie. Read only.
//
//   the file's last 12 bytes: tag (4), directory offset (4), 4 unused
//   the directory, from its offset to the file's end:
//     tag (4), 2 unused, entry count (2), 4 unused,
//     entries of 12 bytes: kind (4-character code), length (4), offset (4)
//
// The tag "AXS*" means little-endian numbers, "AXS!" big-endian ones. The
// first entry of kind 'IPTC' gives the data.

#ifndef JPEG_IPTC_TRAILER_H
#define JPEG_IPTC_TRAILER_H

class IDataStream;

// The data of the trailer's first 'IPTC' entry in a new handle of the
// caller's; 0 without a trailer. Offsets and lengths come from the file:
// the directory must lie inside the stream with room for its entry count,
// and the entry's data inside the stream in front of the directory, else
// the trailer counts as absent.
int jpegGetTrailerAnpaHdl(IDataStream* stream, unsigned char*** out);

#endif  // JPEG_IPTC_TRAILER_H
