// The TIFF writer (TIFFWriter.h). Relies on the Photoshop image resources
// of Import/src for the wrapped IPTC block and on the zlib codec component
// of OrvanComponents, made by class ID, for Deflate.

#include "TIFFWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "ICodec.h"
#include "IDataStream.h"
#include "Parameters.h"
#include "PhotoshopResources.h"
#include "PixmapAccess.h"
#include "ScopedHandle.h"
#include "ommMemory.h"
#include "uerErrors.h"

namespace {

enum : u16 { kTypeByte = 1, kTypeASCII = 2, kTypeShort = 3, kTypeLong = 4, kTypeRational = 5 };

enum : u16 {
  kTagImageWidth = 256,
  kTagImageLength = 257,
  kTagBitsPerSample = 258,
  kTagCompression = 259,
  kTagPhotometric = 262,
  kTagStripOffsets = 273,
  kTagSamplesPerPixel = 277,
  kTagRowsPerStrip = 278,
  kTagStripByteCounts = 279,
  kTagXResolution = 282,
  kTagYResolution = 283,
  kTagPlanarConfiguration = 284,
  kTagResolutionUnit = 296,
  kTagExtraSamples = 338,
  kTagXMP = 700,
  kTagIPTC = 34152,
  kTagPhotoshop = 34377,
  kTagICCProfile = 34675,
};

constexpr u16 kCompressionStored = 1;
constexpr u16 kCompressionDeflate = 8;
// Offsets and byte counts in the file are 32 bits wide, so positions are kept in 64 bits and held
// to this before they are narrowed.
constexpr u64 kLargestOffset = 0xFFFFFFFFu;
constexpr unsigned kCodecBufferSize = 65536;

// `samples` counts the alpha, so RGB+alpha has 4 and its colour samples are the first `samples` -
// 1.
struct tLayout {
  tICCColorSpace colorSpace;
  u16 photometric;
  u16 samples;
  bool alpha;  // the last sample, written as associated alpha
};

constexpr tLayout kLayouts[] = {
    {kColorSpaceLAB, 8, 3, false},
    {kColorSpaceRGB, 2, 3, false},
    {kColorSpaceGray, 1, 1, false},
    {kColorSpaceCMYK, 5, 4, false},
    {kColorSpaceLineArt, 1, 1, false},
    {kColorSpaceRGBAlpha, 2, 4, true},
    {kColorSpaceGrayAlpha, 1, 2, true},
    {kColorSpaceLinotypeLAB, 32825, 3, false},
    {kColorSpaceLABAlpha, 8, 4, true},
    {kColorSpaceCMYKAlpha, 5, 5, true},
    {kColorSpaceLinotypeLABAlpha, 32825, 4, true},
};

// Null for a colour space without a row in the table; writePixmapToTIFF tests for that before it
// uses the layout.
const tLayout* layoutOf(tICCColorSpace colorSpace) {
  for (const tLayout& layout : kLayouts) {
    if (layout.colorSpace == colorSpace) return &layout;
  }
  return nullptr;
}

// The default covers BYTE and ASCII, one byte a value.
u32 typeSize(u16 type) {
  switch (type) {
    case kTypeShort:
      return 2;
    case kTypeLong:
      return 4;
    case kTypeRational:
      return 8;
    default:
      return 1;
  }
}

// Shifts rather than a memory copy give little-endian bytes on any host, as the "II" of the header
// promises.
void putLE16(u8* out, u16 value) {
  out[0] = u8(value);
  out[1] = u8(value >> 8);
}

void putLE32(u8* out, u32 value) {
  for (int i = 0; i < 4; ++i) out[i] = u8(value >> (8 * i));
}

// The IFD under construction, its entries' long data written to the stream
// as they come.
class CTIFFDirectory {
 public:
  explicit CTIFFDirectory(IDataStream* stream) : m_stream(stream) {}

  // Adds an entry of `count` values of `type` in `data` (little-endian,
  // `size` bytes). Count 0 adds nothing; data whose size does not match
  // type and count (ASCII without its NUL) are refused.
  bool add(u16 tag, u16 type, u32 count, const void* data, u64 size) {
    if (count == 0) return true;
    if (size != u64(count) * typeSize(type)) return false;
    if (type == kTypeASCII && static_cast<const u8*>(data)[size - 1] != 0) return false;
    // The value field starts zeroed, so data shorter than four bytes is left-justified and
    // followed by zeros, as TIFF wants it.
    tEntry entry = {tag, type, count, {}};
    // Up to four bytes go into the entry itself, anything longer into the stream with its offset
    // in the entry. Three SHORTs take 6 bytes and go out; one SHORT or LONG stays in. The data is
    // copied or written before the return, so the caller may free it at once.
    if (size <= 4) {
      std::memcpy(entry.value, data, size);
    } else {
      u64 offset = 0;
      if (!position(&offset) || m_stream->write(data, size) != 0) return false;
      putLE32(entry.value, u32(offset));
    }
    m_entries.push_back(entry);
    return true;
  }
  bool addShort(u16 tag, u16 value) {
    u8 bytes[2];
    putLE16(bytes, value);
    return add(tag, kTypeShort, 1, bytes, 2);
  }
  bool addLong(u16 tag, u32 value) {
    u8 bytes[4];
    putLE32(bytes, value);
    return add(tag, kTypeLong, 1, bytes, 4);
  }
  bool addRational(u16 tag, u32 numerator, u32 denominator) {
    u8 bytes[8];
    putLE32(bytes, numerator);
    putLE32(bytes + 4, denominator);
    return add(tag, kTypeRational, 1, bytes, 8);
  }
  // A null or empty handle adds no entry and counts as success, which lets callers pass optional
  // blocks unchecked.
  bool addBytes(u16 tag, unsigned char** handle) {
    const u32 size = handleBytes(handle);
    return size == 0 || add(tag, kTypeByte, size, *handle, size);
  }

  // The stream's position, refused when it lies past what an offset holds.
  bool position(u64* offset) {
    if (m_stream->getPos(offset) != 0) return false;
    return *offset <= kLargestOffset || uerNoError(kPixelRecastParameterError) != 0;
  }

  // Pads to an even offset, writes the IFD there and the header in front.
  bool finish() {
    u64 offset = 0;
    if (!position(&offset)) return false;
    if (offset % 2 != 0) {
      const u8 zero = 0;
      if (m_stream->write(&zero, 1) != 0) return false;
      ++offset;
    }
    // TIFF wants the entries in ascending tag order, while they were added in the order their data
    // had to be written.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const tEntry& a, const tEntry& b) { return a.tag < b.tag; });
    // A count of 2 bytes, 12 per entry and a closing 4 that stay zero, which says that no further
    // IFD follows. 13 entries make 2 + 156 + 4 = 162 bytes.
    std::vector<u8> ifd(2 + 12 * m_entries.size() + 4, 0);
    // The last byte of the IFD must still lie at an offset of 32 bits, hence the + 1 against the
    // end, which is one past it.
    if (offset + ifd.size() > kLargestOffset + 1) return uerNoError(kPixelRecastParameterError) != 0;
    putLE16(ifd.data(), u16(m_entries.size()));
    u8* out = ifd.data() + 2;
    for (const tEntry& entry : m_entries) {
      putLE16(out, entry.tag);
      putLE16(out + 2, entry.type);
      putLE32(out + 4, entry.count);
      std::memcpy(out + 8, entry.value, 4);
      out += 12;
    }
    u8 header[8] = {'I', 'I', 42, 0};
    putLE32(header + 4, u32(offset));
    return m_stream->write(ifd.data(), ifd.size()) == 0 && m_stream->setPos(0) == 0 &&
           m_stream->write(header, sizeof header) == 0 && m_stream->flush() == 0;
  }

 private:
  struct tEntry {
    u16 tag;
    u16 type;
    u32 count;
    u8 value[4];
  };

  IDataStream* m_stream;
  std::vector<tEntry> m_entries;
};

// Where the strip's bytes go: straight to the stream or through a Deflate
// stream of the codec; counts what reaches the stream.
class CStripSink {
 public:
  CStripSink(IDataStream* stream, ICodec* codec, u8* buffer) : m_stream(stream), m_codec(codec), m_buffer(buffer) {}

  // Without a codec the bytes pass straight through. Otherwise `last` must be set for the final
  // row, and for no earlier one, as it tells the codec to end its stream.
  bool put(const u8* bytes, u32 size, bool last) {
    if (!m_codec) return emit(bytes, size);
    while (size > 0) {
      // Both counts go in as what is offered, input bytes and output room, and come back as what
      // was used, so they are set anew on each turn.
      unsigned consumed = size, produced = kCodecBufferSize;
      if (m_codec->encodePart(bytes, &consumed, m_buffer, &produced, last ? 1 : 0) != kcomSuccess) return false;
      if (!emit(m_buffer, produced)) return false;
      // A final step that does not end the stream consumes nothing and
      // wants the same input again with fresh room.
      if (consumed == 0 && produced == 0) return false;
      bytes += consumed;
      size -= consumed;
    }
    return true;
  }

  u64 written() const { return m_written; }

 private:
  // Counts bytes after compression, as StripByteCounts needs them, and only those whose write
  // succeeded.
  bool emit(const u8* bytes, u32 size) {
    if (size == 0) return true;
    if (m_stream->write(bytes, size) != 0) return false;
    m_written += size;
    return true;
  }

  IDataStream* m_stream;
  ICodec* m_codec;
  u8* m_buffer;
  u64 m_written = 0;
};

// Alpha written as associated: each colour sample times alpha/255. GRAY
// rows hold ink amounts, which BlackIsZero turns around first.
void premultiply(u8* row, unsigned width, const tLayout& layout) {
  const unsigned samples = layout.samples;
  for (unsigned x = 0; x < width; ++x) {
    u8* pixel = row + size_t(x) * samples;
    const float alpha = pixel[samples - 1] / 255.0f;
    if (layout.colorSpace == kColorSpaceGrayAlpha) pixel[0] = u8(~pixel[0]);
    for (unsigned s = 0; s + 1 < samples; ++s) pixel[s] = u8(std::clamp(pixel[s] * alpha, 0.0f, 255.0f));
  }
}

// REQUIRES: *codec is null.
bool newDeflateCodec(int rate, ICodec** codec) {
  COrvanCOM* const framework = comGetFramework();
  if (!framework ||
      framework->CoCreateInstance(CLSID_ZLibCodec, IID_ICodec, reinterpret_cast<void**>(codec)) != kcomSuccess ||
      !*codec) {
    *codec = nullptr;
    return false;
  }
  return rate < 1 || rate > 9 || (*codec)->setOption(kcodecOptionLevel, &rate, sizeof rate) == kcomSuccess;
}

// IPTC goes in twice, as the plain block and wrapped in a Photoshop image resource. The wrapped
// copy lives only to the end of the inner scope, which is enough because addBytes keeps no
// reference to it. Long blocks are written to the stream here, so this must run before the strip's
// offset is taken.
bool writeMetadata(CTIFFDirectory* directory, unsigned char** iptc, unsigned char** xmp, unsigned char** icc) {
  if (handleBytes(iptc)) {
    CScopedHandle resources;
    if (!directory->addBytes(kTagIPTC, iptc) || !ommNewHdl(0, 0, resources.out()) ||
        !photoshopSetAnpaHdl(iptc, resources.get()) || !directory->addBytes(kTagPhotoshop, resources.get())) {
      return false;
    }
  }
  return directory->addBytes(kTagICCProfile, icc) && directory->addBytes(kTagXMP, xmp);
}

struct tImage {
  IPixmap* pixmap;
  unsigned width;
  unsigned height;
  u32 rowBytes;
  const tLayout* layout;
};

// Holds one row at a time in `row`, which needs rowBytes bytes. The sink learns of the last row
// from y, so a height of 0 would never end a Deflate stream; the caller refuses that size
// beforehand.
bool writeStrip(const tImage& image, CStripSink* sink, u8* row) {
  for (unsigned y = 0; y < image.height; ++y) {
    if (!getPixmapPixelsInRect(image.pixmap, 0, y, image.width, y + 1, image.rowBytes, row)) return false;
    if (image.layout->alpha) premultiply(row, image.width, *image.layout);
    if (!sink->put(row, image.rowBytes, y + 1 == image.height)) return false;
  }
  return true;
}

}  // namespace

// Writes front to back: 8 bytes held for the header, the long entry data, one strip with the whole
// image, then the IFD, and last the header over the held bytes. `stream` must stand at position 0
// on entry, since finish puts the header there. A failure on the way leaves what was written so
// far.
int writePixmapToTIFF(IPixmap* pixmap, tICCColorSpace colorSpace, const CParameters& parameters, unsigned char** iptc,
                      unsigned char** xmp, unsigned char** icc, IDataStream* stream) {
  if (!pixmap || !stream) return 0;
  tImage image = {pixmap, 0, 0, 0, layoutOf(colorSpace)};
  unsigned bitsPerPixel = 0;
  tICCColorSpace pixmapSpace = 0;
  // The hint decides how a 32-bit pixmap that names no colour space is read: as CMYK if that is
  // what is asked for, otherwise as RGB+alpha.
  if (!getPixmapInfo(pixmap, colorSpace == kColorSpaceCMYK, &bitsPerPixel, &image.width, &image.height, &pixmapSpace)) {
    return 0;
  }
  const bool lineArt = colorSpace == kColorSpaceLineArt;
  // Used for the depth check below: RGB needs 3 * 8 = 24 bits, which a 48-bit pixmap also
  // delivers, and line art 1 * 1.
  const u16 sampleBits = lineArt ? 1 : 8;
  // The rows must hold the samples the colour space says.
  if (!image.layout || deliveredBitsPerPixel(bitsPerPixel, pixmapSpace) != u32(image.layout->samples) * sampleBits ||
      image.width == 0 || image.height == 0 || parameters.m_compression == kCompressionRLE ||
      parameters.m_compression == kCompressionJPEG) {
    return uerNoError(kPixelRecastParameterError);
  }
  const u64 rowBytes = pixmapRowBytes(image.width, image.layout->samples * sampleBits);
  if (rowBytes > kLargestOffset) return uerNoError(kPixelRecastParameterError);
  image.rowBytes = u32(rowBytes);
  // Flate at rate 0 is written as stored data, with the tag to match.
  const bool deflate = parameters.m_compression == kCompressionFlate && parameters.m_compressionRate != 0;
  CInterfacePtr<ICodec> codec;
  if (deflate && !newDeflateCodec(parameters.m_compressionRate, &codec)) return 0;
  const std::unique_ptr<u8[]> row(new (std::nothrow) u8[image.rowBytes]);
  // Stays null when nothing is compressed; the sink then has no codec and does not touch the
  // buffer.
  const std::unique_ptr<u8[]> codecBuffer(deflate ? new (std::nothrow) u8[kCodecBufferSize] : nullptr);
  if (!row || (deflate && !codecBuffer)) return uerNoError(1000);

  const u8 placeholder[8] = {};
  if (stream->write(placeholder, sizeof placeholder) != 0) return 0;
  CTIFFDirectory directory(stream);
  std::vector<u8> bitsPerSample(2 * image.layout->samples);
  for (u16 s = 0; s < image.layout->samples; ++s) putLE16(&bitsPerSample[2 * s], sampleBits);
  // The resolution becomes a fraction over 10000: 72.5 gives 725000/10000. The clamp keeps the
  // numerator within 32 bits, which ends at about 429496 dots per inch.
  const auto resolution = u32(std::clamp(std::round(parameters.m_resolution * 10000), 0.0, double(kLargestOffset)));
  u64 stripOffset = 0;
  // The order in this chain matters. Everything that may write long data comes before position(),
  // and StripOffsets after it fits inside its entry, so the strip begins exactly at the offset
  // noted. Resolution unit 2 is the inch, planar configuration 1 keeps a pixel's samples together,
  // and extra sample 1 marks the alpha as associated, which premultiply makes true.
  if (!directory.add(kTagBitsPerSample, kTypeShort, image.layout->samples, bitsPerSample.data(),
                     bitsPerSample.size()) ||
      !writeMetadata(&directory, iptc, xmp, icc) || !directory.addLong(kTagImageWidth, image.width) ||
      !directory.addLong(kTagImageLength, image.height) ||
      !directory.addShort(kTagCompression, deflate ? kCompressionDeflate : kCompressionStored) ||
      !directory.addShort(kTagPhotometric, image.layout->photometric) ||
      !directory.addShort(kTagSamplesPerPixel, image.layout->samples) ||
      !directory.addRational(kTagXResolution, resolution, 10000) ||
      !directory.addRational(kTagYResolution, resolution, 10000) || !directory.addShort(kTagResolutionUnit, 2) ||
      !directory.addLong(kTagRowsPerStrip, image.height) || !directory.addShort(kTagPlanarConfiguration, 1) ||
      (image.layout->alpha && !directory.addShort(kTagExtraSamples, 1)) || !directory.position(&stripOffset) ||
      !directory.addLong(kTagStripOffsets, u32(stripOffset))) {
    return 0;
  }
  CStripSink sink(stream, codec, codecBuffer.get());
  if (!writeStrip(image, &sink, row.get())) return 0;
  // Tested before the count is narrowed to the 32 bits of its entry.
  if (sink.written() > kLargestOffset) return uerNoError(kPixelRecastParameterError);
  // The byte count is known only now that the strip is out; finish sorts its entry into place.
  return directory.addLong(kTagStripByteCounts, u32(sink.written())) && directory.finish() ? 1 : 0;
}
