// EPS headers for the tests and the fuzz seeds: hex-coded blocks,
// Photoshop image resources, body lines, and a header holding every kind
// of comment the parse reads.

#ifndef EPS_HEADER_BUILDER_H
#define EPS_HEADER_BUILDER_H

#include <algorithm>
#include <string>

#include "OrvanTypes.h"

namespace eps_builder {

inline const char kFirstLine[] = "%!PS-Adobe-3.0 EPSF-3.0\n";

// `bytes` as hex lines of 32 bytes, each after `prefix`.
inline std::string hexLines(const std::string& bytes, const char* prefix = "% ") {
  static const char kDigits[] = "0123456789abcdef";
  std::string lines;
  for (size_t at = 0; at < bytes.size(); at += 32) {
    lines += prefix;
    for (size_t i = at; i < std::min(bytes.size(), at + 32); ++i) {
      lines += kDigits[u8(bytes[i]) >> 4];
      lines += kDigits[u8(bytes[i]) & 15];
    }
    lines += "\n";
  }
  return lines;
}

inline std::string be32(u32 v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
inline std::string be16(u16 v) { return {char(v >> 8), char(v)}; }

// An image resource without a name.
inline std::string photoshopResource(u16 id, const std::string& data) {
  std::string record = "8BIM" + be16(id) + std::string(2, '\0') + be32(u32(data.size())) + data;
  if (data.size() % 2) record += '\0';
  return record;
}

// 100 bytes of image resources: a resolution of 300 x 300 dpi and filler.
inline std::string hundredBytesOfResources() {
  const std::string resolution = be32(300u << 16) + be16(1) + be16(1) + be32(300u << 16) + be16(1) + be16(1);
  return photoshopResource(1005, resolution) + photoshopResource(1024, std::string(60, '\x5A'));
}

inline std::string photoshopBlock(u32 declared, const std::string& resources) {
  return "%BeginPhotoshop: " + std::to_string(declared) + "\n" + hexLines(resources) + "%EndPhotoshop\n";
}

inline std::string bodyLines(int count) {
  std::string lines;
  for (int i = 0; i < count; ++i) lines += "0 0 moveto\n";
  return lines;
}

// A header with every comment kind of the parse, CR LF line ends on
// request.
inline std::string everyComment(bool crlf = false) {
  std::string profile(200, '\0');
  for (size_t i = 0; i < profile.size(); ++i) profile[i] = char(i * 31 + 7);
  std::string header = std::string(kFirstLine) +
                       "%%Creator: (Test \\(writer\\) 1.0)\n%%Copyright: \"2026\"\n"
                       "%%BoundingBox: 0 0 216 144\n%%HiResBoundingBox: 0 0 216.5 144.25\n"
                       "%%DocumentProcessColors: Cyan Magenta Yellow Black\n"
                       "%ImageData: 300 200 8 4 0 1 2 \"beginimage\"\n"
                       "%%ColorUsage: Color\n%%DocumentPreview: PC_ColorTIFF\n"
                       "%%DocumentFonts: Times-Roman\n%%+ Helvetica\n"
                       "%%DocumentCustomColors: (Gold)\n%%CMYKCustomColor: 0 0.2 1 0 (Gold)\n"
                       "%%DocumentFiles: (a.tif)\n%%+ (b.tif)\n%ALDImageFileName: c.tif\n"
                       "%ADO_ContainsXMP: MainFirst\n" +
                       photoshopBlock(100, hundredBytesOfResources()) + "%%BeginICCProfile: (sRGB) 200 Hex\n" +
                       hexLines(profile, "%") + "%%EndICCProfile\n" +
                       "%%PlateFile: (Cyan) EPS #4000 100\n%%CyanPlate: (c.eps)\n" + bodyLines(3) +
                       "<?xpacket begin=\"\"?>\n<x:xmpmeta/>\n<?xpacket end=\"w\"?>\n" + bodyLines(25);
  if (!crlf) return header;
  std::string converted;
  for (char c : header) converted += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return converted;
}

// A DOS EPS binary header in front of `postScript`, with a TIFF preview
// named past the end.
inline std::string dosEps(const std::string& postScript) {
  auto le32 = [](u32 v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  return "\xC5\xD0\xD3\xC6" + le32(30) + le32(u32(postScript.size())) + le32(0) + le32(0) + le32(1u << 30) +
         le32(100) + std::string("\xFF\xFF", 2) + postScript;
}

}  // namespace eps_builder

#endif  // EPS_HEADER_BUILDER_H
