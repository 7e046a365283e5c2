// An asset's data stream as LibRaw reads it (RawDataStream.h).

#include "raw/RawDataStream.h"

#include <cstdio>
// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "raw/RawProblems.h"
#include "uerErrors.h"

namespace {

// Bytes fetched per refill of the JPEG source. It is below kBlockBytes, so these refills go
// through the stream's cached blocks.
constexpr size_t kJpegBufferBytes = 4096;
// The longest number scanf_one reads.
constexpr size_t kLongestNumber = 32;

// The source manager of JPEG data read through the stream.
struct tJpegSource {
  // Must stay the first member: libjpeg holds only a pointer to it, which the callbacks cast back
  // to the whole tJpegSource.
  jpeg_source_mgr pub;
  CRawDataStream* stream;
  JOCTET buffer[kJpegBufferBytes];
};

// There is nothing to prepare, but the function's address also marks a source manager as this one:
// streamOf and jpeg_src compare against it before casting.
void initSource(j_decompress_ptr) {}
void termSource(j_decompress_ptr) {}

boolean fillInputBuffer(j_decompress_ptr decompressor) {
  tJpegSource* const source = reinterpret_cast<tJpegSource*>(decompressor->src);
  size_t read = size_t(source->stream->read(source->buffer, 1, kJpegBufferBytes));
  if (read == 0) {
    // Data cut short: an end-of-image marker lets libjpeg finish with what
    // it has, as its own file source does.
    WARNMS(decompressor, JWRN_JPEG_EOF);
    source->buffer[0] = 0xFF;
    source->buffer[1] = JPEG_EOI;
    read = 2;
  }
  source->pub.next_input_byte = source->buffer;
  source->pub.bytes_in_buffer = read;
  return TRUE;
}

void skipInputData(j_decompress_ptr decompressor, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* const source = decompressor->src;
  // A skip may run past the buffer. With 1000 bytes buffered and 5000 to skip, 4000 remain after
  // the first pass; a refill of 4096 then leaves 96 to decode.
  while (size_t(count) > source->bytes_in_buffer) {
    count -= long(source->bytes_in_buffer);
    fillInputBuffer(decompressor);
  }
  source->next_input_byte += count;
  source->bytes_in_buffer -= size_t(count);
}

// The stream whose source the decompressor reads; null for another source.
CRawDataStream* streamOf(j_common_ptr common) {
  if (!common->is_decompressor) return nullptr;
  const j_decompress_ptr decompressor = reinterpret_cast<j_decompress_ptr>(common);
  // Another source manager's struct has no stream member, so the cast below is valid only after
  // this check.
  if (!decompressor->src || decompressor->src->init_source != initSource) return nullptr;
  return reinterpret_cast<tJpegSource*>(decompressor->src)->stream;
}

std::string messageOf(j_common_ptr common) {
  char text[JMSG_LENGTH_MAX] = {};
  (*common->err->format_message)(common, text);
  return std::string("JPEG data: ") + text;
}

void outputMessage(j_common_ptr common) {
  if (CRawDataStream* const stream = streamOf(common)) stream->problems()->warning(messageOf(common));
}

// libjpeg's own handler ends the process; this one ends the decode, with
// the decompressor's memory freed, as LibRaw's handlers of its JPEG
// exception expect.
[[noreturn]] void errorExit(j_common_ptr common) {
  // The message must go out before jpeg_destroy, which frees the permanent pool holding the
  // tJpegSource that streamOf reads.
  if (CRawDataStream* const stream = streamOf(common)) stream->problems()->error(messageOf(common));
  jpeg_destroy(common);
  throw LIBRAW_EXCEPTION_DECODE_JPEG;
}

}  // namespace

CRawDataStream::CRawDataStream(IDataStream* stream, CRawProblems* problems) : m_stream(stream), m_problems(problems) {
  CuerSilentScope silent;
  m_valid = stream && stream->getSize(&m_size) == kcomSuccess;
  // With a size of 0, readBytes ends before it touches m_stream, which may be null here.
  if (!m_valid) m_size = 0;
}

// Evicts the least recently used block; never-used ones have lastUse 0 and go first. The index
// must lie within the data, or m_size - start would wrap; readBytes ensures it by checking the
// position first. The result holds only until the next call, which may refill the same block.
const CRawDataStream::tBlock* CRawDataStream::block(u64 index) {
  tBlock* oldest = &m_blocks[0];
  for (tBlock& cached : m_blocks) {
    if (cached.index == index) {
      cached.lastUse = ++m_uses;
      return &cached;
    }
    if (cached.lastUse < oldest->lastUse) oldest = &cached;
  }
  const u64 start = index * kBlockBytes;
  // Unmarked until the read succeeds, so that a failure cannot leave overwritten bytes cached
  // under the old index.
  oldest->index = ~u64(0);
  // The last block is usually short: in 100000 bytes, block 1 starts at 65536 and holds 34464.
  oldest->bytes.resize(size_t(std::min(kBlockBytes, m_size - start)));
  CuerSilentScope silent;
  if (m_stream->setPos(start) != kcomSuccess ||
      m_stream->read(oldest->bytes.data(), oldest->bytes.size()) != kcomSuccess) {
    return nullptr;
  }
  oldest->index = index;
  oldest->lastUse = ++m_uses;
  return oldest;
}

u64 CRawDataStream::readBytes(u8* out, u64 count) {
  u64 done = 0;
  while (done < count && m_position < m_size) {
    const u64 wanted = std::min(count - done, m_size - m_position);
    // Long runs bypass the cache, so image data do not push out the directory blocks in use.
    if (wanted >= kBlockBytes) {
      CuerSilentScope silent;
      if (m_stream->setPos(m_position) != kcomSuccess || m_stream->read(out + done, wanted) != kcomSuccess) break;
      done += wanted;
      m_position += wanted;
      continue;
    }
    const tBlock* const cached = block(m_position / kBlockBytes);
    if (!cached) break;
    const u64 within = m_position % kBlockBytes;
    // A read can straddle two blocks: 10 bytes at position 65530 take 6 from block 0, then 4 from
    // block 1 on the next pass.
    const u64 taken = std::min<u64>(wanted, cached->bytes.size() - within);
    std::memcpy(out + done, cached->bytes.data() + within, size_t(taken));
    done += taken;
    m_position += taken;
  }
  return done;
}

int CRawDataStream::read(void* buffer, size_t size, size_t count) {
  if (size == 0 || count == 0) return 0;
  const u64 largest = std::numeric_limits<int>::max();
  const u64 items = std::min<u64>(count, largest);
  if (items > std::numeric_limits<u64>::max() / size) return 0;
  // A trailing partial item is consumed but not counted: with 10 bytes left, reading 3 items of 4
  // returns 2 and moves the position by 10.
  return int(readBytes(static_cast<u8*>(buffer), items * size) / size);
}

int CRawDataStream::seek(INT64 offset, int whence) {
  INT64 base = 0;
  if (whence == SEEK_CUR) base = INT64(m_position);
  if (whence == SEEK_END) base = INT64(m_size);
  if ((offset < 0 && base < -offset) || (offset > 0 && base > std::numeric_limits<INT64>::max() - offset)) return -1;
  // Only the position changes here; the underlying stream is positioned right before each of its
  // reads.
  m_position = u64(base + offset);
  return 0;
}

int CRawDataStream::get_char() {
  u8 byte = 0;
  return readBytes(&byte, 1) == 1 ? byte : -1;
}

char* CRawDataStream::gets(char* line, int count) {
  if (count <= 0 || m_position >= m_size) return nullptr;
  int length = 0;
  while (length < count - 1) {
    const int c = get_char();
    if (c < 0) break;
    line[length++] = char(c);
    if (c == '\n') break;
  }
  line[length] = '\0';
  return line;
}

int CRawDataStream::scanf_one(const char* format, void* value) {
  int c = get_char();
  while (c >= 0 && std::isspace(c)) c = get_char();
  char text[kLongestNumber + 1] = {};
  size_t length = 0;
  while (c >= 0 && length < kLongestNumber && (std::isdigit(c) || std::strchr("+-.eE", c))) {
    text[length++] = char(c);
    c = get_char();
  }
  // The character that ended the number belongs to the next read. At the end of the data nothing
  // was consumed, so there is nothing to give back.
  if (c >= 0) --m_position;
  char* end = nullptr;
  if (std::strcmp(format, "%d") == 0) {
    const long number = std::strtol(text, &end, 10);
    if (end == text) return 0;
    *static_cast<int*>(value) =
        int(std::clamp<long>(number, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    return 1;
  }
  const float number = std::strtof(text, &end);
  if (end == text) return 0;
  *static_cast<float*>(value) = number;
  return 1;
}

int CRawDataStream::jpeg_src(void* decompressor) {
  const j_decompress_ptr info = static_cast<j_decompress_ptr>(decompressor);
  // A decompressor set up here before keeps its source, so repeated calls do not grow the
  // permanent pool. Any other manager is replaced, as its allocation may be smaller than
  // tJpegSource.
  if (!info->src || info->src->init_source != initSource) {
    info->src = static_cast<jpeg_source_mgr*>(
        (*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(tJpegSource)));
  }
  tJpegSource* const source = reinterpret_cast<tJpegSource*>(info->src);
  source->stream = this;
  source->pub.init_source = initSource;
  source->pub.fill_input_buffer = fillInputBuffer;
  source->pub.skip_input_data = skipInputData;
  source->pub.resync_to_restart = jpeg_resync_to_restart;
  source->pub.term_source = termSource;
  // An empty buffer makes libjpeg call fillInputBuffer first, so decoding starts at the stream's
  // current position.
  source->pub.bytes_in_buffer = 0;
  source->pub.next_input_byte = nullptr;
  // The caller must have set info->err already: its handlers are replaced in place.
  info->err->error_exit = errorExit;
  info->err->output_message = outputMessage;
  return 0;
}
