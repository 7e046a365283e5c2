// The records of binary PowerPoint documents: the 8-byte record header
// that every record of the "PowerPoint Document" and "Pictures" streams
// starts with, the fixed atoms the reader takes fields from, and the text
// types that belong to slides and to notes. All values are little-endian.
//
// Each read function reads from the stream's current position and moves it
// past what it read; it answers 1 on success and 0 on failure (a short
// stream, a record of another type, a container where an atom belongs) and
// records no error. Bytes are decoded through the bounded reader, and no
// length from a record sizes memory before it is checked against what the
// stream still holds.

#ifndef PPT_RECORDS_H
#define PPT_RECORDS_H

#include <vector>

#include "CXString.h"
#include "IDataStream.h"
#include "OrvanTypes.h"

// Record types, as stored.
enum : unsigned short {
  kPPTDocument = 0x03E8,
  kPPTSlide = 0x03EE,
  kPPTSlideAtom = 0x03EF,
  kPPTNotes = 0x03F0,
  kPPTEnvironment = 0x03F2,
  kPPTSlidePersistAtom = 0x03F3,
  kPPTMainMaster = 0x03F8,
  kPPTDrawingGroup = 0x040B,
  kPPTFontCollection = 0x07D5,
  kPPTTextHeaderAtom = 0x0F9F,
  kPPTTextCharsAtom = 0x0FA0,
  kPPTTextBytesAtom = 0x0FA8,
  kPPTFontEntityAtom = 0x0FB7,
  kPPTSlideListWithText = 0x0FF0,
  kPPTUserEditAtom = 0x0FF5,
  kPPTCurrentUserAtom = 0x0FF6,
  kPPTPersistDirectoryAtom = 0x1772,
  kPPTDrawingGroupData = 0xF000,
  kPPTBlipStore = 0xF001,
  kPPTBlipStoreEntry = 0xF007,
  kPPTShapeProperties = 0xF00B,
};

// The instances of the slide lists in the document container.
enum : unsigned short { kPPTSlidesList = 0, kPPTMastersList = 1, kPPTNotesList = 2 };

// The token of an unencrypted document's current user atom.
constexpr u32 kPPTCurrentUserToken = 0xE391C05F;

// The text type of a title; 7 is a half body.
enum : unsigned { kPPTTextTypeTitle = 0, kPPTTextTypeNotes = 2, kPPTTextTypeHalfBody = 7 };

struct tPPT_RecordHeader {
  unsigned short versionAndInstance = 0;
  unsigned short type = 0;
  unsigned length = 0;  // of the body that follows

  static constexpr unsigned kSize = 8;
  unsigned version() const { return versionAndInstance & 0xF; }
  unsigned short instance() const { return (versionAndInstance >> 4) & 0xFFF; }
  // A container's body is a sequence of records; any other record is an atom.
  bool isContainer() const { return version() == 0xF; }
};

// The 18 bytes of the current user atom's body that are read.
struct tPPT_CurrentUserAtom {
  u32 size = 0;
  u32 headerToken = 0;
  u32 currentEditOffset = 0;
  u16 userNameLength = 0;
  u16 documentFileVersion = 0;
  u8 majorVersion = 0;
  u8 minorVersion = 0;
};

// The 26 bytes of a user edit atom's body that are read.
struct tPPT_UserEditAtom {
  u32 lastSlideIdRef = 0;
  u16 version = 0;
  u8 minorVersion = 0;
  u8 majorVersion = 0;
  u32 previousEditOffset = 0;  // 0 ends the chain
  u32 persistDirectoryOffset = 0;
  u32 documentPersistIdRef = 0;
  u32 persistIdSeed = 0;
  u16 lastView = 0;
};

struct tPPT_SlidePersistAtom {
  u32 persistIdRef = 0;
  u32 flags = 0;
  u32 numberOfTexts = 0;
  u32 slideId = 0;
  u32 reserved = 0;

  static constexpr unsigned kSize = 20;
};

struct tPPT_SlideAtom {
  u32 geometry = 0;
  u8 placeholders[8] = {};
  u32 masterIdRef = 0;
  u32 notesIdRef = 0;
  u16 flags = 0;
  u16 unused = 0;

  static constexpr unsigned kSize = 24;
};

// The bytes the stream holds after its position (0 when it cannot tell).
u64 bytesLeftIn(IDataStream* stream);
// The next `count` bytes into `bytes`, once the stream is known to hold
// them, so that no count from a record sizes memory beyond the stream.
int readRecordBytes(IDataStream* stream, u64 count, std::vector<unsigned char>* bytes);

int readRecordHeader(IDataStream* stream, tPPT_RecordHeader* header);
// The header (an atom of type 0x0FF6) and its body; fails unless the token
// is that of an unencrypted document.
int readCurrentUserAtom(IDataStream* stream, tPPT_CurrentUserAtom* atom);
// The header (an atom of type 0x0FF5) and its body.
int readUserEditAtom(IDataStream* stream, tPPT_UserEditAtom* atom);
// The header (an atom of type 0x1772) and its whole body into `block`.
int readDirectoryBlock(IDataStream* stream, std::vector<unsigned char>* block);
// The body of an atom whose header the caller has read.
int readSlidePersistAtom(IDataStream* stream, tPPT_SlidePersistAtom* atom);
int readSlideAtom(IDataStream* stream, tPPT_SlideAtom* atom);

// Title, body, other, centred body, centred title, half and quarter body.
bool isPartOfSlideText(unsigned textType);
bool isPartOfSlideNotes(int textType);

// Sets `out` to the UTF-16 text of the next `byteCount` bytes, which ends
// at its first NUL unit; a single byte is skipped. Fails when the stream
// holds fewer bytes.
int readUnicodeStringFromStream(IDataStream* stream, unsigned byteCount, CXString* out);

#endif  // PPT_RECORDS_H
