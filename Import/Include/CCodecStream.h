// CCodecStream: the read-only IDataStream over the decoded form of coded
// data held in another stream, from a start offset to the source's end.
// It decodes lazily through a codec component (ICodec with ICodec2,
// ICodec.h), coded input in pieces of at most 4096 bytes into pieces of at
// most 8192, only as far as a read or a size query needs, and keeps what
// it decodes to serve every read: positions move freely backwards and
// forwards, and nothing is decoded twice. The first kMemoryBound decoded
// bytes are kept in memory; data that decode to more move to a temporary
// file, which comes from the system's temporary-file service and goes when
// the stream's last reference does (most coded files are small, and a
// temporary file each cost more than their decoding).
//
// Failures answer 0x80000008; setSize, write and flush answer 0x80000001. A
// read gives all its bytes or none. Coded data that ends early, or that the
// codec rejects or stops making progress on (or a temporary file that
// cannot be made), fails the read or size query that needs it, and every
// later one past the bytes decoded by then, which still read.
//
// Locked: each call holds the stream's lock, so that threads may share one
// stream through windows of it (sub-streams, comsComponentsFactory.h),
// which set the position and read under their base's lock; a caller that
// sets the position and reads on its own uses the stream alone. Compiled
// into the TAR store (the CodecStreams object library of Import/src).

#ifndef C_CODEC_STREAM_H
#define C_CODEC_STREAM_H

#include <mutex>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "ICodec.h"
#include "IDataStream.h"

class CCodecStream : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  static constexpr u32 kInputSize = 4096;
  static constexpr u32 kOutputSize = 8192;
  // The most decoded bytes kept in memory: the decoded form of most
  // compressed documents, and little beside the pictures decoded at the
  // same time on other threads (the TAR store keeps several streams).
  static constexpr u64 kMemoryBound = 256 << 10;

  // Makes, initialises and hands out a stream over the coded data of
  // `source` from `start` (one reference), or answers 0 with *out null;
  // error 1000 is recorded when the object cannot be allocated.
  static int newObject(IDataStream* source, u64 start, ICodec* codec, IDataStream** out);
  // Initialises `made` (a stream of a derived class, or null when it could
  // not be allocated) and hands it out as newObject does.
  static int handOut(CCodecStream* made, IDataStream* source, u64 start, ICodec* codec, IDataStream** out);

  CCodecStream();
  ~CCodecStream() override;
  CCodecStream(const CCodecStream&) = delete;
  CCodecStream& operator=(const CCodecStream&) = delete;

  // 0 for a missing source or codec, or a codec without ICodec2.
  int initialize(IDataStream* source, u64 start, ICodec* codec);

  // Decodes everything, then answers the decoded size.
  tResultCode getSize(u64* size);
  tResultCode setSize(u64 size);
  tResultCode getPos(u64* position);
  // Any position, also past what is decoded; the next read decodes as far
  // as it needs or fails.
  tResultCode setPos(u64 position);
  tResultCode movePos(int64 distance);
  tResultCode read(void* buffer, u64 count);
  tResultCode write(const void* buffer, u64 count);
  tResultCode flush();

  ORVAN_BEGIN_INTERFACE_PART(IDataStream, IDataStream)
  int32 getSize(u64* size) override;
  int32 setSize(u64 size) override;
  int32 getPos(u64* position) override;
  int32 setPos(u64 position) override;
  int32 movePos(int64 distance) override;
  int32 read(void* buffer, u64 count) override;
  int32 write(const void* buffer, u64 count) override;
  int32 flush() override;
  ORVAN_END_INTERFACE_PART(IDataStream)

 protected:
  void OnFinalRelease() override;
  // What a coded format checks beside its codec: each piece as it is
  // decoded, and the end of the coded data, `end` being the source offset
  // behind them. 0 fails the block, and the data count as damaged.
  virtual int checkDecoded(const u8* bytes, u32 count);
  virtual int checkEnd(IDataStream* source, u64 end);

 private:
  int openDecodedFile();
  // Appends decoded bytes to memory, or to the temporary file (made and
  // given what memory held) once they pass kMemoryBound.
  int keepDecoded(const u8* bytes, u32 count);
  int fillBuffer();
  void bufferBytesConsumed(u32 count);
  int decodeNextBlock(u32* produced);
  // Decodes until `target` bytes are decoded or the data ends; 1 when
  // they are.
  int decodeUpTo(u64 target);

  // Held by every call of the stream's interface.
  std::mutex m_lock;
  CInterfacePtr<IDataStream> m_source;
  u64 m_sourceSize = 0;
  u64 m_sourcePos = 0;
  // The decoded bytes: in memory until the temporary file is made.
  std::vector<u8> m_decodedBytes;
  CInterfacePtr<IDataStream> m_decodedData;
  CInterfacePtr<ICodec> m_codec;
  CInterfacePtr<ICodec2> m_completion;
  u64 m_readPos = 0;
  u64 m_decodedSize = 0;
  u32 m_fillCount = 0;
  u8 m_input[kInputSize] = {};
  int m_finished = 0;
  // Set when a block failed: the codec's state is then unknown, so it is
  // never driven again, and the bytes decoded so far are all there is.
  int m_broken = 0;
};

#endif  // C_CODEC_STREAM_H
