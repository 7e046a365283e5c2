// Byte-order marks of plain text files (TextEncoding.h).

#include "TextEncoding.h"

#include <algorithm>

#include "CByteReader.h"
#include "IDataStream.h"

namespace {

struct tByteOrderMark {
  tTextEncoding encoding;
  u8 bytes[4];
  u32 length;
};

// In the order they are tried: the UTF-32 LE mark begins with the UTF-16
// LE one.
constexpr tByteOrderMark kMarks[] = {
    {kTextEncodingUTF32LE, {0xFF, 0xFE, 0x00, 0x00}, 4}, {kTextEncodingUTF16BE, {0xFE, 0xFF}, 2},
    {kTextEncodingUTF16LE, {0xFF, 0xFE}, 2},             {kTextEncodingUTF8, {0xEF, 0xBB, 0xBF}, 3},
    {kTextEncodingUTF32BE, {0x00, 0x00, 0xFE, 0xFF}, 4},
};

}  // namespace

u32 textEncodingMarkBytes(tTextEncoding encoding) {
  for (const tByteOrderMark& mark : kMarks)
    if (mark.encoding == encoding) return mark.length;
  return 0;
}

u32 textEncodingUnitBytes(tTextEncoding encoding) {
  switch (encoding) {
    case kTextEncodingUTF16BE:
    case kTextEncodingUTF16LE:
      return 2;
    case kTextEncodingUTF32BE:
    case kTextEncodingUTF32LE:
      return 4;
    default:
      return 1;
  }
}

int getStreamEncoding(IDataStream* stream, tTextEncoding* encoding) {
  *encoding = kTextEncodingNone;
  u64 size = 0;
  if (!stream || stream->getSize(&size) != kcomSuccess) return 0;
  if (size < 2) return 1;
  u8 start[4];
  const u64 length = std::min<u64>(size, sizeof start);
  if (stream->setPos(0) != kcomSuccess || stream->read(start, length) != kcomSuccess) return 0;
  const CByteReader reader(start, length);
  for (const tByteOrderMark& mark : kMarks) {
    if (reader.startsWith(mark.bytes, mark.length)) {
      *encoding = mark.encoding;
      break;
    }
  }
  return 1;
}
