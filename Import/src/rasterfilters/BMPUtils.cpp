// Bitmap descriptions, RLE decoding and colour tables (BMPUtils.h).

#include "BMPUtils.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "IDataStream.h"
#include "IUnknown.h"
#include "ValueHelpers.h"

static_assert(sizeof(tBitmapFileHeader) == 14 && sizeof(tBitmapOS2Header) == 12 && sizeof(tBitmapWinHeader) == 40 &&
              sizeof(tBitmapOS2Header20) == 64 && sizeof(tBitmapWinHeader4) == 108 &&
              sizeof(tBitmapWinHeader5) == 124 && sizeof(tIconCursorHeader) == 6 &&
              sizeof(tIconDirectoryEntry) == 16 && sizeof(tCursorDirectoryEntry) == 16,
              "the structures are read from the files as they stand");

namespace {

// The files store their numbers little-endian, so the swap functions are needed on a big-endian
// host only.
constexpr bool kHostIsBigEndian = std::endian::native == std::endian::big;
constexpr u32 kFileHeaderBytes = 14;
constexpr u32 kWinHeaderBytes = 40;
constexpr u32 kMaskBlockBytes = 16;

bool readAt(IDataStream* stream, u64 offset, void* buffer, u64 bytes) {
  return !comFailed(stream->setPos(offset)) && !comFailed(stream->read(buffer, bytes));
}

// The fields that the 40-byte layout and those built on it share.
void describeWindowsHeader(const tBitmapWinHeader& header, u32 kind, tBitmapInfo* info) {
  // The two offsets and hasFileHeader are not written here: they come from where the header was
  // found, so callers set them on their own. A negative height is passed on as it is.
  info->kind = kind;
  info->width = header.width;
  info->height = header.height;
  info->planes = header.planes;
  info->bitsPerPixel = header.bitsPerPixel;
  info->compression = header.compression;
  info->imageSize = header.imageSize;
  info->colorsUsed = header.colorsUsed;
  info->colorsImportant = header.colorsImportant;
  info->horizontalResolution = bitmapDotsPerInch(header.xPixelsPerMeter);
  info->verticalResolution = bitmapDotsPerInch(header.yPixelsPerMeter);
}

template <typename THeader>
bool readHeader(IDataStream* stream, u64 offset, THeader* header, void (*swap)(THeader*)) {
  if (!readAt(stream, offset, header, sizeof *header)) return false;
  // The header is swapped right after the read, so callers see host byte order on either kind of
  // machine.
  if constexpr (kHostIsBigEndian) swap(header);
  return true;
}

// Reads the info header at info->infoHeaderOffset by its size; the size
// it counts for (an unknown header counts as 40 bytes), or 0 on failure.
u32 readInfoHeader(IDataStream* stream, u32 storedSize, tBitmapInfo* info) {
  const u64 at = info->infoHeaderOffset;
  switch (storedSize) {
    case 12: {
      tBitmapOS2Header header;
      // The braces below read the offsets and hasFileHeader from the old description before it is
      // replaced, which carries them over; the other fields start afresh.
      if (!readHeader(stream, at, &header, swapBitmapOS2Header)) return 0;
      *info = {kBitmapKindOS2, header.width, header.height, header.bitsPerPixel, 72, 72, header.planes, 0, 0, 0, 0,
               info->dataOffset, info->infoHeaderOffset, info->hasFileHeader};
      return storedSize;
    }
    case 64: {
      tBitmapOS2Header20 header;
      // Width and height are unsigned in this layout. A width of 2147483648 or more turns negative
      // in the conversion and is refused by isBitmapDescribable.
      if (!readHeader(stream, at, &header, swapBitmapOS2Header20)) return 0;
      *info = {kBitmapKindOS2v2, int32(header.width), int32(header.height), header.bitsPerPixel, 72, 72,
               header.planes, header.compression, 0, header.colorsUsed, 0, info->dataOffset, info->infoHeaderOffset,
               info->hasFileHeader};
      return storedSize;
    }
    case 108:
    case 124: {
      tBitmapWinHeader5 header;
      // Both versions start with the 40-byte layout, so one buffer of the larger type serves them.
      // For 108 bytes its tail stays unset, and nothing below reads it.
      if (!readAt(stream, at, &header, storedSize)) return 0;
      if constexpr (kHostIsBigEndian) swapBitmapWinHeader(&header.base.base);
      describeWindowsHeader(header.base.base, storedSize == 108 ? kBitmapKindWindows4 : kBitmapKindWindows5, info);
      return storedSize;
    }
    default: {
      tBitmapWinHeader header;
      if (!readHeader(stream, at, &header, swapBitmapWinHeader)) return 0;
      describeWindowsHeader(header, kBitmapKindWindows, info);
      // The size returned tells getBitmapInformation where the header ends when there is no file
      // header, so 56 must not be reduced to 40.
      if (storedSize == 40 || storedSize == 56) return storedSize;
      // A header of another size is taken as a 40-byte one only when it
      // names its own size as the image size.
      return header.imageSize == storedSize ? kWinHeaderBytes : 0;
    }
  }
}

// Describes the image of an icon or cursor file at `imageOffset`;
// `entryBytes` is the size its directory entry gives, or 0 for a 1-bit
// cursor, whose size is computed from its header.
int describeIconImage(IDataStream* stream, u32 kind, u8 entryWidth, u8 entryHeight, u8 colorCount, u32 imageOffset,
                      u32 entryBytes, bool sizeFromHeader, tBitmapInfo* info) {
  tBitmapWinHeader header;
  if (!readHeader(stream, imageOffset, &header, swapBitmapWinHeader) || header.size != kWinHeaderBytes) return 0;
  // The height in the header covers the colour image and the mask stacked on each other, so a
  // 32-row icon stores 64. Zero, one and negative heights leave no rows and are refused below.
  const int64 rows = int64(header.height) / 2;
  if (header.width <= 0 || rows <= 0) return 0;
  const u64 xorBytes = u64(rows) * bitmapStride(header.bitsPerPixel, u64(header.width));
  u64 maskBytes = u64(rows) * bitmapStride(1, u64(header.width));
  // The 8 bytes are a colour table of two 4-byte entries. A 32 by 32 cursor gives 40 + 128 + 128 +
  // 8 = 304, which puts its pixels at 48, right behind header and table.
  const u64 imageBytes = sizeFromHeader && header.bitsPerPixel == 1 ? kWinHeaderBytes + xorBytes + maskBytes + 8
                                                                     : entryBytes;
  // A 32-bit image's alpha makes its AND mask redundant, and many icon
  // writers leave the mask out: such an entry ends with its pixels.
  if (header.bitsPerPixel == 32 && imageBytes < kWinHeaderBytes + xorBytes + maskBytes) maskBytes = 0;
  // The XOR image ends where the AND mask begins, and the mask ends the
  // image data: both must lie after the header.
  if (imageBytes < kWinHeaderBytes + xorBytes + maskBytes) return 0;
  // Counting back from the end avoids having to know the colour table's size. At 8 bits, 32 by 32
  // pixels and 2216 bytes, the pixels start at 2216 - 128 - 1024 = 1064, behind 40 header and 1024
  // table bytes. The check above keeps the subtraction from reaching into the header.
  const u64 dataOffset = u64(imageOffset) + imageBytes - maskBytes - xorBytes;
  // Both values are narrowed to 32 bits below, so larger ones are refused first.
  if (dataOffset > std::numeric_limits<u32>::max() || xorBytes > std::numeric_limits<u32>::max()) return 0;
  describeWindowsHeader(header, kind, info);
  // The directory keeps each side in one byte, where 0 stands for 256. These lines replace the
  // values just copied from the header, whose height is doubled, so they must come after that
  // call.
  info->width = entryWidth ? entryWidth : 256;
  info->height = entryHeight ? entryHeight : 256;
  // A count of 0 is no obstacle: getColorSizes then finds the table's size from the room before
  // the pixels.
  info->colorsUsed = colorCount;
  info->imageSize = u32(xorBytes);
  info->dataOffset = u32(dataOffset);
  info->infoHeaderOffset = imageOffset;
  info->hasFileHeader = 1;
  return isBitmapDescribable(*info) ? 1 : 0;
}

// The deepest pixel a bitmap stores; a deeper one describes no image, and
// its stride would only size a buffer.
constexpr u32 kDeepestStoredPixel = 32;

}  // namespace

// Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, which round up to 4
// words or 16 bytes.
u64 bitmapStride(u64 bitsPerPixel, u64 width) { return ((bitsPerPixel * width + 31) >> 5) * 4; }

bool isBitmapDescribable(const tBitmapInfo& info) {
  // A negative height is allowed, but the smallest int32 is not, as its positive counterpart does
  // not fit the type.
  if (info.width <= 0 || info.height == 0 || info.height == std::numeric_limits<int32>::min()) return false;
  // This limit also protects the product below: with at most 32 bits per pixel and 31-bit sides,
  // stride times rows cannot exceed 64 bits.
  if (info.bitsPerPixel > kDeepestStoredPixel) return false;
  const u64 rows = u64(std::abs(int64(info.height)));
  return bitmapStride(info.bitsPerPixel, u64(info.width)) * rows <= std::numeric_limits<u32>::max();
}

u32 bitmapDotsPerInch(u32 pixelsPerMeter) {
  // No stated resolution counts as 72 dpi. Otherwise the value is rounded to the nearest whole
  // number: 2835 gives 72.009 and so 72, 3780 gives 96.
  if (pixelsPerMeter == 0) return 72;
  return u32(std::trunc(double(pixelsPerMeter) / 100.0 * 2.54 + 0.5));
}

int getBitmapInformation(IDataStream* stream, int bare, tBitmapInfo* info) {
  *info = {};
  if (!bare) {
    tBitmapFileHeader file;
    if (!readHeader(stream, 0, &file, swapBitmapFileHeader)) return 0;
    // The offset occupies bytes 10 to 13, which are words 5 and 6 with the low half first: 1078 is
    // stored as 1078 and 0.
    info->dataOffset = u32(file.words[6]) << 16 | file.words[5];
    info->infoHeaderOffset = kFileHeaderBytes;
    info->hasFileHeader = 1;
  }
  u32 storedSize = 0;
  // The header's leading size field is read alone first, because it decides which layout is read
  // from the same offset.
  if (!readAt(stream, info->infoHeaderOffset, &storedSize, sizeof storedSize)) return 0;
  if constexpr (kHostIsBigEndian) swapInPlace(&storedSize);
  const u32 headerBytes = readInfoHeader(stream, storedSize, info);
  if (headerBytes == 0 || !isBitmapDescribable(*info)) return 0;
  if (bare) {
    u32 tableBytes = 0, maskBytes = 0;
    // A bare bitmap states no pixel offset, so it is added up from the parts before the pixels.
    // dataOffset is still 0 during this call. A 40-byte header with 8 bits and 16 colours used
    // gives 40 + 64 = 104.
    getColorSizes(info, nullptr, &tableBytes, &maskBytes);
    info->dataOffset = headerBytes + tableBytes + maskBytes;
  }
  return 1;
}

int getBitmapInformationFromWinIconEntry(IDataStream* stream, const tIconDirectoryEntry* entry, tBitmapInfo* info) {
  *info = {};
  return describeIconImage(stream, kBitmapKindIcon, entry->width, entry->height, entry->colorCount,
                           entry->imageOffset, entry->bytesInRes, false, info);
}

int getBitmapInformationFromWinCursorEntry(IDataStream* stream, const tCursorDirectoryEntry* entry,
                                           tBitmapInfo* info) {
  *info = {};
  return describeIconImage(stream, kBitmapKindCursor, entry->width, entry->height, entry->colorCount,
                           entry->imageOffset, entry->bytesInRes, true, info);
}

u32 bitmapColorEntryBytes(const tBitmapInfo& info) { return info.kind == kBitmapKindOS2 ? 3 : 4; }

u32 getColorSizes(const tBitmapInfo* info, u32* colorTableOffset, u32* colorTableSize, u32* maskBlockSize) {
  // The mask block counts for bit field compression only; where present, it lies between the
  // header and the colour table.
  const int64 maskBlock = info->compression == kBitmapCompressionBitFields ? kMaskBlockBytes : 0;
  const int64 fileHeader = info->hasFileHeader ? kFileHeaderBytes : 0;
  // Room that the offsets leave between the headers and the pixels.
  const int64 room = int64(info->dataOffset) - int64(info->infoHeaderOffset);
  const int64 byColors = 4 * int64(info->colorsUsed);
  int64 size = 0, offset = 0, reportedMask = maskBlock;
  switch (info->kind) {
    case kBitmapKindWindows:
      // The larger of the stated count and the room is taken, so a count of 0 still finds the
      // table. With pixels at 1078 and the header at 14, the room is 1064 - 40 = 1024 bytes, or
      // 256 entries, and the table starts at 54.
      size = std::max(byColors, room - kWinHeaderBytes - maskBlock);
      offset = fileHeader + kWinHeaderBytes + maskBlock;
      break;
    case kBitmapKindOS2:
      // The table's size comes from the room alone: pixels at 794 leave 780 - 12 = 768 bytes,
      // which is 256 entries of 3.
      size = room - 12 - maskBlock;
      offset = fileHeader + 12 + maskBlock;
      break;
    case kBitmapKindOS2v2:
      size = room - 64 - maskBlock;
      offset = fileHeader + 64 + maskBlock;
      break;
    case kBitmapKindIcon:
    case kBitmapKindCursor:
      size = std::max(byColors, room - kWinHeaderBytes - maskBlock);
      // The header of an icon or cursor image lies anywhere in the file, so the table's place is
      // counted from it and not from the file's start.
      offset = int64(info->infoHeaderOffset) + kWinHeaderBytes + maskBlock;
      break;
    case kBitmapKindWindows4:
    case kBitmapKindWindows5: {
      const int64 header = info->kind == kBitmapKindWindows4 ? 108 : 124;
      size = std::max(byColors, room - header);
      offset = fileHeader + header;
      // These headers have room for the masks inside them, so no separate block is reported and
      // the table follows the header directly.
      reportedMask = 0;
      break;
    }
    default:
      break;
  }
  // Indices address 2^bits entries, and no index is wider than a byte;
  // above 8 bits only the offsets can make room for a table.
  const int64 entryBytes = bitmapColorEntryBytes(*info);
  const int64 maxEntries = info->bitsPerPixel <= 8 ? int64(1) << info->bitsPerPixel : 256;
  // A stated count must not push the table into the pixels: a 24-bit image with 10 colours used
  // and pixels at 54 gets min(40, 54 - 54) = 0 bytes.
  if (info->bitsPerPixel > 8) size = std::min(size, int64(info->dataOffset) - offset);
  // The room can come out negative or far too large, and the clamp handles both: a 1-bit Windows
  // image keeps at most 2 entries or 8 bytes.
  size = std::clamp<int64>(size, 0, maxEntries * entryBytes);
  // Offset 0 tells the caller that there is no table.
  if (size == 0) offset = 0;
  if (colorTableOffset) *colorTableOffset = u32(offset);
  if (colorTableSize) *colorTableSize = u32(size);
  if (maskBlockSize) *maskBlockSize = u32(reportedMask);
  return u32(offset);
}

bool readBitmapColorTable(IDataStream* stream, const tBitmapInfo& info, std::vector<u8>* table) {
  table->clear();
  u32 offset = 0, bytes = 0;
  getColorSizes(&info, &offset, &bytes, nullptr);
  u64 streamSize = 0;
  // An image without a table is a success with an empty vector.
  if (bytes == 0) return true;
  if (comFailed(stream->getSize(&streamSize))) return false;
  const u32 entry = bitmapColorEntryBytes(info);
  const u64 available = streamSize > offset ? streamSize - offset : 0;
  // A table cut off by the end of the stream is used as far as it goes, in whole entries: 10 bytes
  // left with 4-byte entries give 8. Later lookups need the entry count of this shorter table.
  const u64 whole = std::min<u64>(bytes, available) / entry * entry;
  if (whole == 0) return false;
  table->resize(whole);
  return readAt(stream, offset, table->data(), whole);
}

void decodeRLE8(const u8* src, u32 srcBytes, u8* dst, u32 dstBytes, u32 stride) {
  u64 in = 0, out = 0;
  // Codes come in pairs, and a lone last byte ends the decoding. Output that the data does not
  // reach keeps what the caller put there.
  while (out < dstBytes && in + 2 <= srcBytes) {
    const u32 count = src[in], value = src[in + 1];
    in += 2;
    if (count > 0) {
      const u64 run = std::min<u64>(count, dstBytes - out);
      std::fill_n(dst + out, run, u8(value));
      out += run;
    } else if (value == 0) {
      // The end of a line moves to the next row's start: with a stride of 8, position 5 becomes 8.
      // After an exactly full row, the position is already there and stays.
      if (stride && out % stride) out += stride - out % stride;
    } else if (value == 1) {
      return;
    } else if (value == 2) {
      in += 2;  // a delta moves nothing
    } else {
      // The copy is limited by the literal's length, the output left and the input left, so a
      // cut-off literal yields the bytes it has. The input then advances by an even number: 3
      // literal bytes take up 4.
      const u64 copied = std::min<u64>({value, dstBytes - out, srcBytes - in});
      std::copy_n(src + in, copied, dst + out);
      out += copied;
      in += value + (value & 1);
    }
  }
}

void decodeRLE4(const u8* src, u32 srcBytes, u8* dst, u32 dstBytes, u32 stride) {
  if (stride == 0) return;
  // The output is handled in whole rows, so bytes behind the last full row are not written. The
  // position is counted in half bytes because a pixel takes one.
  const u64 rows = dstBytes / stride, rowNibbles = u64(stride) * 2;
  u64 row = 0, nibble = 0, in = 0;
  // Writes one pixel; a run past the end of a row goes on in the next.
  // False once the output is full.
  auto put = [&](u32 value) {
    // The step to the next row waits for the next pixel. Were it made when the row fills up, an
    // end-of-line code right after a full row would skip a row.
    if (nibble >= rowNibbles) {
      ++row;
      nibble = 0;
    }
    if (row >= rows) return false;
    u8& byte = dst[row * stride + nibble / 2];
    // The first pixel of a byte goes into its high half, and the other half is preserved, so
    // neighbouring pixels survive.
    byte = nibble % 2 ? u8((byte & 0xF0) | value) : u8((byte & 0x0F) | value << 4);
    ++nibble;
    return true;
  };
  while (row < rows && in + 2 <= srcBytes) {
    const u32 count = src[in], value = src[in + 1];
    in += 2;
    if (count > 0) {
      // The two halves of the value alternate: count 5 with value 0x12 writes 1, 2, 1, 2, 1.
      for (u32 i = 0; i < count; ++i)
        if (!put(i % 2 ? value & 0x0F : value >> 4)) return;
    } else if (value == 0) {
      ++row;
      nibble = 0;
    } else if (value == 1) {
      return;
    } else if (value == 2) {
      in += 2;  // a delta moves nothing
    } else {
      // Literals are packed two to a byte and padded to an even number of bytes: 5 pixels take 3
      // bytes and one of padding.
      const u64 bytes = (u64(value) + 1) / 2;
      for (u64 i = 0; i < value && in + i / 2 < srcBytes; ++i) {
        const u8 pair = src[in + i / 2];
        if (!put(i % 2 ? pair & 0x0F : pair >> 4)) return;
      }
      in += bytes + (bytes & 1);
    }
  }
}

void insertPixelFromColorTableWin(const u8* indices, u8* out, int count, const u8* table, u32 entries, int alpha) {
  static const u8 kBlack[4] = {0, 0, 0, 0};
  for (int i = 0; i < count; ++i) {
    // `entries` counts table entries, not bytes. An index beyond the table, which a shortened
    // table makes possible, gives black.
    const u8* entry = indices[i] < entries ? table + 4 * indices[i] : kBlack;
    *out++ = entry[2];
    *out++ = entry[1];
    *out++ = entry[0];
    // The fourth byte is inverted, so the usual 0 becomes an opaque 255; the black used for bad
    // indices is opaque as well.
    if (alpha) *out++ = u8(255 - entry[3]);
  }
}

void insertPixelFromColorTableOS2(const u8* indices, u8* out, int count, const u8* table, u32 entries) {
  static const u8 kBlack[3] = {0, 0, 0};
  for (int i = 0; i < count; ++i) {
    // Table entries are 3 bytes here, stored blue first and written red first.
    const u8* entry = indices[i] < entries ? table + 3 * indices[i] : kBlack;
    *out++ = entry[2];
    *out++ = entry[1];
    *out++ = entry[0];
  }
}

void swapBGR2RGB(u8* data, u32 length) {
  // An incomplete pixel at the end stays as it is: of 10 bytes, the last is not touched. The
  // 64-bit index cannot wrap near the largest length.
  for (u64 i = 0; i + 3 <= length; i += 3) std::swap(data[i], data[i + 2]);
}

void swapBitmapFileHeader(tBitmapFileHeader* header) {
  for (u16& word : header->words) swapInPlace(&word);
}

void swapBitmapOS2Header(tBitmapOS2Header* header) {
  swapInPlace(&header->size);
  for (u16* field : {&header->width, &header->height, &header->planes, &header->bitsPerPixel}) swapInPlace(field);
}

void swapBitmapOS2Header20(tBitmapOS2Header20* h) {
  for (u32* field : {&h->size, &h->width, &h->height, &h->compression, &h->imageSize, &h->xResolution,
                     &h->yResolution, &h->colorsUsed, &h->colorsImportant, &h->size1, &h->size2, &h->colorEncoding,
                     &h->identifier})
    swapInPlace(field);
  for (u16* field : {&h->planes, &h->bitsPerPixel, &h->units, &h->reserved, &h->recording, &h->rendering})
    swapInPlace(field);
}

void swapBitmapWinHeader(tBitmapWinHeader* h) {
  // These fields differ in type from the 32-bit unsigned ones in the list below, so they are
  // swapped one by one.
  swapInPlace(&h->width);
  swapInPlace(&h->height);
  swapInPlace(&h->planes);
  swapInPlace(&h->bitsPerPixel);
  for (u32* field : {&h->size, &h->compression, &h->imageSize, &h->xPixelsPerMeter, &h->yPixelsPerMeter,
                     &h->colorsUsed, &h->colorsImportant})
    swapInPlace(field);
}

void swapBitmapWinHeader4(tBitmapWinHeader4* h) {
  // Each larger header contains the smaller one and leaves those fields to its function. Swapping
  // a field twice would restore the file's order, so a header must pass through just one of these
  // functions, once.
  swapBitmapWinHeader(&h->base);
  for (u32* field : {&h->redMask, &h->greenMask, &h->blueMask, &h->alphaMask, &h->colorSpaceType, &h->gammaRed,
                     &h->gammaGreen, &h->gammaBlue})
    swapInPlace(field);
  for (u32& point : h->endPoints) swapInPlace(&point);
}

void swapBitmapWinHeader5(tBitmapWinHeader5* h) {
  swapBitmapWinHeader4(&h->base);
  for (u32* field : {&h->intent, &h->profileData, &h->profileSize, &h->reserved}) swapInPlace(field);
}

void swapIconCursorHeader(tIconCursorHeader* header) {
  for (u16* field : {&header->reserved, &header->type, &header->count}) swapInPlace(field);
}

void swapIconDirectoryEntry(tIconDirectoryEntry* entry) {
  // Width, height and colour count are single bytes and need no swap.
  swapInPlace(&entry->planes);
  swapInPlace(&entry->bitsPerPixel);
  swapInPlace(&entry->bytesInRes);
  swapInPlace(&entry->imageOffset);
}

void swapCursorDirectoryEntry(tCursorDirectoryEntry* entry) {
  // A cursor's entry has its hot spot where an icon's entry has planes and depth, hence the
  // separate function.
  swapInPlace(&entry->hotSpotX);
  swapInPlace(&entry->hotSpotY);
  swapInPlace(&entry->bytesInRes);
  swapInPlace(&entry->imageOffset);
}
