// Photoshop image data and DCS plates (EpsImageData.h). Rows are read,
// interleaved and shipped one at a time, so the image is never held in
// its source colour space; JPEG data are collected into memory first and
// decoded by the system's JPEG reader core.

#include "EpsImageData.h"

#include <cstring>
#include <new>
#include <vector>

#include "Ascii85Source.h"
#include "CInterfacePtr.h"
#include "IAssetConvert.h"
#include "IAssetStore.h"
#include "IPlugInModule.h"
#include "JPEGReader.h"
#include "PSByteSource.h"
#include "PixelSink.h"
#include "flt_PostScript.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

constexpr int kErrBadData = 37;
constexpr int kErrNoMemory = 1000;
// Lines that are no comments allowed before "%ImageData:".
constexpr unsigned kMaxBodyLines = 20;

bool sameLine(const u8* a, const u8* b) { return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0; }

// A buffer of `size` bytes, empty (error 1000 raised) when there is no
// memory for it.
std::vector<u8> newBuffer(u64 size) {
  std::vector<u8> buffer;
  try {
    buffer.resize(size);
  } catch (const std::bad_alloc&) {
    uerNoError(kErrNoMemory);
  }
  return buffer;
}

// The colour space, channels and output bits of binary or hex image data.
struct tRawLayout {
  u32 colorSpace;
  u32 channels;
  u32 outputBits;
};

bool rawLayoutOf(const PSImageRec& image, tRawLayout* layout) {
  if (image.encoding != kepsEncodingBinary && image.encoding != kepsEncodingHex) return false;
  switch (image.imageMode) {
    case 1:
      if (image.depth != 1 && image.depth != 8) return false;
      *layout = {image.depth == 1 ? kepsSpaceBitmap : kepsSpaceGrey, 1, u32(image.depth)};
      return true;
    case 2:
      *layout = {kepsSpaceLab, 3, 24};
      return image.depth == 8;
    case 3:
      *layout = {kepsSpaceRGB, 3, 24};
      return image.depth == 8;
    case 4:
      *layout = {kepsSpaceCMYK, 4, 32};
      return image.depth == 8;
    default:
      return false;
  }
}

// Row sizes of an image, refused (error 1000) when they pass the limits,
// before anything is allocated.
bool checkImageSize(u64 columns, u64 rows, u64 inputRowBytes, u64 outputRowBytes) {
  if (columns * rows > kepsMaxImagePixels || inputRowBytes > kepsMaxImageRowBytes ||
      outputRowBytes > kepsMaxImageRowBytes) {
    uerNoError(kErrNoMemory);
    return false;
  }
  return true;
}

// The pixel interleave: pixel j's channel k lies at start + k x block
// size, start moving by `stride` bytes a pixel. 0 when a position passes
// the row.
struct tInterleave {
  u32 channels;
  u32 blockSize;
  u32 stride;

  bool fits(u64 columns, u64 rowBytes) const {
    if (blockSize < 1 || columns == 0) return false;
    return (columns - 1) * stride + u64(channels - 1) * blockSize < rowBytes;
  }
  void apply(const u8* row, u32 columns, u8* out) const {
    for (u32 pixel = 0; pixel < columns; ++pixel) {
      const u8* const at = row + u64(pixel) * stride;
      for (u32 channel = 0; channel < channels; ++channel) *out++ = at[u64(channel) * blockSize];
    }
  }
};

tInterleave interleaveOf(u32 channels, u32 padChannels, u32 blockSize) {
  return tInterleave{channels, blockSize, blockSize == 1 ? channels + padChannels : 1};
}

bool readRow(CPSData* reader, int32 encoding, u8* row, u32 size) {
  if (encoding == kepsEncodingHex) return readHexBuffer(reader, row, size);
  return encoding == kepsEncodingBinary && reader->read(row, size);
}

futRect rowRect(u32 row, u32 width) { return futRect{int32(row), 0, int32(row + 1), int32(width)}; }

// ---- Binary and hex image data

tResultCode decodeRawImage(CPSData* reader, const PSImageRec& image, CPixelSink* sink) {
  tRawLayout layout = {};
  if (!rawLayoutOf(image, &layout) || image.padChannels < 0) return epsRaise(kErrBadData);
  const u64 columns = u64(image.columns), rows = u64(image.rows);
  const u64 planeBytes = (columns * u64(image.depth) + 7) / 8;
  const u64 inputRowBytes = (layout.channels + u64(image.padChannels)) * planeBytes;
  const u64 outputRowBytes = (columns * layout.outputBits + 7) / 8;
  if (!checkImageSize(columns, rows, inputRowBytes, outputRowBytes)) return kcomFailure;
  const tInterleave interleave = interleaveOf(layout.channels, u32(image.padChannels), u32(image.blockSize));
  const bool interleaved = layout.colorSpace != kepsSpaceBitmap && layout.colorSpace != kepsSpaceGrey;
  if (interleaved && !interleave.fits(columns, inputRowBytes)) return epsRaise(kErrBadData);

  std::vector<u8> input = newBuffer(inputRowBytes), output = newBuffer(outputRowBytes);
  if (input.empty() || output.empty()) return kcomFailure;
  u32 bandWidth = u32(columns), rowsPerBand = 1;
  if (sink->initialize(layout.colorSpace, layout.outputBits, u32(columns), u32(rows), &bandWidth, &rowsPerBand) !=
      kcomSuccess) {
    return kcomFailure;
  }
  for (u32 row = 0; row < rows; ++row) {
    if (!readRow(reader, image.encoding, input.data(), u32(inputRowBytes))) return epsRaise(kErrBadData);
    const futRect band = rowRect(row, u32(columns));
    if (!sink->shouldShipout(band)) continue;
    if (interleaved) {
      interleave.apply(input.data(), u32(columns), output.data());
    } else {
      std::memcpy(output.data(), input.data(), outputRowBytes);
    }
    if (sink->shipoutData(band, output.data(), u32(outputRowBytes)) != kcomSuccess) return kcomFailure;
  }
  return kcomSuccess;
}

// ---- JPEG image data

// The JPEG data behind the start line, which may be binary (they begin
// with FF D8), hexadecimal text ("FFD8") or ASCII85 text; the text forms
// are decoded. At most the rest of the file is taken.
bool collectJPEGData(CPSData* reader, std::vector<u8>* data) {
  unsigned long long size = 0;
  if (!reader->getSize(&size)) return false;
  const u64 pos = reader->getPos();
  const u64 left = size > pos ? size - pos : 0;
  if (left == 0) return false;
  const u8 marker[2] = {0xFF, 0xD8};
  if (reader->startsWith2(marker, 2)) {
    *data = newBuffer(left);
    return !data->empty() && reader->read(data->data(), left);
  }
  if (reader->startsWith2("FFD8", 4) || reader->startsWith2("ffd8", 4)) {
    std::vector<u8> digits = newBuffer(left);
    if (digits.empty() || !reader->read(digits.data(), left)) return false;
    int high = -1;
    for (const u8 c : digits) {
      const int value = CPSData::hexValue(c);
      if (value < 0) {
        if (c <= ' ') continue;
        break;
      }
      if (high < 0) {
        high = value;
      } else {
        data->push_back(u8(high << 4 | value));
        high = -1;
      }
    }
    return high < 0 && !data->empty();
  }
  CAscii85Source source(reader);
  u8 chunk[CAscii85Source::kFillSize];
  while (const u32 got = source.fill(chunk, sizeof chunk)) data->insert(data->end(), chunk, chunk + got);
  return !data->empty();
}

struct tJPEGRows {
  CPixelSink* sink;
  u32 width;
  u32 rowBytes;
  std::vector<u8> row;
};

int shipJPEGRow(u8* data, u32 row, JPEGParam* param) {
  tJPEGRows* const rows = reinterpret_cast<tJPEGRows*>(param);
  const futRect band = rowRect(row, rows->width);
  if (!rows->sink->shouldShipout(band)) return 1;
  std::memcpy(rows->row.data(), data, rows->rowBytes);
  return rows->sink->shipoutData(band, rows->row.data(), rows->rowBytes) == kcomSuccess;
}

tResultCode decodeJPEGImage(CPSData* reader, CPixelSink* sink) {
  std::vector<u8> data;
  try {
    if (!collectJPEGData(reader, &data) || data.size() > 0xFFFFFFFFu) return epsRaise(kErrBadData);
  } catch (const std::bad_alloc&) {
    return epsRaise(kErrNoMemory);
  }
  return decodeJPEGData(data.data(), u32(data.size()), sink);
}

// ---- DCS plates

// The four plate readers of one composite, closed on every path.
class CPlateReaders {
 public:
  CPlateReaders() {
    for (unsigned plate = 0; plate < kepsPlateCount; ++plate) plates[plate] = &m_readers[plate];
  }
  ~CPlateReaders() { closeAll(plates); }
  CPlateReaders(const CPlateReaders&) = delete;
  CPlateReaders& operator=(const CPlateReaders&) = delete;

  static void closeAll(CPSData* const readers[kepsPlateCount]) {
    for (unsigned plate = 0; plate < kepsPlateCount; ++plate) readers[plate]->closeStream();
  }

  CPSData* plates[kepsPlateCount] = {};

 private:
  CPSData m_readers[kepsPlateCount];
};

bool platesInsideFile(const epsInfoRec& info, u64 fileSize) {
  for (unsigned plate = 0; plate < kepsPlateCount; ++plate) {
    const u64 offset = info.plateOffset[plate], length = info.plateLength[plate];
    if (offset == 0 || length == 0 || offset > fileSize || length > fileSize - offset) return false;
  }
  return true;
}

bool openInsidePlates(CPSData* reader, CPSData* plates[kepsPlateCount], const epsInfoRec& info) {
  for (unsigned plate = 0; plate < kepsPlateCount; ++plate) {
    CInterfacePtr<IDataStream> stream;
    if (!reader->getSubStream(info.plateOffset[plate], info.plateLength[plate], &stream) ||
        !plates[plate]->setStream(stream)) {
      return false;
    }
  }
  return true;
}

// The plates of a DCS 1.0 set, as the DCS plate processor finds them.
bool openSeparatePlates(const epsInfoRec& info, CPSData* plates[kepsPlateCount]) {
  static const char* const kCommands[kepsPlateCount] = {"GetCyan", "GetMagenta", "GetYellow", "GetBlack"};
  int active = 0;
  if (!info.assetStoreMgr || !info.assetAccess ||
      info.assetStoreMgr->isModuleActive(CLSID_DcsConverter, kASMAssetProcessor, &active) != kcomSuccess ||
      !active) {
    return false;
  }
  CInterfacePtr<IPlugInModule> module;
  CInterfacePtr<IAssetConvert> convert;
  if (info.assetStoreMgr->getModule(CLSID_DcsConverter, &module) != kcomSuccess ||
      module->QueryInterface(IID_IAssetConvert, reinterpret_cast<void**>(&convert)) != kcomSuccess) {
    return false;
  }
  for (unsigned plate = 0; plate < kepsPlateCount; ++plate) {
    u16* command = nullptr;
    if (uStringNewFromCharString(kCommands[plate], &command) != 0) return false;
    CInterfacePtr<IAssetAccess> asset;
    const tResultCode result = convert->convertAsset(info.assetAccess, 0, command, &asset);
    uStringDispose(command);
    if (result != kcomSuccess || !asset || !plates[plate]->openStream(asset, 0)) return false;
  }
  return true;
}

}  // namespace

tResultCode epsRaise(int error) {
  uerNoError(error);
  return kcomFailure;
}

int readHexBuffer(CPSData* reader, u8* buffer, u32 length) {
  CPSByteSource source(reader);
  int high = -1;
  for (u32 filled = 0; filled < length;) {
    u8 c = 0;
    if (!source.next(&c)) return 0;
    const int value = CPSData::hexValue(c);
    if (value < 0) continue;
    if (high < 0) {
      high = value;
    } else {
      buffer[filled++] = u8(high << 4 | value);
      high = -1;
    }
  }
  return 1;
}

int gotoImageDataStart(CPSData* reader, PSImageRec* image) {
  if (!reader->gotoPostScriptStart()) return 0;
  u8 line[256];
  PSImageRec found;
  u8 startLine[256] = {};
  for (unsigned bodyLines = 0;;) {
    if (!reader->readLine(line)) return 0;
    if (CPSData::startsWith(line, "%ImageData:")) break;
    if ((line[0] == 0 || line[1] != '%') && ++bodyLines > kMaxBodyLines) return uerNoError(kErrBadData);
  }
  int32* const numbers[] = {&found.columns,     &found.rows,      &found.depth,   &found.imageMode,
                            &found.padChannels, &found.blockSize, &found.encoding};
  for (int32* number : numbers) {
    const long value = CPSData::readLong(line);
    *number = value > 0x7FFFFFFF ? 0x7FFFFFFF : value < -0x7FFFFFFF ? -0x7FFFFFFF : int32(value);
  }
  CPSData::readName(line, startLine);
  do {
    if (!reader->readLine(line)) return 0;
  } while ((line[0] && line[1] == '%') || !sameLine(line, startLine));
  if (image) *image = found;
  return 1;
}

tResultCode decodeJPEGData(const u8* data, u32 size, CPixelSink* sink) {
  CJPEGinfo info;
  const u32 components = jpegGetFrameComponentsFromPtr(data, size);
  if (jpegGetInfo(data, size, &info) != 0 || info.m_width == 0 || info.m_height == 0 ||
      (components != 1 && components != 3 && components != 4)) {
    return epsRaise(kErrBadData);
  }
  const u32 colorSpace = components == 1 ? kepsSpaceGrey : components == 4 ? kepsSpaceCMYK : kepsSpaceRGB;
  const u64 rowBytes = u64(info.m_width) * components;
  if (!checkImageSize(info.m_width, info.m_height, rowBytes, rowBytes)) return kcomFailure;
  tJPEGRows rows{sink, info.m_width, u32(rowBytes), newBuffer(rowBytes)};
  if (rows.row.empty()) return kcomFailure;
  u32 bandWidth = info.m_width, rowsPerBand = 1;
  if (sink->initialize(colorSpace, components * 8, info.m_width, info.m_height, &bandWidth, &rowsPerBand) !=
      kcomSuccess) {
    return kcomFailure;
  }
  if (jpegDecompressFromPtr(data, size, 0, shipJPEGRow, reinterpret_cast<JPEGParam*>(&rows), 0, 0) != 0) {
    return epsRaise(kErrBadData);
  }
  return kcomSuccess;
}

tResultCode getPhotoshopPreview(CPSData* reader, CPixelSink* sink) {
  PSImageRec image;
  if (!gotoImageDataStart(reader, &image)) return kcomFailure;
  if (image.columns <= 0 || image.rows <= 0) return epsRaise(kErrBadData);
  if (image.encoding >= kepsEncodingFirstJPEG && image.encoding <= kepsEncodingLastJPEG) {
    return decodeJPEGImage(reader, sink);
  }
  return decodeRawImage(reader, image, sink);
}

tResultCode getDCSImageObjects(epsInfoRec* info, CPSData* reader, CPSData* plates[kepsPlateCount],
                               PSImageRec* image) {
  unsigned long long size = 0;
  const bool inside = reader->getSize(&size) && platesInsideFile(*info, size);
  bool opened = inside ? openInsidePlates(reader, plates, *info) : openSeparatePlates(*info, plates);
  for (unsigned plate = 0; opened && plate < kepsPlateCount; ++plate) {
    opened = gotoImageDataStart(plates[plate], plate == kepsBlackPlate ? image : nullptr);
  }
  if (opened) return kcomSuccess;
  CPlateReaders::closeAll(plates);
  return kcomFailure;
}

tResultCode getPhotoshopPreviewDCS(epsInfoRec* info, CPSData* reader, CPixelSink* sink) {
  if (info->colorUsage != kepsUsageCMYK) return epsRaise(kErrBadData);
  CPlateReaders readers;
  PSImageRec image;
  if (getDCSImageObjects(info, reader, readers.plates, &image) != kcomSuccess) return kcomFailure;
  if (image.depth != 8 || image.columns <= 0 || image.rows <= 0 ||
      (image.encoding != kepsEncodingBinary && image.encoding != kepsEncodingHex)) {
    return epsRaise(kErrBadData);
  }
  const u64 columns = u64(image.columns), rows = u64(image.rows), rowBytes = columns * kepsPlateCount;
  if (!checkImageSize(columns, rows, rowBytes, rowBytes)) return kcomFailure;
  // The four rows lie one after another, whatever the black plate's own
  // block size and pad channels say about its single channel.
  const tInterleave interleave{kepsPlateCount, u32(columns), 1};
  std::vector<u8> input = newBuffer(rowBytes), output = newBuffer(rowBytes);
  if (input.empty() || output.empty()) return kcomFailure;
  u32 bandWidth = u32(columns), rowsPerBand = 1;
  if (sink->initialize(kepsSpaceCMYK, 32, u32(columns), u32(rows), &bandWidth, &rowsPerBand) != kcomSuccess) {
    return kcomFailure;
  }
  for (u32 row = 0; row < rows; ++row) {
    for (unsigned plate = 0; plate < kepsPlateCount; ++plate) {
      if (!readRow(readers.plates[plate], image.encoding, input.data() + plate * columns, u32(columns))) {
        return epsRaise(kErrBadData);
      }
    }
    // A plate holds the ink as a grey image: 0 is full ink.
    for (u8& byte : input) byte = u8(~byte);
    const futRect band = rowRect(row, u32(columns));
    if (!sink->shouldShipout(band)) continue;
    interleave.apply(input.data(), u32(columns), output.data());
    if (sink->shipoutData(band, output.data(), u32(rowBytes)) != kcomSuccess) return kcomFailure;
  }
  return kcomSuccess;
}
