// The MPEG reader (MPEGReader.h): its lifecycle, the previews, the probes,
// the classification of a stream and its sequence header (after ISO/IEC
// 11172-2 and 13818-2). Header fields go through the bit readers of
// MPEGBits.h, other bytes through the bounded reader.

#include "MPEGReader.h"

#include <algorithm>
#include <cstring>

#include "CByteReader.h"
#include "ExtMatCoeff.h"
#include "H263Decoder.h"
#include "MPEGAudio.h"
#include "MPEGCodeTables.h"
#include "MPEGSequence.h"
#include "VideoPixmap.h"
#include "ommMemory.h"
#include "uerErrors.h"

namespace {

// Recognises MPEG streams, reads their sequence header and turns decoded planes into preview
// pixmaps. readMPEGStream unpacks a PVA or GXF container if told to and passes the video on to
// CMPEGSequence; checkIfMPEGFile finds the version and kind of stream and goes on to the matching
// system layer. All of them share m_info, the stream position and three sample handles.
// getHelpInformation sizes those handles from the macroblock counts, so the counts must be set
// before it runs, and it must have succeeded before a preview is made. The probes work on a stream
// passed to them and keep no state in the reader.
constexpr int kOutOfMemory = 1000;
constexpr u32 kSequenceHeaderCode = 0x1B3;
constexpr u32 kExtensionCode = 0x1B5;
constexpr u32 kPackCode = 0x1BA;
constexpr u32 kVideoPacketCode = 0x1E0;
constexpr u8 kTransportSync = 0x47;
constexpr u32 kProbeSize = 1024;

// This and isStartCode are the match tests handed to scanCodes, which is why isStartCode takes a
// second argument it ignores. A start code is 00 00 01 and one more byte, so its upper 24 bits
// equal 1.
bool equalsCode(u32 word, u32 code) { return word == code; }
bool isStartCode(u32 word, u32) { return word >> 8 == 1; }

// The information of a reader that has read nothing.
tMPEGInfo clearedInfo() {
  tMPEGInfo info{};
  info.chromaFormat = 1;
  // Audio is assumed until a search or the kind of stream shows that there is none.
  info.audioPresent = 1;
  info.colourPrimaries = info.transferCharacteristics = info.matrixCoefficients = 1;
  info.duration = kMPEGUnknownDuration;
  return info;
}

// The first `count` bytes of the stream.
bool readStart(IDataStream* stream, u8* bytes, u32 count) {
  // Rewinds first, so the stream's earlier position is lost and the caller continues after the
  // bytes read.
  return stream && stream->setPos(0) == kcomSuccess && stream->read(bytes, count) == kcomSuccess;
}

// A handle of 16-bit samples that disposes of itself.
struct tSampleHandle {
  u8** handle = nullptr;
  // Runs on each way out of makePreview, so an early return there frees the copies made so far.
  ~tSampleHandle() {
    if (handle) ommDisposeHdl(handle);
  }
};

}  // namespace

CMPEGReader::CMPEGReader(IDataStream* stream) : m_source(stream), m_info(clearedInfo()), m_bits(stream), m_h263() {
  resetMPEGInfo();
  // The handles start empty and grow in getHelpInformation once the picture size is known. Later
  // code checks them for null before use.
  ommNewHdl(0, 0, &m_luminance);
  ommNewHdl(0, 0, &m_blue);
  ommNewHdl(0, 0, &m_red);
}

CMPEGReader::~CMPEGReader() {
  for (u8** handle : {m_luminance, m_blue, m_red}) {
    if (handle) ommDisposeHdl(handle);
  }
}

int CMPEGReader::resetMPEGInfo() {
  u64 size = 0;
  // A missing stream, or one that cannot be rewound or measured, leaves m_info as it was, and the
  // answer is still 1.
  if (!m_source || m_source->setPos(0) != kcomSuccess || m_source->getSize(&size) != kcomSuccess) return 1;
  m_info = clearedInfo();
  m_info.fileSize = m_info.scanEnd = size;
  m_info.rememberLimit = size / 2;
  return 1;
}

int CMPEGReader::getMPEGInfo(tMPEGInfo* info) const {
  *info = m_info;
  return 1;
}

int CMPEGReader::getH263Info(tH263Info* info) const {
  *info = m_h263;
  return 1;
}

// ---- Previews

tMPEGPlanes CMPEGReader::planes() const {
  // The sample pointers are fetched from the handles on each call. A result kept across a resize
  // of the handles may point at old memory.
  auto samples = [](u8** handle) { return handle ? reinterpret_cast<int16_t*>(*handle) : nullptr; };
  return {samples(m_luminance), samples(m_blue), samples(m_red), m_info.macroblockColumns * 16,
          m_info.macroblockRows * 16};
}

int CMPEGReader::makePreview(u32 width, u32 height, IPixmap** pixmap) {
  const tMPEGPlanes coded = planes();
  // The display size must fit inside the coded planes, and the luminance handle must really have
  // the bytes that the macroblock counts promise. This catches a preview asked for before the
  // planes were sized.
  if (!pixmap || !width || !height || width > coded.stride || height > coded.lines || !coded.luminance ||
      ommGetHdlSize(m_luminance) < u64(coded.stride) * coded.lines * 2) {
    return 0;
  }
  u8** handles[3] = {m_luminance, m_blue, m_red};
  tSampleHandle cropped[3];
  // Only a narrower width needs a copy. A smaller height does not, as the rows wanted are already
  // contiguous from the start.
  if (width != coded.stride) {
    // The pixmap takes `width` as the stride: the display area is copied.
    const int16_t* const sources[3] = {coded.luminance, coded.blue, coded.red};
    for (int p = 0; p < 3; ++p) {
      if (!ommNewHdl(width * height * 2, 0, &cropped[p].handle) || !cropped[p].handle) {
        uerNoError(kOutOfMemory);
        return 0;
      }
      int16_t* const out = reinterpret_cast<int16_t*>(*cropped[p].handle);
      // Rows are packed without the padding on the right: for width 718 and stride 720, each
      // copies 1436 bytes and skips the last two samples.
      for (u32 y = 0; y < height; ++y) std::memcpy(out + y * width, sources[p] + y * coded.stride, width * 2);
      handles[p] = cropped[p].handle;
    }
  }
  CVideoPixmap* const made = CVideoPixmap::create();
  if (!made) {
    uerNoError(kOutOfMemory);
    return 0;
  }
  // The interface is asked for only if the pixmap could be initialised, so `pixmap` is not filled
  // in for a failed one.
  const bool ok = made->initialize(width, height, handles[0], handles[1], handles[2], g_extMatCoeff) == kcomSuccess &&
                  made->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(pixmap)) == kcomSuccess;
  // Gives up the reference held since creation. On success the caller keeps the one obtained
  // through the interface query; on failure this lets the object go.
  made->ExternalRelease();
  return ok;
}

int CMPEGReader::getMPEGPreview(IPixmap** pixmap) { return makePreview(m_info.width, m_info.height, pixmap); }

int CMPEGReader::getH263Preview(IPixmap** pixmap) {
  return makePreview(m_h263.displayWidth, m_h263.displayHeight, pixmap);
}

// ---- Reading

int CMPEGReader::readMPEGStream(int isPVA, int isGXF, unsigned requestedSeconds, CUserData* userData, int isMPEG2) {
  m_info.requestedSeconds = requestedSeconds;
  if (!m_source || !userData) return 0;
  if (isPVA) {
    // PVA without an audio header is still read, as video alone. A header that is found but cannot
    // be read ends the call.
    if (!findPVAAudioHeader()) {
      m_info.audioPresent = 0;
    } else if (!readAudioHeaderInformation()) {
      return 0;
    }
    if (!readPVADataStream()) return 0;
  } else if (isGXF && !readGXFDataStream()) {
    return 0;
  }
  // If there is a separate video stream, it takes the place of the source, and its size replaces
  // fileSize, so later duration estimates count the bytes of that stream.
  IDataStream* const stream = m_videoStream ? m_videoStream : m_source;
  u64 size = 0;
  if (stream->getSize(&size) == kcomSuccess) m_info.fileSize = size;
  const int decoded = readVideoSequence(userData, isMPEG2);
  if (decoded && isPVA && m_info.audioBitRateIndex) m_info.audioPresent = 1;
  return decoded;
}

int CMPEGReader::readSorensonH263Frame(unsigned long long position, IPixmap** pixmap) {
  // The decoder is a temporary built on this reader, so whatever must outlast the call has to be
  // kept in the reader.
  return CH263Decoder(*this).readSorensonH263Frame(position, pixmap);
}

int CMPEGReader::findH263IFrame(unsigned seconds, unsigned long long start) {
  return CH263Decoder(*this).findH263IFrame(seconds, start);
}

int CMPEGReader::readVideoSequence(CUserData* userData, int isMPEG2) {
  return CMPEGSequence(*this).readVideoSequence(userData, isMPEG2);
}

int CMPEGReader::findAudioHeader() { return CMPEGAudio::findAudioHeader(m_bits.stream(), m_info); }

int CMPEGReader::readAudioHeaderInformation() {
  return CMPEGAudio::readAudioHeaderInformation(m_bits.stream(), m_info);
}

// ---- Probes

int CMPEGReader::isTransportStream(IDataStream* stream) {
  u8 bytes[kProbeSize];
  if (!readStart(stream, bytes, kProbeSize)) return 0;
  // Transport packets are 188 bytes long and start with the sync byte. The probe tests six of
  // them, at 0, 188 and so on up to 940, since one match alone could be chance.
  for (u32 at = 0; at < kProbeSize; at += 188) {
    if (bytes[at] != kTransportSync) return 0;
  }
  return 1;
}

int CMPEGReader::isMTS(IDataStream* stream) {
  u64 size = 0;
  u8 bytes[kProbeSize];
  if (!stream || stream->getSize(&size) != kcomSuccess || size <= kProbeSize || !readStart(stream, bytes, kProbeSize)) {
    return 0;
  }
  // Here each 188-byte packet has four bytes in front, so the sync bytes lie at 4, 196 and so on.
  // Two leading zero bytes are enough evidence to settle for the first two syncs; otherwise all
  // six up to 964 must match.
  if (bytes[0] == 0 && bytes[1] == 0 && bytes[4] == kTransportSync && bytes[196] == kTransportSync) return 1;
  for (u32 at = 4; at < kProbeSize; at += 192) {
    if (bytes[at] != kTransportSync) return 0;
  }
  return 1;
}

int CMPEGReader::isGXF(IDataStream* stream, int* isMPEG2) {
  u8 header[16];
  if (!readStart(stream, header, sizeof header)) return 0;
  // Only the answer about MPEG-2 is wanted, so the other results are passed as null.
  return checkIfMapHeader(stream, nullptr, header, nullptr, nullptr, isMPEG2, nullptr, nullptr, nullptr);
}

int CMPEGReader::isMPEG2(int search, unsigned long long start, IDataStream* stream, unsigned long long end) {
  u64 last = 0;
  u32 word = 0;
  if (search) {
    // MPEG-2 follows its sequence header with an extension, which MPEG-1 lacks, so the first start
    // code after the header decides. Without `search`, the caller must pass a `start` that already
    // lies beyond the header.
    if (!CMPEGBits::scanCodes(stream, 0, start, end, equalsCode, kSequenceHeaderCode, &last, &word, nullptr)) return 0;
    start = last + 1;
  }
  return CMPEGBits::scanCodes(stream, start, start + 3, end, isStartCode, 0, &last, &word, nullptr) &&
         word == kExtensionCode;
}

// ---- Classification and the sequence header

int CMPEGReader::checkIfMPEGFile(int isMPEG2) {
  u32 code = 0;
  // The version can only be told after the whole sequence header has been read, because the next
  // code, extension or not, is what tells it.
  if (!m_bits.findCodeValue(kSequenceHeaderCode, 0, 1) || !readVideoHeaderInformation() ||
      !m_bits.getNextBits(&code, 0)) {
    return 0;
  }
  if (code == kExtensionCode) {
    m_info.version = 2;
    m_info.skipAfterNonIntra = 1000;
  } else {
    m_info.version = 1;
    m_info.skipAfterNonIntra = 100;
    // MPEG-1 sends no extensions, so the fields they would fill are given fixed values here. This
    // also sizes the planes.
    if (!setVideoHeaderExtensionForMPEG1() || !setPictureCodingExtensionForMPEG1()) return 0;
  }
  u8 start[12];
  if (!readStart(m_bits.stream(), start, 4)) return 0;
  u32 kind = CByteReader(start, 4).readBE32();
  // A stream that opens directly with a video packet is treated as a program stream.
  if (kind == kVideoPacketCode) kind = kPackCode;
  if (kind == kSequenceHeaderCode) {
    m_info.streamKind = kMPEGElementaryStream;
    m_info.audioPresent = 0;
    return 1;
  }
  // The audio search can succeed and still report that there is no audio; its header is then not
  // read.
  if (!findAudioHeader() || (m_info.audioPresent && !readAudioHeaderInformation())) return 0;
  if (kind == kPackCode) {
    m_info.streamKind = kMPEGProgramStream;
    if (!readStart(m_bits.stream(), start, sizeof start)) return 0;
    CByteReader pack(start, sizeof start);
    if (m_info.version == 2) {
      pack.seek(10);
      // The MPEG-2 pack header has 4 bytes of start code and 6 of clock reference before the rate.
      // The rate is the top 22 of the next 32 bits.
      m_info.programMuxRate = pack.readBE32() >> 10;
      return readMPEG2SystemDataStream();
    }
    pack.seek(9);
    // In MPEG-1 the clock takes 5 bytes, so the rate starts at byte 9, with a marker bit on each
    // side of its 22 bits. The shift drops the lower marker and the mask the upper one.
    m_info.programMuxRate = pack.readBE24() >> 1 & 0x3FFFFF;
    // The mux rate counts units of 50 bytes a second: 9,000,000 bytes at rate 3000 last 9,000,000
    // / 150,000 = 60 seconds.
    m_info.duration = m_info.fileSize && m_info.programMuxRate > 0
                          ? double(m_info.fileSize) / (m_info.programMuxRate * 50)
                          : kMPEGUnknownDuration;
    return readMPEG1SystemDataStream(isMPEG2);
  }
  if (kind >> 24 == kTransportSync) {
    m_info.streamKind = kMPEGTransportStream;
    return readMPEG2TransportStream();
  }
  return 0;
}

void CMPEGReader::resetMatrices() {
  for (unsigned i = 0; i < 64; ++i) {
    // The default table is in raster order but m_info.matrices is in scan order, like matrices
    // loaded from the stream, so each entry is looked up through the scan.
    // CMPEGMacroblock::invScan relies on that order.
    const u8 intra = g_defaultMatForIntraBlocks[g_pucScan[0][i]];
    m_info.matrices[0][i] = m_info.matrices[2][i] = intra;
    m_info.matrices[1][i] = m_info.matrices[3][i] = 16;
  }
}

int CMPEGReader::setFrameRate(u16 code) {
  static const double kRates[] = {24000.0 / 1001, 24, 25, 30000.0 / 1001, 30, 50, 60000.0 / 1001, 60};
  // The rate code is 1 to 8; 0 and the codes above are refused and leave the frame rate unchanged.
  // Code 4 is 30000 / 1001, about 29.97.
  if (code < 1 || code > 8) return 0;
  m_info.frameRate = kRates[code - 1];
  return 1;
}

int CMPEGReader::readVideoHeaderInformation() {
  IDataStream* const stream = m_bits.stream();
  u32 code = 0;
  // Callers arrive just after a start code, so going back four bytes lets the header code be
  // checked in place. If something else is there, the next sequence header is searched for.
  if (!stream || stream->movePos(-4) != kcomSuccess) return 0;
  if ((!m_bits.getNextBits(&code, 0) || code != kSequenceHeaderCode) && !m_bits.findCodeValue(kSequenceHeaderCode, 0, 0)) {
    return 0;
  }
  // `code` still equals the header code only if it was seen in place, and only then is it stepped
  // over here.
  if (code == kSequenceHeaderCode && stream->movePos(4) != kcomSuccess) return 0;
  u32 width = 0, height = 0, aspect = 0, rate = 0, bitRate = 0, marker = 0, vbv = 0, constrained = 0, load = 0;
  // The reads run from left to right in bitstream order and stop at the first failure, so the
  // terms cannot be reordered. The marker is tested once all 62 bits have been taken.
  if (!m_bits.readBits32(&width, 12) || !m_bits.readBits32(&height, 12) || !m_bits.readBits32(&aspect, 4) ||
      !m_bits.readBits32(&rate, 4) || !m_bits.readBits32(&bitRate, 18) || !m_bits.readBits32(&marker, 1) ||
      !m_bits.readBits32(&vbv, 10) || !m_bits.readBits32(&constrained, 1) || marker != 1 ||
      !setFrameRate(u16(rate))) {
    return 0;
  }
  m_info.width = u16(width), m_info.height = u16(height), m_info.aspectCode = u8(aspect);
  m_info.bitRate = bitRate;
  // The buffer size is sent in units of 16384 bits: 112 means 1,835,008 bits.
  m_info.vbvBufferSize = u64(vbv) * 16384;
  m_info.constrainedParameters = u8(constrained);
  setDurationFromRates();
  // The defaults go in before any loading, so a matrix the stream does not send falls back to
  // them, and one from an earlier header does not linger.
  resetMatrices();
  // A loaded intra matrix serves chroma too, a loaded non-intra one alike.
  for (unsigned matrix = 0; matrix < 2; ++matrix) {
    if (!m_bits.readBits32(&load, 1)) return 0;
    m_info.loadMatrix[matrix] = u8(load);
    for (unsigned i = 0; load && i < 64; ++i) {
      u32 value = 0;
      // A weight of 0 is forbidden and fails the header. Values are stored in the order they
      // arrive, without being put into raster order.
      if (!m_bits.readBits32(&value, 8) || value == 0) return 0;
      m_info.matrices[matrix][i] = m_info.matrices[matrix + 2][i] = u8(value);
    }
  }
  return m_bits.releaseHeaderRegister() && m_bits.findNextStartCode();
}

void CMPEGReader::setDurationFromRates() {
  // A program stream's file also holds audio and packet headers, so its mux rate fits the file
  // size better than the video bit rate does.
  if (m_info.streamKind == kMPEGProgramStream && m_info.programMuxRate > 0 && m_info.fileSize) {
    m_info.duration = double(m_info.fileSize) / (m_info.programMuxRate * 50);
  } else if (m_info.bitRate && m_info.fileSize) {
    // The bit rate is in units of 400 bits, or 50 bytes, a second. A value of 10000 is 500,000
    // bytes a second, so 30,000,000 bytes last 60 seconds.
    m_info.duration = double(m_info.fileSize) / (double(m_info.bitRate) * 50);
  } else {
    m_info.duration = kMPEGUnknownDuration;
  }
}

int CMPEGReader::setVideoHeaderExtensionForMPEG1() {
  m_info.progressiveSequence = 1;
  m_info.chromaFormat = 1;
  m_info.lowDelay = 0;
  // Rounded up to whole macroblocks: a width of 720 gives 45 columns, and a height of 1080 gives
  // 68 rows, or 1088 coded lines.
  m_info.macroblockColumns = (m_info.width + 15u) / 16;
  m_info.macroblockRows = (m_info.height + 15u) / 16;
  return getHelpInformation();
}

int CMPEGReader::setPictureCodingExtensionForMPEG1() {
  // These are not used for MPEG-1 vectors, whose f codes come from forwardFCode and backwardFCode.
  for (auto& direction : m_info.fCode) direction[0] = direction[1] = 15;
  m_info.intraDCPrecision = 0;
  // The multiplier has to agree with the precision: 8 belongs to precision 0.
  m_info.intraDCMultiplier = 8;
  m_info.pictureStructure = 3;
  m_info.framePredFrameDCT = 1;
  m_info.topFieldFirst = m_info.concealmentMotionVectors = m_info.qScaleType = m_info.intraVLCFormat = 0;
  m_info.alternateScan = m_info.repeatFirstField = m_info.chroma420Type = m_info.compositeDisplay = 0;
  m_info.progressiveFrame = 1;
  return 1;
}

int CMPEGReader::getHelpInformation() {
  static const u32 kChromaBits[] = {28, 56, 112};
  const u32 columns = m_info.macroblockColumns, rows = m_info.macroblockRows;
  // The limits are checked before the byte count is worked out and before any handle is touched.
  if (m_info.chromaFormat < 1 || m_info.chromaFormat > 3 || !columns || !rows || columns * 16 > kMaxCodedSize ||
      rows * 16 > kMaxCodedSize) {
    return 0;
  }
  // A macroblock has 256 samples of 2 bytes in each plane. The chroma planes are as large as
  // luminance, because chroma is stored at full resolution: 45 x 30 macroblocks need 691,200 bytes
  // a plane.
  const u32 bytes = columns * rows * 512;
  for (u8** handle : {m_luminance, m_blue, m_red}) {
    if (!handle || !ommResizeHdl(handle, bytes)) return 0;
  }
  // An estimate of 62 bits plus the chroma format's share for each macroblock, in bytes. In 4:2:0,
  // 45 x 30 macroblocks give 1350 x 90 / 8 = 15187.
  m_info.estimatedPictureSize = u64(columns) * rows * (62 + kChromaBits[m_info.chromaFormat - 1]) / 8;
  // An unknown frame rate leaves the frame duration alone and avoids a division by zero.
  if (m_info.frameRate > 0) m_info.frameDuration = 1 / m_info.frameRate;
  const u32 stride = columns * 16;
  // These depend on the stride alone, so they must be recomputed whenever the column count
  // changes. With stride 720, the first three are 712, 1432 and 704.
  const u32 offsets[7] = {stride - 8, 2 * stride - 8, stride - 16, 2 * stride - 16, 4 * stride - 16, 8 * stride,
                          16 * stride};
  std::copy(std::begin(offsets), std::end(offsets), m_info.rowOffsets);
  return 1;
}
