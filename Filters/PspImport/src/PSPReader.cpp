// The block walk of Paint Shop Pro files (PSPReader.h). Each header and
// chunk is read into memory and parsed through the bounded reader; pixel
// data are only located, and checked to lie inside the file.

#include "PSPReader.h"

#include <algorithm>
#include <cstring>

#include "CByteReader.h"
#include "PSPPixmap.h"
#include "StreamBytes.h"

namespace {

// Walks a file's blocks once and records where each image's pixel data lie; nothing is decoded
// until getPixmap is called. initialize checks the signature, reads the general attributes, by
// which later blocks are judged, and hands the remaining blocks to handleBlock in turn. The
// composite comes from the image bank or, in a file of one layer, from that layer's channels.
// imageOf completes the chosen record with the file's attributes and palette, and getPixmap passes
// it to CPSPPixmap.
constexpr char kSignature[] = "Paint Shop Pro Image File";
constexpr u64 kSignatureLength = sizeof(kSignature) - 1;
constexpr u64 kFileHeaderSize = 36;
constexpr u64 kBlockHeaderSize = 10;

enum : u16 {
  kGeneralAttributesBlock = 0,
  kCreatorBlock = 1,
  kPaletteBlock = 2,
  kLayerBankBlock = 3,
  kCompositeImageBlock = 9,
  kCompositeBankBlock = 16,
  kJpegBlock = 18,
};

enum : u16 {
  kCreatorTitle = 0,
  kCreatorCreated = 1,
  kCreatorModified = 2,
  kCreatorArtist = 3,
  kCreatorCopyright = 4,
  kCreatorDescription = 5,
  kCreatorApplication = 6,
  kCreatorApplicationVersion = 7,
};

// Bytes of the fixed chunks as read.
constexpr u64 kGeneralAttributesBytes = 46;
// These counts cover only what is read into memory. Each chunk also states its own size, and that
// size locates whatever follows it.
constexpr u64 kBankImageBytes = 24;
constexpr u64 kChannelBytes = 16;
constexpr u64 kJpegBytes = 14;

// The bank's image types: 0 the composite, 1 the thumbnail.
bool slotOfImageType(u16 imageType, tPSPSlot* slot) {
  // The file's numbers run opposite to tPSPSlot, where the thumbnail is 0, so they cannot simply
  // be cast.
  if (imageType > 1) return false;
  *slot = imageType == 0 ? kPSPCompositeSlot : kPSPThumbnailSlot;
  return true;
}

// A text field: its bytes up to the first zero.
std::string textOf(CByteReader field) {
  const u64 length = field.left();
  const char* bytes = reinterpret_cast<const char*>(field.readBytes(length));
  return bytes ? std::string(bytes, std::find(bytes, bytes + length, '\0')) : std::string();
}

}  // namespace

bool CPSPReader::isPaintShopProStream(IDataStream* stream) {
  std::string bytes;
  // kSignature compares without its closing zero, just as kSignatureLength leaves it out: 25 bytes
  // on both sides.
  return readStreamRange(stream, 0, kSignatureLength, &bytes) && bytes == kSignature;
}

bool CPSPReader::isPaintShopProAsset(IAssetAccess* asset) {
  CInterfacePtr<IDataStream> stream;
  return asset && asset->getDataStream(0, &stream) == kcomSuccess && isPaintShopProStream(stream);
}

bool CPSPReader::readBytes(u64 position, u64 count, std::string* out) const {
  return readStreamRange(m_stream, m_size, position, count, out);
}

bool CPSPReader::readBlockHeader(u64 position, tBlockHeader* header) const {
  std::string bytes;
  if (!readBytes(position, kBlockHeaderSize, &bytes)) return false;
  CByteReader reader(bytes.data(), bytes.size());
  reader.skip(4);  // the identifier, which is not checked
  header->type = reader.readLE16();
  header->length = reader.readLE32();
  header->body = position + kBlockHeaderSize;
  return reader.ok();
}

bool CPSPReader::initialize(IAssetAccess* asset) {
  if (!asset || asset->getDataStream(0, &m_stream) != kcomSuccess || !isPaintShopProStream(m_stream)) return false;
  m_asset = asset;
  // Must be set before the first readBytes, which measures its ranges against it.
  m_size = streamSizeOf(m_stream);
  std::string bytes;
  if (!readBytes(0, kFileHeaderSize, &bytes)) return false;
  CByteReader header(bytes.data(), bytes.size());
  header.copyBytes(m_header.signature.data(), m_header.signature.size());
  m_header.majorVersion = header.readLE16();
  m_header.minorVersion = header.readLE16();

  tBlockHeader block;
  // The general attributes must come first: handleBlock makes its choices by their depth and layer
  // count.
  if (!readBlockHeader(kFileHeaderSize, &block) || block.type != kGeneralAttributesBlock ||
      !readGeneralAttributes(block))
    return false;
  for (u64 position = block.end(); position < m_size; position = block.end()) {
    // A header that cannot be read ends the walk without failing the file, so a few stray bytes at
    // the end are tolerated. A block whose handler fails does fail it.
    if (!readBlockHeader(position, &block)) break;
    if (!handleBlock(block)) return false;
  }
  return true;
}

bool CPSPReader::readGeneralAttributes(const tBlockHeader& block) {
  std::string bytes;
  if (!readBytes(block.body, kGeneralAttributesBytes, &bytes)) return false;
  CByteReader reader(bytes.data(), bytes.size());
  // The reads follow the layout field by field, so their order and widths must stay; together they
  // take the 46 bytes requested.
  tGeneralAttributes& g = m_general;
  g.chunkSize = reader.readLE32();
  g.width = int32_t(reader.readLE32());
  g.height = int32_t(reader.readLE32());
  const u64 resolution = reader.readLE64();
  std::memcpy(&g.resolution, &resolution, sizeof resolution);
  g.resolutionMetric = reader.readU8();
  g.compression = reader.readLE16();
  g.bitDepth = reader.readLE16();
  g.planeCount = reader.readLE16();
  g.colorCount = reader.readLE32();
  g.greyscale = reader.readU8();
  g.totalImageSize = reader.readLE32();
  g.activeLayer = int32_t(reader.readLE32());
  g.layerCount = reader.readLE16();
  g.graphicContents = reader.readLE32();
  return reader.ok();
}

bool CPSPReader::handleBlock(const tBlockHeader& block) {
  switch (block.type) {
    case kCreatorBlock:
      return readCreator(block);
    case kPaletteBlock: {
      if (m_general.bitDepth > 23) return true;
      bool damaged = false;
      tPSPPalette palette;
      if (!readPalette(block, &palette, &damaged)) return false;
      // The last palette block decides: a damaged or empty one turns the flag off, even after a
      // good one. Reading into a local keeps a damaged one from overwriting m_filePalette.
      m_hasFilePalette = !damaged && palette.count > 0;
      if (m_hasFilePalette) m_filePalette = palette;
      return true;
    }
    case kLayerBankBlock:
      // Only the layer of a one-layer file can stand for the whole picture, and it is not needed
      // once a bank has given a composite. If the bank comes later, its composite replaces the
      // layer's.
      return m_general.layerCount != 1 || m_compositeRead || readLayerBank(block);
    case kCompositeBankBlock:
      return readImageBank(block);
    default:
      return true;
  }
}

bool CPSPReader::readCreator(const tBlockHeader& block) {
  std::string bytes;
  if (!readBytes(block.body, block.length, &bytes)) return false;
  m_creator.present = true;
  CByteReader reader(bytes.data(), bytes.size());
  while (reader.left() >= kBlockHeaderSize) {
    reader.skip(4);
    const u16 type = reader.readLE16();
    const u32 length = reader.readLE32();
    // The field gets a reader of its own, so a short value cannot run into the next field, and the
    // outer reader moves past it whatever its type.
    CByteReader field = reader.subReader(length);
    if (reader.failed()) break;  // a field past the block's end: the block ends
    switch (type) {
      case kCreatorTitle:
        m_creator.title = textOf(field);
        break;
      case kCreatorArtist:
        m_creator.artist = textOf(field);
        break;
      case kCreatorCopyright:
        m_creator.copyright = textOf(field);
        break;
      case kCreatorDescription:
        m_creator.description = textOf(field);
        break;
      case kCreatorCreated:
        m_creator.created = field.readLE32();
        break;
      case kCreatorModified:
        m_creator.modified = field.readLE32();
        break;
      case kCreatorApplication:
        if (field.left() >= 4)
          m_creator.software = field.readLE32() == 1 ? "Paint Shop Pro" : "Unknown Application";
        break;
      case kCreatorApplicationVersion:
        m_creator.applicationVersion = field.readLE32();
        break;
      default:
        break;
    }
  }
  return true;
}

bool CPSPReader::readLayerBank(const tBlockHeader& block) {
  tBlockHeader layer;
  std::string bytes;
  if (!readBlockHeader(block.body, &layer) || !readBytes(layer.body, 4, &bytes)) return false;
  // The size is read alone first because the chunk's length is known only from the chunk itself;
  // the chunk is then read whole, at most to the end of the file.
  const u32 chunkSize = CByteReader(bytes.data(), bytes.size()).readLE32();
  // The layer information chunk up to the layer type: its size, the name
  // and the type.
  if (!readBytes(layer.body, std::min<u64>(chunkSize, m_size - layer.body), &bytes)) return false;
  CByteReader info(bytes.data(), bytes.size());
  info.skip(4);
  // A 16-bit length precedes the name: for a length of 6, two bytes are read and six skipped to
  // reach the layer type.
  info.skip(info.readLE16());
  const u8 layerType = info.readU8();
  if (info.failed()) return false;
  u64 position = layer.body + chunkSize;
  // Layers of types 3 to 6 have one more block header before the bitmap chunk. Only that header is
  // stepped over.
  if (layerType >= 3 && layerType <= 6) {
    tBlockHeader extra;
    if (!readBlockHeader(position, &extra)) return false;
    position = extra.body;
  }
  // The bitmap chunk: its size, the bitmap count and the channel count.
  if (!readBytes(position, 8, &bytes)) return false;
  CByteReader bitmap(bytes.data(), bytes.size());
  const u32 bitmapChunkSize = bitmap.readLE32();
  bitmap.skip(2);
  const u16 channelCount = bitmap.readLE16();
  // The record gets only its channels here; width, height, depth and compression stay zero until
  // imageOf fills them from the general attributes.
  tPSPImageData image;
  if (!readChannels(position + bitmapChunkSize, channelCount, &image)) return false;
  image.present = image.channelCount > 0;
  m_images[kPSPCompositeSlot] = image;
  return true;
}

bool CPSPReader::readImageBank(const tBlockHeader& block) {
  std::string bytes;
  if (!readBytes(block.body, 8, &bytes)) return false;
  CByteReader bank(bytes.data(), bytes.size());
  const u32 chunkSize = bank.readLE32();
  const u32 imageCount = bank.readLE32();
  // All attribute blocks come first, then the data blocks in the same order, so two passes pair
  // them by index.
  u64 position = block.body + chunkSize;
  std::array<tBankImage, 2> images{};
  for (u32 i = 0; i < imageCount; ++i) {
    tBlockHeader header;
    if (!readBlockHeader(position, &header) || !readBytes(header.body, kBankImageBytes, &bytes)) return false;
    CByteReader reader(bytes.data(), bytes.size());
    const u32 imageChunkSize = reader.readLE32();
    // Entries past the second are still stepped over, since the data start after the last one.
    // Each step moves at least ten bytes, so a huge imageCount fails at the end of the file
    // instead of running on.
    if (i < images.size()) {
      tBankImage& image = images[i];
      image.width = int32_t(reader.readLE32());
      image.height = int32_t(reader.readLE32());
      image.bitDepth = reader.readLE16();
      image.compression = reader.readLE16();
      image.planeCount = reader.readLE16();
      image.colorCount = reader.readLE32();
      image.imageType = reader.readLE16();
    }
    position = header.body + imageChunkSize;
  }
  bool slotTaken[2] = {false, false};
  for (u32 i = 0; i < std::min<u32>(imageCount, images.size()); ++i) {
    tBlockHeader header;
    if (!readBlockHeader(position, &header)) return false;
    // Moved on before any `continue`, so an image passed over does not shift the ones after it.
    position = header.end();
    const tBankImage& attributes = images[i];
    tPSPSlot slot;
    // An image of an unknown type, or a second one of a type, is passed over.
    if (!slotOfImageType(attributes.imageType, &slot) || slotTaken[slot]) continue;
    // Taken even if the block below proves to be of the wrong kind; a later image of the same type
    // does not step in.
    slotTaken[slot] = true;
    tPSPImageData image;
    image.width = attributes.width;
    image.height = attributes.height;
    image.bitDepth = attributes.bitDepth;
    image.compression = attributes.compression;
    if (attributes.compression == kPSPCompressionJPEG && header.type == kJpegBlock) {
      if (!readJpegImage(header, &image)) return false;
    } else if (attributes.compression != kPSPCompressionJPEG && header.type == kCompositeImageBlock) {
      if (!readCompositeImage(header, attributes, &image)) return false;
    } else {
      continue;
    }
    image.present = image.hasJpeg || image.channelCount > 0;
    if (image.present && slot == kPSPCompositeSlot) m_compositeRead = true;
    m_images[slot] = image;
  }
  return true;
}

bool CPSPReader::readJpegImage(const tBlockHeader& block, tPSPImageData* image) const {
  std::string bytes;
  if (!readBytes(block.body, kJpegBytes, &bytes)) return false;
  CByteReader reader(bytes.data(), bytes.size());
  const u32 chunkSize = reader.readLE32();
  image->jpegLength = reader.readLE32();
  image->jpegPosition = block.body + chunkSize;
  image->hasJpeg = true;
  // The position is tested first so that the subtraction cannot wrap. In a file of 1000 bytes,
  // data at 900 with length 150 exceed the 100 left; this only marks the image and the walk goes
  // on.
  image->damaged = image->jpegPosition > m_size || image->jpegLength > m_size - image->jpegPosition;
  return true;
}

bool CPSPReader::readCompositeImage(const tBlockHeader& block, const tBankImage& attributes,
                                    tPSPImageData* image) const {
  std::string bytes;
  if (!readBytes(block.body, 8, &bytes)) return false;
  CByteReader reader(bytes.data(), bytes.size());
  const u32 chunkSize = reader.readLE32();
  reader.skip(2);
  const u16 channelCount = reader.readLE16();
  u64 position = block.body + chunkSize;
  // Below 24 bits a palette block stands between the chunk and the channels, and it must be passed
  // even when the file is grey.
  if (attributes.bitDepth <= 23) {
    tBlockHeader palette;
    if (!readBlockHeader(position, &palette) || !readPalette(palette, &image->palette, &image->damaged)) return false;
    position = palette.end();
  }
  return readChannels(position, channelCount, image);
}

bool CPSPReader::readChannels(u64 position, unsigned count, tPSPImageData* image) const {
  // A channel header or record that cannot be read fails the whole walk, unlike channel data
  // outside the file, which only set `damaged`.
  for (unsigned c = 0; c < count; ++c) {
    tBlockHeader channel;
    if (!readBlockHeader(position, &channel) || !readChannel(channel, image)) return false;
    position = channel.end();
  }
  return true;
}

bool CPSPReader::readChannel(const tBlockHeader& block, tPSPImageData* image) const {
  std::string bytes;
  if (!readBytes(block.body, kChannelBytes, &bytes)) return false;
  CByteReader reader(bytes.data(), bytes.size());
  const u32 chunkSize = reader.readLE32();
  tPSPChannel channel;
  channel.compressedLength = reader.readLE32();
  channel.uncompressedLength = reader.readLE32();
  channel.bitmapType = reader.readLE16();
  channel.channelType = reader.readLE16();
  channel.position = block.body + chunkSize;
  if (channel.position > m_size || channel.compressedLength > m_size - channel.position) image->damaged = true;
  // A fifth channel is not recorded, but it has been checked above and can still mark the image
  // damaged.
  if (image->channelCount < tPSPImageData::kMaxChannels) image->channels[image->channelCount++] = channel;
  return true;
}

bool CPSPReader::readPalette(const tBlockHeader& block, tPSPPalette* palette, bool* damaged) const {
  std::string bytes;
  if (!readBytes(block.body, 8, &bytes)) return false;
  CByteReader reader(bytes.data(), bytes.size());
  const u32 chunkSize = reader.readLE32();
  const u32 count = reader.readLE32();
  palette->count = 0;
  if (count > 256) return true;  // more than an image can index: passed over
  if (!readBytes(block.body + chunkSize, u64(count) * 4, &bytes)) {
    *damaged = true;
    return true;
  }
  // At most 256 entries of four bytes arrive here, 1024 bytes in all, which is the size of the
  // array.
  std::memcpy(palette->entries.data(), bytes.data(), bytes.size());
  palette->count = count;
  return true;
}

tPSPImageData CPSPReader::imageOf(tPSPSlot slot) const {
  tPSPImageData image = m_images[slot];
  image.greyscale = getGrayScaleFlag();
  if (slot == kPSPCompositeSlot) {
    if (m_general.layerCount == 1) {
      image.width = m_general.width;
      image.height = m_general.height;
      // A record from the layer bank has no compression of its own; one from the image bank keeps
      // what its attributes say.
      if (!m_compositeRead) image.compression = m_general.compression;
    }
    image.bitDepth = m_general.bitDepth;
    // The file's palette takes precedence over one read with the composite; the thumbnail keeps
    // its own.
    if (m_hasFilePalette) image.palette = m_filePalette;
  }
  return image;
}

bool CPSPReader::getPixmap(tPixmapKind kind, int size, IPixmap** pixmap) {
  *pixmap = nullptr;
  const tPSPSlot slot = kind == kComposite ? kPSPCompositeSlot : kPSPThumbnailSlot;
  if (!m_images[slot].present) return false;
  const tPSPImageData image = imageOf(slot);
  // For a thumbnail of 150 by 100, a size of 150 is accepted and 160 refused, before anything is
  // decoded.
  if (kind == kThumbnailOfSize && std::max(image.width, image.height) < size) return false;
  return CPSPPixmap::createPixmap(m_stream, image, slot, pixmap);
}
