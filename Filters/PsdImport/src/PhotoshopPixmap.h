// The pixmaps of a Photoshop document's merged image (the image data at the
// end of the file), read row by row without loading the whole image.
//
// - CBasePhotoshopPixmap: the planar channel rows (raw or PackBits),
//   samples of 16 and 32 bits reduced to bytes, channels interleaved, and
//   the white matte taken off colours that carry alpha.
// - CPhotoshopPixmap (IPixmap, IMultiPage): RGB or grey in the base
//   library's conventions (grey 0 white), CMYK, Lab, HSL and HSB converted
//   to RGB (through Little CMS when the document embeds a profile), and the
//   layers as pages 1 and up (PhotoshopLayers.h).
// - CPSColorSyncPixmap (IColorSyncPixmap, IICCPixmap): the samples in the
//   document's own colour space (grey as stored, CMYK in normal sense)
//   with its ICC profile.
//
// A pixmap keeps the document's stream and moves its position on every
// read; one thread uses it at a time. Operations before a successful
// initialisation record error 8000 of the plug-in and fail. Memory
// shortage records error 1000 of the base library.

#ifndef PSD_IMPORT_PHOTOSHOP_PIXMAP_H
#define PSD_IMPORT_PHOTOSHOP_PIXMAP_H

#include <memory>

#include "CHDRTransform.h"
#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IPixmap.h"
#include "PhotoshopInfo.h"

class CLayerAndMaskInfo;

class CBasePhotoshopPixmap : public COrvanTarget {
 public:
  static constexpr int kErrorPixmapNotReady = 8000;

  // Takes the document of `info`, sharing its stream and asset. Unless
  // `noAlpha`, the output carries alpha when the document has more
  // channels than its colour mode needs. With `invertGrey` grey samples are
  // delivered as 255 - v. Fails for a colour mode above 9, fewer channels
  // than the mode needs, ZIP compression, a row-size table or row that
  // claims more bytes than the image data hold, and memory shortage.
  virtual tResultCode initialize(const tPhotoshopInfo& info, int invertGrey, int noAlpha);
  // The output depth: 1, 8, 16, 24, 32 or 40 bits.
  virtual tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height);
  // Rows top to bottom - 1 of columns left to right - 1, packed to
  // (bits x (right - left) + 7) / 8 bytes. Fails, after error 8000, before
  // initialisation and for a rectangle outside the image or a buffer
  // smaller than its rows; kcomFailure on a read failure.
  virtual tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                                      void* buffer);
  // The colour mode the pixels are read in (multichannel mapped to RGB,
  // CMYK or greyscale).
  virtual u16 getColorModel() const { return m_colorMode; }
  virtual u32 getDepth() const { return m_bitsPerPixel; }
  // 1 when the output carries no alpha.
  virtual u32 getApplyAlpha() const { return m_applyAlpha; }
  virtual bool isInitialized() const { return m_initialized; }

 protected:
  CBasePhotoshopPixmap();
  ~CBasePhotoshopPixmap() override;

  // Records error 8000 unless initialised.
  bool isReady() const;
  // getPixelsInRect after its checks: `out` holds the rectangle's rows.
  tResultCode readRect(unsigned left, unsigned top, unsigned right, unsigned bottom, u8* out);
  // Expands one PackBits row into `count` bytes of the decoded row.
  virtual void decodeRow(const u8* source, u32 sourceSize, u8* destination, u32 count);

  u16 outputChannels() const { return m_channels; }
  u32 bytesPerOutputPixel() const { return m_bitsPerPixel / 8; }

  // Before readRect: records error 8000 and answers false before
  // initialisation and for a rectangle outside the image.
  bool acceptsRect(unsigned left, unsigned top, unsigned right, unsigned bottom, const void* buffer) const;

  CInterfacePtr<IAssetAccess> m_asset;
  CInterfacePtr<IDataStream> m_stream;

 private:
  tResultCode chooseOutput(const tPhotoshopInfo& info, int noAlpha);
  tResultCode readRowStarts(const tPhotoshopInfo& info);
  tResultCode readColorTable(const tPhotoshopInfo& info);
  void readHDRToning(const tPhotoshopInfo& info);
  // Channel row `c` x height + `y`, decoded up to column `right` and
  // reduced to one byte a column in m_row.
  tResultCode readChannelRow(u32 channel, u32 y, u32 left, u32 right);
  void reduceSamples(u32 left, u32 right);
  void placeChannel(u32 channel, u32 left, u32 right, u8* out) const;
  // The matte and the inversions, once a row holds every channel.
  void finishRow(u32 pixels, u8* out) const;

  bool m_initialized = false;
  u32 m_bitsPerPixel = 0;
  u32 m_width = 0;
  u32 m_height = 0;
  u16 m_channels = 0;
  u16 m_colorMode = 0;
  u16 m_fileBitsPerChannel = 0;
  u32 m_rowBytes = 0;
  u32 m_largestCompressedRow = 0;
  u64 m_imageDataOffset = 0;
  u16 m_compression = 0;
  std::unique_ptr<u64[]> m_rowStarts;
  u8 m_colorTable[768] = {};
  std::unique_ptr<u8[]> m_compressedRow;
  std::unique_ptr<u8[]> m_row;
  u32 m_invertGrey = 0;
  u32 m_applyAlpha = 1;
  u32 m_bytesPerSample = 1;
  CHDRTransform m_hdrTransform;
};

class CPhotoshopPixmap final : public CBasePhotoshopPixmap {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A new pixmap of the document's merged image, with its layers as pages
  // when `withLayers`, as IPixmap with one reference in *pixmap: 0, or
  // kcomFailure (error 1000 when no object can be made).
  static tResultCode createPixmap(const tPhotoshopInfo& info, int withLayers, IPixmap** pixmap);

  tResultCode initialize(const tPhotoshopInfo& info, int withLayers);
  // Depths after conversion: 24 for colours without alpha, 32 with.
  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) override;
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                              void* buffer) override;
  virtual tResultCode getQuality(int* quality);
  virtual tResultCode setQuality(int quality);
  // The layers + 1.
  virtual tResultCode getPageCount(unsigned* count);
  // 0 the merged image, n the pixmap of layer n - 1. A page that cannot be
  // had fails and leaves the page shown before.
  virtual tResultCode setPage(unsigned index);
  // Not provided: kcomNotImplemented.
  virtual tResultCode getMaxSizes(unsigned* width, unsigned* height);

  ORVAN_BEGIN_INTERFACE_PART(IPixmap, IPixmap)
  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) override;
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                              void* buffer) override;
  tResultCode getQuality(int* quality) override;
  tResultCode setQuality(int quality) override;
  ORVAN_END_INTERFACE_PART(IPixmap)

  ORVAN_BEGIN_INTERFACE_PART(IMultiPage, IMultiPage)
  tResultCode getPageCount(unsigned* count) override;
  tResultCode setPage(unsigned index) override;
  tResultCode getMaxSizes(unsigned* width, unsigned* height) override;
  ORVAN_END_INTERFACE_PART(IMultiPage)

  CPhotoshopPixmap() = default;

 private:
  ~CPhotoshopPixmap() override;

  // The base form is this one's first step, not an alternative.
  using CBasePhotoshopPixmap::initialize;

  void buildTransform(const tPhotoshopInfo& info);
  tResultCode readConvertedRect(unsigned left, unsigned top, unsigned right, unsigned bottom, u8* out);
  tResultCode readCMYKRect(unsigned left, unsigned top, unsigned right, unsigned bottom, u8* out);

  int m_quality = 1;
  CLayerAndMaskInfo* m_layers = nullptr;
  CInterfacePtr<IPixmap> m_page;
  std::unique_ptr<u8[]> m_cmykRow;
  u32 m_cmykRowSize = 0;
  void* m_transform = nullptr;  // cmsHTRANSFORM
};

class CPSColorSyncPixmap : public CBasePhotoshopPixmap {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A new pixmap as IColorSyncPixmap (IICCPixmap when that is refused)
  // with one reference in *result: 0, or kcomFailure.
  static tResultCode createPixmap(const tPhotoshopInfo& info, void** result);

  // The profile resource (an empty one counts as none), then the base
  // initialisation as stored: grey not inverted, alpha by channel count.
  virtual tResultCode initialize(const tPhotoshopInfo& info);
  // Platform profiles are not made here: kcomNotImplemented.
  virtual tResultCode getProfile(void** profile);
  virtual tResultCode getColorSyncInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height, unsigned* format);
  using CBasePhotoshopPixmap::getInfo;
  // With the colour space: 7 grey, 16 grey with alpha, 6 RGB, 15 RGB with
  // alpha, 10 CMYK, 19 CMYK with alpha, 2 Lab, 18 Lab with alpha, 0 for
  // HSL and HSB.
  virtual tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height, tICCColorSpace* colorSpace);
  // 0 without a profile.
  virtual tResultCode getProfileSize(unsigned* size);
  // At most `size` bytes; fails without a profile.
  virtual tResultCode getProfileData(void* buffer, unsigned size);
  // Counts a lock; fails without a profile.
  virtual tResultCode getProfileDataPtr(const unsigned char** data);
  // Counts a lock off, never below 0; fails without a profile.
  virtual tResultCode releaseProfileDataPtr();

  ORVAN_BEGIN_INTERFACE_PART(IColorSyncPixmap, IColorSyncPixmap)
  tResultCode getProfile(void** profile) override;
  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height, unsigned* format) override;
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                              void* buffer) override;
  ORVAN_END_INTERFACE_PART(IColorSyncPixmap)

  ORVAN_BEGIN_INTERFACE_PART(IICCPixmap, IICCPixmap)
  tResultCode getProfileSize(unsigned* size) override;
  tResultCode getProfileData(void* buffer, unsigned size) override;
  tResultCode getProfileDataPtr(const unsigned char** data) override;
  tResultCode releaseProfileDataPtr() override;
  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height, tICCColorSpace* colorSpace) override;
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                              void* buffer) override;
  ORVAN_END_INTERFACE_PART(IICCPixmap)

  CPSColorSyncPixmap() = default;

 protected:
  ~CPSColorSyncPixmap() override;

 private:
  // The base form is this one's last step, not an alternative.
  using CBasePhotoshopPixmap::initialize;
  // Fails, after error 8000 before initialisation, without a profile.
  bool hasProfile() const;

  tICCColorSpace m_colorSpace = 0;
  unsigned char** m_profile = nullptr;
  int32 m_profileLockCount = 0;
};

#endif  // PSD_IMPORT_PHOTOSHOP_PIXMAP_H
