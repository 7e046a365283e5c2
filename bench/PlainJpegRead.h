// The floor of the cataloging benchmarks: what cataloging a JPEG file
// cannot do without, done plainly — the file read whole, its MD5 taken
// with the base library's digest, and its pixels decoded by libjpeg at the
// scale the JPEG filter picks for a 256-pixel thumbnail.

#ifndef BENCH_PLAIN_JPEG_READ_H
#define BENCH_PLAIN_JPEG_READ_H

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

// After <cstdio>, whose FILE and size_t it uses.
#include <jpeglib.h>

#include "MD5.h"

inline constexpr unsigned kPlainThumbnailSide = 256;

// The largest reduction 1/m (m of 1, 2, 4, 8) whose picture still reaches
// the thumbnail's side in width or height, as the filter's thumbnail path
// chooses it.
inline unsigned plainJpegReduction(unsigned width, unsigned height) {
  unsigned m = 1;
  while (m < 8 && (width / (2 * m) >= kPlainThumbnailSide || height / (2 * m) >= kPlainThumbnailSide)) m *= 2;
  return m;
}

// Reads the file whole into `bytes` and digests it, as cataloging reads
// any file; false when it cannot be read.
inline bool plainReadAndDigest(const std::filesystem::path& path, std::vector<char>* bytes) {
  bytes->resize(std::filesystem::file_size(path));
  std::ifstream file(path, std::ios::binary);
  if (!file.read(bytes->data(), std::streamsize(bytes->size()))) return false;
  tMD5Context context;
  unsigned char digest[16];
  MD5Init(&context);
  MD5Update(&context, bytes->data(), int(bytes->size()));
  MD5Final(digest, &context);
  return true;
}

// Reads, digests and decodes the file; false when it is no JPEG file that
// libjpeg reads.
inline bool plainJpegRead(const std::filesystem::path& path) {
  std::vector<char> bytes;
  if (!plainReadAndDigest(path, &bytes)) return false;

  jpeg_decompress_struct decoder;
  jpeg_error_mgr errors;
  decoder.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&decoder);
  jpeg_mem_src(&decoder, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  const bool read = jpeg_read_header(&decoder, TRUE) == JPEG_HEADER_OK;
  if (read) {
    decoder.scale_num = 1;
    decoder.scale_denom = plainJpegReduction(decoder.image_width, decoder.image_height);
    jpeg_start_decompress(&decoder);
    std::vector<JSAMPLE> row(size_t(decoder.output_width) * decoder.output_components);
    JSAMPROW rows[1] = {row.data()};
    while (decoder.output_scanline < decoder.output_height) jpeg_read_scanlines(&decoder, rows, 1);
    jpeg_finish_decompress(&decoder);
  }
  jpeg_destroy_decompress(&decoder);
  return read;
}

#endif  // BENCH_PLAIN_JPEG_READ_H
