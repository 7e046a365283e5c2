// The SWF reader: one record per movie being read, over the movie's bytes
// in memory. A movie from a C file or a caller's stream is loaded whole
// first, as the reader reads every movie at once anyway; a compressed one
// is inflated whole into a block of its own. Every byte is read through one
// bounded reader (CByteReader), which the tag loop narrows to each tag's
// body in turn, so that no tag reader can read past its tag or the data.
//
// Units after reading: coordinates in 1/1024 pixel (twips x 1024 / 20),
// colours 0xRRGGBBAA. Movies are described in the public SWF file format
// documentation; the header and tag loop are in Movie.h.
#pragma once

#include <cstdint>
#include <cstdio>

#include "CByteReader.h"
#include "player/MemoryIO.h"
#include "render/Rect.h"

struct _ddActionClasses;
struct _ddMovieClip;

// One constant pool met in the movie's action records.
struct _ddReaderDictionary {
  char** strings;
  int count;
};

struct _ddReader {
  // The movie's bytes; while a tag is read, only up to the tag's end. Its
  // offsets count from the start of the file, or of the inflated body of a
  // compressed movie.
  CByteReader bytes;
  // The bytes the reader loaded or inflated (logged), or null when it reads
  // the caller's buffer.
  unsigned char* data;
  // Bits of the current byte not yet consumed, right-aligned, and how many.
  int bitBuffer;
  int bitCount;
  float frameRate;
  // End bound of the tag loop: the header's file length, or the inflated
  // length of a compressed movie.
  uint32_t fileLength;
  int version;
  // The frame rectangle and frame count of the header, kept here as well
  // as in the root clip.
  _ddRect frameBounds;
  int frameCount;
  // Pen position in twips while shape and glyph records are read.
  int x, y;
  // The root clip being filled; null when it could not be made, and the
  // reader then reads the movie without keeping its characters.
  _ddMovieClip* playclip;
  _ddReaderDictionary* dictionaries;
  int nDictionaries;
  uint32_t backgroundColor;  // 0 until a SetBackgroundColor tag
  _ddActionClasses* classes;
  _MemoryIO* memoryIO;
};

// Answers the number of bytes it put into buffer, at most n; 0 at the end.
using ddReaderReadFunc = int (*)(void* handle, void* buffer, int n);
using ddReaderSetOffsetFunc = void (*)(void* handle, int offset);
// Nonzero at the end of the stream.
using ddReaderIsEOFFunc = int (*)(void* handle);

// All constructors answer null without a memory list or when memory runs
// out. The reader reads the length bytes at buffer, which must outlive it.
_ddReader* dd_newBufferReader(const unsigned char* buffer, int length, _ddActionClasses* classes, _MemoryIO* memoryIO);
// Loads the file from its current position to its end; null when it
// cannot be read.
_ddReader* dd_newFileReader(FILE* file, _ddActionClasses* classes, _MemoryIO* memoryIO);
// Loads the stream from offset 0: length bytes, or up to its end when
// length is below 1. Null unless all three operations are given.
_ddReader* dd_newCallbackReader(void* handle, int length, ddReaderReadFunc read, ddReaderSetOffsetFunc setOffset,
                                ddReaderIsEOFFunc isEOF, _ddActionClasses* classes, _MemoryIO* memoryIO);

// Reads the length bytes at buffer from now on, from offset 0; the reader
// does not own them.
void ddReader_setBuffer(_ddReader* reader, const unsigned char* buffer, uint32_t length);

uint64_t ddReader_getOffset(const _ddReader* reader);
// Moves to offset (to the end of the bytes when it lies past them) and
// drops the bit buffer.
void ddReader_setOffset(_ddReader* reader, uint64_t offset);
// Cuts the reader's bytes at end (at most their own end), keeping their
// offsets, and moves to start; answers the bytes before, which the caller
// puts back into reader->bytes when done.
CByteReader ddReader_narrow(_ddReader* reader, uint64_t start, uint64_t end);
bool ddReader_isEOF(const _ddReader* reader);
float ddReader_getFrameRate(const _ddReader* reader);
_ddMovieClip* ddReader_getPlayclip(const _ddReader* reader);
uint32_t ddReader_getBackgroundColor(const _ddReader* reader);

// Appends a constant pool, whose strings (logged) the reader frees from
// then on; -1 when memory runs out, and the caller then keeps them.
int ddReader_addDictionary(_ddReader* reader, char** strings, int count);

// Destroys the root clip, the constant pools, the loaded bytes and the
// reader. Null: nothing.
void dd_destroyReader(_ddReader* reader);
