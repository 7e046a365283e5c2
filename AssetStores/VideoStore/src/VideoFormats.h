// The video format codes and the test that finds the code of an asset:
// what the video store reports for a video file or a shot, and what a
// stored shot reference keeps.

#ifndef VIDEO_FORMATS_H
#define VIDEO_FORMATS_H

#include "OrvanTypes.h"

class IAssetAccess;

// The video format codes of quickTest, of a shot's getFileType and of
// stored shot references.
enum : u32 {
  kVideoNone = 0,
  kVideoMovie = 1,  // opened through the platform movie layer
  kVideoMPEGProgram = 2,
  kVideoMPEGElementary = 3,
  kVideoMPEGTransport = 4,
  kVideoMovieToo = 6,  // taken as kVideoMovie, never recognised
  kVideoWindowsMedia = 11,
  kVideoMXF = 12,
  kVideoRawYUV = 15,
  kVideoSMV = 26,
  kVideoMTV = 27,
  kVideoNXV = 28,
};

// Codes 2 to 4: the MPEG family, read by the MPEG reader.
inline bool isMPEGVideoFormat(u32 format) { return format - kVideoMPEGProgram <= 2; }

// Whether `access` is a video, and its format code (kVideoNone when not).
// A shot (IVideoAssetAccess) tells its own code. A file is recognised by
// its first bytes and its name extension; one named "tmp" (in any case) or
// shorter than 5 bytes never is.
bool videoFormatOf(IAssetAccess* access, u32* format);

#endif  // VIDEO_FORMATS_H
