// What the ImageServer processor takes out of the layout tool's results
// before handing them on: the OPI tag ImageID (32781) of a TIFF file's
// first directory, and the APP11 segments of a JPEG file whose data begin
// with "HELIOS" and a zero byte. Both tell the OPI server which of its
// images the file came from, which is wrong for a copy that leaves it.
//
// The results come from an outside tool: every offset, count and length is
// checked against the stream's size before use, and a damaged file is left
// as far as the walk had got, never read past its end.

#ifndef IMAGE_SERVER_OUTPUT_CLEANUP_H
#define IMAGE_SERVER_OUTPUT_CLEANUP_H

class IDataStream;

// Removes the first entry of tag 32781 from the first directory of a TIFF
// file (either byte order), moving the entries behind it forward; the
// directory becomes 12 bytes shorter in place. True when an entry was
// removed.
bool removeTiffImageID(IDataStream* stream);
// Removes every APP11 segment marked "HELIOS\0" before the start of scan.
// True when at least one was removed.
bool removeHeliosJpegSegments(IDataStream* stream);

#endif  // IMAGE_SERVER_OUTPUT_CLEANUP_H
