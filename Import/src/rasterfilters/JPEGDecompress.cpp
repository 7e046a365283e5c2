// Decoding of the JPEG reader core (JPEGReader.h) with libjpeg-turbo: one
// engine over two source managers (a memory block, a buffered loader), the
// row delivery in strips, and the two-pass retry.
//
// libjpeg reports an error by calling the error exit, which must not
// return: it jumps (longjmp) back into runGuarded, past the step function,
// libjpeg's own frames and the source manager's callbacks. Those hold no
// object with a destructor and throw nothing, so the jump skips nothing
// that needs cleaning up; the strip buffer and the decompressor's owner
// live in the engine's frame, above runGuarded, which the jump never
// leaves. No C++ exception may pass through libjpeg's C frames.
//
// Both sources suspend (answer "no data") at the end of their data, so
// that a cut file ends with the rows decoded before the cut rather than
// with rows the library makes up.
//
// Hostile data: libjpeg allocates a progressive image's whole coefficient
// buffer from the frame header and works through any number of scans. The
// engine bounds libjpeg's memory and ends a decode after kMaxScans scans.
// Those coefficients are the one large part of a decode's memory; a decode
// takes their share of the process's decode bound (CPictureDecodeBound.h)
// before the library allocates them, and gives it back once it is done.

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>

#include <jpeglib.h>

#include "CCthThread.h"
#include "CDataLoading.h"
#include "CPictureDecodeBound.h"
#include "IDataStream.h"
#include "JPEGReader.h"
#include "upmColorConversion.h"

static_assert(std::is_same_v<boolean, int>, "tJPEGResyncHandler takes libjpeg's boolean as int");

namespace {

constexpr long kMaxLibraryMemory = 1L << 30;
constexpr int kMaxScans = 1000;
constexpr u32 kStripBytes = 65536;
constexpr u32 kStreamLoaderBuffer = 32768;
// Data that start with a 128-byte header (the Macintosh binary header of
// some files) in front of the start-of-image marker.
constexpr u64 kPrefixedDataOffset = 128;

// How a pass ended. A pass is abandoned when its caller ends it (a stop
// request, a callback's refusal): then nothing is accepted and nothing
// retried.
enum class tOutcome { kSuccess, kFailed, kAbandoned };

struct tErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

void errorExit(j_common_ptr decompressor) {
  std::longjmp(reinterpret_cast<tErrorManager*>(decompressor->err)->jump, 1);
}
void outputNothing(j_common_ptr) {}
void emitNothing(j_common_ptr, int) {}
void formatNothing(j_common_ptr, char* buffer) { buffer[0] = 0; }
void resetMessages(j_common_ptr decompressor) {
  decompressor->err->num_warnings = 0;
  decompressor->err->msg_code = 0;
}

// Untrusted files may hold any number of scans.
void limitScans(j_common_ptr common) {
  if (!common->is_decompressor) return;
  if (reinterpret_cast<j_decompress_ptr>(common)->input_scan_number > kMaxScans) {
    common->err->error_exit(common);
  }
}

// ---- Source managers

void initSource(j_decompress_ptr) {}
void termSource(j_decompress_ptr) {}
boolean noMoreData(j_decompress_ptr) { return FALSE; }

void skipInBlock(j_decompress_ptr decompressor, long count) {
  jpeg_source_mgr* source = decompressor->src;
  if (count <= 0) return;
  const size_t step = size_t(count) < source->bytes_in_buffer ? size_t(count) : source->bytes_in_buffer;
  source->next_input_byte += step;
  source->bytes_in_buffer -= step;
}

void setMemorySource(jpeg_source_mgr* source, const u8* data, u32 size) {
  source->init_source = initSource;
  source->fill_input_buffer = noMoreData;
  source->skip_input_data = skipInBlock;
  source->term_source = termSource;
  source->next_input_byte = data;
  source->bytes_in_buffer = data ? size : 0;
}

struct tLoaderSource {
  jpeg_source_mgr pub;
  CDataLoading* loader;
  u8** cursor;
  u8* handedEnd;  // the end of the bytes last handed to the library
};

tLoaderSource* loaderSourceOf(j_decompress_ptr decompressor) {
  return reinterpret_cast<tLoaderSource*>(decompressor->src);
}

void handOverBuffer(tLoaderSource* source) {
  source->pub.next_input_byte = *source->cursor;
  source->pub.bytes_in_buffer = source->loader->getBytesInBuffer(source->cursor);
  source->handedEnd = *source->cursor + source->pub.bytes_in_buffer;
}

// The library asks for more only when it has consumed every byte handed
// over; its entropy decoder keeps its read position to itself meanwhile,
// so the source's own position may be stale here.
boolean refillFromLoader(j_decompress_ptr decompressor) {
  tLoaderSource* source = loaderSourceOf(decompressor);
  *source->cursor = source->handedEnd;
  unsigned long long size = 0;
  const unsigned long long pos = source->loader->getPos(source->cursor);
  if (!source->loader->getSize(&size) || pos >= size || !source->loader->fillBuffer(source->cursor)) return FALSE;
  handOverBuffer(source);
  return source->pub.bytes_in_buffer > 0;
}

void skipInLoader(j_decompress_ptr decompressor, long count) {
  tLoaderSource* source = loaderSourceOf(decompressor);
  if (count <= 0) return;
  if (size_t(count) <= source->pub.bytes_in_buffer) {
    skipInBlock(decompressor, count);
    return;
  }
  *source->cursor = source->handedEnd;
  const unsigned long long beyond = (unsigned long long)count - source->pub.bytes_in_buffer;
  unsigned long long size = 0;
  const unsigned long long pos = source->loader->getPos(source->cursor);
  source->loader->getSize(&size);
  const unsigned long long target = pos + beyond <= size && pos + beyond >= pos ? pos + beyond : size;
  if (source->loader->setPos(target, source->cursor) && target < size) {
    handOverBuffer(source);
  } else {
    source->pub.bytes_in_buffer = 0;
  }
}

void setLoaderSource(tLoaderSource* source, CDataLoading* loader, u8** cursor) {
  source->pub.init_source = initSource;
  source->pub.fill_input_buffer = refillFromLoader;
  source->pub.skip_input_data = skipInLoader;
  source->pub.term_source = termSource;
  source->loader = loader;
  source->cursor = cursor;
  handOverBuffer(source);
}

// ---- The engine

struct tDecodeRequest {
  int convert;
  tJPEGRowCallback callback;
  JPEGParam* param;
  tJPEGResyncHandler resync;
  int tolerant;
  u32 width;
  u32 height;
  CCthThread* thread;
};

// What the guarded steps work on; plain data only (see the top).
struct tDecodeJob {
  jpeg_decompress_struct decompressor;
  tErrorManager error;
  jpeg_progress_mgr progress;
  jpeg_source_mgr* source;
  u32 width;
  u32 height;
  bool created;
  bool stepOk;
  JSAMPARRAY rows;
  u32 stripRows;
  u32 rowsInStrip;  // rows of the strip read so far
  bool firstOutputPass;
};

// Runs step(job): 1 when the step returned, 0 when the error exit ended it.
int runGuarded(tDecodeJob* job, void (*step)(tDecodeJob*)) {
  if (setjmp(job->error.jump)) return 0;
  step(job);
  return 1;
}

void openStep(tDecodeJob* job) {
  jpeg_decompress_struct* decompressor = &job->decompressor;
  jpeg_create_decompress(decompressor);
  job->created = true;
  decompressor->mem->max_memory_to_use = kMaxLibraryMemory;
  decompressor->progress = &job->progress;
  decompressor->src = job->source;
  job->stepOk = jpeg_read_header(decompressor, TRUE) == JPEG_HEADER_OK;
  if (!job->stepOk) return;
  decompressor->buffered_image = decompressor->progressive_mode;
  decompressor->dct_method = JDCT_ISLOW;
  decompressor->do_fancy_upsampling = FALSE;
  decompressor->do_block_smoothing = FALSE;
  job->stepOk = (job->width == 0 && job->height == 0) || calculateScale(decompressor, job->width, job->height);
}

void startStep(tDecodeJob* job) { job->stepOk = jpeg_start_decompress(&job->decompressor); }

// The bytes of the whole image's coefficients that the library allocates
// as the decode starts, for a progressive image (read in buffered-image
// mode); 0 for a sequential one, which holds a row of blocks at a time.
size_t coefficientBytesOf(const jpeg_decompress_struct& decompressor) {
  if (!decompressor.buffered_image) return 0;
  size_t bytes = 0;
  for (int i = 0; i < decompressor.num_components; ++i) {
    const jpeg_component_info& component = decompressor.comp_info[i];
    const auto roundUp = [](size_t value, size_t multiple) { return (value + multiple - 1) / multiple * multiple; };
    bytes += roundUp(component.width_in_blocks, size_t(component.h_samp_factor)) *
             roundUp(component.height_in_blocks, size_t(component.v_samp_factor)) * sizeof(JBLOCK);
  }
  return bytes;
}

// Reads the scans a progressive image's data hold before an output pass,
// so that one pass shows them all at once: an output pass costs as much as
// a whole baseline decode, and one per scan repeated that work for every
// scan. Reading stops at the scan bound; the scans before it still make
// the image, and the next pass's read meets the bound.
void absorbInputStep(tDecodeJob* job) {
  jpeg_decompress_struct* decompressor = &job->decompressor;
  while (decompressor->input_scan_number < kMaxScans) {
    const int status = jpeg_consume_input(decompressor);
    if (status == JPEG_SUSPENDED || status == JPEG_REACHED_EOI) break;
  }
  job->stepOk = true;
}

// The first pass of data that end before the image's end shows the scans
// read whole, which needs no more input; a later pass the current scan,
// which fails where the data end (the image is then complete once).
void startOutputStep(tDecodeJob* job) {
  jpeg_decompress_struct* decompressor = &job->decompressor;
  int scan = decompressor->input_scan_number;
  if (job->firstOutputPass && !jpeg_input_complete(decompressor) && scan > 1) --scan;
  job->firstOutputPass = false;
  job->stepOk = jpeg_start_output(decompressor, scan);
}

void finishOutputStep(tDecodeJob* job) { job->stepOk = jpeg_finish_output(&job->decompressor); }

// Reads rows into the strip until it is full or the pass complete; a read
// that gives no row (no more data) fails.
void readStripStep(tDecodeJob* job) {
  jpeg_decompress_struct* decompressor = &job->decompressor;
  job->rowsInStrip = 0;
  job->stepOk = true;
  while (job->rowsInStrip < job->stripRows && decompressor->output_scanline < decompressor->output_height) {
    const JDIMENSION read =
        jpeg_read_scanlines(decompressor, job->rows + job->rowsInStrip, job->stripRows - job->rowsInStrip);
    if (read == 0) {
      job->stepOk = false;
      return;
    }
    job->rowsInStrip += read;
  }
}

void invert(u8* bytes, u64 count) {
  for (u64 i = 0; i < count; ++i) bytes[i] = u8(~bytes[i]);
}

class CDecodePass {
 public:
  // `share` holds the pass's part of the process's decode bound, to be
  // given back once the decompressor is destroyed.
  CDecodePass(tDecodeJob& job, const tDecodeRequest& request, std::optional<CPictureDecodeBound::CShare>& share)
      : m_job(job), m_request(request), m_share(share) {}

  tOutcome run() {
    if (!runGuarded(&m_job, openStep) || !m_job.stepOk) return failure();
    m_share.emplace(CPictureDecodeBound::process(), coefficientBytesOf(m_job.decompressor));
    if (!runGuarded(&m_job, startStep) || !m_job.stepOk || !allocateStrip()) return failure();
    const bool buffered = m_job.decompressor.buffered_image;
    m_job.firstOutputPass = true;
    for (;;) {
      if (buffered && (!runGuarded(&m_job, absorbInputStep) || !runGuarded(&m_job, startOutputStep) ||
                       !m_job.stepOk)) {
        return failure();
      }
      if (const tOutcome pass = deliverPass(); pass != tOutcome::kSuccess) return pass;
      if (!buffered) return tOutcome::kSuccess;
      if (!runGuarded(&m_job, finishOutputStep) || !m_job.stepOk) return failure();
      m_completedPasses = true;
      if (jpeg_input_complete(&m_job.decompressor)) return tOutcome::kSuccess;
    }
  }

 private:
  bool allocateStrip() {
    const jpeg_decompress_struct& decompressor = m_job.decompressor;
    u64 bits = u64(decompressor.output_components) * decompressor.data_precision;
    if (bits == 0)
      bits = decompressor.out_color_space == JCS_GRAYSCALE ? 8 : decompressor.out_color_space == JCS_CMYK ? 32 : 24;
    const u64 rowBytes = (bits * decompressor.output_width + 31) / 32 * 4;
    const u64 fitting = kStripBytes / rowBytes;
    m_job.stripRows = u32(std::min<u64>(decompressor.output_height, fitting > 0 ? fitting : 1));
    m_strip.reset(new (std::nothrow) u8[rowBytes * m_job.stripRows]);
    m_rows.reset(new (std::nothrow) JSAMPROW[m_job.stripRows]);
    if (!m_strip || !m_rows) return false;
    for (u32 i = 0; i < m_job.stripRows; ++i) m_rows[i] = m_strip.get() + i * rowBytes;
    m_job.rows = m_rows.get();
    return true;
  }

  // One output pass, strip by strip. A tolerant pass hands on the rows of
  // a strip that the data ended in.
  tOutcome deliverPass() {
    m_row = 0;
    while (m_job.decompressor.output_scanline < m_job.decompressor.output_height) {
      const bool read = runGuarded(&m_job, readStripStep) && m_job.stepOk;
      if (!read && !m_request.tolerant) return failure();
      if (!deliverStrip()) return tOutcome::kAbandoned;
      if (m_request.thread && m_request.thread->shouldStop()) return tOutcome::kAbandoned;
      if (!read) return failure();
    }
    return tOutcome::kSuccess;
  }

  bool deliverStrip() {
    for (u32 i = 0; i < m_job.rowsInStrip; ++i) {
      u8* row = m_job.rows[i];
      prepareRow(row);
      if (!m_request.callback(row, m_row++, m_request.param)) return false;
      m_delivered = true;
    }
    return true;
  }

  void prepareRow(u8* row) const {
    const jpeg_decompress_struct& decompressor = m_job.decompressor;
    if (decompressor.out_color_space == JCS_GRAYSCALE) {
      if (m_request.convert) invert(row, decompressor.output_width);
    } else if (decompressor.out_color_space == JCS_CMYK) {
      // The stored values are inverted CMYK.
      invert(row, 4ull * decompressor.output_width);
      if (m_request.convert) convert_CMYK_to_RGB(row, int(decompressor.output_width));
    }
  }

  tOutcome failure() const {
    return m_completedPasses || (m_request.tolerant && m_delivered) ? tOutcome::kSuccess : tOutcome::kFailed;
  }

  tDecodeJob& m_job;
  const tDecodeRequest& m_request;
  std::optional<CPictureDecodeBound::CShare>& m_share;
  std::unique_ptr<u8[]> m_strip;
  std::unique_ptr<JSAMPROW[]> m_rows;
  u32 m_row = 0;
  bool m_delivered = false;
  bool m_completedPasses = false;
};

void prepareJob(tDecodeJob* job, jpeg_source_mgr* source) {
  job->decompressor.err = jpeg_std_error(&job->error.pub);
  job->error.pub.error_exit = errorExit;
  job->error.pub.output_message = outputNothing;
  job->error.pub.emit_message = emitNothing;
  job->error.pub.format_message = formatNothing;
  job->error.pub.reset_error_mgr = resetMessages;
  job->progress.progress_monitor = limitScans;
  job->source = source;
}

// Owns the decompressor of one pass and destroys it on every path.
tOutcome decodeOnce(jpeg_source_mgr* source, const tDecodeRequest& request) {
  tDecodeJob job{};
  prepareJob(&job, source);
  source->resync_to_restart = request.resync;
  job.width = request.width;
  job.height = request.height;
  std::optional<CPictureDecodeBound::CShare> share;
  const tOutcome outcome = CDecodePass(job, request, share).run();
  if (job.created) jpeg_destroy_decompress(&job.decompressor);
  return outcome;
}

void readHeaderStep(tDecodeJob* job) {
  jpeg_decompress_struct* decompressor = &job->decompressor;
  jpeg_create_decompress(decompressor);
  job->created = true;
  decompressor->mem->max_memory_to_use = kMaxLibraryMemory;
  decompressor->src = job->source;
  job->stepOk = jpeg_read_header(decompressor, TRUE) == JPEG_HEADER_OK;
}

// The component count of the frame the library reads; 0 when it reads none.
u32 frameComponentsOf(jpeg_source_mgr* source) {
  tDecodeJob job{};
  prepareJob(&job, source);
  source->resync_to_restart = jpeg_resync_to_restart;
  const bool read = runGuarded(&job, readHeaderStep) && job.stepOk;
  const u32 components = read ? u32(job.decompressor.num_components) : 0;
  if (job.created) jpeg_destroy_decompress(&job.decompressor);
  return components;
}

int resultOf(tOutcome outcome) { return outcome == tOutcome::kSuccess ? 0 : kjpegReaderFailed; }

tDecodeRequest requestOf(int convert, tJPEGRowCallback callback, JPEGParam* param, tJPEGResyncHandler resync,
                         int tolerant, u32 width, u32 height, CCthThread* thread) {
  return tDecodeRequest{convert, callback, param, resync, tolerant, width, height, thread};
}

tOutcome decodeBlock(const u8* data, u32 size, const tDecodeRequest& request) {
  jpeg_source_mgr source{};
  setMemorySource(&source, data, size);
  return decodeOnce(&source, request);
}

tOutcome decodeLoader(CDataLoading* loader, u8** cursor, const tDecodeRequest& request) {
  tLoaderSource source{};
  setLoaderSource(&source, loader, cursor);
  return decodeOnce(&source.pub, request);
}

// The first pass ignores damaged restart markers; when it fails and the
// thread is not being stopped, `rewind` prepares a second, tolerant pass
// with libjpeg's own resynchronisation.
template <class Decode, class Rewind>
int decodeTwice(int convert, tJPEGRowCallback callback, JPEGParam* param, u32 width, u32 height, Decode decode,
                Rewind rewind) {
  CCthThread* thread = cthGetCurrentThread();
  const tOutcome first = decode(requestOf(convert, callback, param, jpegIgnoreRestartMarker, 0, width, height, thread));
  if (first != tOutcome::kFailed) return resultOf(first);
  if ((thread && thread->shouldStop()) || !rewind()) return kjpegReaderFailed;
  return resultOf(decode(requestOf(convert, callback, param, jpeg_resync_to_restart, 1, width, height, thread)));
}

}  // namespace

int jpegIgnoreRestartMarker(jpeg_decompress_struct* decompressor, int) {
  decompressor->unread_marker = 0;
  return TRUE;
}

int calculateScale(jpeg_decompress_struct* decompressor, u32 width, u32 height) {
  for (unsigned denominator : {1u, 2u, 4u, 8u}) {
    decompressor->scale_num = 1;
    decompressor->scale_denom = denominator;
    jpeg_calc_output_dimensions(decompressor);
    if (decompressor->output_width == width && decompressor->output_height == height) return 1;
  }
  return 0;
}

void convert_CMYK_to_RGB(u8* row, int pixels) {
  for (int i = 0; i < pixels; ++i) {
    // The RGB pixel overlaps the CMYK one it comes from.
    char cmyk[4];
    std::memcpy(cmyk, row + 4 * i, sizeof cmyk);
    colorConvertPixelToRGB(kupmModelCMYK, cmyk, reinterpret_cast<char*>(row + 3 * i));
  }
}

int JPEGdecompress(const u8* data, u32 size, int convert, tJPEGRowCallback callback, JPEGParam* param,
                   tJPEGResyncHandler resync, int tolerant, u32 width, u32 height, CCthThread* thread) {
  return resultOf(
      decodeBlock(data, size, requestOf(convert, callback, param, resync, tolerant, width, height, thread)));
}

int JPEGdecompressDL(CDataLoading* loader, u8** cursor, int convert, tJPEGRowCallback callback, JPEGParam* param,
                     tJPEGResyncHandler resync, int tolerant, u32 width, u32 height, CCthThread* thread) {
  return resultOf(
      decodeLoader(loader, cursor, requestOf(convert, callback, param, resync, tolerant, width, height, thread)));
}

int jpegDecompressFromPtr(const u8* data, u32 size, int convert, tJPEGRowCallback callback, JPEGParam* param, u32 width,
                          u32 height) {
  return decodeTwice(
      convert, callback, param, width, height,
      [data, size](const tDecodeRequest& request) { return decodeBlock(data, size, request); }, [] { return true; });
}

int jpegDecompressDL(CDataLoading* loader, u8** cursor, int convert, tJPEGRowCallback callback, JPEGParam* param,
                     u32 width, u32 height) {
  const unsigned long long start = loader->getPos(cursor);
  return decodeTwice(
      convert, callback, param, width, height,
      [loader, cursor](const tDecodeRequest& request) { return decodeLoader(loader, cursor, request); },
      [loader, cursor, start] { return loader->setPos(start, cursor) != 0; });
}

namespace {

// Runs `use(loader, cursor)` on a loader over the stream standing at the
// start of the JPEG data: offset 0, or 128 in a stream longer than 130
// bytes. 0 when there is no such start.
template <class Use>
int atImageStart(IDataStream* stream, Use use) {
  if (!stream) return 0;
  CDataLoading* loader = new (std::nothrow) CDataLoading;
  if (!loader) return 0;
  u8* cursor = nullptr;
  unsigned long long size = 0;
  int result = 0;
  if (loader->setStream(stream, &cursor, 0, kStreamLoaderBuffer) && loader->getSize(&size)) {
    const auto startsImage = [&](u64 offset) {
      u8 marker[2] = {};
      return loader->setPos(offset, &cursor) && loader->read(&cursor, marker, 2) && marker[0] == 0xFF &&
             marker[1] == 0xD8 && loader->setPos(offset, &cursor);
    };
    if ((size >= 2 && startsImage(0)) || (size > kPrefixedDataOffset + 2 && startsImage(kPrefixedDataOffset))) {
      result = use(loader, &cursor);
    }
  }
  loader->ExternalRelease();
  return result;
}

}  // namespace

int jpegDecompress(IDataStream* stream, int convert, tJPEGRowCallback callback, JPEGParam* param, u32 width,
                   u32 height) {
  int result = kjpegReaderFailed;
  atImageStart(stream, [&](CDataLoading* loader, u8** cursor) {
    result = jpegDecompressDL(loader, cursor, convert, callback, param, width, height);
    return 1;
  });
  return result;
}

u32 jpegGetFrameComponentsFromPtr(const u8* data, u32 size) {
  jpeg_source_mgr source{};
  setMemorySource(&source, data, size);
  return frameComponentsOf(&source);
}

u32 jpegGetFrameComponents(IDataStream* stream) {
  return u32(atImageStart(stream, [](CDataLoading* loader, u8** cursor) {
    tLoaderSource source{};
    setLoaderSource(&source, loader, cursor);
    return int(frameComponentsOf(&source.pub));
  }));
}
