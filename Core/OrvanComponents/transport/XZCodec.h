// CXZCodec: the xz codec (ICodec.h), made by CLSID_XZCodec: the .xz
// container with LZMA2, as the xz program writes and reads it. Option 1 is
// the preset of compression, 1 to 9 (6 until set). Expansion takes every
// check the format allows and bounds the memory the decoder may use
// (kMemoryLimit), so that a hostile header cannot make it ask for more;
// concatenated streams are read as one. liblzma is loaded on the first use
// of a codec (xzLibrary.h); without it every coding fails.

#ifndef XZ_CODEC_H
#define XZ_CODEC_H

#include <lzma.h>

#include "COrvanObjectFactory.h"
#include "transport/StreamCodec.h"

class CXZCodec : public CStreamCodec {
  ORVAN_DECLARE_CREATABLE(CXZCodec)
 public:
  // The most memory the decoder may take: the default presets need 65 MiB
  // to encode and below 10 MiB to decode; xz -9 streams 65 MiB to decode.
  static constexpr uint64_t kMemoryLimit = uint64_t(128) << 20;

  CXZCodec() = default;
  ~CXZCodec() override;

 protected:
  int storeOption(unsigned option, int value) override;
  unsigned maxEncodedSize(unsigned length) override;
  int runOnce(tDirection direction, const unsigned char* source, unsigned* sourceLength, unsigned char* destination,
              unsigned* destinationLength) override;
  int startStream(tDirection direction) override;
  tStep stepStream(tDirection direction, const unsigned char* source, unsigned sourceLength, unsigned char* destination,
                   unsigned destinationLength, int final) override;
  void endStream(tDirection direction) override;

 private:
  int start(tDirection direction, lzma_stream* stream);

  uint32_t m_preset = 6;
  lzma_stream m_streams[2] = {LZMA_STREAM_INIT, LZMA_STREAM_INIT};
};

#endif  // XZ_CODEC_H
