// CZipDataStream: the read-only IDataStream over the contents of one ZIP
// entry. It takes the entry's stored bytes (the window of ZipUtils.h),
// decrypts them when the entry is encrypted (ZipCrypt.h), decodes them
// through a codec component (zlib's raw deflate or bzip2, ICodec.h) and
// keeps everything decoded in a cache stream supplied by the caller, or,
// for an entry of at most kMemoryBound decoded bytes given no cache, in
// memory of the entry's size, so that decoded bytes can be read again in
// any order while decoding only moves forward, in blocks of at most 32768
// bytes and only as far as a read needs. A running CRC-32 over the decoded
// bytes is compared with the entry's when decoding reaches the uncompressed
// size: a mismatch (a damaged archive or a wrong key that passed the header
// check) fails that read and every later one.
//
// Failures answer 0x80000008, writing 0x80000001; nothing is recorded as
// an error. The position, its moves and reads (with the decoding they
// start) run under the stream's lock, so one stream may be shared by
// threads. Compiled into the ZipFormat object library of Import/src.

#ifndef C_ZIP_DATA_STREAM_H
#define C_ZIP_DATA_STREAM_H

#include <vector>

#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "ICodec.h"
#include "IDataStream.h"
#include "ZipCrypt.h"
#include "ZipUtils.h"

class CZipDataStream : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CZipDataStream();
  ~CZipDataStream() override;
  CZipDataStream(const CZipDataStream&) = delete;
  CZipDataStream& operator=(const CZipDataStream&) = delete;

  // `mode` must be 0 (reading), else 0x80000001; a method other than stored,
  // deflate and bzip2 fails with 0x80000008, as does a codec that cannot
  // be made. `stored` holds the entry's bytes behind any encryption
  // header, `crc32` is the entry's CRC-32, `cache` receives the decoded
  // bytes from offset 0 (null: they are kept in memory, which only an
  // entry of at most kMemoryBound bytes may ask, else 0x80000008), and
  // `key` is the entry key of an encrypted entry.
  virtual tResultCode initialize(int mode, u16 method, IDataStream* stored, u64 uncompressedSize, u32 crc32,
                                 IDataStream* cache, int encrypted, const tDecryptionKey& key);
  virtual tResultCode getSize(u64* size);
  virtual tResultCode setSize(u64 size);
  virtual tResultCode getPos(u64* position);
  // Up to the uncompressed size, else 0x80000008 and the position stays.
  virtual tResultCode setPos(u64 position);
  virtual tResultCode movePos(int64 distance);
  // All `count` bytes at the position or nothing (0x80000008).
  virtual tResultCode read(void* buffer, u64 count);
  virtual tResultCode write(const void* buffer, u64 count);
  virtual tResultCode flush();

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

  // The largest block of stored bytes decoded at once.
  static constexpr u32 kBlockSize = 32768;
  // Room for what one block decodes to (or the entry's whole size, when
  // smaller): deflated text runs about 4:1, and a decoder that fills its
  // output early leaves the rest of its input to be moved up and handed in
  // again.
  static constexpr u32 kDecodedBlockSize = 8 * kBlockSize;
  // The largest entry that may be decoded without a cache stream: its
  // decoded bytes then take the room its decoding would take anyway (a
  // JAR's classes, most XML parts), and no file is made, written and read
  // back for it. Kept small because the bytes stay while the entry's
  // access lives, and a run holds many members' accesses at once.
  static constexpr u64 kMemoryBound = 64 << 10;

 private:
  int decodeUpTo(u64 target);
  int decodeBlock();
  int takeDecoded(const u8* bytes, u64 count);
  void finishDecoding();

  CInterfacePtr<IDataStream> m_stored;
  CInterfacePtr<IDataStream> m_cache;
  CInterfacePtr<ICodec> m_codec;
  u64 m_position = 0;
  u64 m_uncompressedSize = 0;
  u64 m_storedSize = 0;
  u64 m_decoded = 0;
  u64 m_consumed = 0;
  std::vector<u8> m_input;
  std::vector<u8> m_output;
  // The whole decoded entry when there is no cache: decoding writes into
  // it straight, behind the bytes decoded so far.
  std::vector<u8> m_memory;
  int m_encrypted = 0;
  tDecryptionKey m_key;
  u32 m_carryCount = 0;
  u32 m_carryOffset = 0;
  u16 m_method = kzipDeflated;
  // During a read past the decoded bytes: the part of the reader's buffer
  // that decoding fills, from the stream offset m_serveStart to m_serveEnd.
  u8* m_serve = nullptr;
  u64 m_serveStart = 0;
  u64 m_serveEnd = 0;
  u32 m_expectedCrc = 0;
  u32 m_crc = 0;
  bool m_damaged = false;
  bool m_initialized = false;
  CCthSimpleLock m_lock;
};

#endif  // C_ZIP_DATA_STREAM_H
