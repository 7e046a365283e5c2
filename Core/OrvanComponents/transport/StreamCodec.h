// CStreamCodec: what the byte codecs (ZLibCodec.h, BZip2Codec.h, XZCodec.h) share:
// the ICodec and ICodec2 parts, the checking of options and the streaming
// contract of encodePart and decodePart over one stream per direction. A
// codec supplies its library's steps.
//
// The streaming contract: a direction starts a stream on its first part;
// each call takes the given input unless the stream is finishing (its final
// part given, output still to come), when the library goes on with the
// input it has and the call reports 0 consumed; the call that ends the
// stream reports the input consumed and ends it, and the next call starts a
// new one. No lock: one thread per direction.

#ifndef STREAM_CODEC_H
#define STREAM_CODEC_H

#include "COrvanTarget.h"
#include "ICodec.h"

class CStreamCodec : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CStreamCodec();
  ~CStreamCodec() override;

  ORVAN_BEGIN_INTERFACE_PART(ICodec, ICodec)
  tResultCode setOption(unsigned option, const void* value, unsigned valueSize) override;
  tResultCode getMaxEncodedSize(unsigned length, unsigned* bound) override;
  tResultCode encode(const unsigned char* source, unsigned* sourceLength, unsigned char* destination,
                     unsigned* destinationLength) override;
  tResultCode decode(const unsigned char* source, unsigned* sourceLength, unsigned char* destination,
                     unsigned* destinationLength) override;
  tResultCode encodePart(const unsigned char* source, unsigned* sourceLength, unsigned char* destination,
                         unsigned* destinationLength, int final) override;
  tResultCode decodePart(const unsigned char* source, unsigned* sourceLength, unsigned char* destination,
                         unsigned* destinationLength, int final) override;
  ORVAN_END_INTERFACE_PART(ICodec)

  ORVAN_BEGIN_INTERFACE_PART(ICodec2, ICodec2)
  tResultCode hasEncodeFinished(int* finished) override;
  tResultCode hasDecodeFinished(int* finished) override;
  ORVAN_END_INTERFACE_PART(ICodec2)

 protected:
  enum tDirection { kEncode = 0, kDecode = 1 };

  // What one library step did.
  struct tStep {
    bool ok;         // the library answered success
    bool ended;      // the stream ended
    bool finishing;  // with `final` given: output is still to come
    unsigned inputLeft;
    unsigned produced;
  };

  // Stores option `option` = `value`: 1, or 0 when the codec has no such
  // option or the value is outside its range.
  virtual int storeOption(unsigned option, int value) = 0;
  virtual unsigned maxEncodedSize(unsigned length) = 0;
  // One whole buffer through a fresh stream, ended again.
  virtual int runOnce(tDirection direction, const unsigned char* source, unsigned* sourceLength,
                      unsigned char* destination, unsigned* destinationLength) = 0;
  virtual int startStream(tDirection direction) = 0;
  // One step of the direction's stream; `source` is new input unless null.
  virtual tStep stepStream(tDirection direction, const unsigned char* source, unsigned sourceLength,
                           unsigned char* destination, unsigned destinationLength, int final) = 0;
  virtual void endStream(tDirection direction) = 0;

  // Ends the streams under way; every codec's destructor calls it, while
  // its library state is still there.
  void endStreams();

 private:
  tResultCode part(tDirection direction, const unsigned char* source, unsigned* sourceLength,
                   unsigned char* destination, unsigned* destinationLength, int final);

  struct tDirectionState {
    bool active = false;
    bool finishing = false;
  };
  tDirectionState m_directions[2];
};

#endif  // STREAM_CODEC_H
