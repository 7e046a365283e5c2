// The whole of a stream of a compound file as bytes, for the readers that
// parse their streams in memory through the bounded reader.

#ifndef STREAM_BYTES_H
#define STREAM_BYTES_H

#include <vector>

#include "OrvanTypes.h"

class IDataStream;

// Read from position 0; false when the stream cannot be read, holds more
// than 2 GiB or does not fit memory (error 1000).
bool readStreamBytes(IDataStream* stream, std::vector<u8>* bytes);

#endif  // STREAM_BYTES_H
