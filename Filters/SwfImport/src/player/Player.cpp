// The player's services to the script engine that need the movie and its
// display tree, which this player does not hold yet: each reports that it is
// not implemented and answers failure.

#include "player/Player.h"

#include "player/MemoryIO.h"

namespace {

void reportNotImplemented(_ddPlayer* player, const char* what) {
  if (player != nullptr && player->memoryIO != nullptr)
    player->memoryIO->errorFunc("%s: not implemented (0x80000001)", what);
}

}  // namespace

_ddActionObject* ddPlayer_getRootClip(_ddPlayer* player) {
  reportNotImplemented(player, "ddPlayer_getRootClip");
  return nullptr;
}

int ddPlayer_addFrameAction(_ddPlayer* player, _ddAction*, _ddActionObject*) {
  reportNotImplemented(player, "ddPlayer_addFrameAction");
  return -1;
}

int ddPlayer_registerClass(_ddPlayer* player, const char*, _ddActionFunction*) {
  reportNotImplemented(player, "ddPlayer_registerClass");
  return -1;
}
