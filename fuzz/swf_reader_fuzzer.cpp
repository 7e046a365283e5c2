// Reads arbitrary bytes as an SWF movie with the player's reader: the
// header, a compressed body, the tag loop, the shape, bitmap, font, text
// and button tags, sprites with their inner tag loop, and the tags that
// fill timelines. Every block
// the reader logged must be given back when it is destroyed, and nothing
// may read outside the bytes. The allocator refuses blocks above 64 MiB, as
// a player's may, so that a header's claimed size costs a refusal rather
// than the run's memory.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "format/Movie.h"
#include "format/Reader.h"
#include "player/MemoryIO.h"

namespace {

constexpr unsigned kLargestBlock = 64u << 20;

void* cappedMalloc(unsigned size) { return size <= kLargestBlock ? std::malloc(size) : nullptr; }
void* cappedRealloc(void* p, unsigned size) { return size <= kLargestBlock ? std::realloc(p, size) : nullptr; }
void plainFree(void* p) { std::free(p); }
void quiet(const char*, ...) {}

unsigned loggedBlocks(const _MemoryIO* io) {
  unsigned n = 0;
  for (unsigned i = 0; i < io->nPtrs; ++i) n += io->ptrs[i] != nullptr;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0x7FFFFFFF) return 0;
  _MemoryIO* io = ddNewMemoryIO(cappedMalloc, cappedRealloc, plainFree, quiet, quiet);
  if (io == nullptr) return 0;
  _ddReader* reader = dd_newBufferReader(data, static_cast<int>(size), nullptr, io);
  if (reader != nullptr) {
    readMovie(reader);
    dd_destroyReader(reader);
  }
  if (loggedBlocks(io) != 0) std::abort();
  ddDestroyMemoryIO(io);
  return 0;
}
