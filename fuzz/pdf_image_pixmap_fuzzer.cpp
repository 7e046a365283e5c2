// Image records of arbitrary sizes, bit depths, colour spaces, palettes,
// /Decode arrays, soft masks, ICC profiles and samples, laid out as a
// one-page PDF document and read through the image pixmap; then random
// rectangles of it. The input is one record (big-endian):
//
//   u16 width, u16 height, u8 bits per component, u8 space (below),
//   u8 flags (1 /Decode, 2 /SMask, 4 /Matte on the mask, 8 a colour-key
//   /Mask, 16 /Intent /Saturation, 32 /Intent /Perceptual), u8 hival,
//   u8 n and n decode numbers ((byte - 64) / 64), u16 palette size and
//   bytes, u16 profile size and bytes, u16 mask width, u16 mask height,
//   u32 mask size and samples, u32 sample size and samples, then up to 16
//   rectangles of four u16 (left, top, right, bottom).
//
// Spaces: 0 gray, 1 RGB, 2 CMYK, 3 Lab, 4 to 7 Indexed over those, 8 to
// 10 ICCBased with 1, 3 and 4 components, 11 Separation over CMYK, 12 a
// stencil mask. Whatever the record, the pixmap is made or refused; a
// pixmap has one of the five depths, gives its whole picture, every
// rectangle inside it as the part of that picture, and refuses every
// rectangle outside, without touching memory it does not own.

#include <cstddef>
#include <cstdint>
#include <string>

#include "CByteReader.h"
#include "COrvanCOM.h"
#include "CInterfacePtr.h"
#include "FuzzBytesAsset.h"
#include "FuzzCheck.h"
#include "PdfPixmapFixture.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

// Pictures above this many bytes are only read in rectangles.
constexpr u64 kMaxWholeBytes = u64(1) << 24;

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(PDF_IMAGE_PIXMAP_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

std::string hexOf(const u8* bytes, u64 count) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (u64 i = 0; i < count; ++i) out += {digits[bytes[i] >> 4], digits[bytes[i] & 15]};
  return out;
}

std::string bytesOf(CByteReader& reader, u64 count) {
  const u8* bytes = reader.readBytes(count);
  return bytes ? std::string(reinterpret_cast<const char*>(bytes), count) : std::string();
}

const char* const kBases[] = {"/DeviceGray", "/DeviceRGB", "/DeviceCMYK", "[/Lab << /WhitePoint [0.9505 1 1.089] >>]"};

std::string colorSpace(unsigned space, unsigned hival, const std::string& palette) {
  if (space < 4) return std::string("/ColorSpace ") + kBases[space];
  if (space < 8)
    return std::string("/ColorSpace [/Indexed ") + kBases[space - 4] + " " + std::to_string(hival) + " <" +
           hexOf(reinterpret_cast<const u8*>(palette.data()), palette.size()) + ">]";
  if (space < 11) return "/ColorSpace [/ICCBased 6 0 R]";
  if (space == 11)
    return "/ColorSpace [/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] "
           "/C1 [1 0 0 0] /N 1 >>]";
  return "/ImageMask true";
}

// The record as a document: the image is object 4, its mask 5 and its
// profile 6.
std::string documentOf(CByteReader& reader) {
  const unsigned width = reader.readBE16(), height = reader.readBE16(), bits = reader.readU8();
  const unsigned space = reader.readU8() % 13, flags = reader.readU8(), hival = reader.readU8();
  std::string dict = "/Width " + std::to_string(width) + " /Height " + std::to_string(height) +
                     " /BitsPerComponent " + std::to_string(bits) + " ";
  const unsigned decodeCount = reader.readU8() % 9;
  std::string decode;
  for (unsigned i = 0; i < decodeCount; ++i) decode += std::to_string((int(reader.readU8()) - 64) / 64.0) + " ";
  const std::string palette = bytesOf(reader, reader.readBE16());
  const std::string profile = bytesOf(reader, reader.readBE16());
  const unsigned maskWidth = reader.readBE16(), maskHeight = reader.readBE16();
  const std::string mask = bytesOf(reader, reader.readBE32());
  const std::string samples = bytesOf(reader, reader.readBE32());
  dict += colorSpace(space, hival, palette);
  if (flags & 1) dict += " /Decode [" + decode + "]";
  if (flags & 2) dict += " /SMask 5 0 R";
  if (flags & 8) dict += " /Mask [0 10 0 10 0 10]";
  if (flags & 16) dict += " /Intent /Saturation";
  if (flags & 32) dict += " /Intent /Perceptual";
  const std::string maskDict = "/Width " + std::to_string(maskWidth) + " /Height " + std::to_string(maskHeight) +
                               " /BitsPerComponent 8 /ColorSpace /DeviceGray" + (flags & 4 ? " /Matte [0 0 0]" : "");
  const unsigned components = space == 8 ? 1 : space == 9 ? 3 : 4;
  return imageDocument({imageObject(dict, samples), imageObject(maskDict, mask),
                        PdfFileWriter::stream("/N " + std::to_string(components), profile)});
}

void readRectangles(IPixmap* pixmap, CByteReader& reader) {
  unsigned depth = 0, width = 0, height = 0;
  fuzzCheck(pixmap->getInfo(&depth, &width, &height) == kcomSuccess);
  fuzzCheck(depth == 1 || depth == 8 || depth == 16 || depth == 24 || depth == 32);
  fuzzCheck(width > 0 && height > 0);
  tWholePixmap whole;
  if (pixmapRowBytes(width, depth) * height <= kMaxWholeBytes) {
    whole = wholePixmap(pixmap);
    fuzzCheck(whole.made);
  }
  for (int i = 0; i < 16 && reader.left() >= 8; ++i) {
    const unsigned left = reader.readBE16() % (width + 2), top = reader.readBE16() % (height + 2);
    const unsigned right = reader.readBE16() % (width + 2), bottom = reader.readBE16() % (height + 2);
    const bool inside = left < right && top < bottom && right <= width && bottom <= height;
    const u64 bytes = inside ? pixmapRowBytes(right - left, depth) * (bottom - top) : 16;
    if (bytes > kMaxWholeBytes) continue;
    std::string got(bytes, '\0');
    const tResultCode result = pixmap->getPixelsInRect(left, top, right, bottom, unsigned(bytes), got.data());
    fuzzCheck((result == kcomSuccess) == inside);
    if (inside && whole.made) fuzzCheck(got == partOf(whole, left, top, right, bottom));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  CByteReader record(data, size);
  const std::string document = documentOf(record);
  if (record.failed()) return 0;
  CBytesStream stream(reinterpret_cast<const uint8_t*>(document.data()), document.size());
  CBytesAsset asset(&stream);
  CPDFReader* reader = new CPDFReader;
  CInterfacePtr<IPixmap> pixmap;
  if (reader->initialize(&asset, 0)) reader->getPixmap(pdfMakeObjID(4, 0), &pixmap);
  reader->ExternalRelease();
  // The pixmap outlives its reader.
  if (pixmap) readRectangles(pixmap, record);
  uerResetError();
  return 0;
}
