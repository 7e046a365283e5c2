// Shapes decoded from arbitrary bytes and drawn, for the rasteriser's fuzz
// target and for the tests that replay what it found: a device matrix, a
// clip rectangle, a mask flag, then vertex records (a type byte and four
// little-endian 32-bit arguments each) over a solid, a gradient and a
// tiled bitmap fill. Coordinates are whatever the bytes say, as a damaged
// movie's would be.
#pragma once

#include <cstddef>
#include <cstdint>

// Draws the shape the bytes describe, built, moved and scaled, into an
// image whose pixels start as a marker colour; answers whether every pixel
// outside the clip rectangle kept it. Bytes too short for the header
// draw nothing and answer true.
bool drawShapeBytes(const uint8_t* data, size_t size);
