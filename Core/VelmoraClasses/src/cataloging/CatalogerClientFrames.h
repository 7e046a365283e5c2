// The worker's frames that carry a pack.

#ifndef CATALOGER_CLIENT_FRAMES_H
#define CATALOGER_CLIENT_FRAMES_H

#include "CCatalogerChannel.h"
#include "IPack.h"

// Sends `command` with the memory image of `pack` as its payload; whether
// it went out.
inline int sendPack(CCatalogerChannel& channel, u32 command, IPack* pack) {
  unsigned size = 0;
  const unsigned char* image = nullptr;
  if (comFailed(pack->getSize(&size)) || comFailed(pack->getPtr(&image))) return 0;
  const int sent = channel.sendCmd(command, size, image, 0);
  pack->releasePtr();
  return sent;
}

#endif  // CATALOGER_CLIENT_FRAMES_H
