// The four-character codes of a video's codecs, as the container readers
// find them (an AVI stream's handler or compression code, for one). The
// characters are kept in a user-data text, so that a reader can tell a code
// it has not yet found (an empty text) from one it has.

#ifndef VIDEO_STORE_CODEC_INFO_H
#define VIDEO_STORE_CODEC_INFO_H

#include "MetadataStrings.h"

class CVideoCodecInfo {
 public:
  CUserData code;
};

class CAudioCodecInfo {
 public:
  CUserData code;
};

#endif  // VIDEO_STORE_CODEC_INFO_H
