// Reading a whole SWF movie: the file header (signature, version, file
// length), the zlib-compressed body of a compressed movie, the frame
// rectangle, rate and count, and the tag loop, which hands each tag to its
// reader and then moves to the tag's declared end whatever the reader
// consumed.
#pragma once

#include "Reader.h"

// 0 when the movie was read to its End tag, its bound or the end of its
// data; -1 when the signature is neither "FWS" nor "CWS" or a compressed
// body cannot be inflated.
int readMovie(_ddReader* reader);
