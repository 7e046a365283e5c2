// Lossless JPEG transforms (jpegTransform.h) through the transform function
// of the TurboJPEG library that ships with libjpeg-turbo, loaded on the
// first transform (platform/imaging/turbojpegLibrary.h). It keeps every
// marker segment of the source (its own JFIF and Adobe segments excepted,
// which it writes anew) and handles its library errors inside itself, so no
// error exit crosses this code. The EXIF orientation is read here and, when
// it is to be reset, rewritten in a copy of the source before the transform
// copies the segment.

#include "jpegTransform.h"

#include "CXString.h"
#include "IDataStream.h"
#include "jpegSegments.h"
#include "ommMemory.h"
#include "platform/imaging/turbojpegLibrary.h"
#include "uerErrors.h"
#include "ummBytes.h"
#include "ummHandles.h"

namespace {

constexpr u8 kMarkerAPP1 = 0xE1;
constexpr u16 kTagOrientation = 274;
constexpr u16 kTypeShort = 3;
// The EXIF payload: "Exif", two zero bytes, then TIFF data.
constexpr u32 kExifHeaderLength = 6;
constexpr u32 kStreamStep = 8192;

// The EXIF orientation: its value and where the value lies in the data.
struct tOrientation {
  u16 value;
  u32 offset;
  bool bigEndian;
};

// Reads numbers of TIFF data within its length, in its byte order.
class CTiffReader {
 public:
  CTiffReader(const u8* data, u32 length) : data_(data), length_(length) {}

  // Reads the byte-order mark: false when it is neither "II" nor "MM".
  bool readByteOrder() {
    if (length_ < 8) return false;
    if (data_[0] == 'I' && data_[1] == 'I') return true;
    bigEndian_ = true;
    return data_[0] == 'M' && data_[1] == 'M';
  }
  bool bigEndian() const { return bigEndian_; }
  bool fits(u64 offset, u32 bytes) const { return offset + bytes <= length_; }
  u16 read16(u64 offset) const { return bigEndian_ ? ummReadBE16(data_ + offset) : ummReadLE16(data_ + offset); }
  u32 read32(u64 offset) const { return bigEndian_ ? ummReadBE32(data_ + offset) : ummReadLE32(data_ + offset); }

 private:
  const u8* data_;
  u32 length_;
  bool bigEndian_ = false;
};

// The orientation entry (tag 274, type short, count 1) of the first
// directory of the first EXIF APP1 segment.
bool findOrientation(const u8* data, u32 size, tOrientation* orientation) {
  static const char kExif[] = "Exif";  // with its terminating zero
  CJPEGSegmentScanner scanner(data, size);
  tjpegSegment app1;
  if (!scanner.startsWithImage() ||
      scanner.find(kMarkerAPP1, kExif, sizeof(kExif), &app1) != CJPEGSegmentScanner::kSegment ||
      app1.end - app1.payload < kExifHeaderLength) {
    return false;
  }
  const u32 tiffStart = app1.payload + kExifHeaderLength;
  CTiffReader tiff(data + tiffStart, app1.end - tiffStart);
  if (!tiff.readByteOrder()) return false;
  const u64 directory = tiff.read32(4);
  if (!tiff.fits(directory, 2)) return false;
  const u32 count = tiff.read16(directory);
  for (u32 i = 0; i < count; ++i) {
    const u64 entry = directory + 2 + u64(i) * 12;
    if (!tiff.fits(entry, 12)) return false;
    if (tiff.read16(entry) == kTagOrientation && tiff.read16(entry + 2) == kTypeShort && tiff.read32(entry + 4) == 1) {
      *orientation = {tiff.read16(entry + 8), u32(tiffStart + entry + 8), tiff.bigEndian()};
      return true;
    }
  }
  return false;
}

int transformForOrientation(u16 orientation) {
  switch (orientation) {
    case 2:
      return kjpegTransformFlipHorizontal;
    case 3:
      return kjpegTransformRotate180;
    case 4:
      return kjpegTransformFlipVertical;
    case 5:
      return kjpegTransformTranspose;
    case 6:
      return kjpegTransformRotate90;
    case 7:
      return kjpegTransformTransverse;
    case 8:
      return kjpegTransformRotate270;
    default:
      return kjpegTransformNone;
  }
}

// The library's transform of `size` bytes into a new handle. Warnings (data
// the library could read past) do not fail it. Fails with error 2000 when
// the library cannot be loaded.
int libraryTransform(const u8* data, u32 size, int transform, int trim, unsigned char*** out) {
  CXString message;
  const tTurboJpegCalls* tj = turbojpegCalls(&message);
  if (!tj) return uerNoErrorParam(2000, &message);
  tjhandle library = tj->tjInitTransform();
  if (!library) return 0;
  tjtransform operation{};
  operation.op = transform;
  operation.options = trim ? TJXOPT_TRIM : 0;
  unsigned char* result = nullptr;
  unsigned long resultSize = 0;
  const bool transformed = tj->tjTransform(library, data, size, 1, &result, &resultSize, &operation, 0) == 0 ||
                           (result && tj->tjGetErrorCode(library) == TJERR_WARNING);
  int done = 0;
  if (transformed) done = resultSize <= kommMaxHandleSize ? ummNewHdlFromPtr(result, u32(resultSize), out) : 0;
  tj->tjFree(result);
  tj->tjDestroy(library);
  return done;
}

int readWholeStream(IDataStream* stream, unsigned char*** out) {
  u64 size = 0;
  if (stream->getSize(&size) != 0) return 0;
  if (size > kommMaxHandleSize) return uerNoError(1000);
  if (!ommNewHdl(u32(size), 0, out)) return 0;
  CommHdlLock lock(*out);
  if (stream->setPos(0) == 0 && stream->read(lock.data(), size) == 0) return 1;
  return 0;
}

// Positions the destination at 0 and empties it.
bool truncate(IDataStream* stream) { return stream->setPos(0) == 0 && stream->setSize(0) == 0; }

int copyStream(IDataStream* source, IDataStream* destination) {
  u64 size = 0;
  if (source->getSize(&size) != 0 || source->setPos(0) != 0 || !truncate(destination)) return 0;
  u8 buffer[kStreamStep];
  for (u64 left = size; left > 0;) {
    const u32 step = left < kStreamStep ? u32(left) : kStreamStep;
    if (source->read(buffer, step) != 0 || destination->write(buffer, step) != 0) return 0;
    left -= step;
  }
  return destination->flush() == 0;
}

}  // namespace

int jpegTransformBuffer(const void* data, u32 size, int transform, int trim, int resetOrientation,
                        int* appliedTransform, unsigned char*** out) {
  *out = nullptr;
  if ((transform < kjpegTransformNone || transform > kjpegTransformRotate270) && transform != kjpegTransformAuto) {
    return uerNoError(505);
  }
  const u8* bytes = static_cast<const u8*>(data);
  if (transform == kjpegTransformNone) {
    if (appliedTransform) *appliedTransform = kjpegTransformNone;
    return ummNewHdlFromPtr(bytes, size, out);
  }
  tOrientation orientation{};
  const bool hasOrientation = findOrientation(bytes, size, &orientation);
  const int code =
      transform == kjpegTransformAuto ? transformForOrientation(hasOrientation ? orientation.value : 0) : transform;
  // The source with its orientation reset, which the transform copies.
  unsigned char** source = nullptr;
  if (!ummNewHdlFromPtr(bytes, size, &source)) return 0;
  int done;
  {
    CommHdlLock lock(source);
    if (resetOrientation && hasOrientation) {
      (orientation.bigEndian ? ummWriteBE16 : ummWriteLE16)(lock.data() + orientation.offset, 1);
    }
    done = code == kjpegTransformNone ? 1 : libraryTransform(lock.data(), size, code, trim, out);
  }
  if (code == kjpegTransformNone && done) {
    *out = source;
  } else {
    ommDisposeHdl(source);
  }
  if (done && appliedTransform) *appliedTransform = code;
  return done;
}

int jpegTransformStream(IDataStream* source, int transform, int trim, int resetOrientation, int* appliedTransform,
                        IDataStream* destination) {
  if (source == destination) return uerNoError(505);
  if (transform == kjpegTransformNone) {
    if (!copyStream(source, destination)) return 0;
    if (appliedTransform) *appliedTransform = kjpegTransformNone;
    return 1;
  }
  unsigned char** data = nullptr;
  if (!readWholeStream(source, &data)) {
    ommDisposeHdl(data);
    return 0;
  }
  unsigned char** result = nullptr;
  int done;
  {
    CommHdlLock lock(data);
    done = jpegTransformBuffer(lock.data(), ommGetHdlSize(data), transform, trim, resetOrientation, appliedTransform,
                               &result);
  }
  ommDisposeHdl(data);
  if (!done) return 0;
  {
    CommHdlLock lock(result);
    done = truncate(destination) && destination->write(lock.data(), ommGetHdlSize(result)) == 0 &&
           destination->flush() == 0;
  }
  ommDisposeHdl(result);
  return done;
}
