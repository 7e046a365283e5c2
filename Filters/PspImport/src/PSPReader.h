// CPSPReader: the block structure of a Paint Shop Pro image file (.psp),
// walked once. It keeps the general image attributes, the file header, the
// creator's texts and where the pixel data of two images lie: the composite
// (the flattened image) and the embedded thumbnail. For a file of a single
// layer without a composite image bank the layer stands for the composite.
// It reads no pixel data; CPSPPixmap decodes an image from what it records.
//
// The layout as read: a 36-byte header whose signature block begins with
// "Paint Shop Pro Image File", then blocks of a 10-byte header (identifier
// u32, type u16, length u32 of what follows) and a body. Sub-blocks and
// creator fields have the same header. Chunks open with their own size u32,
// counted from the chunk's start. All numbers are little-endian.
//
// Block 0 (general image attributes) must come first; 1 holds the creator's
// fields, 2 the palette of the composite, 3 a layer bank, 16 the composite
// image bank (an attribute sub-block per image, then per image a JPEG
// sub-block 18 or a composite image sub-block 9 holding a palette sub-block
// and one channel sub-block per channel). Other blocks are skipped.
//
// A block or chunk header that cannot be read ends the walk with failure.
// Data that lie outside the file (channel or JPEG bytes, palette entries)
// mark only their image damaged: the other one may still be decoded.
// Palettes of more than 256 entries, channels past the fourth and images
// past the second of a bank are passed over. A reader lives on its caller's
// stack for one call and is used by one thread.

#ifndef PSP_IMPORT_PSP_READER_H
#define PSP_IMPORT_PSP_READER_H

#include <array>
#include <string>

#include "CInterfacePtr.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "PSPImageData.h"

class CPSPReader {
 public:
  // The general image attributes (block 0).
  struct tGeneralAttributes {
    u32 chunkSize = 0;
    int32_t width = 0, height = 0;
    double resolution = 0;
    u8 resolutionMetric = 0;
    u16 compression = 0, bitDepth = 0, planeCount = 0;
    u32 colorCount = 0;
    u8 greyscale = 0;
    u32 totalImageSize = 0;
    int32_t activeLayer = 0;
    u16 layerCount = 0;
    u32 graphicContents = 0;
  };
  struct tFileHeader {
    std::array<char, 32> signature{};
    u16 majorVersion = 0, minorVersion = 0;
  };
  // The creator block's fields; a text not in the file is empty.
  struct tCreator {
    std::string title, artist, copyright, description;
    u32 created = 0, modified = 0;
    // "Paint Shop Pro", "Unknown Application", or empty without the field.
    std::string software;
    u32 applicationVersion = 0;
    bool present = false;
  };
  // What getPixmap makes.
  enum tPixmapKind : unsigned { kComposite = 0, kThumbnail = 1, kThumbnailOfSize = 2 };

  CPSPReader() = default;
  virtual ~CPSPReader() = default;
  CPSPReader(const CPSPReader&) = delete;
  CPSPReader& operator=(const CPSPReader&) = delete;

  // Whether the stream holds at least 25 bytes and starts with the
  // signature.
  static bool isPaintShopProStream(IDataStream* stream);
  static bool isPaintShopProAsset(IAssetAccess* asset);

  // Checks the signature, keeps the asset's stream and walks the blocks;
  // false when the file is not of the format or its blocks cannot be read.
  bool initialize(IAssetAccess* asset);

  // The composite or the thumbnail decoded, with one reference; with
  // kThumbnailOfSize the thumbnail only when its larger side is at least
  // `size`. False when the image is not in the file or cannot be decoded.
  // REQUIRES: initialize succeeded.
  bool getPixmap(tPixmapKind kind, int size, IPixmap** pixmap);

  // What a pixmap of the slot decodes: the slot's own records, with the
  // composite's size, depth and compression taken from the general
  // attributes as the format has it.
  tPSPImageData imageOf(tPSPSlot slot) const;
  bool hasImage(tPSPSlot slot) const { return m_images[slot].present; }

  const tGeneralAttributes& getGeneralImageAttributesChunk() const { return m_general; }
  const tFileHeader& getFileHeader() const { return m_header; }
  const tCreator& getCreatorBlock() const { return m_creator; }
  bool getGrayScaleFlag() const { return m_general.greyscale != 0; }
  double getImageRes() const { return m_general.resolution; }
  // 8 for greyscale files, else 24.
  unsigned getImageBitDepthAfterTrans() const { return getGrayScaleFlag() ? 8 : 24; }
  bool compositeRead() const { return m_compositeRead; }

 private:
  struct tBlockHeader {
    u64 body = 0;
    u32 length = 0;
    u16 type = 0;
    u64 end() const { return body + length; }
  };
  // An image's attribute record in the composite image bank.
  struct tBankImage {
    int32_t width = 0, height = 0;
    u16 bitDepth = 0, compression = 0, planeCount = 0;
    u32 colorCount = 0;
    u16 imageType = 0;
  };

  bool readBytes(u64 position, u64 count, std::string* out) const;
  bool readBlockHeader(u64 position, tBlockHeader* header) const;
  bool readGeneralAttributes(const tBlockHeader& block);
  bool handleBlock(const tBlockHeader& block);
  bool readCreator(const tBlockHeader& block);
  bool readLayerBank(const tBlockHeader& block);
  bool readImageBank(const tBlockHeader& block);
  bool readJpegImage(const tBlockHeader& block, tPSPImageData* image) const;
  bool readCompositeImage(const tBlockHeader& block, const tBankImage& attributes, tPSPImageData* image) const;
  // The channel sub-blocks from `position` into the image.
  bool readChannels(u64 position, unsigned count, tPSPImageData* image) const;
  bool readChannel(const tBlockHeader& block, tPSPImageData* image) const;
  bool readPalette(const tBlockHeader& block, tPSPPalette* palette, bool* damaged) const;

  CInterfacePtr<IAssetAccess> m_asset;
  CInterfacePtr<IDataStream> m_stream;
  u64 m_size = 0;
  tFileHeader m_header;
  tGeneralAttributes m_general;
  tCreator m_creator;
  // By slot: the thumbnail, then the composite.
  std::array<tPSPImageData, 2> m_images{};
  // The palette block's, which the composite takes over its own.
  tPSPPalette m_filePalette;
  bool m_hasFilePalette = false;
  bool m_compositeRead = false;
};

#endif  // PSP_IMPORT_PSP_READER_H
