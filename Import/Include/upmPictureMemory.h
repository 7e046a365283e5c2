// The memory that large decoded pictures take when they are held whole,
// counted across the process's threads. Cataloging threads decode pictures
// side by side; a few of the largest at once (a 2100 x 2100 RGBA picture
// takes 17 MB) make most of the process's peak. A decoder asks before it
// holds a large picture whole and, when the count has no room left, keeps
// the picture elsewhere (a temporary file read in bands, say): the pixels
// are the same, only where they wait until they are read changes.
//
// Lock-free; any thread may ask and give back.

#ifndef UPM_PICTURE_MEMORY_H
#define UPM_PICTURE_MEMORY_H

#include "OrvanTypes.h"

// Pictures of fewer bytes are held whole without being counted.
inline constexpr u64 kupmPictureCountedFrom = u64(4) << 20;
// The most bytes of counted pictures held whole at once. A picture of more
// is never held whole: held alone, one such picture would still decide the
// process's peak, with the cataloging threads' own memory beside it.
inline constexpr u64 kupmPicturesHeldMost = u64(8) << 20;

// Whether a picture of `bytes` may be held whole in memory: always below
// kupmPictureCountedFrom (and nothing is counted); else when the pictures
// counted so far leave it room, and then its bytes count until
// upmGiveBackPicture.
bool upmMayHoldPicture(u64 bytes);
// REQUIRES: upmMayHoldPicture(bytes) answered true, bytes is at least
// kupmPictureCountedFrom, and the picture is no longer held.
void upmGiveBackPicture(u64 bytes);
// The bytes counted now.
u64 upmPictureBytesHeld();

#endif  // UPM_PICTURE_MEMORY_H
