// What the EPS header tests share: length-prefixed texts, the names of a
// list handle, and a parse of bytes held in memory.

#ifndef EPS_TEST_SUPPORT_H
#define EPS_TEST_SUPPORT_H

#include <string>
#include <vector>

#include "ComponentTestSupport.h"
#include "OrvanTypes.h"
#include "TestStreams.h"
#include "flt_EPS.h"
#include "flt_PostScript.h"
#include "ommMemory.h"

// A length-prefixed line holding `text` (at most 255 bytes).
struct tPascalLine {
  explicit tPascalLine(const std::string& text) {
    bytes[0] = u8(text.size());
    text.copy(reinterpret_cast<char*>(bytes + 1), text.size());
  }
  u8 bytes[256] = {};
  std::string text() const { return std::string(reinterpret_cast<const char*>(bytes + 1), bytes[0]); }
};

inline std::string pascalText(const u8* text) { return std::string(reinterpret_cast<const char*>(text + 1), text[0]); }

// The texts of a name list handle, in order.
inline std::vector<std::string> namesIn(unsigned char** handle) {
  std::vector<std::string> names;
  if (!handle) return names;
  const u32 size = ommGetHdlSize(handle);
  for (u32 at = 0; at < size; at += 1u + (*handle)[at]) names.push_back(pascalText(*handle + at));
  return names;
}

inline std::string handleBytes(unsigned char** handle) {
  return handle ? std::string(reinterpret_cast<const char*>(*handle), ommGetHdlSize(handle)) : std::string();
}

// One parse of a file held in memory, with the record it fills.
class EpsParse {
 public:
  explicit EpsParse(std::string bytes, bool scanToEnd = false) {
    m_stream.bytes = std::move(bytes);
    m_info.scanToEnd = scanToEnd;
    if (m_reader.setStream(&m_stream)) m_result = epsGetInfo(&m_reader, &m_info);
  }
  ~EpsParse() {
    epsDisposeInfo(&m_info);
    m_reader.closeStream();
  }
  EpsParse(const EpsParse&) = delete;
  EpsParse& operator=(const EpsParse&) = delete;

  tResultCode result() const { return m_result; }
  bool ok() const { return m_result == 0; }
  const epsInfoRec& info() const { return m_info; }

 private:
  FakeComponentsScope m_components;
  MemoryStream m_stream;
  CPSData m_reader;
  epsInfoRec m_info;
  tResultCode m_result = tResultCode(0x80000008);
};

#endif  // EPS_TEST_SUPPORT_H
