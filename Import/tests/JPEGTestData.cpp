// The JPEG test data (JPEGTestData.h).

#include "JPEGTestData.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <jpeglib.h>

#include "CCthThread.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"

// ASSERT_EQ leaves this function alone when the registration fails: the calling test records a
// fatal failure but goes on running unless it checks for that itself.
void registerComponentsForStreams() {
  const osFileSpec path(ORVANCOMPONENTS_MODULE_PATH);
  ASSERT_EQ(1, comregRegisterModule(&path));
}

std::string transformed(const std::string& jpeg, const std::string& option) {
  TestFolder folder;
  const std::string in = folder.root() + "/in.jpg", out = folder.root() + "/out.jpg";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the command below opens it.
  std::ofstream(in, std::ios::binary) << jpeg;
  const std::string command = std::string(JPEGTRAN_PROGRAM) + " " + option + " -outfile " + out + " " + in;
  // ASSERT_EQ cannot be used in a function that returns a value, so a failing command is noted and
  // the code goes on; with no output file the answer is an empty string.
  EXPECT_EQ(0, std::system(command.c_str())) << command;
  std::ifstream result(out, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(result), std::istreambuf_iterator<char>());
}

std::vector<size_t> markerOffsets(const std::string& jpeg, u8 marker) {
  std::vector<size_t> offsets;
  // Written as i + 1 < size so that empty data do not wrap the unsigned size. FF D8 FF DA searched
  // for DA gives {2}; bytes inside a payload match as well.
  for (size_t i = 0; i + 1 < jpeg.size(); ++i) {
    if (u8(jpeg[i]) == 0xFF && u8(jpeg[i + 1]) == marker) offsets.push_back(i);
  }
  return offsets;
}

// ---- libjpeg-turbo's own decode

namespace {

struct tReferenceError {
  // Must stay the first member: referenceExit casts the pointer to it back to the whole struct.
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

void referenceExit(j_common_ptr info) { std::longjmp(reinterpret_cast<tReferenceError*>(info->err)->jump, 1); }
void referenceSilence(j_common_ptr, int) {}
void referenceNothing(j_decompress_ptr) {}
// FALSE tells libjpeg to suspend, so at the end of the data its calls return early instead of
// padding the image.
boolean referenceNoData(j_decompress_ptr) { return FALSE; }
void referenceSkip(j_decompress_ptr info, long count) {
  // Clamped to what is left: a skip of 10 with 4 bytes remaining empties the buffer instead of
  // wrapping the count.
  const size_t step = std::min(size_t(count), info->src->bytes_in_buffer);
  info->src->next_input_byte += step;
  info->src->bytes_in_buffer -= step;
}

// Reads rows one at a time into `rows` until the image or the data end.
void readReferenceRows(jpeg_decompress_struct* info, unsigned denominator, std::vector<std::string>* rows) {
  if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK) return;
  info->scale_num = 1;
  info->scale_denom = denominator;
  info->dct_method = JDCT_ISLOW;
  info->do_fancy_upsampling = FALSE;
  info->do_block_smoothing = FALSE;
  // Multi-scan data are read to their end here, so a cut progressive image gives no rows at all.
  if (!jpeg_start_decompress(info)) return;
  const size_t rowBytes = size_t(info->output_width) * info->output_components;
  std::vector<JSAMPLE> row(rowBytes);
  while (info->output_scanline < info->output_height) {
    JSAMPROW rowPointer = row.data();
    if (jpeg_read_scanlines(info, &rowPointer, 1) != 1) return;
    rows->emplace_back(reinterpret_cast<const char*>(row.data()), rowBytes);
  }
}

}  // namespace

std::vector<std::string> referenceRows(const std::string& jpeg, unsigned denominator) {
  std::vector<std::string> rows;
  jpeg_decompress_struct info{};
  tReferenceError error{};
  info.err = jpeg_std_error(&error.pub);
  error.pub.error_exit = referenceExit;
  error.pub.emit_message = referenceSilence;
  jpeg_source_mgr source{};
  source.init_source = referenceNothing;
  source.fill_input_buffer = referenceNoData;
  source.skip_input_data = referenceSkip;
  source.resync_to_restart = jpeg_resync_to_restart;
  source.term_source = referenceNothing;
  source.next_input_byte = reinterpret_cast<const JOCTET*>(jpeg.data());
  source.bytes_in_buffer = jpeg.size();
  // An error inside the block comes back here from referenceExit with the value 1 and goes on to
  // the clean-up.
  if (setjmp(error.jump) == 0) {
    jpeg_create_decompress(&info);
    info.src = &source;
    readReferenceRows(&info, denominator, &rows);
  }
  jpeg_destroy_decompress(&info);
  return rows;
}

// ---- Streams and loaders

CInterfacePtr<IDataStream> memoryStream(const std::string& bytes) {
  CInterfacePtr<IDataStream> stream;
  EXPECT_EQ(0, createMemoryStreamInstance(&stream));
  if (!stream) return stream;
  if (!bytes.empty()) {
    EXPECT_EQ(0, stream->write(bytes.data(), bytes.size()));
  }
  stream->setPos(0);
  return stream;
}

TestLoader::TestLoader(const std::string& bytes, unsigned bufferSize)
    : m_stream(memoryStream(bytes)), m_loader(new CDataLoading) {
  m_ok = m_stream && m_loader->setStream(m_stream, &m_cursor, 0, bufferSize);
}

// This body runs before m_stream is destroyed, so the loader is released while the stream is still
// held.
TestLoader::~TestLoader() { m_loader->ExternalRelease(); }

// ---- The row sink

int TestRowSink::take(u8* data, u32 row, JPEGParam* param) {
  TestRowSink* sink = reinterpret_cast<TestRowSink*>(param);
  if (row == 0) sink->passes.emplace_back();
  // A pass that does not begin with row 0 has nowhere to go and is refused.
  if (sink->passes.empty()) return 0;
  sink->passes.back().emplace_back(reinterpret_cast<const char*>(data), sink->rowBytes);
  if (sink->stopThread && cthGetCurrentThread()) cthGetCurrentThread()->stop();
  // The refused row has already been kept: with refuseAt 3 the pass holds 4 rows.
  return long(row) == sink->refuseAt ? 0 : 1;
}

size_t TestRowSink::rowCount() const {
  size_t count = 0;
  for (const auto& pass : passes) count += pass.size();
  return count;
}
