// The video elementary stream inside a container, read without copying it
// out: a read-only IDataStream that presents the pieces (parts) of the
// container holding the video as one contiguous stream.
//
// - CTransportDataStream: the parts are added by its owner.
// - CTransportDataStream1: recognises the container (GXF, PVA, MPEG-1
//   system, MPEG-2 program or transport stream, the MPEG video essence of
//   MXF) and discovers the parts packet by packet, only as far as reads
//   and seeks need plus kReadAhead bytes. While recording it keeps a seek
//   index (tPackage1, one entry per kIndexStep container bytes); a second
//   stream given that index starts parsing near a target instead of at 0.
//
// Every part lies inside the container; a malformed packet ends the parse
// there and what was found stays readable. Stream operations answer 0 or
// 0x80000008 (0x80000001 for writing); nothing throws. Not shared between
// threads.

#ifndef VIDEO_STORE_TRANSPORT_DATA_STREAM_H
#define VIDEO_STORE_TRANSPORT_DATA_STREAM_H

#include <vector>

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IDataStream.h"
#include "OrvanTypes.h"

// The elementary byte at `elementaryOffset` lies in the container packet
// that starts at `containerOffset`.
struct tPackage1 {
  u64 containerOffset;
  u64 elementaryOffset;
};

class CTransportDataStream : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A new stream with one reference for the caller, or null when memory
  // runs out.
  static CTransportDataStream* create();

  // Keeps `stream` and makes an empty table of `capacity` parts; with
  // capacity 0 there is no table and addPart always fails. Fails without a
  // stream.
  int initialize(IDataStream* stream, u32 capacity);
  // Appends a part; a full table grows by its size, at least kGrowth
  // entries.
  int addPart(u64 offset, u32 length);

  // The presented stream (no reference added).
  IDataStream* stream() { return &m_xIDataStream; }

  static constexpr u32 kGrowth = 2048;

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
  struct tPart {
    u64 offset;
    u32 length;
  };

  CTransportDataStream();
  ~CTransportDataStream() override;
  void OnFinalRelease() override;

  virtual int32 getSize(u64* size);
  virtual int32 setPos(u64 position);
  virtual int32 movePos(int64 distance);
  int32 read(void* buffer, u64 count);
  // Makes the known size reach `end` if more can be found; the part stream
  // knows all its parts already.
  virtual void discoverUpTo(u64 end);
  // Moves the cursor and the position to `target`, which lies within the
  // known size.
  void walkTo(u64 target);
  // Empties the table and puts the cursor at 0.
  void clearParts();
  // `count` container bytes at `offset`, through a window of kWindow bytes
  // that parts and packet headers lying close together share.
  int readContainer(u64 offset, void* out, u64 count);
  // The same bytes in the window itself, valid until the next container
  // read; null past the container's end or for more than kWindow bytes.
  const u8* containerBytes(u64 offset, u64 count);

  static constexpr u32 kWindow = 65536;

  CInterfacePtr<IDataStream> m_container;
  u64 m_position = 0;
  u64 m_knownSize = 0;  // the sum of the part lengths
  std::vector<tPart> m_parts;
  u64 m_partCapacity = 0;
  size_t m_cursorPart = 0;
  u64 m_cursorOffset = 0;  // within the cursor's part
  u64 m_containerSize = 0;
  std::vector<u8> m_window;
  u64 m_windowStart = 0;
};

class CTransportDataStream1 final : public CTransportDataStream {
 public:
  enum tContainer : u8 { kNone, kMXF, kGXF, kPVA, kMPEG1System, kMPEG2Program, kMPEG2Transport };

  static constexpr u64 kReadAhead = 100000;
  static constexpr u64 kIndexStep = 500000;
  static constexpr u32 kIndexCapacity = 2048;

  // A new stream with one reference for the caller, or null.
  static CTransportDataStream1* create();

  // Keeps `stream` (which must tell a size above 0), makes the part table
  // and, with `recording`, an index of kIndexCapacity entries; recognises
  // the container and parses its first parts. Success flag.
  int initialize(IDataStream* stream, u32 capacity, int recording);
  // Chooses the MPEG-2 program stream over the MPEG-1 system stream for a
  // container that begins with a pack header or a video packet.
  int setIsMPEG2(int flag);
  // Parses the container to its end; the exact presented size.
  int getExactlySize(u64* size);
  // The seek index itself (not a copy) and its length.
  int getPackage1(const tPackage1** list, u32* count) const;
  // Takes a copy of `list` as the seek index, only when there is none yet
  // (a stream initialised without recording) and count and size are above
  // 0. Seeks then restart the parse at the entry before the target.
  int setPackage1(const tPackage1* list, u32 count, u64 size);
  // Appends an index entry; fails (the entry stays) unless both offsets
  // exceed those of the previous entry.
  int addPart1(u64 containerOffset, u64 elementaryOffset);
  // Reads up to `count` bytes at the position, as many as the container
  // gives (0 at its end), into `buffer`; their number in `got`.
  int readAvailable(void* buffer, u64 count, u64* got);

  tContainer container() const { return m_type; }
  // How far into the container parsing has gone.
  u64 scanPosition() const { return m_scan; }

 private:
  CTransportDataStream1() = default;

  int32 getSize(u64* size) override;
  int32 setPos(u64 position) override;
  int32 movePos(int64 distance) override;
  void discoverUpTo(u64 end) override;

  int checkFormat();
  // Parses until the known size reaches `target` + kReadAhead (or to the
  // container's end when that is near).
  int addNewParts(u64 target);
  // Parses until the known size reaches `end` or the container ends.
  int parseTo(u64 end);
  int addNewMXFParts(u64 end);
  int addNewGXFParts(u64 end);
  int addNewPVAParts(u64 end);
  int addNewProgramParts(u64 end);
  int addNewMPEG2TransportParts(u64 end);
  // One packet of a program or system stream.
  enum tStep { kNext, kEnd, kFailed };
  tStep addProgramPacket();
  // The part of a video packet of `length` bytes after its 6-byte start,
  // its header told apart by its first byte (MPEG-1 or MPEG-2 syntax).
  int addVideoPacket(u64 start, u32 length);
  // Adds a part that lies inside the container.
  int addContainerPart(u64 offset, u64 length);
  // An index entry for the packet at `packetStart` when one is due.
  int recordIndexEntry(u64 packetStart);
  // Restarts parsing at the index entry before `target`.
  int restartAt(u64 target);
  // `count` container bytes at `offset`; fails past the container's end.
  int readAt(u64 offset, void* out, u32 count);
  // The position of the first start code at or after `from` whose value
  // `code` is (any start code with 0); fails when there is none.
  int findCodeValue(u32 code, u64 from, u64* found);
  bool parsing() const { return !m_done; }
  // Moves the scan to `scan`; the parse is done at the container's end.
  void finishAt(u64 scan);
  // Ends the parse at a malformed packet; 0.
  int stop();

  u64 m_scan = 0;
  bool m_done = false;
  tContainer m_type = kNone;
  bool m_isMPEG2 = false;
  bool m_synced = false;
  u8 m_videoTrack = 0;
  u8 m_essenceKey[16] = {};
  u16 m_videoPID = 0;
  bool m_recording = true;
  u64 m_nextMark = 0;
  std::vector<tPackage1> m_index;
  u64 m_indexCapacity = 0;
  u64 m_partsStart = 0;  // the first elementary byte really parsed (after a restart)
};

#endif  // VIDEO_STORE_TRANSPORT_DATA_STREAM_H
