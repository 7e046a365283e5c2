// What the EPS preview tests share: files held in the real memory streams
// of OrvanComponents, parsed by the header parser; the pixels of a
// pixmap; Photoshop EPS files with image data; an ASCII85 encoder; JPEG
// data made by cjpeg.

#ifndef EPS_PREVIEW_SUPPORT_H
#define EPS_PREVIEW_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CInterfacePtr.h"
#include "EpsHeaderBuilder.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "JPEGReader.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "flt_EPS.h"
#include "flt_PostScript.h"
#include "osFileSpec.h"

inline void registerPreviewComponents() {
  static const bool registered = [] {
    const osFileSpec path(ORVANCOMPONENTS_MODULE_PATH);
    return comregRegisterModule(&path) == 1;
  }();
  ASSERT_TRUE(registered);
}

// A file in a memory stream, its reader and its parsed header.
class PreviewFile {
 public:
  explicit PreviewFile(const std::string& bytes) {
    if (createMemoryStreamInstance(&m_stream) != 0 || m_stream->write(bytes.data(), bytes.size()) != 0 ||
        m_stream->setPos(0) != 0 || !m_reader.setStream(m_stream)) {
      return;
    }
    m_parsed = epsGetInfo(&m_reader, &m_info) == 0;
    m_baseReferences = references();
  }
  ~PreviewFile() {
    epsDisposeInfo(&m_info);
    m_reader.closeStream();
  }
  PreviewFile(const PreviewFile&) = delete;
  PreviewFile& operator=(const PreviewFile&) = delete;

  bool parsed() const { return m_parsed; }
  epsInfoRec* info() { return &m_info; }
  CPSData* reader() { return &m_reader; }
  IDataStream* stream() { return m_stream; }
  // The references held on the stream besides those it had once parsed.
  u32 extraStreamReferences() { return references() - m_baseReferences; }

 private:
  u32 references() {
    if (!m_stream) return 0;
    const u32 count = m_stream->AddRef();
    m_stream->Release();
    return count;
  }

  CInterfacePtr<IDataStream> m_stream;
  u32 m_baseReferences = 0;
  CPSData m_reader;
  epsInfoRec m_info;
  bool m_parsed = false;
};

struct tPixels {
  unsigned bits = 0, width = 0, height = 0;
  std::vector<u8> bytes;
};

inline tPixels pixelsOf(IPixmap* pixmap) {
  tPixels pixels;
  if (!pixmap || pixmap->getInfo(&pixels.bits, &pixels.width, &pixels.height) != 0) return pixels;
  pixels.bytes.resize(pixmapRowBytes(pixels.width, pixels.bits) * pixels.height);
  if (pixmap->getPixelsInRect(0, 0, pixels.width, pixels.height, unsigned(pixels.bytes.size()),
                              pixels.bytes.data()) != 0) {
    pixels.bytes.clear();
  }
  return pixels;
}

inline std::vector<u8> bytesOf(const std::string& text) { return std::vector<u8>(text.begin(), text.end()); }

// The numbers of a "%ImageData:" line and the data behind it.
struct tEpsImage {
  tEpsImage(int columns, int rows, int depth, int mode, int pad, int block, int encoding, std::string data = "")
      : columns(columns), rows(rows), depth(depth), mode(mode), pad(pad), block(block), encoding(encoding),
        data(std::move(data)) {}
  int columns, rows, depth, mode, pad, block, encoding;
  std::string data;
  std::string resources;  // Photoshop image resources, or none
  std::string profile;    // an embedded ICC profile, or none
};

inline std::string imageDataLine(const tEpsImage& image) {
  std::ostringstream line;
  line << "%ImageData: " << image.columns << " " << image.rows << " " << image.depth << " " << image.mode << " "
       << image.pad << " " << image.block << " " << image.encoding << " \"beginimage\"\n";
  return line.str();
}

// A Photoshop EPS: header comments, the resources and profile, a few
// PostScript lines, the start line and the data.
inline std::string photoshopEps(const tEpsImage& image) {
  std::string file = std::string(eps_builder::kFirstLine) + "%%Creator: Test 1.0\n%%BoundingBox: 0 0 " +
                     std::to_string(image.columns) + " " + std::to_string(image.rows) + "\n" + imageDataLine(image);
  if (!image.resources.empty()) file += eps_builder::photoshopBlock(u32(image.resources.size()), image.resources);
  if (!image.profile.empty()) {
    file += "%%BeginICCProfile: (test) " + std::to_string(image.profile.size()) + " Hex\n" +
            eps_builder::hexLines(image.profile, "%") + "%%EndICCProfile\n";
  }
  // Nothing follows the data, so that short data run into the end.
  return file + "%%EndComments\ngsave\n40 dict begin\nbeginimage\n" + image.data;
}

// ASCII85 with "z" for zero groups and the "~>" end.
inline std::string ascii85(const std::string& bytes) {
  std::string text;
  for (size_t at = 0; at < bytes.size(); at += 4) {
    const size_t count = std::min<size_t>(4, bytes.size() - at);
    u32 value = 0;
    for (size_t i = 0; i < 4; ++i) value = value << 8 | (i < count ? u8(bytes[at + i]) : 0);
    if (count == 4 && value == 0) {
      text += 'z';
      continue;
    }
    char digits[5];
    for (int i = 4; i >= 0; --i, value /= 85) digits[i] = char('!' + value % 85);
    text.append(digits, count + 1);
    if (text.size() % 76 < 5) text += '\n';
  }
  return text + "~>";
}

inline std::string readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A JPEG of `width` x `height` pixels of `components` (1 or 3) made by
// cjpeg from the bytes; a CMYK one (components 4) by ImageMagick.
inline std::string jpegOf(const TestFolder& folder, u32 width, u32 height, u32 components, const std::string& pixels) {
  const std::string base = folder.path("image");
  const std::string size = std::to_string(width) + " " + std::to_string(height);
  std::string command;
  if (components == 4) {
    writeWholeFile(base + ".cmyk", pixels);
    command = std::string(CONVERT_PROGRAM) + " -size " + std::to_string(width) + "x" + std::to_string(height) +
              " -depth 8 cmyk:" + base + ".cmyk -quality 95 jpeg:" + base + ".jpg";
  } else {
    writeWholeFile(base + ".pnm", (components == 1 ? "P5\n" : "P6\n") + size + "\n255\n" + pixels);
    command = std::string(CJPEG_PROGRAM) + " -quality 95 -outfile " + base + ".jpg " + base + ".pnm";
  }
  if (std::system((command + " 2>/dev/null").c_str()) != 0) return std::string();
  return readWholeFile(base + ".jpg");
}

// A smooth gradient of `width` x `height` pixels of `components` bytes.
inline std::string gradient(u32 width, u32 height, u32 components) {
  std::string pixels;
  for (u32 y = 0; y < height; ++y) {
    for (u32 x = 0; x < width; ++x) {
      for (u32 c = 0; c < components; ++c) pixels += char((x * 255 / width + y * 7 + c * 60) & 0xFF);
    }
  }
  return pixels;
}

struct tDecodedRows {
  u32 rowBytes;
  std::vector<u8> bytes;
};

inline int appendDecodedRow(u8* row, u32, JPEGParam* param) {
  tDecodedRows* const rows = reinterpret_cast<tDecodedRows*>(param);
  rows->bytes.insert(rows->bytes.end(), row, row + rows->rowBytes);
  return 1;
}

// The JPEG as the system's JPEG reader shows it: grey levels inverted,
// CMYK as RGB through the base library's tables.
inline std::vector<u8> decodedForDisplay(const std::string& jpeg, u32 rowBytes) {
  tDecodedRows rows{rowBytes, {}};
  EXPECT_EQ(0, jpegDecompressFromPtr(reinterpret_cast<const u8*>(jpeg.data()), u32(jpeg.size()), 1, appendDecodedRow,
                                     reinterpret_cast<JPEGParam*>(&rows), 0, 0));
  return rows.bytes;
}

#endif  // EPS_PREVIEW_SUPPORT_H
