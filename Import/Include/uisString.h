// Counted UTF-16 strings: a 32-bit count (host order) followed by the units,
// not NUL-terminated. The structure holds up to 256 units; a counted string
// kept in a memory handle is sized to 4 + 2 x count bytes and may hold more.
//
// Operations that write a counted string take the writable size of the
// destination in bytes and store at most (size - 4) / 2 units, cutting the
// rest; a size below 4 leaves the destination untouched. Positions are
// 0-based. A source's count must describe units that lie in its memory.
//
// Upper-casing and accent stripping go through two fixed tables of
// (unit, replacement) pairs. Catalog data is ordered and matched by them, so
// they never follow a newer Unicode: a unit that is not in a table stays.

#ifndef UIS_STRING_H
#define UIS_STRING_H

#include "OrvanTypes.h"

struct uisString255 {
  u32 count;
  u16 units[256];
};
static_assert(sizeof(uisString255) == 516, "stored records embed the 516-byte form");

// The most units that a destination of `size` bytes holds.
constexpr u32 uisMaxUnits(u32 size) { return size < 4 ? 0 : (size - 4) / 2; }

extern "C" {

void uisCopy(const uisString255* source, uisString255* destination, u32 size);
// Copies `count` units of `units` from `start`; start is limited to
// 0 ... unitCount and count to the units that are left.
void uisCopyPart(const u16* units, u32 unitCount, u32 start, u32 count, uisString255* destination, u32 size);
// Removes `count` units from `start`, both limited to the string.
void uisDelete(uisString255* string, u32 start, u32 count);
// Appends as many units of `source` as fit.
void uisAppend(const uisString255* source, uisString255* destination, u32 size);
// Inserts `source` before `position` (limited to the count); what does not
// fit is cut from the end.
void uisInsert(const uisString255* source, uisString255* destination, u32 position, u32 size);
// Concatenates the null-terminated list of counted strings (at most 256
// units) into `destination`; the destination may be one of them.
void uisConcat(uisString255* destination, u32 size, ...);

// -1, 0 or 1 by unsigned unit values; on equal leading units the shorter is
// smaller.
int uisCompare(const uisString255* a, const uisString255* b);
// The same after mapping every unit through the upper-case table.
int uisCompareUpper(const uisString255* a, const uisString255* b);
// Maps every unit through the upper-case table. `source` and `destination`
// may be the same string.
void uisUpper(const uisString255* source, u32 size, uisString255* destination);
// Maps every unit that is an upper-case form in the table to the lower-case
// unit of its first pair (table order).
void uisLower(const uisString255* source, u32 size, uisString255* destination);
// Maps every unit through the strip-upper table: the capital of its base
// letter (Ä and ä give A). `units` may lie in `destination`.
void uisStripUpper(const u16* units, u32 count, u32 size, uisString255* destination);

// The first position at or after `from` where the pattern occurs in the
// text; -1 when there is none or the pattern is longer than the text.
int uisPos(const u16* pattern, u32 patternCount, const u16* text, u32 textCount, u32 from);
// The last position not after min(string count - patternCount, before - 1)
// where the pattern occurs; -1 when none or the pattern is longer.
int uisPosRev(const u16* pattern, u32 patternCount, u32 before, const uisString255* string);

// One unit per byte of an ASCII C string, respectively of a Pascal string.
void uisASCIICStrToIStr(const char* text, u32 size, uisString255* destination);
void uisASCII2IStr(const unsigned char* pascal, u32 size, uisString255* destination);
// The low byte of each unit, at most size - 1 of them, then a NUL; nothing
// for a size of 0.
void uisIStrToASCIICStr(const uisString255* source, u32 size, char* text);

// Swaps the byte order of the count and of every unit. With
// `arrivesSwapped` the count is swapped first and then used; otherwise it is
// used first and swapped last.
void uisSwapString(uisString255* string, int arrivesSwapped);
void uisSubstituteCharacters(uisString255* string, u16 from, u16 to);

// Reads the word at *index into `word` and advances *index past it: a
// separator unit alone (space ! " % & ( ) * + , - . / ; = ? [ ] { }), or the
// run of other units up to the next separator, as long as the word fits in
// `size` bytes. Returns 0 when *index is not below the count.
int uisGetNextWord(const uisString255* string, u32* index, uisString255* word, u32 size);

// Handle forms. The handle holds a counted string sized to 4 + 2 x count
// bytes (an empty handle reads as an empty string). Each returns 1, or 0
// when the handle cannot be resized (error 1000 or 1004, contents kept).
int uisCopyPtrToHdl(const uisString255* source, unsigned char** handle);
int uisCopyPartToHdl(const uisString255* source, u32 start, u32 count, unsigned char** handle);
int uisDeleteFromHdl(unsigned char** handle, u32 start, u32 count);
int uisInsertPtrIntoHdl(const uisString255* source, unsigned char** handle, u32 position);
int uisAppendPtrToHdl(const uisString255* source, unsigned char** handle);
// Appends each counted string of the null-terminated list; stops at the
// first failure.
int uisConcatToHdl(unsigned char** handle, ...);

}  // extern "C"

#endif  // UIS_STRING_H
