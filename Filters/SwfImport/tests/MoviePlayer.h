// A player over a movie's bytes and the C allocator for the player's
// tests, destroyed by its holder.
#pragma once

#include <memory>

#include "SwfBytes.h"
#include "player/Player.h"

struct MoviePlayerDeleter {
  void operator()(_ddPlayer* player) const { dd_destroyPlayer(player); }
};
using MoviePlayer = std::unique_ptr<_ddPlayer, MoviePlayerDeleter>;

// A player of `movie`, which must outlive it, with the movie read; errors
// and warnings go nowhere. Null when it cannot be made or the movie read.
MoviePlayer playerOf(const Bytes& movie);
// The same player drawing into `image` (which must outlive it; null: none)
// and stepped `frames` times.
MoviePlayer playerAfter(const Bytes& movie, _ddImage* image, int frames);
