// The kinds of movie file the movie filter reads, told by their first bytes
// (and, for the MPEG-4 family, by the brand and name that set sound files
// and pictures apart), with the FFmpeg demultiplexer each is opened with.
//
// What the filter leaves to others: sound-only MPEG-4 files (brands M4A,
// M4B, M4P, or the names .m4a, .m4b, .m4p) to the sound filter; pictures
// and camera raw files in the MPEG-4 box format (HEIF, AVIF, CR3) to
// theirs; Windows Media (ASF) to the Windows Media filter; MPEG audio to
// the MP3 filter.

#ifndef MOVIE_FORMATS_H
#define MOVIE_FORMATS_H

#include "OrvanTypes.h"

class CXString;

// In the order of the filter's format table.
enum class tMovieFormat : unsigned {
  kMPEG4,
  kQuickTime,
  kM4V,
  k3GPP,
  kMatroska,
  kWebM,
  kAVI,
  kFlash,
  kMPEG,       // program streams and MPEG-1/2 video elementary streams
  kTransport,  // MPEG-2 transport streams, also with 4-byte time codes
  kCount
};

// How a file of a format is laid out at its top level, which decides how
// its structure is checked (MovieStructure.h).
enum class tMovieLayout {
  kBoxes,
  kEBML,
  kRIFF,
  kFlashTags,
  kProgramStream,
  kElementaryStream,
  kTransport188,
  kTransport192
};

struct tMovieKind {
  tMovieFormat format = tMovieFormat::kCount;
  tMovieLayout layout = tMovieLayout::kBoxes;
  // FFmpeg's short name of the demultiplexer ("mov", "matroska", ...).
  const char* demuxer = nullptr;

  bool known() const { return format != tMovieFormat::kCount; }
};

// The bytes movieKindOf looks at: the first ones of a file.
inline constexpr u32 kMovieHeadBytes = 1024;

// The kind of a file whose first bytes are `head` (`length` of them, up to
// kMovieHeadBytes; fewer only when the file is shorter) and whose name ends
// in `extension` (without the dot, any case; empty when none); not known()
// when it is none of the filter's.
tMovieKind movieKindOf(const u8* head, u64 length, const CXString& extension);

#endif  // MOVIE_FORMATS_H
