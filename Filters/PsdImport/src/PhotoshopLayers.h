// The layers of a Photoshop document: the records of its layer-and-mask
// section and each layer turned into a page of the document's size (a
// CUpmPixelMap, RGB or grey, with alpha when the layer has a transparency
// channel). Blend modes, clipping, effects, adjustment layers and user
// masks are read past, not applied: a page shows one layer by itself.
//
// The section's content, big-endian:
//
//   layer info length    u32 (u64 in PSB); 0: no layers
//   layer count          i16; negative: its absolute value
//   layer records        one per layer:
//     top, left, bottom, right   i32 each
//     channel count              i16, then per channel: ID i16 (0 and up
//                                colours, -1 transparency, -2 user mask)
//                                and data length u32 (u64 in PSB)
//     blend signature, key       4 + 4
//     opacity, clipping, flags, filler   1 each
//     extra data length          u32
//     mask data                  u32 size (0: none), top, left, bottom,
//                                right, default colour, flags; at size 36
//                                real flags, real colour and the real
//                                rectangle replace them; other sizes skip
//                                the rest
//     blending ranges            u32 length, then skipped
//     name                       Pascal string padded to a multiple of 4
//     additional information     "8BIM", key, u32 length, data ("luni":
//                                the Unicode name; "lyid": the layer ID)
//   channel image data   per layer, per channel: u16 compression (0 raw,
//                        1 PackBits with a table of row sizes, u16 or u32
//                        in PSB), then the rows
//
// Section bytes are untrusted: a record that does not fit the section, a
// rectangle wider or higher than 300,000 pixels, or a block reaching past
// the section fails the record and so the layer list.

#ifndef PSD_IMPORT_PHOTOSHOP_LAYERS_H
#define PSD_IMPORT_PHOTOSHOP_LAYERS_H

#include <memory>
#include <vector>

#include "CBaseDL.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "IPixmap.h"
#include "PhotoshopInfo.h"

class CUpmPixelMap;

class CPhotoshopUtils {
 public:
  // Whether `channels` exceed the colour channels of the mode: greyscale
  // and duotone 1, RGB and Lab 3, CMYK 4; false for other modes.
  static bool supportsAlphaChannel(u16 colorMode, u32 channels);
  // Those colour channels; 0 for other modes.
  static u32 colorChannels(u16 colorMode);
};

class CChannelInfo {
 public:
  virtual ~CChannelInfo() = default;
  virtual void reset();
  virtual bool read(CBaseDL& dl, int swap, u16 version);

  int16_t id = 0;
  u64 length = 0;  // the compression word and the data
};

class CLayerMask {
 public:
  virtual ~CLayerMask() = default;
  virtual void reset();
  virtual bool read(CBaseDL& dl, int swap);
  bool isDisabled() const { return flags & 2; }

  u32 size = 0;
  int32 top = 0, left = 0, bottom = 0, right = 0;
  u8 defaultColor = 0;
  u8 flags = 0;
};

class CLayerBlendingRanges {
 public:
  virtual ~CLayerBlendingRanges() = default;
  virtual void reset();
  // Reads the length and skips the ranges.
  virtual bool read(CBaseDL& dl, int swap);

  u32 length = 0;
};

class CLayerRecord {
 public:
  CLayerRecord() = default;
  virtual ~CLayerRecord();
  CLayerRecord(const CLayerRecord&) = delete;
  CLayerRecord& operator=(const CLayerRecord&) = delete;

  virtual void reset();
  // Clears the record and takes the document's values.
  virtual void initialize(const tPhotoshopInfo& info);
  // Reads one record at the loader's position. A rectangle wholly off the
  // canvas is moved to (0, 0) and given a canvas of its own size.
  virtual bool read(CBaseDL& dl, int swap);
  // The sum of the channels' data lengths (saturating).
  virtual u64 getChannelsDataSize() const;
  // The layer's page, built from the channel data at `channelDataPosition`
  // on the first call and kept: one reference for the caller in *pixmap.
  virtual bool getPixmap(CBaseDL& dl, const u64& channelDataPosition, int swap, IPixmap** pixmap);

  int32 top = 0, left = 0, bottom = 0, right = 0;
  int16_t channelCount = 0;
  std::vector<CChannelInfo> channels;
  u32 blendSignature = 0, blendKey = 0;
  u8 opacity = 255, clipping = 0, flags = 0, filler = 0;
  u32 extraDataLength = 0;
  CLayerMask mask;
  CLayerBlendingRanges blendingRanges;
  CXString name;
  CInterfacePtr<IPixmap> pixmap;
  int32 layerID = 0;
  u16 documentChannels = 0, bitsPerChannel = 0, colorMode = 0, version = 0;
  int32 canvasWidth = 0, canvasHeight = 0;

 private:
  bool readAdditionalInformation(CBaseDL& dl, int swap);
  bool readUnicodeName(CBaseDL& dl, int swap, u64 length);
  // Reads channel `info` at the loader's position into byte `byteIndex` of
  // each pixel of `map` (or, with a negative index, only past it), as a
  // colour, or as the transparency when `isAlpha`.
  bool readChannel(CBaseDL& dl, int swap, const CChannelInfo& info, CUpmPixelMap* map, int byteIndex, bool isAlpha,
                   bool hasAlpha);
  void convertColors(CUpmPixelMap* map, bool hasAlpha) const;
  void finish(CUpmPixelMap* map, u32 colorCount, bool hasAlpha) const;
};

class CLayerAndMaskInfo : public CBaseDL {
 public:
  CLayerAndMaskInfo() = default;

  // Reads every layer record of the document; true also when it has none.
  // A record that fails empties the list and fails.
  virtual bool initialize(const tPhotoshopInfo& info);
  virtual int16_t getNumLayers() const { return m_numLayers; }
  // The page of layer `index` (0-based) with one reference; false beyond
  // the layers or when it cannot be built.
  virtual bool getIndPixmap(int index, IPixmap** pixmap);
  // The record of layer `index`, for a caller that looks at a layer (its
  // canvas, its name) before building its page; null beyond the layers.
  const CLayerRecord* getLayerRecord(int index) const;

 private:
  ~CLayerAndMaskInfo() override = default;
  void reset();

  int16_t m_numLayers = 0;
  std::vector<std::unique_ptr<CLayerRecord>> m_records;
  u64 m_channelDataPosition = 0;
  int m_swap = 1;
};

#endif  // PSD_IMPORT_PHOTOSHOP_LAYERS_H
