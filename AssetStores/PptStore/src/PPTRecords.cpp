// The record readers of binary PowerPoint documents (PPTRecords.h). Each
// record's bytes are read from the stream into a buffer and decoded there
// by the bounded reader.

#include "PPTRecords.h"

#include <new>

#include "CByteReader.h"

namespace {

// The header of an atom of `type` whose body holds at least `size` bytes,
// and those first bytes into `body`. A longer body is not read on; the
// stream then stands inside it.
int readFixedAtom(IDataStream* stream, unsigned short type, unsigned size, std::vector<unsigned char>* body) {
  tPPT_RecordHeader header;
  // The checks run left to right, so the body is read only once the header proves to be the
  // expected atom and long enough; on a mismatch the stream stays just past the header.
  return readRecordHeader(stream, &header) && !header.isContainer() && header.type == type && header.length >= size &&
         readRecordBytes(stream, size, body);
}

}  // namespace

// Checks `count` against the rest of the stream before allocating, so a damaged length field
// cannot demand a huge buffer. In that case neither `bytes` nor the stream position changes; on
// success `bytes` holds exactly `count` bytes, replacing what it held.
int readRecordBytes(IDataStream* stream, u64 count, std::vector<unsigned char>* bytes) {
  if (count > bytesLeftIn(stream)) return 0;
  try {
    bytes->assign(size_t(count), 0);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return count == 0 || stream->read(bytes->data(), count) == kcomSuccess;
}

// Answers 0 at the end of the stream and also when size or position cannot be had, so a caller
// cannot tell these apart. The test for a position past the end keeps the unsigned subtraction
// from wrapping round.
u64 bytesLeftIn(IDataStream* stream) {
  u64 size = 0, position = 0;
  if (stream->getSize(&size) != kcomSuccess || stream->getPos(&position) != kcomSuccess || position > size) return 0;
  return size - position;
}

int readRecordHeader(IDataStream* stream, tPPT_RecordHeader* header) {
  u8 bytes[tPPT_RecordHeader::kSize];
  if (stream->read(bytes, sizeof bytes) != kcomSuccess) return 0;
  CByteReader reader(bytes, u64(sizeof bytes));
  header->versionAndInstance = reader.readLE16();
  header->type = reader.readLE16();
  header->length = reader.readLE32();
  return 1;
}

int readCurrentUserAtom(IDataStream* stream, tPPT_CurrentUserAtom* atom) {
  std::vector<unsigned char> body;
  // The 18 bytes are the fields decoded below: three of 4 bytes, two of 2 and two of 1.
  if (!readFixedAtom(stream, kPPTCurrentUserAtom, 18, &body)) return 0;
  CByteReader reader(body.data(), u64(body.size()));
  atom->size = reader.readLE32();
  atom->headerToken = reader.readLE32();
  atom->currentEditOffset = reader.readLE32();
  atom->userNameLength = reader.readLE16();
  atom->documentFileVersion = reader.readLE16();
  atom->majorVersion = reader.readU8();
  atom->minorVersion = reader.readU8();
  // The fields are filled in even when the token does not match, so they count only if the answer
  // is 1.
  return atom->headerToken == kPPTCurrentUserToken;
}

int readUserEditAtom(IDataStream* stream, tPPT_UserEditAtom* atom) {
  std::vector<unsigned char> body;
  if (!readFixedAtom(stream, kPPTUserEditAtom, 26, &body)) return 0;
  CByteReader reader(body.data(), u64(body.size()));
  atom->lastSlideIdRef = reader.readLE32();
  atom->version = reader.readLE16();
  atom->minorVersion = reader.readU8();
  atom->majorVersion = reader.readU8();
  atom->previousEditOffset = reader.readLE32();
  atom->persistDirectoryOffset = reader.readLE32();
  atom->documentPersistIdRef = reader.readLE32();
  atom->persistIdSeed = reader.readLE32();
  atom->lastView = reader.readLE16();
  return 1;
}

int readDirectoryBlock(IDataStream* stream, std::vector<unsigned char>* block) {
  tPPT_RecordHeader header;
  if (!readRecordHeader(stream, &header) || header.isContainer() || header.type != kPPTPersistDirectoryAtom) return 0;
  if (readRecordBytes(stream, header.length, block)) return 1;
  // A read that fails after the buffer was sized would leave zeros that look like directory data.
  block->clear();
  return 0;
}

// Unlike the readers above, this one expects the header to be consumed already and the stream to
// stand at the atom's body.
int readSlidePersistAtom(IDataStream* stream, tPPT_SlidePersistAtom* atom) {
  std::vector<unsigned char> body;
  if (!readRecordBytes(stream, tPPT_SlidePersistAtom::kSize, &body)) return 0;
  CByteReader reader(body.data(), u64(body.size()));
  atom->persistIdRef = reader.readLE32();
  atom->flags = reader.readLE32();
  atom->numberOfTexts = reader.readLE32();
  atom->slideId = reader.readLE32();
  atom->reserved = reader.readLE32();
  return 1;
}

int readSlideAtom(IDataStream* stream, tPPT_SlideAtom* atom) {
  std::vector<unsigned char> body;
  if (!readRecordBytes(stream, tPPT_SlideAtom::kSize, &body)) return 0;
  CByteReader reader(body.data(), u64(body.size()));
  atom->geometry = reader.readLE32();
  reader.copyBytes(atom->placeholders, sizeof atom->placeholders);
  // Listing the pictures of one slide compares this value with `slideId` of the atoms in the
  // master list to find the slide's master.
  atom->masterIdRef = reader.readLE32();
  atom->notesIdRef = reader.readLE32();
  atom->flags = reader.readLE16();
  atom->unused = reader.readLE16();
  return 1;
}

// Accepts 0, 1 and 4 to 8.
bool isPartOfSlideText(unsigned textType) { return textType <= 8 && textType != 2 && textType != 3; }

bool isPartOfSlideNotes(int textType) { return textType == kPPTTextTypeNotes; }

int readUnicodeStringFromStream(IDataStream* stream, unsigned byteCount, CXString* out) {
  *out = "";
  if (byteCount == 0) return 1;
  // One byte cannot hold a 16-bit unit; it is skipped so that the stream still ends up past the
  // string.
  if (byteCount == 1) return stream->movePos(1) == kcomSuccess;
  std::vector<unsigned char> bytes;
  if (!readRecordBytes(stream, byteCount, &bytes)) return 0;
  CByteReader reader(bytes.data(), u64(bytes.size()));
  std::vector<unsigned short> units;
  units.reserve(byteCount / 2);
  while (reader.left() >= 2) {
    const unsigned short unit = reader.readLE16();
    // The string ends at the first zero unit, but all `byteCount` bytes are consumed already: 41
    // 00 00 00 42 00 gives "A" and moves the stream by 6. An odd last byte is read and dropped.
    if (unit == 0) break;
    units.push_back(unit);
  }
  out->append(units.data(), u32(units.size()));
  return 1;
}
