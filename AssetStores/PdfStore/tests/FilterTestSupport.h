// What the filter tests share: a memory handle that a filter decodes into,
// a filter's answer with its bytes, and a smaller output limit for a test's
// duration.

#ifndef PDF_STORE_TESTS_FILTER_TEST_SUPPORT_H
#define PDF_STORE_TESTS_FILTER_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "PDFFilters.h"
#include "ommMemory.h"

class CTestHandle {
 public:
  CTestHandle() { EXPECT_TRUE(ommNewHdl(0, 2, &m_handle)); }
  CTestHandle(const CTestHandle&) = delete;
  CTestHandle& operator=(const CTestHandle&) = delete;
  ~CTestHandle() { ommDisposeHdl(m_handle); }
  unsigned char** get() const { return m_handle; }
  std::string bytes() const { return std::string(reinterpret_cast<const char*>(*m_handle), ommGetHdlSize(m_handle)); }
  void set(const std::string& bytes) {
    ASSERT_TRUE(ommResizeHdl(m_handle, u32(bytes.size())));
    bytes.copy(reinterpret_cast<char*>(*m_handle), bytes.size());
  }

 private:
  unsigned char** m_handle = nullptr;
};

typedef std::function<int(const u8*, u32, unsigned char**)> tFilterFunction;

// The filter's output, or nothing when it fails.
inline std::optional<std::string> filtered(const tFilterFunction& filter, const std::string& input) {
  CTestHandle out;
  if (!filter(reinterpret_cast<const u8*>(input.data()), u32(input.size()), out.get())) return std::nullopt;
  return out.bytes();
}

// Sets the filters' output limit while it lives.
class CScopedOutputLimit {
 public:
  explicit CScopedOutputLimit(u64 limit) { pdfSetFilterOutputLimit(limit); }
  ~CScopedOutputLimit() { pdfSetFilterOutputLimit(0); }
  CScopedOutputLimit(const CScopedOutputLimit&) = delete;
  CScopedOutputLimit& operator=(const CScopedOutputLimit&) = delete;
};

// Bits written out as '0' and '1' (other characters ignored), packed most
// significant first and padded with zeros.
inline std::string packedBits(const std::string& text) {
  std::string bytes;
  u32 bits = 0;
  int count = 0;
  for (char c : text) {
    if (c != '0' && c != '1') continue;
    bits = bits << 1 | u32(c == '1');
    if (++count == 8) {
      bytes.push_back(char(bits));
      bits = count = 0;
    }
  }
  if (count) bytes.push_back(char(bits << (8 - count)));
  return bytes;
}

// Bytes from a fixed pseudo-random sequence over `alphabet` letters.
inline std::string pseudoRandomText(size_t size, unsigned alphabet, u32 seed = 1) {
  std::string text(size, '\0');
  for (char& c : text) {
    seed = seed * 1103515245u + 12345u;
    c = char('a' + (seed >> 16) % alphabet);
  }
  return text;
}

#endif  // PDF_STORE_TESTS_FILTER_TEST_SUPPORT_H
