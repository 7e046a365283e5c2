// The SWF header and tag loop. Each tag's reader sees the movie's bytes
// only up to the tag's declared end (or the end of the data, when the tag
// claims more), so that a damaged tag cannot reach into the next one.
//
// Definitions (shapes, morph shapes, bitmaps, fonts, texts, buttons and
// sprites) go to the root clip's dictionary; placements, removals, labels
// and frame actions to its timeline; exports and init actions to the clip
// and the sprites they name. Sounds, streams, Protect and the debugger and
// metadata tags are skipped, as unknown tags are.

#include "Movie.h"

#include <zlib.h>

#include "ButtonTags.h"
#include "ControlTags.h"
#include "FontTags.h"
#include "JpegBitmap.h"
#include "LosslessBitmap.h"
#include "ReaderValues.h"
#include "ShapeTags.h"
#include "SpriteTag.h"
#include "TagRecord.h"
#include "TextTags.h"
#include "movie/MovieClip.h"

namespace {

enum : int {
  kTagEnd = 0,
  kTagDefineShape = 2,
  kTagDefineBits = 6,
  kTagDefineButton = 7,
  kTagJpegTables = 8,
  kTagSetBackgroundColor = 9,
  kTagDefineFont = 10,
  kTagDefineText = 11,
  kTagDefineFontInfo = 13,
  kTagDefineBitsLossless = 20,
  kTagDefineBitsJpeg2 = 21,
  kTagDefineShape2 = 22,
  kTagDefineShape3 = 32,
  kTagDefineText2 = 33,
  kTagDefineButton2 = 34,
  kTagDefineBitsJpeg3 = 35,
  kTagDefineBitsLossless2 = 36,
  kTagDefineEditText = 37,
  kTagDefineSprite = 39,
  kTagDefineMorphShape = 46,
  kTagDefineFont2 = 48,
  kTagExportAssets = 56,
  kTagDoInitAction = 59,
  kTagDefineFontInfo2 = 62,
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

// The handlers of the movie's tags; every other tag is skipped.
void readTag(_ddReader* reader, int code, void* context) {
  _ddMovieClip* const root = reader->playclip;
  switch (code) {
    case kTagDefineShape:
    case kTagDefineShape2:
    case kTagDefineShape3:
      readDefineShape(reader, code);
      break;
    case kTagDefineMorphShape:
      readDefineMorphShape(reader);
      break;
    case kTagDefineFont:
      readDefineFont(reader);
      break;
    case kTagDefineFont2:
      readDefineFont2(reader);
      break;
    case kTagDefineFontInfo:
      readFontInfo(reader);
      break;
    case kTagDefineFontInfo2:
      readFontInfo2(reader);
      break;
    case kTagDefineText:
    case kTagDefineText2:
      readDefineText(reader, code);
      break;
    case kTagDefineEditText:
      readTextField(reader);
      break;
    case kTagDefineButton:
      readDefineButton(reader);
      break;
    case kTagDefineButton2:
      readDefineButton2(reader);
      break;
    case kTagDefineSprite:
      readDefineSprite(reader);
      break;
    case kTagExportAssets:
      readLibrarySymbol(reader, root);
      break;
    case kTagDoInitAction:
      readInitClipAction(reader, root);
      break;
    case kTagSetBackgroundColor:
      reader->backgroundColor = readRGB(reader);
      break;
    case kTagJpegTables:
      readJpegTables(reader, static_cast<_ddJpegTables*>(context));
      break;
    case kTagDefineBits:
      readDefineBitsJpeg(reader, *static_cast<_ddJpegTables*>(context));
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
      // Frames, placements, removals, labels and frame actions, which a
      // sprite reads too.
      readTimelineTag(reader, root, code);
      break;
  }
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
  _ddTagRecord tag{};
  while (readTagRecord(reader, reader->fileLength, &tag) && tag.code != kTagEnd) {
    readTagBody(reader, tag, readTag, &tables);
  }
  return 0;
}
