// The byte, bit and structured values of SWF data, read through a
// reader's bounded bytes. Integers are little-endian. Every byte read
// first drops what is left of the bit buffer, so byte reads are always
// byte-aligned; bit fields are read most significant bit first. A read
// past the end of the bytes delivers zeros (getChar: -1), and a string
// ends there.
#pragma once

#include <cstdint>

#include "Reader.h"
#include "render/CXform.h"
#include "render/Matrix.h"
#include "render/Rect.h"

// Twips (1/20 pixel) to 1/1024 pixel, truncated toward zero and wrapped to
// 32 bits.
int32_t dd_twipsToUnits(int64_t twips);

uint8_t readUInt8(_ddReader* reader);
int8_t readSInt8(_ddReader* reader);
uint16_t readUInt16(_ddReader* reader);
int16_t readSInt16(_ddReader* reader);
uint32_t readUInt32(_ddReader* reader);
int32_t readSInt32(_ddReader* reader);
// The action layout: the high 32-bit half first, each half low byte first.
double readDouble(_ddReader* reader);
// One byte, or -1 when none is left.
int getChar(_ddReader* reader);

// A NUL-terminated string into a logged buffer, newline, carriage return
// and tab stored as the two characters \n, \r and \t; null when memory
// runs out.
char* readString(_ddReader* reader);
uint32_t readRGB(_ddReader* reader);   // R, G, B -> 0xRRGGBBFF
uint32_t readRGBA(_ddReader* reader);  // R, G, B, A -> 0xRRGGBBAA

// A new logged block of n bytes, or of what is left when fewer are; null
// when memory runs out. *got (when given) receives its size.
unsigned char* readBlock(_ddReader* reader, uint32_t n, uint32_t* got);
// n bytes into buffer; zeros past the end.
void readBlockIntoBuffer(_ddReader* reader, uint32_t n, unsigned char* buffer);
void skipBytes(_ddReader* reader, uint64_t n);
void byteAlign(_ddReader* reader);

// An n-bit unsigned field; readBits(0) is 0 and consumes nothing.
// REQUIRES: n <= 32.
uint32_t readBits(_ddReader* reader, int n);
// An n-bit field sign-extended from bit n - 1. REQUIRES: n <= 32.
int32_t readSBits(_ddReader* reader, int n);

// Each begins at the next byte boundary.
_ddRect readRect(_ddReader* reader);
_ddMatrix readMatrix(_ddReader* reader);
_ddCXform readCXform(_ddReader* reader, bool withAlpha);
