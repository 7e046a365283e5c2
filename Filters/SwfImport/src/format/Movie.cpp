// The SWF header and tag loop. Each tag's reader sees the movie's bytes
// only up to the tag's declared end (or the end of the data, when the tag
// claims more), so that a damaged tag cannot reach into the next one.
//
// Shapes, morph shapes and bitmaps are read into the root clip's
// dictionary and frame actions into its timeline; init actions, whose
// sprites are not read yet, are decoded and let go. The tags of fonts,
// texts, buttons, sprites, placements, labels and exports are still
// skipped as unknown tags are.

#include "Movie.h"

#include <zlib.h>

#include "JpegBitmap.h"
#include "LosslessBitmap.h"
#include "action/Action.h"
#include "action/ActionReader.h"
#include "ReaderValues.h"
#include "ShapeTags.h"
#include "movie/Character.h"
#include "movie/MovieClip.h"
#include "movie/Timeline.h"

namespace {

enum : int {
  kTagEnd = 0,
  kTagShowFrame = 1,
  kTagDefineShape = 2,
  kTagDefineBits = 6,
  kTagJpegTables = 8,
  kTagSetBackgroundColor = 9,
  kTagDoAction = 12,
  kTagDefineBitsLossless = 20,
  kTagDefineBitsJpeg2 = 21,
  kTagDefineShape2 = 22,
  kTagDefineShape3 = 32,
  kTagDefineBitsJpeg3 = 35,
  kTagDefineBitsLossless2 = 36,
  kTagDefineMorphShape = 46,
  kTagDoInitAction = 59,
};

// Inflates what follows the header into a logged block of the header's
// file length, which becomes the reader's bytes; false when it cannot be
// allocated or zlib fails.
bool inflateBody(_ddReader* reader, uint32_t fileLength) {
  _MemoryIO* io = reader->memoryIO;
  if (fileLength == 0) return false;
  auto* body = static_cast<unsigned char*>(io->loggedMalloc(fileLength, io));
  if (body == nullptr) return false;
  const u64 left = reader->bytes.left();
  const u8* input = reader->bytes.readBytes(left);
  uLongf size = fileLength;
  if (input == nullptr || uncompress(body, &size, input, static_cast<uLong>(left)) != Z_OK) {
    io->loggedFree(body, io);
    return false;
  }
  io->loggedFree(reader->data, io);
  reader->data = body;
  ddReader_setBuffer(reader, body, static_cast<uint32_t>(size));
  reader->fileLength = static_cast<uint32_t>(size);
  return true;
}

// The rest of the tag as one action block.
_ddAction* readTagAction(_ddReader* reader) {
  return readAction(reader, static_cast<int64_t>(reader->bytes.left()));
}

// A frame's actions go to the frame being read of the root clip's
// timeline, which the player runs as it steps; with no frame to hold them
// they are let go.
void keepFrameAction(_ddReader* reader, _ddAction* action) {
  _ddTimeline* const timeline = reader->playclip != nullptr ? reader->playclip->timeline : nullptr;
  if (action != nullptr && timeline != nullptr && timeline->nFrames > 0) {
    ddTimeline_addAction(timeline, action);
    return;
  }
  dd_destroyAction(action, reader->memoryIO);
}

// The handlers of the tags read here; every other tag is skipped.
void readTag(_ddReader* reader, int code, _ddJpegTables* tables) {
  switch (code) {
    case kTagShowFrame:
      ddMovieClip_nextFrame(reader->playclip);
      break;
    case kTagDefineShape:
    case kTagDefineShape2:
    case kTagDefineShape3:
      readDefineShape(reader, code);
      break;
    case kTagDefineMorphShape:
      readDefineMorphShape(reader);
      break;
    case kTagDoAction:
      keepFrameAction(reader, readTagAction(reader));
      break;
    case kTagDoInitAction:
      readUInt16(reader);  // the sprite the actions initialise
      dd_destroyAction(readTagAction(reader), reader->memoryIO);
      break;
    case kTagSetBackgroundColor:
      reader->backgroundColor = readRGB(reader);
      break;
    case kTagJpegTables:
      readJpegTables(reader, tables);
      break;
    case kTagDefineBits:
      readDefineBitsJpeg(reader, *tables);
      break;
    case kTagDefineBitsJpeg2:
      readDefineBitsJpeg2(reader);
      break;
    case kTagDefineBitsJpeg3:
      readDefineBitsJpeg3(reader);
      break;
    case kTagDefineBitsLossless:
      readDefineBitsLossless(reader, 1);
      break;
    case kTagDefineBitsLossless2:
      readDefineBitsLossless(reader, 2);
      break;
    default:
      break;
  }
}

// One tag; false at the end of the movie.
bool readNextTag(_ddReader* reader, _ddJpegTables* tables) {
  const uint32_t header = readUInt16(reader);
  const int code = static_cast<int>(header >> 6);
  uint64_t length = header & 0x3F;
  if (length == 0x3F) length = readUInt32(reader);
  const uint64_t start = ddReader_getOffset(reader);
  if (code == kTagEnd || reader->bytes.failed() || start >= reader->fileLength || length >= 0x80000000u) {
    return false;
  }
  const uint64_t end = start + length;
  const CByteReader movie = reader->bytes;
  const u64 bodyEnd = end < movie.size() ? end : movie.size();
  // The tag's reader sees the movie's bytes cut at the tag's end, at the
  // same offsets.
  reader->bytes = CByteReader(movie.current() - start, bodyEnd);
  reader->bytes.seek(start);
  readTag(reader, code, tables);
  reader->bytes = movie;
  ddReader_setOffset(reader, end);
  return true;
}

}  // namespace

int readMovie(_ddReader* reader) {
  const int signature = readUInt8(reader);
  const bool compressed = signature == 'C';
  if ((signature != 'F' && !compressed) || readUInt8(reader) != 'W' || readUInt8(reader) != 'S') return -1;
  reader->version = readUInt8(reader);
  const uint32_t fileLength = readUInt32(reader);
  if (reader->bytes.failed()) return -1;
  if (compressed) {
    if (!inflateBody(reader, fileLength)) return -1;
  } else {
    reader->fileLength = fileLength;
  }
  ddMovieClip_setBytesTotal(reader->playclip, static_cast<int>(reader->fileLength));

  reader->frameBounds = readRect(reader);
  ddMovieClip_setWidth(reader->playclip, ddRect_getWidth(reader->frameBounds));
  ddMovieClip_setHeight(reader->playclip, ddRect_getHeight(reader->frameBounds));
  const int rateFraction = readUInt8(reader);
  reader->frameRate = static_cast<float>(readUInt8(reader)) + static_cast<float>(rateFraction) / 256.0f;
  reader->frameCount = readUInt16(reader);
  ddMovieClip_setFrameCount(reader->playclip, reader->frameCount);

  _ddJpegTables tables{};
  while (readNextTag(reader, &tables)) {
  }
  return 0;
}
