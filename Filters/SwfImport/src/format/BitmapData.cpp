// The compressed data and the characters of bitmap tags.

#include "BitmapData.h"

#include <zlib.h>

#include <cstring>

#include "ReaderValues.h"
#include "movie/Character.h"
#include "movie/MovieClip.h"

// Both halves of a bitmap tag's work meet here: compressed data becomes a raw block, and a
// finished image becomes a dictionary character. The capacity limit comes first because mallocFunc
// takes an unsigned, and the cast would shorten anything larger.
unsigned char* inflateBitmapData(_ddReader* reader, uint64_t capacity, unsigned char fill) {
  if (capacity == 0 || capacity > 0xFFFFFFFFu) return nullptr;
  _MemoryIO* io = reader->memoryIO;
  auto* block = static_cast<unsigned char*>(io->mallocFunc(static_cast<unsigned>(capacity)));
  if (block == nullptr) return nullptr;
  std::memset(block, fill, capacity);
  byteAlign(reader);
  const u64 left = reader->bytes.left();
  const u8* data = reader->bytes.readBytes(left);
  // Goes in as the block's capacity, so uncompress stops with an error instead of writing past the
  // end.
  uLongf size = capacity;
  const int err = uncompress(block, &size, data, static_cast<uLong>(left));
  if (err != Z_OK) io->errorFunc("Couldn't uncompress bits! (err: %i)\n", err);
  return block;
}

void defineBitmap(_ddReader* reader, int id, _ddImage* image) {
  if (image == nullptr) return;
  _MemoryIO* io = reader->memoryIO;
  _ddCharacter* character = dd_newBitmapCharacter(image, io);
  // Takes over the image on success; from then on failure destroys the character instead.
  if (character == nullptr) {
    dd_destroyImage(image, io->freeFunc);
  } else if (ddMovieClip_addCharacter(reader->playclip, id, character) != 0) {
    dd_destroyCharacter(character, io);
  }
}
