// The sprite tag: an inner tag loop over the sprite's body, through the
// same tag records as the movie's loop.

#include "SpriteTag.h"

#include "ControlTags.h"
#include "ReaderValues.h"
#include "TagRecord.h"
#include "movie/MovieClip.h"

namespace {

void readSpriteTag(_ddReader* reader, int code, void* sprite) {
  readTimelineTag(reader, static_cast<_ddMovieClip*>(sprite), code);
}

}  // namespace

void readDefineSprite(_ddReader* reader) {
  _ddMovieClip* owner = reader->playclip;
  if (owner == nullptr) return;
  const int id = readUInt16(reader);
  const int frames = readUInt16(reader);
  _ddMovieClip* sprite = dd_newMovieClip(ddMovieClip_getCharList(owner), reader->memoryIO);
  if (sprite == nullptr) return;
  ddMovieClip_setFrameCount(sprite, frames);
  _ddTagRecord tag{};
  while (readTagRecord(reader, reader->bytes.size(), &tag)) readTagBody(reader, tag, readSpriteTag, sprite);
  keepCharacter(reader, id, &sprite->parent);
}
