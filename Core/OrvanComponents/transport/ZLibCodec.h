// CZLibCodec: the zlib codec (ICodec.h), made by CLSID_ZLibCodec. Options:
// 1 the level (1 to 9; zlib's default until set), 2 raw deflate (0 or 1:
// no header and trailer, a window of 2^15). Its bound is zlib's
// conservative one, computed without a stream. zlib is loaded on the first
// use of a codec (zlibLibrary.h); without it every coding fails.

#ifndef ZLIB_CODEC_H
#define ZLIB_CODEC_H

#include <zlib.h>

#include "COrvanObjectFactory.h"
#include "transport/StreamCodec.h"

class CZLibCodec : public CStreamCodec {
  ORVAN_DECLARE_CREATABLE(CZLibCodec)
 public:
  // A new codec handed out as ICodec (one reference): 1, or 0 after error
  // 14 when it cannot be made.
  static int newCodec(ICodec** codec);

  CZLibCodec() = default;
  ~CZLibCodec() override;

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
  int start(tDirection direction, z_stream* stream);

  int m_level = Z_DEFAULT_COMPRESSION;
  int m_raw = 0;
  z_stream m_streams[2] = {};
};

#endif  // ZLIB_CODEC_H
