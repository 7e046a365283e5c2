// Moving packs through data streams (CPackUtils.h).

#include "CPackUtils.h"

#include "IDataStream.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "upkPack.h"

int CPackUtils::writePackToDataStream(unsigned char** pack, IDataStream* stream) {
  if (!upkSwap(pack, 0)) return 0;
  bool written;
  {
    CommHdlLock lock(pack);
    const u32 size = ommGetHdlSize(pack);
    written =
        stream->setSize(size) == 0 && stream->setPos(0) == 0 && stream->write(*pack, size) == 0 && stream->flush() == 0;
  }
  return upkSwap(pack, 1) && written;
}

int CPackUtils::readPackFromDataStream(IDataStream* stream, unsigned char*** out) {
  *out = nullptr;
  u64 size = 0;
  if (stream->getSize(&size) != 0) return 0;
  if (size == 0 || size >= 0xFFFFFFFFu) return uerNoError(1003);
  unsigned char** pack = nullptr;
  if (!ommNewHdl(u32(size), 0, &pack)) return 0;
  bool read;
  {
    CommHdlLock lock(pack);
    read = stream->setPos(0) == 0 && stream->read(*pack, size) == 0;
  }
  if (!read || !upkSwap(pack, 1)) {
    ommDisposeHdl(pack);
    return 0;
  }
  *out = pack;
  return 1;
}
