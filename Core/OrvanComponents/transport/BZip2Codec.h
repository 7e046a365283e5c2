// CBZip2Codec: the bzip2 codec (ICodec.h), made by CLSID_BZip2Codec.
// Option 1 is the block size, 1 to 9 (x 100 000 bytes; 9 until set). Its
// bound is length + length / 500 + 12. libbz2 is loaded on the first use of
// a codec (bzip2Library.h); without it every coding fails.

#ifndef BZIP2_CODEC_H
#define BZIP2_CODEC_H

#include <bzlib.h>

#include "COrvanObjectFactory.h"
#include "transport/StreamCodec.h"

class CBZip2Codec : public CStreamCodec {
  ORVAN_DECLARE_CREATABLE(CBZip2Codec)
 public:
  CBZip2Codec() = default;
  ~CBZip2Codec() override;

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
  int start(tDirection direction, bz_stream* stream);
  // One library call: compression with the finish or run action, or
  // expansion.
  static int run(tDirection direction, bz_stream* stream, int final);
  static void end(tDirection direction, bz_stream* stream);

  int m_blockSize = 9;
  bz_stream m_streams[2] = {};
};

#endif  // BZIP2_CODEC_H
