// JPEG data for the tests of the JPEG reader core, all made by the tests:
// besides the images and segments of JPEGTestImages.h, progressive,
// restart-interval and arithmetic-coded forms from jpegtran, and
// libjpeg-turbo's own decode of the same data to compare rows with.
// Also the loader over a memory stream of the real components, and a row
// sink that keeps what each decoding pass delivered.

#ifndef IMPORT_TESTS_JPEG_TEST_DATA_H
#define IMPORT_TESTS_JPEG_TEST_DATA_H

#include <string>
#include <vector>

#include "CDataLoading.h"
#include "CInterfacePtr.h"
#include "IDataStream.h"
#include "JPEGTestImages.h"
#include "OrvanTypes.h"

struct JPEGParam;

// Registers the built OrvanComponents, whose memory and sub-streams the
// loaders read.
void registerComponentsForStreams();

// The data run through jpegtran with one option ("-progressive",
// "-restart 1", "-arithmetic").
std::string transformed(const std::string& jpeg, const std::string& option);
// The offsets of every occurrence of `marker` behind an FF byte.
std::vector<size_t> markerOffsets(const std::string& jpeg, u8 marker);

// libjpeg-turbo's rows of the data at scale 1/denominator (the accurate
// integer DCT, without fancy upsampling or block smoothing), up to where
// the data end; each row output width x components bytes.
std::vector<std::string> referenceRows(const std::string& jpeg, unsigned denominator);

// A memory stream of the components holding `bytes`.
CInterfacePtr<IDataStream> memoryStream(const std::string& bytes);

// A loader of `bufferSize` bytes over a memory stream of `bytes`.
class TestLoader {
 public:
  TestLoader(const std::string& bytes, unsigned bufferSize);
  ~TestLoader();
  TestLoader(const TestLoader&) = delete;
  TestLoader& operator=(const TestLoader&) = delete;

  bool ok() const { return m_ok; }
  CDataLoading* loader() const { return m_loader; }
  u8** cursor() { return &m_cursor; }

 private:
  CInterfacePtr<IDataStream> m_stream;
  CDataLoading* m_loader;
  u8* m_cursor = nullptr;
  bool m_ok = false;
};

// Keeps the rows of every pass: a row numbered 0 starts a new pass. Rows
// are `rowBytes` long; the sink refuses row `refuseAt` of any pass (-1:
// none) and, with `stopThread` set, stops the calling thread at its first
// row.
struct TestRowSink {
  size_t rowBytes = 0;
  long refuseAt = -1;
  bool stopThread = false;
  std::vector<std::vector<std::string>> passes;

  JPEGParam* param() { return reinterpret_cast<JPEGParam*>(this); }
  static int take(u8* data, u32 row, JPEGParam* param);
  size_t rowCount() const;
};

#endif  // IMPORT_TESTS_JPEG_TEST_DATA_H
