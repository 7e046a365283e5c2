// The layer records and their pages (PhotoshopLayers.h).
//
// Relies on the buffered loader over a sub-stream of the document, on
// PackBits decoding and on the base library's CMYK and Lab converter.

#include "PhotoshopLayers.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

#include "CUpmPixelMap.h"
#include "PackBits.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"
#include "upmColorConversion.h"

namespace {

// Parses the layer records of a document and turns a layer's channels into a page of grey or RGB
// pixels, with an alpha byte where the layer has one. CLayerAndMaskInfo is itself the loader:
// initialize opens it over the section, reads the records in order and notes where the channel
// data begins. Pages are built on demand: getIndPixmap adds up the channel lengths of the layers
// before the wanted one, and that record decodes its channels into a canvas-sized map, converts
// them to RGB and applies opacity. All of them share the one loader, so code that reads channel
// data sets the position first.
constexpr unsigned kLoaderBuffer = 4096;
// The largest width or height the format allows.
constexpr int64 kLargestLayerEdge = 300000;
constexpr u32 kKeyUnicodeName = 0x6C756E69;  // 'luni'
constexpr u32 kKeyLayerID = 0x6C796964;      // 'lyid'
constexpr u32 kFullMaskSize = 36;
constexpr u32 kShortMaskSize = 18;
constexpr int16_t kTransparencyID = -1;
constexpr int16_t kUserMaskID = -2;

// PSB widens some lengths from 4 to 8 bytes; `wide` chooses between them.
bool readLength(CBaseDL& dl, int swap, bool wide, u64* value) {
  if (wide) return dl.readUInt64(reinterpret_cast<unsigned long long*>(value), swap);
  unsigned narrow = 0;
  if (!dl.readUInt32(&narrow, swap)) return false;
  *value = narrow;
  return true;
}

bool readRect(CBaseDL& dl, int swap, int32* top, int32* left, int32* bottom, int32* right) {
  return dl.readInt32(top, swap) && dl.readInt32(left, swap) && dl.readInt32(bottom, swap) &&
         dl.readInt32(right, swap);
}

// The bytes from the loader's position to the end of its data.
u64 bytesLeft(CBaseDL& dl) {
  unsigned long long size = 0;
  // Answers 0 when the size cannot be had or the position lies past the end, so the subtraction
  // cannot wrap to a huge count.
  return dl.getSize(&size) && dl.getPos() <= size ? size - dl.getPos() : 0;
}


// The rectangle [top, bottom) x [left, right) clipped to the canvas.
struct tClip {
  u32 top, left, bottom, right;
  bool contains(u32 x, u32 y) const { return y >= top && y < bottom && x >= left && x < right; }
};

tClip clipToCanvas(int32 top, int32 left, int32 bottom, int32 right, int32 width, int32 height) {
  // Edges are moved onto the canvas one by one: rows -20 to 50 on a canvas 40 high become 0 to 40.
  // A layer wholly to one side gets two equal edges, hence an empty clip that contains no pixel.
  const auto clamp = [](int32 value, int32 limit) { return u32(std::clamp(value, 0, std::max(limit, 0))); };
  return {clamp(top, height), clamp(left, width), clamp(bottom, height), clamp(right, width)};
}

// Channel lengths come from the file and may add up past 64 bits. Stopping at the maximum keeps a
// sum from wrapping to a small position that looks valid.
u64 saturatingAdd(u64 a, u64 b) { return b > UINT64_MAX - a ? UINT64_MAX : a + b; }

// An amount of 255 keeps the value and 0 gives white. A value of 100 at amount 128 gives (12800 +
// 32385) / 255 = 177.
u8 towardWhite(u8 value, u8 amount) { return u8((value * amount + 255 * (255 - amount)) / 255); }

}  // namespace

// ---- CPhotoshopUtils

u32 CPhotoshopUtils::colorChannels(u16 colorMode) {
  // Bitmap, indexed, HSL, HSB and multichannel answer 0, which also makes supportsAlphaChannel say
  // no for them.
  switch (colorMode) {
    case kpsdModeGrayscale:
    case kpsdModeDuotone:
      return 1;
    case kpsdModeRGB:
    case kpsdModeLab:
      return 3;
    case kpsdModeCMYK:
      return 4;
    default:
      return 0;
  }
}

bool CPhotoshopUtils::supportsAlphaChannel(u16 colorMode, u32 channels) {
  const u32 colors = colorChannels(colorMode);
  return colors != 0 && channels > colors;
}

// ---- The records

void CChannelInfo::reset() { id = 0, length = 0; }

bool CChannelInfo::read(CBaseDL& dl, int swap, u16 version) {
  // The id is signed: 0 and up are colours, -1 is the transparency and -2 the user mask.
  return dl.readInt16(&id, swap) && readLength(dl, swap, version == 2, &length);
}

void CLayerMask::reset() { *this = CLayerMask(); }

bool CLayerMask::read(CBaseDL& dl, int swap) {
  reset();
  if (!dl.readUInt32(&size, swap)) return false;
  // A size of 0 is a valid record without a mask, and the fields keep the values that reset gave
  // them.
  if (size == 0) return true;
  // The short form is 18 bytes: a 16-byte rectangle, the default colour and the flags.
  if (size < kShortMaskSize || !readRect(dl, swap, &top, &left, &bottom, &right) || !dl.readUInt8(&defaultColor) ||
      !dl.readUInt8(&flags)) {
    return false;
  }
  // The full form repeats the mask in 18 more bytes, and these values replace the first ones. Here
  // the flags come before the colour, the reverse of the short form.
  if (size == kFullMaskSize) {
    return dl.readUInt8(&flags) && dl.readUInt8(&defaultColor) && readRect(dl, swap, &top, &left, &bottom, &right);
  }
  // Other sizes are passed over to their end, so a 20-byte mask skips 2 bytes and the next field
  // is read from the right place.
  return dl.skipBytes(size - kShortMaskSize);
}

void CLayerBlendingRanges::reset() { length = 0; }

bool CLayerBlendingRanges::read(CBaseDL& dl, int swap) {
  return dl.readUInt32(&length, swap) && dl.skipBytes(length);
}

CLayerRecord::~CLayerRecord() = default;

// Leaves the values taken from the document alone; initialize sets those right after calling this.
void CLayerRecord::reset() {
  top = left = bottom = right = 0;
  channelCount = 0;
  channels.clear();
  blendSignature = blendKey = 0;
  opacity = 255, clipping = flags = filler = 0;
  extraDataLength = 0;
  mask.reset();
  blendingRanges.reset();
  name = CXString();
  pixmap = nullptr;
  layerID = 0;
}

void CLayerRecord::initialize(const tPhotoshopInfo& info) {
  reset();
  documentChannels = info.channels;
  bitsPerChannel = info.bitsPerChannel;
  colorMode = info.colorMode;
  version = info.version;
  // Limited before the cast, so that a width above INT32_MAX does not become negative.
  canvasWidth = int32(std::min<u32>(info.width, INT32_MAX));
  canvasHeight = int32(std::min<u32>(info.height, INT32_MAX));
}

bool CLayerRecord::read(CBaseDL& dl, int swap) {
  if (!readRect(dl, swap, &top, &left, &bottom, &right) || !dl.readInt16(&channelCount, swap)) return false;
  // In 64 bits: the edges of a damaged record may lie 2^32 apart.
  const int64 rows = int64(bottom) - top, columns = int64(right) - left;
  // Equal edges are accepted, as a layer may be empty. The channel count is signed and must be
  // positive before it sizes the vector, which also holds it to 32767 entries.
  if (rows < 0 || columns < 0 || rows > kLargestLayerEdge || columns > kLargestLayerEdge || channelCount <= 0) {
    return false;
  }
  channels.resize(size_t(channelCount));
  for (CChannelInfo& channel : channels) {
    if (!channel.read(dl, swap, version)) return false;
  }
  if (!dl.readUInt32(&blendSignature, swap) || !dl.readUInt32(&blendKey, swap) || !dl.readUInt8(&opacity) ||
      !dl.readUInt8(&clipping) || !dl.readUInt8(&flags) || !dl.readUInt8(&filler) ||
      !dl.readUInt32(&extraDataLength, swap) || !mask.read(dl, swap) || !blendingRanges.read(dl, swap)) {
    return false;
  }
  // A length byte reaches 255 at most, so the length and the name together fit the 256 bytes.
  u8 pascal[256] = {};
  if (!dl.readUInt8(&pascal[0]) || !dl.read(pascal + 1, pascal[0])) return false;
  name = CXString(pascal);
  // The name field takes length + 1 bytes rounded up to a multiple of 4.
  const u32 padding = (4 - (pascal[0] + 1u) % 4) % 4;
  // A name of 5 characters takes 6 bytes and 2 of padding; one of 3 takes 4 and needs none.
  if (!dl.skipBytes(padding) || !readAdditionalInformation(dl, swap)) return false;
  // A layer wholly off the canvas gets a page of its own size. On a canvas 400 high, a layer with
  // rows 500 to 600 and columns 10 to 210 becomes a 200 x 100 page with its origin at 0, 0. Only
  // this record's copy of the canvas size changes.
  if (bottom < 0 || right < 0 || top > canvasHeight || left > canvasWidth) {
    canvasWidth = int32(columns), canvasHeight = int32(rows);
    top = left = 0;
    bottom = canvasHeight, right = canvasWidth;
  }
  return true;
}

bool CLayerRecord::readAdditionalInformation(CBaseDL& dl, int swap) {
  static const u8 kSignature[4] = {'8', 'B', 'I', 'M'};
  int isBlock = 0;
  // startsWith looks without consuming, so the signature is skipped inside the loop. The first
  // bytes that are not a signature end the list and stay unread for the next record.
  while (dl.startsWith(kSignature, 4, &isBlock) && isBlock) {
    u32 key = 0, length = 0;
    if (!dl.skipBytes(4) || !dl.readUInt32(&key, swap) || !dl.readUInt32(&length, swap) || length > bytesLeft(dl)) {
      return false;
    }
    const u64 end = dl.getPos() + length;
    if (key == kKeyUnicodeName) {
      if (!readUnicodeName(dl, swap, length)) return false;
    } else if (key == kKeyLayerID && length == 4) {
      if (!dl.readInt32(&layerID, swap)) return false;
    }
    // The position is set to the block's end whatever was read, which skips unknown keys and
    // unread tails. A block whose content ran past its own length fails the record.
    if (dl.getPos() > end || !dl.setPos(end)) return false;
  }
  return true;
}

bool CLayerRecord::readUnicodeName(CBaseDL& dl, int swap, u64 length) {
  unsigned count = 0;
  // The 4-byte count is taken off the length first, so 14 bytes allow 5 units. A length below 4
  // leaves room for none. This check also bounds the allocation below.
  if (!dl.readUInt32(&count, swap) || u64(count) * 2 > length - std::min<u64>(length, 4)) return false;
  // The extra zero unit ends the string for CXString.
  std::vector<unsigned short> units(size_t(count) + 1, 0);
  for (unsigned i = 0; i < count; ++i) {
    if (!dl.readUInt16(&units[i], swap)) return false;
  }
  name = CXString(units.data());
  return true;
}

u64 CLayerRecord::getChannelsDataSize() const {
  u64 sum = 0;
  for (const CChannelInfo& channel : channels) sum = saturatingAdd(sum, channel.length);
  return sum;
}

// ---- A layer's page

bool CLayerRecord::getPixmap(CBaseDL& dl, const u64& channelDataPosition, int swap, IPixmap** out) {
  *out = nullptr;
  // A page is built once and then kept; later calls add a reference for the caller and return the
  // same one.
  if (pixmap) {
    pixmap->AddRef();
    *out = pixmap;
    return true;
  }
  const bool hasAlpha = CPhotoshopUtils::supportsAlphaChannel(colorMode, u32(channelCount));
  const bool converted = colorMode == kpsdModeCMYK || colorMode == kpsdModeLab;
  int colorCount = 0;
  // This is the highest colour id plus one rather than a tally, so ids -1, 0, 1 and 2 give 3.
  // Transparency and mask ids cannot raise it above 0.
  for (const CChannelInfo& channel : channels) colorCount = std::max(colorCount, channel.id + 1);
  // The conversion to RGB reads every colour of the mode from each pixel:
  // a CMYK or Lab layer without all of them has no page.
  if (colorCount == 0 || colorCount >= 5 ||
      (converted && u32(colorCount) < CPhotoshopUtils::colorChannels(colorMode))) {
    return false;
  }
  const u32 bytesPerPixel = u32(colorCount) + (hasAlpha ? 1 : 0);
  CUpmPixelMap* map = CUpmPixelMap::create(8 * bytesPerPixel, u32(canvasWidth), u32(canvasHeight));
  if (!map) return false;
  bool ok = true;
  // Pass 1 the colours, pass 0 the transparency, once the colours are RGB.
  u64 position = channelDataPosition;
  for (const CChannelInfo& channel : channels) {
    const bool isColor = channel.id >= 0 && channel.id <= 3;
    // Channels are found by adding up their lengths, not by where the previous read stopped, so a
    // channel that was skipped or only partly read does not shift the next.
    ok = ok && dl.setPos(position) && (!isColor || readChannel(dl, swap, channel, map, channel.id, false, hasAlpha));
    position = saturatingAdd(position, channel.length);
  }
  // Has to run between the passes: transparency without an alpha byte is blended toward white,
  // which needs RGB values.
  if (ok && converted) convertColors(map, hasAlpha);
  position = channelDataPosition;
  // Read after the conversion, because CMYK with alpha shrinks from 5 bytes to 4 and its alpha
  // moves from index 4 to 3.
  const int alphaIndex = int(map->bitsPerPixel() / 8) - 1;
  for (const CChannelInfo& channel : channels) {
    const bool wanted = channel.id == kTransparencyID || (channel.id == kUserMaskID && !mask.isDisabled());
    if (ok && wanted) {
      const bool isAlpha = channel.id == kTransparencyID;
      ok = dl.setPos(position) && readChannel(dl, swap, channel, map, isAlpha ? alphaIndex : -1, isAlpha, hasAlpha);
    }
    position = saturatingAdd(position, channel.length);
  }
  if (ok) {
    // Converted layers hold three colours whatever their mode started with, so they are not taken
    // for grey.
    finish(map, converted ? 3 : u32(colorCount), hasAlpha);
    map->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(out));
    pixmap = *out;
  }
  // Gives up the reference from create on success and failure alike. After a success the page
  // lives on through the reference that the interface query handed out.
  map->ExternalRelease();
  return ok && *out;
}

bool CLayerRecord::readChannel(CBaseDL& dl, int swap, const CChannelInfo& info, CUpmPixelMap* map, int byteIndex,
                               bool isAlpha, bool hasAlpha) {
  unsigned short compression = 0;
  // The length includes the 2-byte compression word. Only raw (0) and PackBits (1) channels are
  // decoded.
  if (info.length < 2 || !dl.readUInt16(&compression, swap) || compression > 1) return false;
  // A user mask has its own rectangle; other channels cover the layer's.
  const bool maskRect = info.id == kUserMaskID && mask.size != 0;
  const int32 rowTop = maskRect ? mask.top : top, rowLeft = maskRect ? mask.left : left;
  const int64 rows = (maskRect ? int64(mask.bottom) : int64(bottom)) - rowTop;
  const int64 columns = (maskRect ? int64(mask.right) : int64(right)) - rowLeft;
  if (rows < 0 || columns < 0 || rows > kLargestLayerEdge || columns > kLargestLayerEdge) return false;
  // PackBits rows come with a table of their sizes. Neither the table nor
  // a row may claim more than the channel holds, nor more than the section
  // holds after it.
  const u64 available = std::min(info.length - 2, bytesLeft(dl));
  // The table holds 2 bytes a row, or 4 in PSB, so 100 packed rows need 200 or 400 bytes.
  const u64 tableBytes = compression ? u64(rows) * (version == 2 ? 4 : 2) : 0;
  if (tableBytes > available) return false;
  std::vector<u32> rowSizes(compression ? size_t(rows) : 0);
  u32 largest = compression ? 0 : u32(columns);
  for (u32& rowSize : rowSizes) {
    unsigned short narrow = 0;
    if (version == 2 ? !dl.readUInt32(&rowSize, swap) : !dl.readUInt16(&narrow, swap)) return false;
    if (version != 2) rowSize = narrow;
    // The sum above was checked against the available bytes, so this subtraction cannot wrap.
    if (rowSize > available - tableBytes) return false;
    largest = std::max(largest, rowSize);
  }
  // One buffer fits the longest packed row and serves them all in turn.
  std::unique_ptr<u8[]> packed(new (std::nothrow) u8[largest ? largest : 1]);
  std::unique_ptr<u8[]> row(new (std::nothrow) u8[columns ? size_t(columns) : 1]);
  if (!packed || !row) {
    uerNoError(1000);
    return false;
  }
  const u32 stride = map->bitsPerPixel() / 8;
  for (int64 r = 0; r < rows; ++r) {
    if (compression) {
      if (!dl.read(packed.get(), rowSizes[size_t(r)])) return false;
      decodePackBits(packed.get(), rowSizes[size_t(r)], row.get(), u32(columns));
    } else if (!dl.read(row.get(), u64(columns))) {
      return false;
    }
    const int64 y = r + rowTop;
    // Comes after the read, so a row outside the canvas is still consumed and the next one is read
    // from its proper place. A negative byte index reads the whole channel without storing a
    // pixel.
    if (byteIndex < 0 || y < 0 || y >= canvasHeight) continue;
    u8* line = map->pixels() + u64(y) * map->rowBytes();
    // Starts at the first column on the canvas: with a left edge of -5 that is x = 5, which lands
    // in canvas column 0.
    for (int64 x = std::max<int64>(0, -int64(rowLeft)); x < columns && x + rowLeft < canvasWidth; ++x) {
      u8* pixel = line + u64(x + rowLeft) * stride;
      const u8 value = row[size_t(x)];
      if (!isAlpha || hasAlpha) {
        pixel[byteIndex] = value;
      } else {
        // Without an alpha byte the layer is composited onto white.
        for (u32 b = 0; b < stride; ++b) pixel[b] = value == 0 ? 255 : towardWhite(pixel[b], value);
      }
    }
  }
  return true;
}

// CMYK (stored inverted) and Lab become RGB inside the layer; CMYK pixels
// shrink to 3 bytes (4 with alpha), packed in place front to back. The map
// holds every colour of the mode, and the alpha byte after them when
// `hasAlpha`.
void CLayerRecord::convertColors(CUpmPixelMap* map, bool hasAlpha) const {
  assert(map->bitsPerPixel() / 8 >= CPhotoshopUtils::colorChannels(colorMode) + (hasAlpha ? 1 : 0));
  const tClip clip = clipToCanvas(top, left, bottom, right, canvasWidth, canvasHeight);
  const bool cmyk = colorMode == kpsdModeCMYK;
  const u32 inStride = map->bitsPerPixel() / 8, outStride = cmyk ? (hasAlpha ? 4 : 3) : inStride;
  u8* pixels = map->pixels();
  for (u32 y = 0; y < map->height(); ++y) {
    for (u32 x = 0; x < map->width(); ++x) {
      const u64 index = u64(y) * map->width() + x;
      // An output pixel never starts after its input, since the output stride is at most the input
      // stride. Going front to back therefore does not overwrite pixels still to be read.
      u8* in = pixels + index * inStride;
      u8* out = pixels + index * outStride;
      const bool inside = clip.contains(x, y);
      if (!cmyk) {
        if (inside) colorConvertPixelToRGB(kupmModelLab, reinterpret_cast<char*>(in), reinterpret_cast<char*>(in));
        continue;
      }
      // Ink and alpha are copied out before anything is written, because the first pixels' input
      // and output overlap. The subtraction undoes the stored inversion.
      const u8 ink[4] = {u8(255 - in[0]), u8(255 - in[1]), u8(255 - in[2]), u8(255 - in[3])};
      const u8 alpha = hasAlpha ? in[4] : 0;
      u8 rgb[3] = {};
      if (inside) colorConvertPixelToRGB(kupmModelCMYK, reinterpret_cast<const char*>(ink), reinterpret_cast<char*>(rgb));
      std::memcpy(out, rgb, 3);
      if (hasAlpha) out[3] = alpha;
    }
  }
  // The map may be described with the smaller stride only once all its pixels have been packed.
  if (cmyk) map->setBitsPerPixel(8 * outStride);
}

// Opacity goes before the grey inversion, so that it fades grey layers
// toward white as it does colour layers.
void CLayerRecord::finish(CUpmPixelMap* map, u32 colorCount, bool hasAlpha) const {
  const tClip clip = clipToCanvas(top, left, bottom, right, canvasWidth, canvasHeight);
  const u32 stride = map->bitsPerPixel() / 8;
  const bool gray = colorCount == 1;
  // With alpha, 0 means transparent. A grey page is stored inverted, so 0 is white there, while a
  // colour page without alpha needs 255 for white.
  const u8 outside = hasAlpha || gray ? 0 : 255;
  u8* pixel = map->pixels();
  for (u32 y = 0; y < map->height(); ++y) {
    for (u32 x = 0; x < map->width(); ++x, pixel += stride) {
      if (!clip.contains(x, y)) {
        std::memset(pixel, outside, stride);
        continue;
      }
      // Opacity scales the alpha where there is one, so 200 at opacity 128 becomes 100 and the
      // colours stay as they are. Without alpha the colours themselves fade.
      if (opacity != 255 && hasAlpha) pixel[stride - 1] = u8(pixel[stride - 1] * opacity / 255);
      if (opacity != 255 && !hasAlpha) {
        for (u32 b = 0; b < stride; ++b) pixel[b] = towardWhite(pixel[b], opacity);
      }
      if (gray) pixel[0] = u8(255 - pixel[0]);
    }
  }
}

// ---- CLayerAndMaskInfo

void CLayerAndMaskInfo::reset() {
  m_records.clear();
  m_numLayers = 0;
  m_channelDataPosition = 0;
}

bool CLayerAndMaskInfo::initialize(const tPhotoshopInfo& info) {
  reset();
  // A document without the section is valid and simply has no layers.
  if (info.layerAndMaskLength == 0) return true;
  CInterfacePtr<IDataStream> section;
  // The sub-stream makes positions count from the section's start.
  if (createSubStreamInstance(info.stream, info.layerAndMaskOffset, info.layerAndMaskLength, &section) !=
          kcomSuccess ||
      !setStream(section, 0, kLoaderBuffer) || !setPos(0)) {
    return false;
  }
  u64 layerInfoLength = 0;
  short count = 0;
  if (!readLength(*this, m_swap, info.isPSB(), &layerInfoLength)) return false;
  if (layerInfoLength == 0) return true;
  if (!readInt16(&count, m_swap)) return false;
  // The sign of the count is a flag of the format and not part of the number, so -3 means 3
  // layers.
  const int16_t layers = int16_t(count < 0 ? -int(count) : count);
  for (int16_t i = 0; i < layers; ++i) {
    std::unique_ptr<CLayerRecord> record(new (std::nothrow) CLayerRecord);
    if (!record) {
      uerNoError(1000);
      reset();
      return false;
    }
    record->initialize(info);
    // One damaged record drops them all, because the next record can only be found by reading this
    // one to its end.
    if (!record->read(*this, m_swap)) {
      reset();
      return false;
    }
    m_records.push_back(std::move(record));
  }
  m_numLayers = layers;
  // The channel data follows directly after the last record, in the order of the records.
  m_channelDataPosition = getPos();
  return true;
}

bool CLayerAndMaskInfo::getIndPixmap(int index, IPixmap** pixmap) {
  *pixmap = nullptr;
  if (index < 0 || index >= m_numLayers) return false;
  u64 position = m_channelDataPosition;
  // For index 2 this passes over the channel data of layers 0 and 1.
  for (int i = 0; i < index; ++i) {
    position = saturatingAdd(position, m_records[size_t(i)]->getChannelsDataSize());
  }
  return m_records[size_t(index)]->getPixmap(*this, position, m_swap, pixmap);
}

// The record still belongs to this object, and the pointer is good only until the next reset or
// initialize. An index out of range gives null.
const CLayerRecord* CLayerAndMaskInfo::getLayerRecord(int index) const {
  return index >= 0 && index < m_numLayers ? m_records[size_t(index)].get() : nullptr;
}
