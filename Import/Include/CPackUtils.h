// Moving packs through data streams (IDataStream.h). A stream written here
// holds exactly one pack, in the big-endian external form, and nothing else:
// the reader takes the stream's whole size as the pack's size and assumes
// the external form.

#ifndef C_PACK_UTILS_H
#define C_PACK_UTILS_H

#include "OrvanTypes.h"

class IDataStream;

class CPackUtils {
 public:
  CPackUtils() = delete;

  // Converts the pack to the external form, sizes the stream to it, writes it
  // from position 0, flushes the stream and converts the pack back, so that
  // the pack ends as it was. Returns 1 when the conversions and all stream
  // calls succeeded. A pack that cannot be converted (upkSwap) is not written.
  static int writePackToDataStream(unsigned char** pack, IDataStream* stream);

  // Reads the whole stream (at least 1 byte, less than 0xFFFFFFFF) into a new
  // pack and converts it to host order. On failure *out is null and the
  // result 0 (error 1003 for a size out of range).
  static int readPackFromDataStream(IDataStream* stream, unsigned char*** out);
};

#endif  // C_PACK_UTILS_H
