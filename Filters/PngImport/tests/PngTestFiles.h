// Builds the PNG, JNG and MNG files of the PNG filter's tests and the seeds
// of its fuzz target: chunks with zlib's CRC, the text, profile and
// resolution chunks, and real PNG images encoded by the base library
// (CPixelMap::pixelMapToPNG) with chunks inserted behind their IHDR.

#ifndef PNG_IMPORT_TESTS_PNG_TEST_FILES_H
#define PNG_IMPORT_TESTS_PNG_TEST_FILES_H

#include <string>
#include <vector>

#include "OrvanTypes.h"

namespace png_files {

extern const std::string kPNGSignature;
extern const std::string kJNGSignature;
extern const std::string kMNGSignature;

std::string u32be(u32 value);
// zlib's compressed form of `data`.
std::string deflated(const std::string& data);
// A chunk: length, type, data and the CRC over type and data; `crc` set
// false stores a wrong CRC.
std::string chunk(const std::string& type, const std::string& data, bool crc = true);

std::string tEXt(const std::string& keyword, const std::string& latin1);
std::string zTXt(const std::string& keyword, const std::string& latin1);
// Compressed with zlib when `compressed` is set.
std::string iTXt(const std::string& keyword, const std::string& utf8, bool compressed = false);
std::string iCCP(const std::string& name, const std::string& profile);
std::string pHYs(u32 x, u32 y, u8 unit);
std::string IHDR(u32 width, u32 height, u8 depth, u8 colourType);
// A JHDR or MHDR chunk of the size; the other fields are zero.
std::string JHDR(u32 width, u32 height);
std::string MHDR(u32 width, u32 height);

// The signature followed by the chunks.
std::string file(const std::string& signature, const std::vector<std::string>& chunks);
// A real PNG of 24-bit pixels whose red byte is x, green y and blue 0x40,
// with `chunks` behind its IHDR.
std::string image(u32 width, u32 height, const std::vector<std::string>& chunks = {});
// A real PNG of `width` x `height` pixels of the one 8-bit RGBA colour.
std::string rgbaImage(u32 width, u32 height, u32 rgba);
// The chunks of a PNG file, without its signature, as an MNG embeds them.
std::string embedded(const std::string& png);
// An MNG of the frame size, 100 ticks a second, with `chunks` between its
// MHDR and MEND.
std::string mng(u32 width, u32 height, const std::vector<std::string>& chunks);
// The offset of the first IDAT chunk of a PNG.
u64 firstIDAT(const std::string& png);

}  // namespace png_files

#endif  // PNG_IMPORT_TESTS_PNG_TEST_FILES_H
