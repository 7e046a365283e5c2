// The SWF reader's record and its sources. Files and callers' streams are
// loaded into one logged block grown as they deliver, so that every source
// is read alike, through the bounded reader over memory.

#include "Reader.h"

#include <cstring>
#include <new>

#include "movie/Character.h"
#include "movie/MovieClip.h"

namespace {

// Builds the reader record and puts a movie's bytes behind its bounded reader. The file and
// callback constructors make an empty record, let loadBytes pull the source into one block through
// a small read function, and pass through loadedOrNull, which tears the record down when loading
// failed; the buffer constructor points at the caller's bytes instead. Offset moves and narrowing
// then work on that same bounded reader, and whatever changes the position also empties the bit
// buffer, since its bits belong to the old place.
constexpr uint32_t kLoadStep = 65536;

_ddReader* newReader(_ddActionClasses* classes, _MemoryIO* memoryIO) {
  if (memoryIO == nullptr) return nullptr;
  void* block = memoryIO->loggedMalloc(sizeof(_ddReader), memoryIO);
  if (block == nullptr) return nullptr;
  // The empty braces zero every plain field. loadBytes relies on a null data for its first
  // realloc, and dd_destroyReader on a zero pool count.
  auto* reader = new (block) _ddReader{};
  reader->classes = classes;
  reader->memoryIO = memoryIO;
  reader->playclip = dd_newMovieClip(nullptr, memoryIO);
  return reader;
}

// Loads what read delivers, a step at a time, into a logged block that
// becomes the reader's bytes; at most limit bytes (0: no limit). False when
// memory runs out or the movie would not fit 32 bits.
template <class Read>
bool loadBytes(_ddReader* reader, uint32_t limit, Read read) {
  // Each round fills the free part of the block and grows it only when full. With a limit of
  // 100000 the first round asks for 65536 bytes and, if all arrive, the second for 34464; the
  // third wants 0 and ends the loop.
  _MemoryIO* io = reader->memoryIO;
  uint32_t size = 0;
  uint32_t capacity = 0;
  for (;;) {
    if (size == capacity) {
      // Checked before adding, because capacity + kLoadStep would otherwise wrap to a small
      // number.
      if (capacity > 0xFFFFFFFFu - kLoadStep) return false;
      auto* grown = static_cast<unsigned char*>(io->loggedRealloc(reader->data, capacity + kLoadStep, io));
      if (grown == nullptr) return false;
      // Stored at once, so that a later failure leaves the block where dd_destroyReader finds it.
      reader->data = grown;
      capacity += kLoadStep;
    }
    uint32_t want = capacity - size;
    if (limit != 0 && limit - size < want) want = limit - size;
    if (want == 0) break;
    const int got = read(reader->data + size, want);
    if (got <= 0) break;
    // A read function that claims more than it was asked for counts as want, which keeps size
    // within capacity and limit.
    size += static_cast<uint32_t>(got) < want ? static_cast<uint32_t>(got) : want;
  }
  ddReader_setBuffer(reader, reader->data, size);
  return true;
}

_ddReader* loadedOrNull(_ddReader* reader, bool loaded) {
  if (loaded) return reader;
  dd_destroyReader(reader);
  return nullptr;
}

}  // namespace

_ddReader* dd_newBufferReader(const unsigned char* buffer, int length, _ddActionClasses* classes, _MemoryIO* memoryIO) {
  _ddReader* reader = newReader(classes, memoryIO);
  if (reader != nullptr) ddReader_setBuffer(reader, buffer, length > 0 ? static_cast<uint32_t>(length) : 0);
  return reader;
}

_ddReader* dd_newFileReader(FILE* file, _ddActionClasses* classes, _MemoryIO* memoryIO) {
  if (file == nullptr) return nullptr;
  _ddReader* reader = newReader(classes, memoryIO);
  if (reader == nullptr) return nullptr;
  const bool loaded = loadBytes(
      reader, 0, [file](unsigned char* into, uint32_t n) { return static_cast<int>(std::fread(into, 1, n, file)); });
  // fread answers a short count both at the end and on an error, so ferror decides whether the
  // bytes are kept. The file stays open for the caller.
  return loadedOrNull(reader, loaded && !std::ferror(file));
}

_ddReader* dd_newCallbackReader(void* handle, int length, ddReaderReadFunc read, ddReaderSetOffsetFunc setOffset,
                                ddReaderIsEOFFunc isEOF, _ddActionClasses* classes, _MemoryIO* memoryIO) {
  if (read == nullptr || setOffset == nullptr || isEOF == nullptr) return nullptr;
  _ddReader* reader = newReader(classes, memoryIO);
  if (reader == nullptr) return nullptr;
  setOffset(handle, 0);
  // A length of zero or less becomes 0, loadBytes' sign for no limit. A stream that ends before a
  // positive length still loads, with the bytes it gave.
  const uint32_t limit = length > 0 ? static_cast<uint32_t>(length) : 0;
  const bool loaded = loadBytes(reader, limit, [&](unsigned char* into, uint32_t n) {
    if (isEOF(handle)) return 0;
    const int chunk = n > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(n);
    return read(handle, into, chunk);
  });
  return loadedOrNull(reader, loaded);
}

void ddReader_setBuffer(_ddReader* reader, const unsigned char* buffer, uint32_t length) {
  reader->bytes = buffer != nullptr ? CByteReader(buffer, u64(length)) : CByteReader();
  reader->bitBuffer = 0;
  reader->bitCount = 0;
}

// Counts whole bytes taken, so a byte that readBits has only partly used is already behind this
// offset.
uint64_t ddReader_getOffset(const _ddReader* reader) { return reader->bytes.offset(); }

void ddReader_setOffset(_ddReader* reader, uint64_t offset) {
  const u64 size = reader->bytes.size();
  reader->bytes.seek(offset < size ? offset : size);
  reader->bitBuffer = 0;
  reader->bitCount = 0;
}

CByteReader ddReader_narrow(_ddReader* reader, uint64_t start, uint64_t end) {
  // current() less offset() is the start of the bytes, so offsets mean the same before and after
  // the cut and nothing is copied. With 1000 bytes, an end of 1200 cuts at 1000. Narrowing again
  // inside a tag can only shrink the range further.
  const CByteReader outer = reader->bytes;
  const u64 cut = end < outer.size() ? end : outer.size();
  reader->bytes = CByteReader(outer.current() - outer.offset(), cut);
  ddReader_setOffset(reader, start);
  return outer;
}

bool ddReader_isEOF(const _ddReader* reader) { return reader->bytes.atEnd(); }

float ddReader_getFrameRate(const _ddReader* reader) { return reader->frameRate; }

_ddMovieClip* ddReader_getPlayclip(const _ddReader* reader) { return reader->playclip; }

uint32_t ddReader_getBackgroundColor(const _ddReader* reader) { return reader->backgroundColor; }

int ddReader_addDictionary(_ddReader* reader, char** strings, int count) {
  _MemoryIO* io = reader->memoryIO;
  // The table grows by one entry per call. The reader's fields change only after the realloc
  // succeeded, so on -1 its pools and their count are as before.
  const auto bytes = static_cast<unsigned>((reader->nDictionaries + 1) * sizeof(_ddReaderDictionary));
  auto* grown = static_cast<_ddReaderDictionary*>(io->loggedRealloc(reader->dictionaries, bytes, io));
  if (grown == nullptr) return -1;
  grown[reader->nDictionaries] = {strings, count};
  reader->dictionaries = grown;
  ++reader->nDictionaries;
  return 0;
}

void dd_destroyReader(_ddReader* reader) {
  if (reader == nullptr) return;
  // Fetched first, as the reader that holds it is itself freed last. Each pool gives up its
  // strings before the array that points to them.
  _MemoryIO* io = reader->memoryIO;
  dd_destroyMovieClip(reader->playclip, io);
  for (int i = 0; i < reader->nDictionaries; ++i) {
    const _ddReaderDictionary& pool = reader->dictionaries[i];
    for (int s = 0; s < pool.count; ++s) io->loggedFree(pool.strings[s], io);
    io->loggedFree(pool.strings, io);
  }
  io->loggedFree(reader->dictionaries, io);
  io->loggedFree(reader->data, io);
  io->loggedFree(reader, io);
}
