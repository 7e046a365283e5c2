// The tests' player over a movie's bytes (MoviePlayer.h).

#include "MoviePlayer.h"

#include <cstdlib>

// Named, so that the unity batches keep these names apart from those of
// the test files beside this one.
namespace movie_player {

void* playerMalloc(unsigned size) { return std::malloc(size); }
void* playerRealloc(void* p, unsigned size) { return std::realloc(p, size); }
void playerFree(void* p) { std::free(p); }
void ignoreMessage(const char*, ...) {}

}  // namespace movie_player

using namespace movie_player;

MoviePlayer playerOf(const Bytes& movie) {
  MoviePlayer player(dd_newPlayer_Buffer(movie.data(), static_cast<int>(movie.size()), nullptr, playerMalloc,
                                         playerRealloc, playerFree, ignoreMessage, ignoreMessage));
  if (player != nullptr && ddPlayer_readMovie(player.get()) != 0) player.reset();
  return player;
}

MoviePlayer playerAfter(const Bytes& movie, _ddImage* image, int frames) {
  MoviePlayer player = playerOf(movie);
  if (player == nullptr) return player;
  if (image != nullptr) ddPlayer_setImage(player.get(), image);
  for (int frame = 0; frame < frames; ++frame) ddPlayer_step(player.get());
  return player;
}
