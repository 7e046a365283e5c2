// A file of the video store's tests: its bytes in a memory stream of
// OrvanComponents, opened anew on each request, under a name of the
// test's, whose text behind the last dot is its name extension (none
// without a dot). It lives on the test's stack: references are counted, never
// deleted. With the writer of the little-endian numbers with which the
// tests build the files' headers.

#ifndef VIDEO_STORE_TESTS_VIDEO_TEST_FILE_H
#define VIDEO_STORE_TESTS_VIDEO_TEST_FILE_H

#include <string>
#include <utility>

#include "AssetAccessStub.h"
#include "CXString.h"
#include "IDataStream.h"
#include "TestUnknown.h"
#include "comsComponentsFactory.h"

// The low `count` bytes of `value` at `offset`, least significant first.
inline void putLE(std::string* bytes, size_t offset, u32 value, unsigned count) {
  for (unsigned i = 0; i < count; ++i) (*bytes)[offset + i] = char(value >> (8 * i));
}

class CVideoTestFile final : public CTestCounted<CAssetAccessStub> {
 public:
  explicit CVideoTestFile(std::string bytes, std::string name = "video")
      : CTestCounted(IID_IAssetAccess), m_name(std::move(name)), m_bytes(std::move(bytes)) {}

  tResultCode getNameInContainer(unsigned short** name) override {
    return CXString(m_name.c_str()).getNewUString(name) ? kcomSuccess : kcomFailure;
  }
  tResultCode getFileNameExtension(unsigned short** extension) override {
    const size_t dot = m_name.rfind('.');
    const std::string text = dot == std::string::npos ? "" : m_name.substr(dot + 1);
    return CXString(text.c_str()).getNewUString(extension) ? kcomSuccess : kcomFailure;
  }
  int hasDataStream() override { return 0; }
  tResultCode getDataStream(int, IDataStream** out) override {
    if (createMemoryStreamInstance(out) != kcomSuccess) return kcomFailure;
    return (*out)->write(m_bytes.data(), m_bytes.size());
  }

 private:
  void released(u32) override {}

  std::string m_name;
  std::string m_bytes;
};

#endif  // VIDEO_STORE_TESTS_VIDEO_TEST_FILE_H
