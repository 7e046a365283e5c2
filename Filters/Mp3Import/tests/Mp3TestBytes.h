// Builders of MPEG audio streams byte by byte for the MP3 filter's tests:
// ID3 version 2 tags of each version with their frames, version 1 tags and
// audio frame headers.

#ifndef MP3_TEST_BYTES_H
#define MP3_TEST_BYTES_H

#include <cstdint>
#include <string>

namespace mp3test {

// Four seven-bit bytes, as ID3 version 2 states tag sizes (and version 2.4
// frame sizes).
inline std::string syncSafe(uint32_t size) {
  return {char(size >> 21 & 0x7F), char(size >> 14 & 0x7F), char(size >> 7 & 0x7F), char(size & 0x7F)};
}

inline std::string bigEndian(uint32_t value, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out += char(value >> (8 * i) & 0xFF);
  return out;
}

// One frame of a version 2 tag of major version `major` (2, 3 or 4).
inline std::string frame(int major, const std::string& id, const std::string& data, uint16_t flags = 0) {
  if (major == 2) return id + bigEndian(uint32_t(data.size()), 3) + data;
  const std::string size = major == 4 ? syncSafe(uint32_t(data.size())) : bigEndian(uint32_t(data.size()), 4);
  return id + size + bigEndian(flags, 2) + data;
}

// A text frame in ISO 8859-1.
inline std::string text(int major, const std::string& id, const std::string& value) {
  return frame(major, id, std::string(1, '\0') + value);
}

// A version 2 tag around `frames`, declaring their size plus `declaredExtra`.
inline std::string tag(int major, const std::string& frames, uint32_t declaredExtra = 0) {
  return std::string("ID3") + char(major) + '\0' + '\0' + syncSafe(uint32_t(frames.size()) + declaredExtra) + frames;
}

// A version 1 tag: fields padded with `pad`.
inline std::string version1(const std::string& title, const std::string& artist = "", const std::string& album = "",
                            const std::string& year = "", const std::string& comment = "", uint8_t genre = 255,
                            char pad = '\0') {
  const auto field = [pad](std::string value, size_t size) {
    value.resize(size, pad);
    return value;
  };
  return "TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + field(year, 4) + field(comment, 30) +
         char(genre);
}

// MPEG 1 Layer III at 128 kbit/s, 44100 Hz, stereo, no checksum.
inline const std::string kFrameHeader("\xFF\xFB\x90\x00", 4);

// `size` bytes of audio starting with `header`.
inline std::string audio(size_t size, const std::string& header = kFrameHeader) {
  std::string bytes = header;
  bytes.resize(size, '\x55');
  return bytes;
}

}  // namespace mp3test

#endif  // MP3_TEST_BYTES_H
