// The part streams over containers (TransportDataStream.h). Container
// layouts after ISO/IEC 11172-1 and 13818-1 (system, program and transport
// streams) and SMPTE 360M (GXF); PVA as its packets are laid out in
// MPEGSystem.cpp. Packet headers are read into small buffers and taken
// apart through the bounded reader.

#include "TransportDataStream.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "CByteReader.h"
#include "MPEGBits.h"
#include "MPEGReader.h"
#include "MXFReader.h"
#include "ModuleIdentity.h"

namespace {

// Presents video bytes scattered through a container as one seekable stream. The base class keeps
// a table of parts and a position tied to a cursor, which moves from where it stands instead of
// searching from the start. The derived class fills the table on demand: a read or seek past the
// known size runs the parser of the recognised container, which goes on from m_scan and appends
// video payloads. initialize comes first, because it recognises the format and parses the first
// parts. Packet headers and short reads share one window of container bytes.
constexpr u32 kTransportPacket = 188;
constexpr u32 kSequenceHeaderCode = 0x1B3;
constexpr u32 kVideoPacketCode = 0x1E0;
// tPart holds its length in 32 bits, so longer stretches must be refused or split.
constexpr u64 kMaxPartLength = 0xFFFFFFFFu;

bool equalsCode(u32 word, u32 code) { return word == code; }
// Has the same signature as equalsCode, so that findCodeValue can hand either one to the scanner.
bool anyStartCode(u32, u32) { return true; }

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CTransportDataStream, COrvanTarget)
ORVAN_INTERFACE_PART(CTransportDataStream, IID_IDataStream, IDataStream)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_IUNKNOWN(CTransportDataStream, IDataStream)

// ---- The part stream

CTransportDataStream::CTransportDataStream() { increaseModuleUsage(__FILE__, __LINE__); }

CTransportDataStream::~CTransportDataStream() { decreaseModuleUsage(__FILE__, __LINE__); }

void CTransportDataStream::OnFinalRelease() {
  m_container = nullptr;
  COrvanTarget::OnFinalRelease();
}

CTransportDataStream* CTransportDataStream::create() { return new (std::nothrow) CTransportDataStream; }

int CTransportDataStream::initialize(IDataStream* stream, u32 capacity) {
  if (!stream) return 0;
  m_container = stream;
  m_position = m_knownSize = 0;
  m_partCapacity = capacity;
  // A container that cannot tell its size counts as empty, so reads of its bytes are refused;
  // CTransportDataStream1::initialize then fails.
  if (stream->getSize(&m_containerSize) != kcomSuccess) m_containerSize = 0;
  m_window.clear();
  clearParts();
  return 1;
}

// Serves the bytes from the window when they lie wholly inside it and otherwise refills it
// starting at `offset`, so packets parsed in ascending order mostly find their headers already
// loaded. The offset is compared first, which keeps the subtraction after it from wrapping.
const u8* CTransportDataStream::containerBytes(u64 offset, u64 count) {
  if (offset > m_containerSize || count > m_containerSize - offset || count > kWindow) return nullptr;
  if (offset < m_windowStart || offset + count > m_windowStart + m_window.size()) {
    const u64 fill = std::min<u64>(kWindow, m_containerSize - offset);
    try {
      m_window.resize(fill);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    m_windowStart = offset;
    if (m_container->setPos(offset) != kcomSuccess || m_container->read(m_window.data(), fill) != kcomSuccess) {
      // The old bytes may be partly overwritten by now; an empty window makes the next request
      // read again.
      m_window.clear();
      return nullptr;
    }
  }
  return m_window.data() + (offset - m_windowStart);
}

int CTransportDataStream::readContainer(u64 offset, void* out, u64 count) {
  // Large reads go straight into the caller's buffer and leave the window as it is.
  if (count >= kWindow) {
    return offset <= m_containerSize && count <= m_containerSize - offset && m_container->setPos(offset) == kcomSuccess &&
           m_container->read(out, count) == kcomSuccess;
  }
  const u8* const bytes = containerBytes(offset, count);
  if (!bytes) return 0;
  std::memcpy(out, bytes, count);
  return 1;
}

// m_position is left alone, although it must agree with the cursor; callers set it to 0
// themselves.
void CTransportDataStream::clearParts() {
  m_parts.clear();
  m_knownSize = 0;
  m_cursorPart = 0;
  m_cursorOffset = 0;
}

int CTransportDataStream::addPart(u64 offset, u32 length) {
  if (!m_partCapacity) return 0;
  // Growing by a fixed step would copy the table once per step: a 1 GB
  // transport stream has millions of parts.
  if (m_parts.size() == m_partCapacity) m_partCapacity += std::max<u64>(kGrowth, m_partCapacity);
  try {
    m_parts.reserve(m_partCapacity);
    m_parts.push_back({offset, length});
  } catch (const std::bad_alloc&) {
    return 0;
  }
  m_knownSize += length;
  return 1;
}

int32 CTransportDataStream::getSize(u64* size) {
  *size = m_knownSize;
  return kcomSuccess;
}

void CTransportDataStream::discoverUpTo(u64) {}

int32 CTransportDataStream::setPos(u64 position) {
  if (position == m_position) return kcomSuccess;
  if (position > m_knownSize) return kcomFailure;
  // The unsigned difference wraps for a backward seek and the cast restores its sign: from 100 to
  // 10 it gives -90.
  return movePos(int64(position - m_position));
}

int32 CTransportDataStream::movePos(int64 distance) {
  // Negating in unsigned arithmetic gives the size of the backward step even for the lowest int64,
  // whose signed negation would overflow.
  if (distance < 0 && u64(0) - u64(distance) > m_position) return kcomFailure;
  const u64 target = m_position + u64(distance);
  if (target > m_knownSize) return kcomFailure;
  walkTo(target);
  return kcomSuccess;
}

// Steps back to the part that begins at or before the target, then forward past the parts that end
// at or before it. A target on a boundary therefore belongs to the later part: with parts of 100
// and 50 bytes, 100 is part 1 at offset 0. At the end, 150, the cursor is one past the last part
// with offset 0, which becomes the start of the next part appended.
void CTransportDataStream::walkTo(u64 target) {
  assert(target <= m_knownSize);
  u64 partStart = m_position - m_cursorOffset;
  while (target < partStart && m_cursorPart > 0) {
    --m_cursorPart;
    partStart -= m_parts[m_cursorPart].length;
  }
  while (m_cursorPart < m_parts.size() && target >= partStart + m_parts[m_cursorPart].length) {
    partStart += m_parts[m_cursorPart].length;
    ++m_cursorPart;
  }
  m_cursorOffset = target - partStart;
  m_position = target;
}

int32 CTransportDataStream::read(void* buffer, u64 count) {
  // Comparing `count` with the known size first keeps the subtraction from wrapping. The test is
  // repeated after discovery, since the container may end before the wanted byte.
  if (count > m_knownSize || m_position > m_knownSize - count) discoverUpTo(m_position + count);
  if (count > m_knownSize || m_position > m_knownSize - count) return kcomFailure;
  u8* out = static_cast<u8*>(buffer);
  // Works on copies of the cursor, so a failed container read leaves the stream position where it
  // was.
  size_t part = m_cursorPart;
  u64 within = m_cursorOffset;
  for (u64 left = count; left > 0;) {
    // Passes finished parts and parts of length 0. The size check above guarantees that a part
    // with bytes follows while any are left to copy.
    while (within == m_parts[part].length) {
      ++part;
      within = 0;
    }
    const u64 take = std::min<u64>(left, m_parts[part].length - within);
    if (!readContainer(m_parts[part].offset + within, out, take)) return kcomFailure;
    out += take;
    within += take;
    left -= take;
  }
  walkTo(m_position + count);
  return kcomSuccess;
}

int32 CTransportDataStream::XIDataStream::getSize(u64* size) {
  ORVAN_METHOD_PROLOGUE(CTransportDataStream, IDataStream)
  return size ? pThis->getSize(size) : kcomFailure;
}

int32 CTransportDataStream::XIDataStream::setSize(u64) { return kcomNotImplemented; }

int32 CTransportDataStream::XIDataStream::getPos(u64* position) {
  ORVAN_METHOD_PROLOGUE(CTransportDataStream, IDataStream)
  if (!position) return kcomFailure;
  *position = pThis->m_position;
  return kcomSuccess;
}

int32 CTransportDataStream::XIDataStream::setPos(u64 position) {
  ORVAN_METHOD_PROLOGUE(CTransportDataStream, IDataStream)
  return pThis->setPos(position);
}

int32 CTransportDataStream::XIDataStream::movePos(int64 distance) {
  ORVAN_METHOD_PROLOGUE(CTransportDataStream, IDataStream)
  return pThis->movePos(distance);
}

int32 CTransportDataStream::XIDataStream::read(void* buffer, u64 count) {
  ORVAN_METHOD_PROLOGUE(CTransportDataStream, IDataStream)
  if (!count) return kcomSuccess;
  return buffer && pThis->m_container ? pThis->read(buffer, count) : kcomFailure;
}

int32 CTransportDataStream::XIDataStream::write(const void*, u64) { return kcomNotImplemented; }

int32 CTransportDataStream::XIDataStream::flush() { return kcomSuccess; }

// ---- The demultiplexing stream: set-up, size, seeking and the index

CTransportDataStream1* CTransportDataStream1::create() { return new (std::nothrow) CTransportDataStream1; }

// setIsMPEG2 has to be called before this, because checkFormat fixes the container type here and
// the first packets are parsed at once.
int CTransportDataStream1::initialize(IDataStream* stream, u32 capacity, int recording) {
  if (!CTransportDataStream::initialize(stream, capacity) || m_containerSize == 0) return 0;
  m_scan = 0;
  m_done = false;
  m_synced = false;
  m_recording = recording != 0;
  m_nextMark = 0;
  m_index.clear();
  // A capacity of 0 marks a stream without an index, the state in which setPackage1 accepts one.
  m_indexCapacity = 0;
  if (m_recording) {
    try {
      m_index.reserve(kIndexCapacity);
    } catch (const std::bad_alloc&) {
      return 0;
    }
    m_indexCapacity = kIndexCapacity;
  }
  // A malformed packet early in the container leaves what came before it
  // readable, as it does later on.
  return checkFormat() && (addNewParts(0) || m_knownSize > 0);
}

int CTransportDataStream1::setIsMPEG2(int flag) {
  m_isMPEG2 = flag != 0;
  return 1;
}

int CTransportDataStream1::getExactlySize(u64* size) {
  // The known size cannot reach this limit, so the parse runs until the container ends or a packet
  // is malformed.
  if (parsing()) parseTo(~u64(0));
  *size = m_knownSize;
  return 1;
}

// Unlike read, which fails when it cannot deliver everything, this cuts the request to what was
// found: at position 900 of 1,000 bytes with nothing more to discover, a request for 300 yields
// 100.
int CTransportDataStream1::readAvailable(void* buffer, u64 count, u64* got) {
  if (count > m_knownSize - m_position) discoverUpTo(m_position + count);
  *got = std::min(count, m_knownSize - m_position);
  return *got == 0 || read(buffer, *got) == kcomSuccess;
}

int CTransportDataStream1::getPackage1(const tPackage1** list, u32* count) const {
  *list = m_index.empty() ? nullptr : m_index.data();
  *count = u32(m_index.size());
  return 1;
}

// The entries should ascend in both offsets, as addPart1 demands, because restartAt takes the
// first match from the back.
int CTransportDataStream1::setPackage1(const tPackage1* list, u32 count, u64 size) {
  if (m_indexCapacity || !list || count == 0 || size == 0) return 0;
  try {
    m_index.assign(list, list + count);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  m_indexCapacity = count;
  return 1;
}

int CTransportDataStream1::addPart1(u64 containerOffset, u64 elementaryOffset) {
  if (m_index.size() == m_indexCapacity) m_indexCapacity += std::max<u64>(kIndexCapacity, m_indexCapacity);
  try {
    m_index.reserve(m_indexCapacity);
    m_index.push_back({containerOffset, elementaryOffset});
  } catch (const std::bad_alloc&) {
    return 0;
  }
  if (m_index.size() < 2) return 1;
  const tPackage1& previous = m_index[m_index.size() - 2];
  return containerOffset > previous.containerOffset && elementaryOffset > previous.elementaryOffset;
}

// Call this before adding the packet's part: m_knownSize is then the elementary offset of the
// packet's first video byte. The mark moves to the next multiple of kIndexStep beyond the packet,
// so a packet at 1,200,000 yields one entry and the next falls due at 1,500,000.
int CTransportDataStream1::recordIndexEntry(u64 packetStart) {
  if (!m_recording || packetStart < m_nextMark) return 1;
  while (m_nextMark <= packetStart) m_nextMark += kIndexStep;
  return addPart1(packetStart, m_knownSize);
}

// Until the parse is done this is an upper estimate that counts every unparsed container byte as
// video: with 90,000 bytes known and the scan at 100,000 of 1,000,000, it gives 990,000. It
// shrinks as headers and other tracks are passed; getExactlySize gives the final figure.
int32 CTransportDataStream1::getSize(u64* size) {
  *size = m_done ? m_knownSize : m_knownSize + (m_containerSize - std::min(m_scan, m_containerSize));
  return kcomSuccess;
}

void CTransportDataStream1::discoverUpTo(u64 end) {
  if (parsing()) addNewParts(end);
}

int32 CTransportDataStream1::setPos(u64 position) {
  return position == m_position ? kcomSuccess : movePos(int64(position - m_position));
}

int32 CTransportDataStream1::movePos(int64 distance) {
  if (distance < 0 && u64(0) - u64(distance) > m_position) return kcomFailure;
  const u64 target = m_position + u64(distance);
  // A stream with a supplied index restarts when the target lies outside the parsed range. Targets
  // below m_partsStart must not be walked to, because only placeholders stand there.
  if (!m_recording && !m_index.empty() && (target < m_partsStart || target > m_knownSize)) {
    return restartAt(target) ? kcomSuccess : kcomFailure;
  }
  // The result is not needed: the base method compares the target with the size reached and fails
  // if it is still too small.
  if (target > m_knownSize && parsing()) addNewParts(target);
  return CTransportDataStream::movePos(distance);
}

int CTransportDataStream1::restartAt(u64 target) {
  if (m_index.empty()) return 0;
  auto entry = std::find_if(m_index.rbegin(), m_index.rend(),
                            [target](const tPackage1& e) { return e.elementaryOffset <= target; });
  const tPackage1& from = entry == m_index.rend() ? m_index.front() : *entry;
  clearParts();
  m_position = 0;
  // Placeholders stand for the elementary bytes before the entry; they are
  // never read, since the target lies behind them.
  const u64 skipped = entry == m_index.rend() ? 0 : from.elementaryOffset;
  // A part holds at most 4,294,967,295 bytes, so 5,000,000,000 skipped bytes become one part of
  // that size and one of 705,032,705. They make positions after the restart count from the start
  // of the whole video.
  for (u64 covered = 0; covered < skipped;) {
    const u64 piece = std::min(skipped - covered, kMaxPartLength);
    if (!addPart(covered, u32(piece))) return 0;
    covered += piece;
  }
  m_partsStart = skipped;
  m_scan = from.containerOffset;
  m_done = m_scan >= m_containerSize;
  // GXF and PVA entries are recorded only once the first sequence header has been seen, so parsing
  // resumed at an entry must not wait for another one.
  m_synced = true;
  addNewParts(target);
  if (target > m_knownSize) return 0;
  walkTo(target);
  return 1;
}

// ---- Recognising the container and parsing it

int CTransportDataStream1::checkFormat() {
  u8 start[16];
  const u32 have = u32(std::min<u64>(sizeof start, m_containerSize));
  if (!readAt(0, start, have)) return 0;
  CByteReader bytes(start, have);
  const u32 magic = bytes.readBE32();
  if (bytes.failed()) return 0;
  if (magic == 0x000001BA || magic == kVideoPacketCode) {
    m_type = m_isMPEG2 ? kMPEG2Program : kMPEG1System;
  } else if (magic == 0 && have == 16 && start[4] == 0x01 && start[5] == 0xBC) {
    unsigned long long mapLength = 0;
    if (!CMPEGReader::checkIfMapHeader(m_container, &mapLength, start, nullptr, &m_videoTrack, nullptr, nullptr,
                                       nullptr, nullptr)) {
      return 0;
    }
    m_type = kGXF;
    m_scan = mapLength;
  } else if (magic == 0x060E2B34) {
    // Only MPEG video essence is presented; DV has no elementary stream.
    u64 size = 0;
    u32 firstWord = 0;
    if (!CMXFReader::getVideoStreamInfo(nullptr, m_container, &size, &m_scan, nullptr, &firstWord, m_essenceKey) ||
        firstWord != kSequenceHeaderCode) {
      return 0;
    }
    m_type = kMXF;
  } else if (magic == 0x41560100) {
    m_type = kPVA;
  } else if (start[0] == 0x47 && magic != 0x47494638) {
    unsigned position = 0;
    if (!CMPEGReader::getVideoStreamPID(m_container, &position, &m_videoPID) || !m_videoPID) return 0;
    m_type = kMPEG2Transport;
  } else {
    return 0;
  }
  return 1;
}

// Asking for kReadAhead bytes more than needed lets many small reads follow without parsing again.
// When at most that much container is left, or the sum would overflow, the limit becomes the
// highest value and the rest is parsed in one go.
int CTransportDataStream1::addNewParts(u64 target) {
  return parseTo(m_scan + kReadAhead < m_containerSize && target <= ~u64(0) - kReadAhead ? target + kReadAhead
                                                                                          : ~u64(0));
}

int CTransportDataStream1::parseTo(u64 end) {
  switch (m_type) {
    case kMXF:
      return addNewMXFParts(end);
    case kGXF:
      return addNewGXFParts(end);
    case kPVA:
      return addNewPVAParts(end);
    case kMPEG1System:
    case kMPEG2Program:
      return addNewProgramParts(end);
    case kMPEG2Transport:
      return addNewMPEG2TransportParts(end);
    case kNone:
      break;
  }
  return 0;
}

int CTransportDataStream1::readAt(u64 offset, void* out, u32 count) { return readContainer(offset, out, count); }

int CTransportDataStream1::addContainerPart(u64 offset, u64 length) {
  if (offset > m_containerSize || length > m_containerSize - offset || length > kMaxPartLength) return 0;
  // An empty payload succeeds without taking up a table entry.
  return length == 0 || addPart(offset, u32(length));
}

int CTransportDataStream1::stop() {
  m_done = true;
  return 0;
}

void CTransportDataStream1::finishAt(u64 scan) {
  m_scan = scan;
  if (m_scan >= m_containerSize) m_done = true;
}

// The scanner reports the position of the code's last byte, so a code at 1,000 to 1,003 comes back
// as 1,003 and is returned as 1,000.
int CTransportDataStream1::findCodeValue(u32 code, u64 from, u64* found) {
  u64 last = 0;
  u32 word = 0;
  if (!CMPEGBits::scanCodes(m_container, from, from + 3, m_containerSize, code ? equalsCode : anyStartCode, code,
                            &last, &word, nullptr)) {
    return 0;
  }
  *found = last - 3;
  return 1;
}

int CTransportDataStream1::addNewMXFParts(u64 end) {
  while (parsing() && m_knownSize < end) {
    // A packet needs its 16-byte key and at least one length byte; a shorter rest ends the parse
    // without an error.
    if (m_containerSize - m_scan < 17) {
      m_done = true;
      break;
    }
    tMXFPacket packet;
    const u64 count = std::min<u64>(CMXFReader::kMaxHeader, m_containerSize - m_scan);
    const u8* const header = containerBytes(m_scan, count);
    if (!header || !CMXFReader::parsePacket(header, count, m_scan, m_containerSize, &packet)) return stop();
    // Only packets with the key found by checkFormat hold the wanted video; the others are passed
    // over by their length.
    if (std::memcmp(packet.key, m_essenceKey, sizeof m_essenceKey) == 0 &&
        (!recordIndexEntry(m_scan) || !addContainerPart(packet.valueStart, packet.valueLength))) {
      return stop();
    }
    finishAt(packet.valueStart + packet.valueLength);
  }
  return 1;
}

int CTransportDataStream1::addNewGXFParts(u64 end) {
  while (parsing() && m_knownSize < end) {
    u8 header[20];
    if (!readAt(m_scan, header, 16)) return stop();
    CByteReader packet(header, 16);
    const u32 leaderHigh = packet.readBE32();
    const u8 leaderLow = packet.readU8();
    const u8 type = packet.readU8();
    const u32 length = packet.readBE32();
    // The length includes the 16-byte header. Refusing smaller values also guarantees that the
    // scan moves forward.
    if (leaderHigh != 0 || leaderLow != 1 || length < 16) return stop();
    // A media packet carries 16 more bytes before its payload, the second of which is the track
    // number, hence the minimum of 32.
    if (type == 0xBF && length >= 32 && readAt(m_scan + 16, header + 16, 4) && header[17] == m_videoTrack) {
      u8 payload[4];
      // Payloads are dropped until one opens with a sequence header, so the presented stream
      // begins where decoding can start.
      if (!m_synced) m_synced = readAt(m_scan + 32, payload, 4) && CByteReader(payload, 4).readBE32() == kSequenceHeaderCode;
      if (m_synced && (!recordIndexEntry(m_scan) || !addContainerPart(m_scan + 32, length - 32))) return stop();
    }
    finishAt(m_scan + length);
  }
  // A rest too short for a header ends the parse. The minimum keeps the subtraction from wrapping
  // when the last packet's length points past the container's end.
  if (m_containerSize - std::min(m_scan, m_containerSize) < 16) m_done = true;
  return 1;
}

int CTransportDataStream1::addNewPVAParts(u64 end) {
  while (parsing() && m_knownSize < end) {
    u8 header[8];
    if (!readAt(m_scan, header, sizeof header)) return stop();
    CByteReader packet(header, sizeof header);
    const u16 signature = packet.readBE16();
    const u8 streamID = packet.readU8();
    packet.skip(2);
    const u8 flags = packet.readU8();
    const u16 length = packet.readBE16();
    if (signature != 0x4156) return stop();
    // Bytes between the packet header and the video: flags of 0x12 give 4 + 2 = 6, so the payload
    // begins 14 bytes into the packet, and a length of 100 leaves 94 bytes of video.
    const u32 prefix = (flags & 0x10 ? 4 : 0) + (flags & 3);
    if (streamID == 1 && prefix <= length) {
      const u64 payload = m_scan + 8 + prefix;
      u8 first[4];
      if (!m_synced && length - prefix >= 4 && readAt(payload, first, 4) &&
          CByteReader(first, 4).readBE32() == kSequenceHeaderCode) {
        if (!recordIndexEntry(m_scan)) return stop();
        m_synced = true;
      } else if (!m_synced) {
        finishAt(m_scan + 8 + length);
        continue;
      }
      if (!addContainerPart(payload, length - prefix)) return stop();
    }
    finishAt(m_scan + 8 + length);
  }
  if (m_containerSize - std::min(m_scan, m_containerSize) < 8) m_done = true;
  return 1;
}

int CTransportDataStream1::addNewProgramParts(u64 end) {
  while (parsing() && m_knownSize < end) {
    const tStep step = addProgramPacket();
    // A failure and a regular end both finish the parse, but only a failure is reported to the
    // caller.
    if (step == kFailed) return stop();
    if (step == kEnd) m_done = true;
  }
  return 1;
}

// Handles the start code at m_scan and moves the scan past it. Packets with a known length are
// stepped over by that length, so bytes inside them that look like start codes are not examined.
// Anything unrecognised leads to a search for the next video packet.
CTransportDataStream1::tStep CTransportDataStream1::addProgramPacket() {
  u8 bytes[6];
  if (!readAt(m_scan, bytes, 4)) return kEnd;
  const u32 code = CByteReader(bytes, 4).readBE32();
  const bool mpeg2 = m_type == kMPEG2Program;
  u64 found = 0;
  // Zero bytes between packets are padding; the scan goes to the next start code of any value.
  if (code == 0) {
    if (!findCodeValue(0, m_scan, &found)) return kEnd;
    m_scan = found;
    return kNext;
  }
  if (code == 0x1B7 || code == 0x1B9) {
    if (!mpeg2) return kEnd;
    finishAt(m_scan + 4);
    return kNext;
  }
  if (code == 0x1BA) {
    // Twelve bytes are a whole MPEG-1 pack header. The MPEG-2 one is longer; its remaining bytes
    // match none of the codes here, so the search at the end of this method finds the next video
    // packet.
    finishAt(m_scan + 12);
    return kNext;
  }
  const bool skippedByLength = mpeg2 ? code == 0x1BB || code == 0x1BC || code == 0x1BE : code >= 0x1BB && code <= 0x1BE;
  const bool elementary = (code & ~0xFu) == 0x1C0 || (code & ~0xFu) == kVideoPacketCode;
  if (skippedByLength || elementary) {
    if (!readAt(m_scan + 4, bytes + 4, 2)) return kEnd;
    const u32 length = CByteReader(bytes + 4, 2).readBE16();
    // A packet cut off by the container's end is left out, and the parts before it stay.
    if (m_scan + 6 + length > m_containerSize) return kEnd;
    if (code == kVideoPacketCode && !addVideoPacket(m_scan, length)) return kFailed;
    finishAt(m_scan + 6 + length);
    return kNext;
  }
  if (!findCodeValue(kVideoPacketCode, m_scan, &found)) return kEnd;
  m_scan = found;
  return kNext;
}

int CTransportDataStream1::addVideoPacket(u64 start, u32 length) {
  // MPEG-2 headers open with the bits 10; MPEG-1 ones with stuffing, a
  // buffer field, a time stamp or 0x0F. Both are told apart here since
  // MPEG-2 video is also carried in MPEG-1 packs.
  u8 header[64];
  const u32 have = std::min<u32>(length, sizeof header);
  if (!readAt(start + 6, header, have)) return 0;
  CByteReader bytes(header, have);
  u8 first = bytes.readU8();
  u64 headerLength = 0;
  if ((first & 0xC0) == 0x80) {
    bytes.skip(1);
    // Two flag bytes and the length byte precede the optional fields: with a length byte of 5 the
    // header takes 8 bytes, and a packet of 2,028 leaves 2,020 bytes of video.
    headerLength = 3 + u64(bytes.readU8());
  } else {
    while (first == 0xFF && bytes.ok()) first = bytes.readU8();
    if ((first & 0xC0) == 0x40) {
      bytes.skip(1);
      first = bytes.readU8();
    }
    // `first` has already been read, so only the rest of the time stamps is added: 4 more bytes
    // for one stamp, 9 for two. The bytes FF FF 60 xx 21 put the offset at 5, and 4 more make a
    // header of 9.
    const u64 stamps = first >> 4 == 2 ? 4 : first >> 4 == 3 ? 9 : 0;
    headerLength = bytes.offset() + stamps;
  }
  // A header longer than its packet holds no video; the packet is passed over.
  if (bytes.failed() || headerLength > length) return 1;
  return addContainerPart(start + 6 + headerLength, length - headerLength);
}

int CTransportDataStream1::addNewMPEG2TransportParts(u64 end) {
  while (parsing() && m_knownSize < end) {
    if (m_containerSize - m_scan < kTransportPacket) {
      m_done = true;
      break;
    }
    const u8* const packet = containerBytes(m_scan, kTransportPacket);
    if (!packet) return stop();
    CByteReader bytes(packet, kTransportPacket);
    const u32 header = bytes.readBE32();
    const u16 pid = u16(header >> 8 & 0x1FFF);
    const u32 control = header >> 4 & 3;
    if (header >> 24 != 0x47) return stop();
    // The low bit of the control field says that the packet has a payload; the value 3 means that
    // an adaptation field, led by its length byte, comes before it.
    if (pid == m_videoPID && (control & 1)) {
      if (control == 3) bytes.skip(bytes.readU8());
      // This bit marks a packet in which a new video packet begins. Its header is passed as 8
      // fixed bytes, a length byte and that many more: with no adaptation field and a length of 5,
      // the video starts at 4 + 8 + 1 + 5 = 18 and 170 bytes remain.
      if (header & 0x400000) {
        bytes.skip(8);
        bytes.skip(bytes.readU8());
      }
      if (bytes.ok() && !bytes.atEnd()) {
        if (!recordIndexEntry(m_scan) || !addContainerPart(m_scan + bytes.offset(), bytes.left())) return stop();
      }
    }
    finishAt(m_scan + kTransportPacket);
  }
  if (m_containerSize - std::min(m_scan, m_containerSize) < kTransportPacket) m_done = true;
  return 1;
}
