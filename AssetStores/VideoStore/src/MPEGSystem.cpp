// The MPEG reader's system-stream operations (MPEGReader.h): the video of
// program, transport, PVA and GXF streams read through a demultiplexing
// stream (TransportDataStream.h), the transport stream's association and
// map tables (ISO/IEC 13818-1), the GXF map packet (SMPTE 360M), the audio
// of PVA files, and the video elementary stream copied into a cached
// temporary ".mpg" file.
//
// PVA packets: an 8-byte header of the letters A and V, the stream id (1
// video, 2 audio), a counter, a reserved byte, flags (0x10: a 4-byte time
// stamp follows; the low two bits: the number of pre-bytes) and the
// payload length (16 bits, big-endian); then the time stamp, the pre-bytes
// and the payload.

#include <algorithm>

#include "BackgroundHash.h"
#include "CByteReader.h"
#include "MPEGReader.h"
#include "TmpFileHandling.h"
#include "TransportDataStream.h"

namespace {

// Readers of a whole table packet size their buffers by this, so the rest of a packet fits
// whatever its header used.
constexpr u32 kTransportPacket = 188;
constexpr u16 kNullPID = 0x1FFF;
constexpr u32 kCopyParts = 2048;

// The part of the packet behind the first `used` bytes, read from the
// stream position and left behind: the stream then stands at the packet's
// end.
bool readPacketRest(IDataStream* stream, const unsigned char* used, u8* rest, u32* count) {
  // An adaptation field that fills the packet leaves `used` at 188 and no section to read; that
  // fails here, before the length is subtracted.
  if (!stream || !used || *used >= kTransportPacket) return false;
  *count = kTransportPacket - *used;
  return stream->read(rest, *count) == kcomSuccess;
}

// The section behind the pointer field, as far as its section_length
// reaches (CRC included); fails for a section that leaves the packet.
bool sectionOf(CByteReader& packet, CByteReader* section) {
  // The reader stands at the pointer field, whose value is the number of bytes between it and the
  // section's first byte.
  packet.skip(packet.readU8());
  packet.skip(1);  // table_id
  // The low 12 bits are section_length, which counts the bytes behind this field. A table that
  // runs on into a second packet is therefore refused below.
  const u16 length = packet.readBE16() & 0xFFF;
  if (packet.failed() || length > packet.left()) return false;
  *section = packet.subReader(length);
  return true;
}

// A demultiplexing stream over `source`, or null.
CInterfacePtr<IDataStream> demultiplexer(IDataStream* source, u64 capacity, int setMPEG2, int isMPEG2) {
  // `result` stays null until initialize succeeds, so a caller has just the one test to make.
  CInterfacePtr<IDataStream> result;
  CTransportDataStream1* const made = CTransportDataStream1::create();
  if (!made) return result;
  if (setMPEG2) made->setIsMPEG2(isMPEG2);
  // The capacity is held within 1 and 0xFFFFFFFF: a 400-byte file, whose 400 / 500 parts come to
  // 0, still asks for one.
  if (made->initialize(source, u32(std::min<u64>(std::max<u64>(capacity, 1), 0xFFFFFFFFu)), 1)) {
    result = made->stream();
  }
  // The reference from create() is given back whether or not initialize succeeded.
  made->ExternalRelease();
  return result;
}

// A null `suffix` admits an asset of whatever name. The asset's data stream is opened only inside
// `writer`, when the extraction calls it.
int extractVideo(IAssetAccess* asset, IAssetStoreMgr* mgr, CTempFileInfo* info, tTmpFileSettings* settings,
                 const char* suffix) {
  if (!asset || (suffix && !CTmpFileHandling::nameEndsWith(asset, suffix))) return kcomFailure;
  const auto writer = [asset](IDataStream* out, u32* hash, u64* length) {
    CInterfacePtr<IDataStream> source;
    return asset->getDataStream(0, &source) == kcomSuccess && source &&
           CMPEGReader::copyElementaryStream(source, out, hash, length);
  };
  return CTmpFileHandling::extract(mgr, asset, "mpg", settings, info, writer) ? kcomSuccess : kcomFailure;
}

}  // namespace

// ---- Demultiplexing for a read

int CMPEGReader::useDemultiplexer(u64 capacity, int setMPEG2, int isMPEG2) {
  // The new stream is built and rewound before a member changes, so a failure leaves the reader on
  // its former stream. m_videoStream and m_bits must change together, since the bit reader has to
  // read from the stream the reader holds.
  CInterfacePtr<IDataStream> stream = demultiplexer(m_source, capacity, setMPEG2, isMPEG2);
  if (!stream || stream->setPos(0) != kcomSuccess) return 0;
  m_videoStream = stream;
  m_bits.setStream(m_videoStream);
  m_info.scanEnd = ~u64(0);
  return 1;
}

// Estimates how much of the container the request needs, one second beyond the requested one
// included. With a rate of 3000, second 10 and factor 55 that is 3000 * (550 + 55) = 1815000, cut
// to the file size. An unknown or variable rate gives the whole file.
u64 CMPEGReader::programBytes(u64 secondsFactor) const {
  const u64 size = m_info.fileSize;
  if (!m_info.bitRate || m_info.bitRate == kMPEGVariableBitRate) return size;
  return std::min(size, u64(m_info.bitRate) * (u64(m_info.requestedSeconds) * secondsFactor + secondsFactor));
}

// One part of capacity is asked for per 500 bytes of the estimate, so 1815000 bytes become 3630
// parts.
int CMPEGReader::readMPEG1SystemDataStream(int isMPEG2) { return useDemultiplexer(programBytes(55) / 500, 1, isMPEG2); }

int CMPEGReader::readMPEG2SystemDataStream() { return useDemultiplexer(programBytes(60) / 500, 1, 1); }

// The estimate is raised to 500000 bytes but never beyond the file, then counted in packets: a low
// estimate gives 500000 / 188 = 2659 parts, a file of 300000 bytes 1595.
int CMPEGReader::readMPEG2TransportStream() {
  const u64 bytes = std::min(std::max<u64>(programBytes(55), 500000), m_info.fileSize);
  return useDemultiplexer(bytes / kTransportPacket, 1, 1);
}

// No rate is consulted, so the capacity covers the whole file, and the demultiplexer is not told
// an MPEG version.
int CMPEGReader::readPVADataStream() { return useDemultiplexer(m_info.fileSize / 500, 0, 0); }

int CMPEGReader::readGXFDataStream() {
  u8 header[16];
  unsigned char audioCount = 0, audioType = 0;
  int isMPEG2 = 0;
  // The map check takes these 16 bytes as given and reads on from position 16, so the header has
  // to come from the start of the file.
  if (!m_source || m_source->setPos(0) != kcomSuccess || m_source->read(header, sizeof header) != kcomSuccess ||
      !checkIfMapHeader(m_source, nullptr, header, nullptr, nullptr, &isMPEG2, nullptr, &audioType, &audioCount)) {
    return 0;
  }
  // The version comes from the map's video track, because the demultiplexer is not told one below.
  // These three fields stay set even if the demultiplexer then fails.
  m_info.version = isMPEG2 ? 2 : 1;
  m_info.audioMode = audioCount == 1 ? 3 : 0;
  m_info.gxfAudioType = audioType;
  return useDemultiplexer(m_info.fileSize / 500, 0, 0);
}

// ---- Transport-stream tables

int CMPEGReader::readProgramAssociationSectionShort(IDataStream* stream, unsigned char* used, unsigned short* pmtPID) {
  u8 rest[kTransportPacket];
  u32 count = 0;
  if (!pmtPID || !readPacketRest(stream, used, rest, &count)) return 0;
  *used = kTransportPacket;
  CByteReader packet(rest, count), section;
  // Nine bytes are the least that can follow the length: five of fixed fields and four of CRC.
  // This also keeps the subtraction below from wrapping.
  if (!sectionOf(packet, &section) || section.left() < 9) return 0;
  section.skip(5);  // transport_stream_id, version, section numbers
  int found = 0;
  // The CRC is left out of the count: a section_length of 13 leaves 8 bytes here, which is (8 - 4)
  // / 4 = 1 entry.
  for (u64 entries = (section.left() - 4) / 4; entries > 0; --entries) {
    const u16 program = section.readBE16();
    const u16 pid = section.readBE16() & 0x1FFF;
    // Program 0 names the network table and not a program map. The loop runs on, so among several
    // programs the last one's PID is kept.
    if (program != 0) {
      *pmtPID = pid;
      found = 1;
    }
  }
  return found && section.ok();
}

int CMPEGReader::readProgramMapSectionShort(IDataStream* stream, unsigned char* used, unsigned short* videoPID,
                                            unsigned short* audioPID) {
  u8 rest[kTransportPacket];
  u32 count = 0;
  if (!videoPID || !audioPID || !readPacketRest(stream, used, rest, &count)) return 0;
  *used = kTransportPacket;
  CByteReader packet(rest, count), section;
  // Nine bytes of fixed fields and the CRC make 13, so at least four bytes are left when the
  // descriptor length is compared below.
  if (!sectionOf(packet, &section) || section.left() < 13) return 0;
  section.skip(7);  // program_number, version, section numbers, PCR_PID
  const u16 infoLength = section.readBE16() & 0xFFF;
  if (infoLength > section.left() - 4) return 0;
  section.skip(infoLength);
  // Leaving the CRC out keeps its bytes from being taken for a stream entry.
  CByteReader entries = section.subReader(section.left() - 4);
  *videoPID = *audioPID = 0;
  // An entry has five fixed bytes, type, PID and descriptor length, followed by that many
  // descriptor bytes.
  while (entries.left() >= 5) {
    const u8 type = entries.readU8();
    const u16 pid = entries.readBE16() & 0x1FFF;
    entries.skip(entries.readBE16() & 0xFFF);
    if (entries.failed()) return 0;
    // Types 1 and 2 are MPEG-1 and MPEG-2 video, type 3 is MPEG-1 audio. The first of each kind is
    // kept; a PID of 0 tells the caller that there was none, and the answer is still 1.
    if ((type == 1 || type == 2) && !*videoPID) *videoPID = pid;
    if (type == 3 && !*audioPID) *audioPID = pid;
  }
  return 1;
}

// Walks the packets from the start until an association table has named the map's PID and a map
// packet with that PID can be read. An answer of 1 does not mean a PID was found: without one,
// `position` and `videoPID` keep the caller's values, so they must be set beforehand.
int CMPEGReader::getVideoStreamPID(IDataStream* stream, unsigned* position, unsigned short* videoPID) {
  u64 size = 0;
  if (!stream || !position || !videoPID || stream->getSize(&size) != kcomSuccess) return 0;
  unsigned short pmtPID = 0;
  bool pmtKnown = false;
  // `at` advances only when a full packet was left, so it cannot pass `size` and the difference
  // cannot wrap.
  for (u64 at = 0; size - at >= kTransportPacket; at += kTransportPacket) {
    u8 bytes[5];
    if (stream->setPos(at) != kcomSuccess || stream->read(bytes, sizeof bytes) != kcomSuccess) return 0;
    CByteReader header(bytes, sizeof bytes);
    const u32 word = header.readBE32();
    // The PID is the low 13 bits of the second and third bytes: 47 41 00 10 gives 0x100.
    const u16 pid = u16(word >> 8 & 0x1FFF);
    if (word >> 24 != 0x47) return 1;
    if (pid == kNullPID) continue;
    unsigned char used = 4;
    // Bit 0x20 announces an adaptation field; the fifth byte is its length, so the payload starts
    // at 5 plus that length. A length of 7 gives 12.
    if (word & 0x20) used = u8(std::min<u32>(5u + header.readU8(), kTransportPacket));
    if (stream->setPos(at + used) != kcomSuccess) return 0;
    if (pid == 0) {
      // The table is read first and the old state joined after it, so a later association packet
      // that cannot be read does not discard a PID already known.
      pmtKnown = readProgramAssociationSectionShort(stream, &used, &pmtPID) || pmtKnown;
    } else if (pmtKnown && pid == pmtPID) {
      unsigned short video = 0, audio = 0;
      if (readProgramMapSectionShort(stream, &used, &video, &audio)) {
        *position = unsigned(std::min<u64>(at + kTransportPacket, ~0u));
        *videoPID = video;
        return 1;
      }
    }
  }
  return 1;
}

// ---- GXF

int CMPEGReader::checkIfMapHeader(IDataStream* stream, unsigned long long* packetLength, unsigned char* header,
                                  unsigned char* videoType, unsigned char* videoTrack, int* isMPEG2,
                                  unsigned char* audioTrack, unsigned char* audioType, unsigned char* audioCount) {
  if (!stream || !header) return 0;
  CByteReader head(header, 16);
  head.skip(5);
  const u8 type = head.readU8();
  const u32 length = head.readBE32();
  // The length includes the 16-byte header, so 17 leaves a body of at least one byte, and the
  // upper limit bounds the allocation below.
  if (type != 0xBC || length < 17 || length > kMaxMapLength) return 0;
  std::vector<u8> body(length - 16);
  if (stream->setPos(16) != kcomSuccess || stream->read(body.data(), body.size()) != kcomSuccess) return 0;
  CByteReader map(body.data(), body.size());
  map.skip(2);
  map.skip(map.readBE16());
  CByteReader tracks = map.subReader(std::min<u64>(map.readBE16(), map.left()));
  if (map.failed()) return 0;
  u8 audio = 0, audioKind = 0, audioNumber = 0, videoKind = 0, videoNumber = 0;
  int mpeg2 = 0;
  while (tracks.left() >= 4) {
    const u8 trackType = tracks.readU8();
    const u8 trackID = tracks.readU8();
    if (trackType == 0xFF && trackID == 0xFF) break;
    tracks.skip(tracks.readBE16());
    // A track type must have its top bit set and a track ID be 0xC0 or more, which makes both
    // subtractions below safe from wrapping: 0x8B and 0xC1 become kind 11, number 1.
    if (!(trackType & 0x80) || trackID < 0xC0 || tracks.failed()) return 0;
    const u8 kind = trackType - 0x80;
    const u8 number = trackID - 0xC0;
    switch (kind) {
      // One track of these kinds refuses the whole map, whatever the other tracks are.
      case 3: case 4: case 13: case 16:
        return 0;
      case 9: case 10: case 17:
        audioKind = kind == 17 ? 2 : 1;
        audioNumber = number;
        ++audio;
        break;
      case 11: case 12: case 20: case 22: case 23:
        videoKind = kind;
        videoNumber = number;
        // Kinds 11, 12 and 20 count as MPEG-2, kinds 22 and 23 do not. With several video tracks
        // the last one decides.
        mpeg2 = kind < 22;
        break;
      default:
        break;
    }
  }
  // The stream is left at the end of the map packet. The results are stored only after this
  // succeeds, so a refused map changes none of them.
  if (stream->setPos(length) != kcomSuccess) return 0;
  if (packetLength) *packetLength = length;
  if (videoType) *videoType = videoKind;
  if (videoTrack) *videoTrack = videoNumber;
  if (isMPEG2) *isMPEG2 = mpeg2;
  if (audioTrack) *audioTrack = audioNumber;
  if (audioType) *audioType = audioKind;
  if (audioCount) *audioCount = audio;
  return 1;
}

// ---- PVA audio

int CMPEGReader::findPVAAudioHeader() {
  IDataStream* const stream = m_source;
  u64 size = 0;
  if (!stream || stream->getSize(&size) != kcomSuccess) return 0;
  for (u64 at = 0; size - at >= 8;) {
    u8 bytes[8];
    if (stream->setPos(at) != kcomSuccess || stream->read(bytes, sizeof bytes) != kcomSuccess) return 0;
    CByteReader header(bytes, sizeof bytes);
    const u16 signature = header.readBE16();
    const u8 streamID = header.readU8();
    header.skip(2);
    const u8 flags = header.readU8();
    const u16 length = header.readBE16();
    if (signature != 0x4156 || (streamID != 1 && streamID != 2)) return 0;
    if (streamID == 2) {
      // The bytes before the payload: flags of 0x11 mean a 4-byte time stamp and one pre-byte,
      // together 5.
      const u32 prefix = (flags & 0x10 ? 4 : 0) + (flags & 3);
      u8 payload[100];
      const u32 count = u32(std::min<u64>({sizeof payload, length > prefix ? length - prefix : 0, size - at - 8}));
      if (count < 2 || stream->setPos(at + 8 + prefix) != kcomSuccess || stream->read(payload, count) != kcomSuccess) {
        return 0;
      }
      for (u32 i = 1; i < count; ++i) {
        // Looks for an audio sync of 0xFF and a byte from 0xF0 to 0xFE. A second 0xFF does not
        // match, so in FF FF FD the sync is found at the last two bytes.
        if (payload[i - 1] == 0xFF && payload[i] >= 0xF0 && payload[i] <= 0xFE) {
          // The stream is left directly behind the two sync bytes, at the rest of the audio
          // header.
          return stream->setPos(at + 8 + prefix + i + 1) == kcomSuccess;
        }
      }
      // Only the first audio packet is searched, and of it at most 100 payload bytes.
      return 0;
    }
    at += 8 + u64(length);
  }
  return 0;
}

// ---- Elementary-stream files

int CMPEGReader::copyElementaryStream(IDataStream* container, IDataStream* out, u32* hash, u64* length) {
  CTransportDataStream1* const video = CTransportDataStream1::create();
  if (!video) return 0;
  video->setIsMPEG2(1);
  int copied = container && out && hash && length && video->initialize(container, kCopyParts, 1);
  if (!copied) {
    video->ExternalRelease();
    return 0;
  }
  // Starts from the caller's hash, so the value passed in is part of the result.
  CBackgroundHash folded(*hash);
  // `got` starts at 1 only to enter the loop; a read that succeeds with 0 bytes is the end of the
  // video.
  for (u64 got = 1; copied && got > 0;) {
    u8* const buffer = folded.nextChunk();
    copied = video->readAvailable(buffer, CBackgroundHash::kChunkSize, &got) &&
             (got == 0 || out->write(buffer, got) == kcomSuccess);
    // Each chunk taken is followed by a fold, of 0 bytes when the read or write failed.
    folded.fold(copied ? got : 0);
    *length += got;
  }
  *hash = folded.code();
  video->ExternalRelease();
  return copied;
}

// Takes an asset of whatever name, unlike the two below, which insist on their file suffix.
int CMPEGReader::getMPEGElementaryStreamFileFromMPEGTransportStreamFile(IAssetAccess* asset, IAssetStoreMgr* mgr,
                                                                        CTempFileInfo* info,
                                                                        tTmpFileSettings* settings) {
  return extractVideo(asset, mgr, info, settings, nullptr);
}

int CMPEGReader::getMPEGElementaryStreamFileFromPVAFile(IAssetAccess* asset, IAssetStoreMgr* mgr, CTempFileInfo* info,
                                                        tTmpFileSettings* settings) {
  return extractVideo(asset, mgr, info, settings, ".pva");
}

int CMPEGReader::getMPEGElementaryStreamFileFromGXFFile(IAssetAccess* asset, IAssetStoreMgr* mgr, CTempFileInfo* info,
                                                        tTmpFileSettings* settings) {
  return extractVideo(asset, mgr, info, settings, ".gxf");
}
