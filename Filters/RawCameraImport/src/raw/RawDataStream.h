// CRawDataStream: an asset's data stream as LibRaw reads a file, so that a
// raw inside a store or an archive (the raw image of an EIP package, an
// entry of a ZIP archive) is read where it lies, without a temporary copy.
//
// LibRaw reads a file as C's stdio would: many small reads of values
// scattered over the file's directories and maker notes, and long runs of
// image data. Small reads are served from a few cached blocks of the
// stream; long ones go to the stream directly. Positions past the end are
// allowed and read nothing, as with fseek; a failing read of the stream
// counts as the end of the data.
//
// JPEG data inside a raw (lossy DNG tiles, some makers' compressed data)
// reach libjpeg through a source manager of this stream (jpeg_src), whose
// error handler ends the decode with LibRaw's JPEG exception instead of
// ending the process, and whose messages go to the file's problems
// (RawProblems.h) instead of standard error.
//
// A stream serves one LibRaw object on one thread; the IDataStream is held
// with a reference.

#ifndef RAW_CAMERA_IMPORT_RAW_RAW_DATA_STREAM_H
#define RAW_CAMERA_IMPORT_RAW_RAW_DATA_STREAM_H

#include <libraw/libraw_datastream.h>

#include <array>
#include <vector>

#include "CInterfacePtr.h"
#include "IDataStream.h"
#include "OrvanTypes.h"

class CRawProblems;

class CRawDataStream final : public LibRaw_abstract_datastream {
 public:
  // The bytes of a cached block, and how many blocks are kept.
  static constexpr u64 kBlockBytes = u64(64) << 10;
  static constexpr size_t kCachedBlocks = 4;

  // REQUIRES: `problems` outlives the stream.
  CRawDataStream(IDataStream* stream, CRawProblems* problems);
  CRawDataStream(const CRawDataStream&) = delete;
  CRawDataStream& operator=(const CRawDataStream&) = delete;

  // Whether the stream's size could be had; a stream without one reads as
  // empty.
  int valid() override { return m_valid; }
  // Reads up to `count` items of `size` bytes, as fread does: the whole
  // items read.
  int read(void* buffer, size_t size, size_t count) override;
  // 0, or -1 for a position before the start.
  int seek(INT64 offset, int whence) override;
  INT64 tell() override { return INT64(m_position); }
  INT64 size() override { return INT64(m_size); }
  // The next byte, or -1 at the end.
  int get_char() override;
  // Up to `count` - 1 bytes up to and including a line feed, ended by a
  // zero byte, as fgets reads; null at the end.
  char* gets(char* line, int count) override;
  // One number, as fscanf reads with "%d" or "%f" (the only conversions
  // LibRaw asks for): 1, or 0 when none follows the blanks at the position.
  int scanf_one(const char* format, void* value) override;
  int eof() override { return m_position >= m_size; }
  // LibRaw decodes no JPEG 2000 here.
  void* make_jas_stream() override { return nullptr; }
  // Sets up the libjpeg decompressor `decompressor` (a
  // jpeg_decompress_struct*) to read from the position; 0.
  int jpeg_src(void* decompressor) override;

  // The problems the JPEG data's messages go to.
  CRawProblems* problems() const { return m_problems; }

 private:
  struct tBlock {
    u64 index = ~u64(0);
    u64 lastUse = 0;
    std::vector<u8> bytes;
  };
  // The cached block of index `index`, read when it is not cached; null
  // when the stream fails.
  const tBlock* block(u64 index);
  // Reads `count` bytes at the position into `out`, moving on; the bytes
  // read.
  u64 readBytes(u8* out, u64 count);

  CInterfacePtr<IDataStream> m_stream;
  CRawProblems* const m_problems;
  int m_valid = 0;
  u64 m_size = 0;
  u64 m_position = 0;
  u64 m_uses = 0;
  std::array<tBlock, kCachedBlocks> m_blocks;
};

#endif  // RAW_CAMERA_IMPORT_RAW_RAW_DATA_STREAM_H
