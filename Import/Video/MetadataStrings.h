// The texts the video readers find in a container (title, author, encoder,
// codec identifiers, version texts): CMetadataStrings, a fixed number of
// rows each holding an optional zero-terminated text of 8-bit or 16-bit
// characters, filled by row number, each reader deciding what its rows
// mean; CContentDescription and CFileInfo, two named kinds of such a table;
// and CUserData, a growing 8-bit text in which the AVI reader collects
// four-character codes. The buffers are the base library's pointer blocks
// (ommMemory.h). The HTML filter compiles this unit in too.

#ifndef IMPORT_VIDEO_METADATA_STRINGS_H
#define IMPORT_VIDEO_METADATA_STRINGS_H

#include "OrvanTypes.h"

class CMetadataStrings {
 public:
  // `count` empty rows of 16-bit characters when `wide` is not 0, else of
  // 8-bit ones. When the rows cannot be allocated the table has none (and
  // 8-bit characters).
  CMetadataStrings(u32 count, int wide);
  ~CMetadataStrings();
  CMetadataStrings(const CMetadataStrings&) = delete;
  CMetadataStrings& operator=(const CMetadataStrings&) = delete;

  u32 getCount() const { return m_count; }
  // 1 or 2 bytes per character.
  u32 getElementWidth() const { return m_width; }
  // A new zero-filled buffer of `length` + 1 characters for `row`, in place
  // of any earlier one (which is freed). Callers write at most `length`
  // characters into it. Fails for a row not below the count, or when
  // memory runs out (the row then has no buffer).
  int allocIndStringPtr(u32 row, u32 length, void** out);
  // The row's buffer; fails for a row out of range or not allocated.
  int getIndStringPtr(u32 row, void** out) const;

 private:
  void** m_rows = nullptr;
  u32 m_count = 0;
  u32 m_width = 1;
};

// The content description of a container (its title, author and the like).
class CContentDescription {
 public:
  CContentDescription(u32 count, int wide) : strings(count, wide) {}
  CMetadataStrings strings;
};

// The texts describing a video file. Belongs to the video readers only.
class CFileInfo {
 public:
  CFileInfo(u32 count, int wide) : strings(count, wide) {}
  CMetadataStrings strings;
};

class CUserData {
 public:
  CUserData() = default;
  ~CUserData() { reset(); }
  CUserData(const CUserData&) = delete;
  CUserData& operator=(const CUserData&) = delete;

  // Stores `c` after the text, growing the buffer by 256 bytes when it is
  // full; a 0 is stored as a terminator without counting as a character.
  // Fails, keeping the buffer as it was, when memory runs out.
  int append(char c);
  // The text, terminated by a 0 appended for the purpose.
  int getStringPtr(const char** out);
  u32 getLength() const { return m_length; }
  // The capacity of the buffer in bytes.
  u32 getCapacity() const { return m_capacity; }
  // Frees the buffer; capacity and length become 0.
  void reset();

 private:
  static constexpr u32 kGrowth = 256;

  char* m_buffer = nullptr;
  u32 m_capacity = 0;
  u32 m_length = 0;
};

#endif  // IMPORT_VIDEO_METADATA_STRINGS_H
