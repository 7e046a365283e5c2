// Timeline and clip tags. Placements always change the clip's last frame,
// which is the frame being read: frames are added by ShowFrame.

#include "ControlTags.h"

#include <algorithm>

#include "ReaderValues.h"
#include "action/Action.h"
#include "action/ActionReader.h"
#include "movie/MovieClip.h"
#include "movie/Timeline.h"

namespace {

// The tag codes that readTimelineTag handles; any other code is left to its caller, with the
// reader not moved.
enum : int {
  kTagShowFrame = 1,
  kTagPlaceObject = 4,
  kTagRemoveObject = 5,
  kTagDoAction = 12,
  kTagPlaceObject2 = 26,
  kTagRemoveObject2 = 28,
  kTagFrameLabel = 43,
};

// Each bit of PlaceObject2's flag byte says that one optional field is present. 0x06, for example,
// means a character ID followed by a matrix.
enum : uint32_t {
  kPlaceCharacter = 0x02,
  kPlaceMatrix = 0x04,
  kPlaceCXform = 0x08,
  kPlaceRatio = 0x10,
  kPlaceName = 0x20,
  kPlaceClipDepth = 0x40,
  kPlaceClipActions = 0x80,
};

// From version 6 a key-press event's record holds its key code before the
// actions, counted in the record's length.
constexpr uint32_t kEventKeyPress = 0x00020000;

_ddCharacter* entry(const _ddMovieClip* clip, int id) { return ddMovieClip_getCharacter(clip, id); }

// One clip action record's block, decoded once for each of the nine events
// it names. False at the record that ends the list.
bool readClipActionRecord(_ddReader* reader, _ddTimeline* timeline, _ddTimelineItem* item, bool wideEvents) {
  // The field is 32 bits wide from version 6 and 16 bits before. Zero ends the list, and a failed
  // read ends it too, so a truncated tag cannot keep the loop going.
  const uint32_t events = wideEvents ? readUInt32(reader) : readUInt16(reader);
  if (events == 0 || reader->bytes.failed()) return false;
  uint64_t length = readUInt32(reader);
  // The key code is one of the counted bytes: a length of 10 leaves 9 for the actions. The test
  // for a length above 0 keeps the unsigned count from wrapping.
  if (wideEvents && (events & kEventKeyPress) != 0 && length > 0) {
    readUInt8(reader);
    --length;
  }
  // A record that claims 500 bytes with 40 left is cut to 40, so the block stays within the tag.
  length = std::min<uint64_t>(length, reader->bytes.left());
  const unsigned char* data = reader->bytes.current();
  for (int event = 0; event < ddTimelineEventCount && length > 0; ++event) {
    // Bit n stands for event n: 0x05 decodes the same bytes twice, for events 0 and 2. Each event
    // needs its own _ddAction because each is linked into a separate chain.
    if ((events & (1u << event)) == 0) continue;
    if (_ddAction* action = readActionBlock(reader, data, length); action != nullptr) {
      ddTimeline_addEventAction(timeline, item, event, action);
    }
  }
  // Once per record, however many events it named, so that the next record starts right after this
  // one's actions.
  skipBytes(reader, length);
  return true;
}

void readClipActions(_ddReader* reader, _ddTimeline* timeline, _ddTimelineItem* item) {
  const bool wideEvents = reader->version >= 6;
  // These leading fields are read only to move past them, since each record names its own events.
  // The mask has the same width as the records' event fields; reading the wrong width would
  // misplace every record after it.
  readUInt16(reader);  // reserved
  if (wideEvents) {
    readUInt32(reader);  // every event the records name
  } else {
    readUInt16(reader);
  }
  while (readClipActionRecord(reader, timeline, item, wideEvents)) {
  }
}

}  // namespace

// True means that the code belongs to a timeline tag, not that its body could be applied: a null
// clip still gives true for the placing and removing tags.
bool readTimelineTag(_ddReader* reader, _ddMovieClip* clip, int code) {
  switch (code) {
    case kTagShowFrame:
      ddMovieClip_nextFrame(clip);
      return true;
    case kTagPlaceObject:
      readPlaceObject(reader, clip);
      return true;
    case kTagRemoveObject:
      readRemoveObject(reader, clip);
      return true;
    case kTagDoAction:
      readClipAction(reader, clip);
      return true;
    case kTagPlaceObject2:
      readPlaceObject2(reader, clip);
      return true;
    case kTagRemoveObject2:
      readRemoveObject2(reader, clip);
      return true;
    case kTagFrameLabel:
      readFrameLabel(reader, clip);
      return true;
    default:
      return false;
  }
}

void readPlaceObject(_ddReader* reader, _ddMovieClip* clip) {
  if (clip == nullptr) return;
  const int id = readUInt16(reader);
  const int depth = readUInt16(reader);
  const _ddMatrix matrix = readMatrix(reader);
  // The colour transform is optional and has no flag of its own; bytes left after the matrix are
  // the only sign of it.
  const _ddCXform cxform = reader->bytes.left() > 0 ? readCXform(reader, false) : ddEmptyCXform;
  ddTimeline_placeCharacter(clip->timeline, entry(clip, id), depth, matrix, cxform, 0, -1);
}

void readPlaceObject2(_ddReader* reader, _ddMovieClip* clip) {
  if (clip == nullptr) return;
  const uint32_t flags = readUInt8(reader);
  const int depth = readUInt16(reader);
  _ddTimeline* timeline = clip->timeline;
  _ddTimelineItem* item = ddTimeline_findItem(timeline, depth);
  // An item already found at this depth is edited in place, so fields whose flag is clear keep
  // their values. A new one starts at the last frame: index 4 when the timeline has 5 frames.
  if (item == nullptr) item = ddTimeline_addItem(timeline, depth, timeline->nFrames - 1);
  if (item == nullptr) return;
  // The fields have no markers in the data, so these tests must stay in the order in which the tag
  // stores them; swapping two would read one field's bytes as another's.
  if ((flags & kPlaceCharacter) != 0) item->character = entry(clip, readUInt16(reader));
  if ((flags & kPlaceMatrix) != 0) item->matrix = readMatrix(reader);
  if ((flags & kPlaceCXform) != 0) item->cxform = readCXform(reader, true);
  if ((flags & kPlaceRatio) != 0) item->ratio = readUInt16(reader);
  if ((flags & kPlaceName) != 0) {
    if (char* name = readString(reader); name != nullptr) {
      // The old name is released only once the new one has been read, so a failed readString
      // leaves the item's name as it was.
      reader->memoryIO->loggedFree(item->name, reader->memoryIO);
      item->name = name;
    }
  }
  if ((flags & kPlaceClipDepth) != 0) item->clipDepth = readUInt16(reader);
  if ((flags & kPlaceClipActions) != 0) readClipActions(reader, timeline, item);
}

void readRemoveObject(_ddReader* reader, _ddMovieClip* clip) {
  if (clip == nullptr) return;
  const int id = readUInt16(reader);
  const int depth = readUInt16(reader);
  ddTimeline_removeCharacter(clip->timeline, entry(clip, id), depth);
}

void readRemoveObject2(_ddReader* reader, _ddMovieClip* clip) {
  if (clip == nullptr) return;
  // Unlike RemoveObject, this tag carries no character ID: the depth alone picks the item.
  ddTimeline_removeItem(clip->timeline, readUInt16(reader));
}

void readFrameLabel(_ddReader* reader, _ddMovieClip* clip) {
  if (clip == nullptr) return;
  char* name = readString(reader);
  if (name == nullptr) return;
  ddMovieClip_addFrameLabel(clip, name);
  // The string from readString belongs to this function, which frees it once the label has been
  // added.
  reader->memoryIO->loggedFree(name, reader->memoryIO);
}

void readClipAction(_ddReader* reader, _ddMovieClip* clip) {
  if (clip == nullptr) return;
  ddTimeline_addAction(clip->timeline, readAction(reader, static_cast<int64_t>(reader->bytes.left())));
}

void readLibrarySymbol(_ddReader* reader, _ddMovieClip* clip) {
  if (clip == nullptr) return;
  const int count = readUInt16(reader);
  // The declared count is only an upper limit: a count of 100 over three stored pairs stops when
  // the bytes run out.
  for (int i = 0; i < count && !reader->bytes.atEnd(); ++i) {
    const int id = readUInt16(reader);
    char* name = readString(reader);
    if (name == nullptr) return;
    ddMovieClip_addLibrarySymbol(clip, id, name);
    reader->memoryIO->loggedFree(name, reader->memoryIO);
  }
}

void readInitClipAction(_ddReader* reader, _ddMovieClip* clip) {
  if (clip == nullptr) return;
  _ddCharacter* sprite = entry(clip, readUInt16(reader));
  // The type must be checked before the cast below, which is valid only for a character that heads
  // a _ddMovieClip. Checking before readAction also means that no action block is left over on
  // this return.
  if (sprite == nullptr || sprite->type != ddCharacterMovieClip) return;
  _ddAction* action = readAction(reader, static_cast<int64_t>(reader->bytes.left()));
  if (action != nullptr) ddMovieClip_addInitAction(reinterpret_cast<_ddMovieClip*>(sprite), action);
}

char* readPassword(_ddReader* reader) {
  readUInt16(reader);  // reserved
  return readString(reader);
}
