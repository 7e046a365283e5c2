// The bridge to libjpeg (jpegLibrary.h): error manager, guarded steps, the
// stream source, the block destination, the row encoder and the decoder.
//
// Every function the library calls back (error manager, source and
// destination managers, row sources and sinks) and every step run by
// jpegRunGuarded is a plain function holding only trivially destructible
// values: the error exit may jump over it at any library call. Those that
// call out to other code are noexcept, so that no exception can unwind
// through the library's frames.

#include "jpegLibrary.h"

#include <cassert>
#include <cstring>

#include <jerror.h>

#include "IDataStream.h"
#include "platform/imaging/libjpegLibrary.h"
#include "uerErrors.h"

// ---- Errors

namespace {

// Encodes and decodes JPEG through a table of library calls and turns each library error into a
// result of 0. jpegEncode runs one guarded step that pulls rows from the caller and pushes
// compressed blocks to its sink. CJPEGDecoder splits its work into three guarded steps that must
// run in order: readHeader, start, readRows. The steps share state through the encoder or decoder
// object, which lives outside the guard and therefore survives a jump, and whose created flag
// tells whether there is a library object to destroy.
[[noreturn]] void exitToGuard(j_common_ptr info) {
  // The cast relies on pub being the first member of tjpegErrorManager. The value 1 makes setjmp
  // return again as nonzero, so jpegRunGuarded reports 0.
  std::longjmp(reinterpret_cast<tjpegErrorManager*>(info->err)->jump, 1);
}

// Warnings arrive here and are dropped, so damaged but decodable data does not fail.
void dropMessage(j_common_ptr, int) {}
void dropOutput(j_common_ptr) {}

}  // namespace

jpeg_error_mgr* jpegInitErrorManager(const tJpegCalls& jpeg, tjpegErrorManager* manager) {
  // Fills in the whole table, so the replacements below have to come after it.
  jpeg.jpeg_std_error(&manager->pub);
  manager->pub.error_exit = exitToGuard;
  manager->pub.emit_message = dropMessage;
  manager->pub.output_message = dropOutput;
  return &manager->pub;
}

// The jump target is valid only while this frame is alive, so library calls that can fail belong
// inside a step. Each call arms the target anew.
int jpegRunGuarded(tjpegErrorManager* manager, void (*step)(void*), void* argument) {
  if (setjmp(manager->jump)) return 0;
  step(argument);
  return 1;
}

// Doubles the divisor up to 8 while either side would still reach its limit. 4000 x 3000 with
// limits of 1000 gives 4: a quarter of the width is exactly 1000, an eighth would be 500 x 375.
// The other side may fall below its limit. A limit of 0 is no limit, and two of them give 1.
u32 jpegReduction(u32 width, u32 height, u32 maxWidth, u32 maxHeight) {
  const auto reaches = [](u32 size, u32 limit, u64 divisor) {
    // Rounds up, as the library does for scaled sizes: 1001 halved is 501. The 64-bit divisor
    // keeps the sum from wrapping.
    return limit > 0 && (size + divisor - 1) / divisor >= limit;
  };
  u32 m = 1;
  while (m < 8 && (reaches(width, maxWidth, 2u * m) || reaches(height, maxHeight, 2u * m))) m *= 2;
  return m;
}

// ---- Encoding

namespace {

// pub must stay first, because the callbacks get back to this struct by casting info->dest.
struct tBlockDestination {
  jpeg_destination_mgr pub;
  tjpegBlockSink sink;
  void* context;
  u32 blockSize;
  JOCTET buffer[kjpegMaxBlockSize];
};

void startBlock(j_compress_ptr info) noexcept {
  auto* destination = reinterpret_cast<tBlockDestination*>(info->dest);
  destination->pub.next_output_byte = destination->buffer;
  destination->pub.free_in_buffer = destination->blockSize;
}

void handOver(j_compress_ptr info, u32 size) noexcept {
  auto* destination = reinterpret_cast<tBlockDestination*>(info->dest);
  // A sink that returns 0 ends the encoding through the error exit; control does not come back
  // here.
  if (size > 0 && !destination->sink(destination->buffer, size, destination->context)) ERREXIT(info, JERR_FILE_WRITE);
}

boolean blockFull(j_compress_ptr info) noexcept {
  // The whole block is handed over without looking at free_in_buffer, which the library need not
  // have brought up to date when it calls this.
  handOver(info, reinterpret_cast<tBlockDestination*>(info->dest)->blockSize);
  startBlock(info);
  return TRUE;
}

void lastBlock(j_compress_ptr info) noexcept {
  auto* destination = reinterpret_cast<tBlockDestination*>(info->dest);
  // Only the used part goes out: a 2048-byte block with 500 bytes free hands over 1548.
  handOver(info, destination->blockSize - u32(destination->pub.free_in_buffer));
}

struct tEncoder {
  const tJpegCalls* jpeg;
  jpeg_compress_struct info;
  tjpegErrorManager error;
  tBlockDestination destination;
  const tjpegEncoding* encoding;
  bool created;
};

void encodeStep(void* argument) noexcept {
  auto* encoder = static_cast<tEncoder*>(argument);
  const tjpegEncoding& encoding = *encoder->encoding;
  const tJpegCalls* jpeg = encoder->jpeg;
  jpeg_compress_struct* info = &encoder->info;
  jpeg->jpeg_CreateCompress(info, JPEG_LIB_VERSION, sizeof *info);
  // Set only once creation has returned, so a failure inside it leaves nothing to destroy.
  encoder->created = true;
  // Creation clears the struct except for err, so the destination has to be set after it, and err
  // before it.
  info->dest = &encoder->destination.pub;
  info->image_width = encoding.width;
  info->image_height = encoding.height;
  info->input_components = encoding.components;
  info->in_color_space = encoding.colorSpace;
  // Derives the file's colour space and sampling from in_color_space, so it must follow the input
  // fields and precede the quality, which it would otherwise reset.
  jpeg->jpeg_set_defaults(info);
  jpeg->jpeg_set_quality(info, encoding.quality, FALSE);
  info->dct_method = JDCT_ISLOW;
  jpeg->jpeg_start_compress(info, TRUE);
  // One row per call, because a row source may prepare each row in the same scratch memory.
  while (info->next_scanline < info->image_height) {
    // The library only reads the rows it is given.
    JSAMPROW row = const_cast<JSAMPROW>(encoding.rows(encoding.rowContext, info->next_scanline));
    jpeg->jpeg_write_scanlines(info, &row, 1);
  }
  jpeg->jpeg_finish_compress(info);
}

}  // namespace

int jpegEncode(const tjpegEncoding& encoding) {
  assert(encoding.blockSize > 0 && encoding.blockSize <= kjpegMaxBlockSize);
  CXString message;
  tEncoder encoder{};
  encoder.jpeg = jpegCalls(&message);
  if (!encoder.jpeg) return uerNoErrorParam(2000, &message);
  encoder.encoding = &encoding;
  encoder.info.err = jpegInitErrorManager(*encoder.jpeg, &encoder.error);
  encoder.destination.pub.init_destination = startBlock;
  encoder.destination.pub.empty_output_buffer = blockFull;
  encoder.destination.pub.term_destination = lastBlock;
  encoder.destination.sink = encoding.sink;
  encoder.destination.context = encoding.sinkContext;
  encoder.destination.blockSize = encoding.blockSize;
  const int encoded = jpegRunGuarded(&encoder.error, encodeStep, &encoder);
  // Runs after success and failure alike. The flag can be trusted after a jump because encoder
  // belongs to this frame, not to the one that called setjmp.
  if (encoder.created) encoder.jpeg->jpeg_destroy_compress(&encoder.info);
  return encoded;
}

// ---- The stream source

namespace {

tjpegStreamSource* streamSourceOf(j_decompress_ptr info) { return reinterpret_cast<tjpegStreamSource*>(info->src); }

// Bytes from the stream position to its end.
u64 remainingBytes(j_decompress_ptr info) noexcept {
  IDataStream* stream = streamSourceOf(info)->stream;
  u64 size = 0, position = 0;
  if (stream->getSize(&size) != 0 || stream->getPos(&position) != 0) ERREXIT(info, JERR_FILE_READ);
  // A position at or past the end counts as nothing left, not as a wrapped, huge number.
  return position < size ? size - position : 0;
}

void startStream(j_decompress_ptr) noexcept {}

boolean fillFromStream(j_decompress_ptr info) noexcept {
  tjpegStreamSource* source = streamSourceOf(info);
  const u64 remaining = remainingBytes(info);
  size_t count;
  if (remaining == 0) {
    // Like the library's own sources: end the data with an end-of-image
    // marker, so the decoder stops instead of waiting for more.
    WARNMS(info, JWRN_JPEG_EOF);
    source->buffer[0] = 0xFF;
    source->buffer[1] = JPEG_EOI;
    count = 2;
  } else {
    // Asks for no more than the stream still holds, since any nonzero result of read is treated as
    // an error.
    count = remaining < sizeof(source->buffer) ? size_t(remaining) : sizeof(source->buffer);
    if (source->stream->read(source->buffer, count) != 0) ERREXIT(info, JERR_FILE_READ);
  }
  source->pub.next_input_byte = source->buffer;
  source->pub.bytes_in_buffer = count;
  return TRUE;
}

// Skips inside the buffer when it can and moves the stream for the rest: skipping 5000 bytes with
// 1200 buffered moves it by 3800.
void skipInStream(j_decompress_ptr info, long count) noexcept {
  if (count <= 0) return;
  jpeg_source_mgr* source = info->src;
  if (size_t(count) <= source->bytes_in_buffer) {
    source->next_input_byte += count;
    source->bytes_in_buffer -= size_t(count);
    return;
  }
  const u64 beyond = u64(count) - source->bytes_in_buffer;
  // An empty buffer makes the library call fillFromStream next, which then reads from the moved
  // position.
  source->bytes_in_buffer = 0;
  if (beyond > remainingBytes(info) || streamSourceOf(info)->stream->movePos(int64(beyond)) != 0) {
    ERREXIT(info, JERR_INPUT_EOF);
  }
}

void endStream(j_decompress_ptr) noexcept {}

// A payload that begins with "Storm", compared over at most its own length.
bool isStormPayload(const jpeg_marker_struct* marker) {
  static const char kStorm[] = "Storm";
  const u32 length = marker->data_length < 5 ? marker->data_length : 5;
  return std::memcmp(marker->data, kStorm, length) == 0;
}

}  // namespace

// ---- Decoding

CJPEGDecoder::~CJPEGDecoder() {
  if (created_) jpeg_->jpeg_destroy_decompress(&info_);
}

// A decoder serves one image. The data is not copied, so it has to stay valid until the rows have
// been read.
int CJPEGDecoder::readHeader(const void* data, u32 size) {
  assert(!created_);
  data_ = data;
  size_ = size;
  return readHeaderGuarded();
}

int CJPEGDecoder::readHeader(IDataStream* stream) {
  assert(!created_);
  if (stream->setPos(0) != 0) return 0;
  streamSource_.pub.init_source = startStream;
  streamSource_.pub.fill_input_buffer = fillFromStream;
  streamSource_.pub.skip_input_data = skipInStream;
  streamSource_.pub.term_source = endStream;
  // A non-null stream is also what makes readHeaderStep choose this source over the memory one.
  streamSource_.stream = stream;
  return readHeaderGuarded();
}

int CJPEGDecoder::readHeaderGuarded() {
  CXString message;
  jpeg_ = jpegCalls(&message);
  if (!jpeg_) return uerNoErrorParam(2000, &message);
  streamSource_.pub.resync_to_restart = jpeg_->jpeg_resync_to_restart;  // used by a stream source only
  info_.err = jpegInitErrorManager(*jpeg_, &error_);
  return jpegRunGuarded(&error_, readHeaderStep, this);
}

void CJPEGDecoder::readHeaderStep(void* self) noexcept {
  auto* decoder = static_cast<CJPEGDecoder*>(self);
  const tJpegCalls* jpeg = decoder->jpeg_;
  jpeg_decompress_struct* info = &decoder->info_;
  jpeg->jpeg_CreateDecompress(info, JPEG_LIB_VERSION, sizeof *info);
  decoder->created_ = true;
  if (decoder->streamSource_.stream) {
    info->src = &decoder->streamSource_.pub;
  } else {
    jpeg->jpeg_mem_src(info, static_cast<const unsigned char*>(decoder->data_), decoder->size_);
  }
  // Has to be requested before the header is read, or the segments are discarded. Five bytes are
  // kept of each, as many as isStormPayload compares.
  jpeg->jpeg_save_markers(info, JPEG_APP0 + 13, 5);
  jpeg->jpeg_read_header(info, TRUE);
}

// Needs a header that has been read; the marker list lives as long as the decoder's library
// object.
bool CJPEGDecoder::sawStormSegment() const {
  for (const jpeg_marker_struct* marker = info_.marker_list; marker; marker = marker->next) {
    if (marker->marker == JPEG_APP0 + 13 && isStormPayload(marker)) return true;
  }
  return false;
}

// Needs a successful readHeader. The reduction travels through a member because a step receives a
// single pointer.
int CJPEGDecoder::start(u32 reduction) {
  assert(created_);
  reduction_ = reduction;
  return jpegRunGuarded(&error_, startStep, this);
}

void CJPEGDecoder::startStep(void* self) noexcept {
  auto* decoder = static_cast<CJPEGDecoder*>(self);
  jpeg_decompress_struct* info = &decoder->info_;
  // Reading the header resets these fields and starting fixes the output size from them, so they
  // are set in between. A reduction of 4 turns 4000 x 3000 into 1000 x 750.
  info->scale_num = 1;
  info->scale_denom = decoder->reduction_;
  info->dct_method = JDCT_ISLOW;
  info->do_fancy_upsampling = FALSE;
  info->do_block_smoothing = FALSE;
  decoder->jpeg_->jpeg_start_decompress(info);
}

// The caller's memory must hold output_height rows of rowBytes each. rowsComplete_ tells a
// finished step from one that returned early, which the guard alone would report as success.
int CJPEGDecoder::readRows(u8* base, u64 rowBytes) {
  rowBase_ = base;
  rowBytes_ = rowBytes;
  rowsComplete_ = false;
  return jpegRunGuarded(&error_, readRowsStep, this) && rowsComplete_;
}

void CJPEGDecoder::readRowsStep(void* self) noexcept {
  auto* decoder = static_cast<CJPEGDecoder*>(self);
  jpeg_decompress_struct* info = &decoder->info_;
  while (info->output_scanline < info->output_height) {
    JSAMPROW row = decoder->rowBase_ + info->output_scanline * decoder->rowBytes_;
    // No row delivered means no progress, and going on would loop forever.
    if (decoder->jpeg_->jpeg_read_scanlines(info, &row, 1) == 0) return;
  }
  decoder->rowsComplete_ = true;
}
