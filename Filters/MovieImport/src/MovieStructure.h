// The check of a movie file's top-level structure against its size, which
// tells a file cut short (the commonest damage: a copy or download that
// stopped) from a whole one without reading the movie's data: the box
// chain of the MPEG-4 family, the segment size of Matroska and WebM, the
// RIFF chunk chain of AVI, the back pointer of the last FLV tag, whole
// transport packets, and the packs and packets of a program stream's last
// 64 KiB. MPEG elementary streams have no structure to check.
//
// Only headers are read, through the bounded reader, and no walk takes more
// than a bounded number of steps; what it cannot reach counts as whole.

#ifndef MOVIE_STRUCTURE_H
#define MOVIE_STRUCTURE_H

#include "MovieFormats.h"
#include "OrvanTypes.h"

class IDataStream;

struct tMovieDamage {
  enum tKind {
    kNone,
    // The file ends at `at` (its size) where its structure says it runs on
    // to `expectedEnd`.
    kCutShort,
    // The structure breaks at byte `at`: a size no header can have, a
    // signature missing, or the last tag not where its back pointer says
    // (cut short or damaged, no telling which).
    kBroken,
  };
  tKind kind = kNone;
  u64 at = 0;
  u64 expectedEnd = 0;
};

// The first damage the structure of `stream` (of `size` bytes, laid out as
// `layout`) shows; kind kNone for a whole file or one whose reads fail (the
// movie's own read then tells).
tMovieDamage checkMovieStructure(IDataStream* stream, u64 size, tMovieLayout layout);

#endif  // MOVIE_STRUCTURE_H
