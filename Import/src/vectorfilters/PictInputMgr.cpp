// The two input managers of the picture renderer (MacPictPixmap.h): over a
// memory block, where every move is checked against the block, and over a
// data stream, which checks its own reads.

#include <cstring>

#include "IDataStream.h"
#include "MacPictPixmap.h"

namespace {

tPictMemoryInput* memoryOf(void* userData) { return static_cast<tPictMemoryInput*>(userData); }

int memoryRead(void* userData, void* buffer, u32 count) {
  tPictMemoryInput* const input = memoryOf(userData);
  if (count > input->size - input->position) return 0;
  if (count) std::memcpy(buffer, input->data + input->position, count);
  input->position += count;
  return 1;
}

int memorySkip(void* userData, u32 count) {
  tPictMemoryInput* const input = memoryOf(userData);
  if (count > input->size - input->position) return 0;
  input->position += count;
  return 1;
}

int memorySetPos(void* userData, u32 position) {
  tPictMemoryInput* const input = memoryOf(userData);
  if (position > input->size) return 0;
  input->position = position;
  return 1;
}

int memoryMovePos(void* userData, int32 distance) {
  tPictMemoryInput* const input = memoryOf(userData);
  const int64 target = int64(input->position) + distance;
  if (target < 0 || target > int64(input->size)) return 0;
  input->position = u32(target);
  return 1;
}

int memoryGetLength(void* userData, u32* length) {
  *length = memoryOf(userData)->size;
  return 1;
}

int memoryGetPos(void* userData, u32* position) {
  *position = memoryOf(userData)->position;
  return 1;
}

IDataStream* streamOf(void* userData) { return static_cast<IDataStream*>(userData); }

int streamGetLength(void* userData, u32* length) {
  u64 size = 0;
  if (streamOf(userData)->getSize(&size) != 0 || size > 0xFFFFFFFFu) return 0;
  *length = u32(size);
  return 1;
}

int streamGetPos(void* userData, u32* position) {
  u64 at = 0;
  if (streamOf(userData)->getPos(&at) != 0 || at > 0xFFFFFFFFu) return 0;
  *position = u32(at);
  return 1;
}

int streamRead(void* userData, void* buffer, u32 count) {
  return count == 0 || streamOf(userData)->read(buffer, count) == 0;
}

int streamSetPos(void* userData, u32 position) {
  u32 length = 0;
  return streamGetLength(userData, &length) && position <= length && streamOf(userData)->setPos(position) == 0;
}

int streamSkip(void* userData, u32 count) {
  u32 position = 0;
  return streamGetPos(userData, &position) && u64(position) + count <= 0xFFFFFFFFu &&
         streamSetPos(userData, position + count);
}

int streamMovePos(void* userData, int32 distance) {
  u32 position = 0;
  if (!streamGetPos(userData, &position)) return 0;
  const int64 target = int64(position) + distance;
  return target >= 0 && target <= 0xFFFFFFFF && streamSetPos(userData, u32(target));
}

}  // namespace

tInputMgr pictMemoryInputMgr(tPictMemoryInput* input) {
  return {input, memoryRead, memorySkip, memorySetPos, memoryMovePos, memoryGetLength, memoryGetPos};
}

tInputMgr pictStreamInputMgr(IDataStream* stream) {
  return {stream, streamRead, streamSkip, streamSetPos, streamMovePos, streamGetLength, streamGetPos};
}
