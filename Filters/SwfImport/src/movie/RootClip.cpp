// The drawable a movie is shown through at a level: the top of its clip
// tree, whose script object is the root every clip's "_root" reaches.

#include <cstdio>

#include "action/ActionMovieClip.h"
#include "display/DrawClip.h"
#include "movie/MovieClip.h"
#include "player/Player.h"

namespace {

// What scripts read to learn which player runs them.
constexpr const char* kPlayerVersion = "MAC 6,0,21,0";

}  // namespace

_ddDrawClip* ddMovieClip_makeRootClip(_ddPlayer* player, _ddMovieClip* clip, int level) {
  _ddDrawClip* root = dd_newDrawClip(player, clip);
  if (root == nullptr) return nullptr;
  _MemoryIO* io = player->memoryIO;
  auto* object = reinterpret_cast<_ddActionMovieClip*>(root->actionObject);
  object->rootClip = object;
  auto* name = static_cast<char*>(io->loggedMalloc(16, io));
  if (name != nullptr) std::snprintf(name, 16, "_level%i", level);
  ddActionMovieClip_setName(object, name);
  _ddActionValue version = dd_newActionValue_string(kPlayerVersion, io);
  ddActionObject_setProperty(nullptr, &object->head, io->loggedStrdup("$version", io), version, player->actionClasses);
  ddActionValue_release(version, io);
  return root;
}
