// Read-only streams that present a video elementary stream as an MPEG-2
// program stream, for players that open nothing else. Nothing is copied:
// every read builds the presented bytes from two fixed headers and the
// elementary bytes of the source.
//
// - CTransportDataStream2: the source is itself an MPEG video elementary
//   stream.
// - CTransportDataStream3: the source is a container whose video the
//   demultiplexing stream (TransportDataStream.h) takes out, by parsing the
//   whole container or with a seek index the caller already has.
//
// Presented layout, for an elementary stream of d bytes:
//
//   0 .. 31       pack header, system header, padding-packet header (kLeadIn)
//   32 .. 32799   32768 bytes 0xFF, the padding packet's payload
//   32800 ..      units of 32788 bytes: a 23-byte pack and video PES header
//                 (kUnitHeader), then 32765 elementary bytes
//   the rest      zero bytes up to the presented size
//
// Presented size: 32800 + d + 23 (d div 32765), plus 32788 more when
// d mod 32765 is not 0; what lies behind the last elementary byte reads
// as zeros.
// Stream operations answer 0 or 0x80000008 (0x80000001 where the stream
// does not do it). Not shared between threads.

#ifndef VIDEO_STORE_PROGRAM_STREAM_WRAPPERS_H
#define VIDEO_STORE_PROGRAM_STREAM_WRAPPERS_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IDataStream.h"
#include "OrvanTypes.h"
#include "TransportDataStream.h"

// What both wrappers share: the presented layout over a source of
// elementary bytes.
class CProgramStreamWrapper : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  static constexpr u32 kLeadInSize = 32800;
  static constexpr u32 kUnitHeaderSize = 23;
  static constexpr u32 kUnitSize = 32788;
  static constexpr u32 kUnitPayload = kUnitSize - kUnitHeaderSize;
  static const u8 kLeadIn[32];
  static const u8 kUnitHeader[kUnitHeaderSize];

  // The presented size for `elementarySize` bytes.
  static u64 presentedSize(u64 elementarySize);

  // The presented stream (no reference added).
  IDataStream* stream() { return &m_xIDataStream; }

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
  CProgramStreamWrapper();
  ~CProgramStreamWrapper() override;
  void OnFinalRelease() override;

  virtual int32 setSize(u64 size);
  int32 setPos(u64 position);
  int32 movePos(int64 distance);
  int32 read(void* buffer, u64 count);
  // Delivers elementary bytes from `offset` on, starting `within` bytes
  // into their unit; `*done` counts the bytes written to `out`.
  int readUnits(u64 offset, u64 within, u8* out, u64 wanted, u64* done);

  CInterfacePtr<IDataStream> m_source;
  u64 m_position = 0;
  u64 m_size = 0;
  u64 m_elementarySize = 0;
};

class CTransportDataStream2 final : public CProgramStreamWrapper {
 public:
  // A new stream with one reference for the caller, or null when memory
  // runs out.
  static CTransportDataStream2* create();

  // Keeps `stream`, position 0: it must hold more than 4 bytes and begin
  // with a sequence header. Success flag.
  int initialize(IDataStream* stream);
  // The source begins with the sequence header code 00 00 01 B3.
  int checkFormat();
  // The presented size from the source's size; fails with no source or an
  // empty one.
  int calculateStreamLength();

 private:
  CTransportDataStream2() = default;
};

class CTransportDataStream3 final : public CProgramStreamWrapper {
 public:
  // A new stream with one reference for the caller, or null.
  static CTransportDataStream3* create();

  // Presents the video of `container` (more than 4 bytes). With
  // `elementarySize`, `index` and `count` all given, the demultiplexing
  // stream seeks by that index and the size is taken as told; otherwise it
  // parses the whole container for the size and records its own index.
  // Error 1000 when memory runs out. Success flag.
  int initialize(IDataStream* container, u64 elementarySize, const tPackage1* index, u32 count);
  // The container begins with the MXF key prefix 06 0E 2B 34.
  static int checkFormat(IDataStream* container);
  // The elementary size d.
  int getBaseStreamSize(u64* size) const;
  // The seek index in use: the demultiplexer's copy of the one given, or
  // the one it recorded.
  int getPackage1(const tPackage1** list, u32* count) const;

 private:
  CTransportDataStream3() = default;
  // Sets the presented size; fails with no source or a size of 0.
  int32 setSize(u64 size) override;

  // Held through m_source.
  CTransportDataStream1* m_demultiplexer = nullptr;
};

#endif  // VIDEO_STORE_PROGRAM_STREAM_WRAPPERS_H
