// What the video readers' tests share: a writer of bit strings, streams
// over bytes (one that counts its references), files that FFmpeg's
// command-line tool writes from its test sources into a test folder, with
// FFmpeg's decode of their first picture as reference samples, and what
// ffprobe reports of a file's streams, the video tags of FLV files, the texts
// of a reader's metadata table, and the PSNR of decoded planes.

#ifndef VIDEO_STORE_TESTS_MPEG_TEST_SUPPORT_H
#define VIDEO_STORE_TESTS_MPEG_TEST_SUPPORT_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "MPEGMacroblock.h"
#include "MetadataStrings.h"
#include "TestFolder.h"
#include "TestStreams.h"

namespace mpeg_test {

// Bits, most significant first, into bytes; the last byte is padded with
// zero bits.
class CBitWriter {
 public:
  // `count` low bits of `value`.
  CBitWriter& put(u64 value, unsigned count) {
    for (unsigned i = count; i-- > 0;) putBit(value >> i & 1);
    return *this;
  }
  // Bits written as the standard writes codes: "0000 0101 11".
  CBitWriter& put(const char* bits) {
    for (; *bits; ++bits) {
      if (*bits != ' ') putBit(*bits == '1');
    }
    return *this;
  }
  CBitWriter& bytes(const std::string& raw) {
    for (char ch : raw) put(u8(ch), 8);
    return *this;
  }
  u64 bitCount() const { return m_bytes.size() * 8 - (m_free == 8 ? 0 : m_free); }
  const std::string& data() const { return m_bytes; }

 private:
  void putBit(bool bit) {
    if (m_free == 8) m_bytes += '\0';
    --m_free;
    if (bit) m_bytes.back() = char(m_bytes.back() | 1 << m_free);
    if (m_free == 0) m_free = 8;
  }
  std::string m_bytes;
  unsigned m_free = 8;
};

// A memory stream that counts its references, so that a test sees what
// holders keep.
class CCountedStream final : public MemoryStream {
 public:
  explicit CCountedStream(std::string content) { bytes = std::move(content); }
  u32 AddRef() override { return ++references; }
  u32 Release() override { return --references; }
  u32 references = 0;
};

// Runs `arguments` through ffmpeg quietly; whether it succeeded.
inline bool ffmpeg(const std::string& arguments) {
  return std::system(("ffmpeg -nostdin -loglevel error -y " + arguments + " 2>/dev/null").c_str()) == 0;
}

// A file FFmpeg writes from a test source: `source` a lavfi source
// ("testsrc=size=352x288:rate=25"), `options` the encoder's and the
// muxer's. Empty when ffmpeg fails.
inline std::string ffmpegFile(const TestFolder& folder, const std::string& name, const std::string& source,
                              const std::string& options) {
  const std::string path = folder.path(name);
  if (!ffmpeg("-f lavfi -i " + source + " -frames:v 3 " + options + " " + path)) return "";
  return TestFolder::read(path);
}

// FFmpeg's decode of the first picture of `file` as planar samples of
// `pixelFormat` (yuv420p, yuv422p or yuv444p).
inline std::string ffmpegDecode(const TestFolder& folder, const std::string& file, const std::string& pixelFormat) {
  const std::string path = folder.path(file + "." + pixelFormat);
  if (!ffmpeg("-i " + folder.path(file) + " -frames:v 1 -f rawvideo -pix_fmt " + pixelFormat + " " + path)) return "";
  return TestFolder::read(path);
}

// The video tags of an FLV file: where each picture starts and whether it
// is a key frame.
struct tFrame {
  u64 position;
  bool key;
};
inline std::vector<tFrame> flvVideoFrames(const std::string& flv) {
  std::vector<tFrame> frames;
  auto at = [&](size_t p, unsigned n) {
    u32 value = 0;
    for (unsigned i = 0; i < n; ++i) value = value << 8 | u8(flv[p + i]);
    return value;
  };
  if (flv.size() < 13 || flv.compare(0, 3, "FLV") != 0) return frames;
  for (size_t p = at(5, 4) + 4; p + 11 < flv.size();) {
    const u32 size = at(p + 1, 3);
    if (p + 11 + size > flv.size()) break;
    if (flv[p] == 9 && size > 1) frames.push_back({p + 12, (u8(flv[p + 11]) >> 4) == 1});
    p += 11 + size + 4;
  }
  return frames;
}

// The texts of a table of 8-bit rows, empty for a row without one.
inline std::vector<std::string> rowTexts(const CMetadataStrings& strings) {
  std::vector<std::string> rows;
  for (u32 row = 0; row < strings.getCount(); ++row) {
    void* text = nullptr;
    rows.push_back(strings.getIndStringPtr(row, &text) ? static_cast<const char*>(text) : "");
  }
  return rows;
}

// ffprobe's key=value lines for the streams of a file.
inline std::map<std::string, std::string> probe(const TestFolder& folder, const std::string& name, const char* stream) {
  const std::string out = folder.path(name + "." + stream + ".txt");
  const std::string command = "ffprobe -v error -select_streams " + std::string(stream) +
                              " -show_entries stream=codec_tag_string,width,height,channels,sample_rate,bit_rate"
                              " -of default=nw=1 " +
                              folder.path(name) + " > " + out;
  std::map<std::string, std::string> values;
  if (std::system(command.c_str()) != 0) return values;
  std::istringstream lines(TestFolder::read(out));
  for (std::string line; std::getline(lines, line);) {
    const size_t equals = line.find('=');
    if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return values;
}

// The PSNR of plane `plane` of the reader's picture (clipped to 0 to 255
// as the colour conversion clips) against FFmpeg's samples, which are
// subsampled by `sx` across and `sy` down.
inline double psnr(const tMPEGPlanes& planes, unsigned plane, const std::string& reference, size_t offset, u32 width, u32 height,
            u32 sx, u32 sy) {
  const int16_t* const samples = plane == 0 ? planes.luminance : plane == 1 ? planes.blue : planes.red;
  double squares = 0;
  const u32 w = width / sx, h = height / sy;
  for (u32 y = 0; y < h; ++y) {
    for (u32 x = 0; x < w; ++x) {
      const int ours = std::clamp<int>(samples[u64(y) * sy * planes.stride + x * sx], 0, 255);
      const int theirs = u8(reference[offset + u64(y) * w + x]);
      squares += double(ours - theirs) * (ours - theirs);
    }
  }
  const double mse = squares / (double(w) * h);
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// What is wrong with the index of `table`: empty when every slot names
// the code a search of the codes in order finds for those first bits
// among the codes that fit the index, and when the index names any code
// at all.
inline std::string indexDisagreement(const tVLCTable& table) {
  if (!table.index) return "no index";
  std::ostringstream wrong;
  bool named = false;
  for (u32 slot = 0; slot < (1u << kVLCIndexBits); ++slot) {
    u32 expected = 0;
    for (u32 i = 0; i < table.count && !expected; ++i) {
      const tVLC& code = table.entries[i];
      if (code.length <= kVLCIndexBits && slot >> (kVLCIndexBits - code.length) == code.code) expected = i + 1;
    }
    if (table.index->slots[slot] != expected) wrong << "slot " << slot << " names " << int(table.index->slots[slot]) << " ";
    named = named || expected;
  }
  return named ? wrong.str() : "nothing indexed";
}

}  // namespace mpeg_test

#endif  // VIDEO_STORE_TESTS_MPEG_TEST_SUPPORT_H
