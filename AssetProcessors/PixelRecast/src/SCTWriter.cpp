// The Scitex CT writer (SCTWriter.h).

#include "SCTWriter.h"

#include <cstdio>
#include <memory>
#include <new>

#include "IDataStream.h"
#include "IPixmap.h"
#include "Parameters.h"
#include "PixmapAccess.h"
#include "WriterOutput.h"
#include "uerErrors.h"

namespace {

constexpr size_t kHeaderSize = 2048;

// The mask has one bit per channel written: 7 is three bits, 15 is four, and gray's 8 is the
// fourth bit alone.
struct tSCTLayout {
  unsigned channels;
  char colorMask;
};

// Takes the delivered depth, so a 48-bit pixmap arrives here as 24. The 16 bits of GRAY+alpha have
// no layout and are refused.
bool layoutOf(unsigned bits, tSCTLayout* layout) {
  switch (bits) {
    case 8:
      *layout = {1, 8};
      return true;
    case 24:
      *layout = {3, 7};
      return true;
    case 32:
      *layout = {4, 15};
      return true;
    default:
      return false;
  }
}

// Twelve characters, the sign and eleven digits: 1200 gives "+00000001200".
std::string pixelsText(unsigned pixels) {
  char text[16];
  std::snprintf(text, sizeof text, "%+012d", int(pixels));
  return text;
}

// Each resize pads with zeros up to a fixed offset, so the order of the appends is the layout.
// "CT" lies at 80, the channel data at 1024, then come two lengths of 14 characters and two counts
// of 12, height before width each time.
std::string headerOf(const tSCTLayout& layout, unsigned width, unsigned height, double resolution) {
  std::string header(80, ' ');
  header += "CT";
  header.resize(1024, '\0');
  header += {1, char(layout.channels), 0, layout.colorMask};
  header += sctInchesText(height / resolution) + sctInchesText(width / resolution);
  header += pixelsText(height) + pixelsText(width);
  header.resize(kHeaderSize, '\0');
  return header;
}

}  // namespace

// Lengths below 0.1 keep exponent 0 and a leading zero in the mantissa: 0.05 gives
// "+.05000000E+00".
std::string sctInchesText(double inches) {
  int exponent = 0;
  while (inches >= 1) {
    inches /= 10;
    ++exponent;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.8fE+%02d", inches, exponent);
  // A mantissa that rounds up to 1 ("1.00000000") is a tenth of the next
  // power of ten.
  if (text[0] == '1') std::snprintf(text, sizeof text, "%.8fE+%02d", 0.1, exponent + 1);
  text[0] = '+';
  // The point is set outright because snprintf takes its decimal sign from the locale.
  text[1] = '.';
  return std::string(text, 14);
}

int writePixmapToSCT(IPixmap* pixmap, const CParameters& parameters, IDataStream* stream) {
  if (!pixmap || !stream) return 0;
  unsigned bits = 0, width = 0, height = 0;
  tICCColorSpace colorSpace = 0;
  if (!getPixmapInfo(pixmap, 1, &bits, &width, &height, &colorSpace)) return writerFailed("pixmap without info");
  bits = deliveredBitsPerPixel(bits, colorSpace);
  tSCTLayout layout = {};
  if (width == 0 || height == 0 || !layoutOf(bits, &layout)) {
    return writerFailed("Scitex CT takes no pixmap of this depth");
  }
  // Written as a negation so that a NaN is refused too; headerOf divides by this value.
  if (!(parameters.m_resolution > 0)) return writerFailed("Scitex CT needs a resolution");
  const u64 rowBytes = pixmapRowBytes(width, bits);
  // Each channel's line is padded to an even length: a width of 5 takes 6 bytes. The buffer starts
  // zeroed and the loop fills only `width` bytes, so the pad byte stays 0.
  const u64 lineBytes = (u64(width) + 1) & ~u64(1);
  const std::unique_ptr<u8[]> row(new (std::nothrow) u8[rowBytes]);
  const std::unique_ptr<u8[]> lines(new (std::nothrow) u8[lineBytes * layout.channels]());
  if (!row || !lines) return uerNoError(1000);
  CWriterOutput output(stream);
  if (!output.empty() || !output.write(headerOf(layout, width, height, parameters.m_resolution))) return 0;
  for (unsigned y = 0; y < height; ++y) {
    if (!getPixmapPixelsInRect(pixmap, 0, y, width, y + 1, unsigned(rowBytes), row.get())) {
      return writerFailed("pixmap read failed");
    }
    // Splits the interleaved row into one line per channel, laid end to end, so that a single
    // write puts out the whole row.
    for (unsigned channel = 0; channel < layout.channels; ++channel) {
      u8* line = lines.get() + lineBytes * channel;
      for (unsigned x = 0; x < width; ++x) line[x] = row[u64(x) * layout.channels + channel];
    }
    if (!output.write(lines.get(), lineBytes * layout.channels)) return 0;
  }
  return output.flush();
}
