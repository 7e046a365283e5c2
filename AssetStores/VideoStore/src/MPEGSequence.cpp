// The sequence layer and key-frame choice of the MPEG reader
// (MPEGSequence.h). Header fields go through the header register of
// MPEGBits.h, slices through its picture-data buffer and the macroblock
// layer (MPEGMacroblock.h).

#include "MPEGSequence.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "IDataStream.h"
#include "MPEGAudio.h"
#include "MPEGMacroblock.h"
#include "MPEGReader.h"
#include "MetadataStrings.h"

namespace {

// Each code is the 00 00 01 prefix and the code byte read as one 32-bit word, so the bytes 00 00
// 01 B3 compare as 0x1B3. No code is 0, which leaves 0 free as the failure answer of nextCode.
constexpr u32 kPictureCode = 0x100;
constexpr u32 kFirstSliceCode = 0x101;
constexpr u32 kLastSliceCode = 0x1AF;
constexpr u32 kUserDataCode = 0x1B2;
constexpr u32 kSequenceHeaderCode = 0x1B3;
constexpr u32 kExtensionCode = 0x1B5;
constexpr u32 kSequenceEndCode = 0x1B7;
constexpr u32 kGroupCode = 0x1B8;
constexpr u32 kProgramEndCode = 0x1B9;

// The identifiers fill the upper four bits of the byte behind an extension start code.
constexpr u8 kSequenceDisplayId = 2;
constexpr u8 kQuantMatrixId = 3;
constexpr u8 kCopyrightId = 4;
constexpr u8 kPictureDisplayId = 7;
constexpr u8 kPictureCodingId = 8;
constexpr u8 kPictureSpatialId = 9;
constexpr u8 kPictureTemporalId = 10;
// Counted from the identifier byte, where readExtensionData leaves the stream.
constexpr u32 kCopyrightBytes = 11;

// A picture is taken when it lies no further than this before the
// requested time.
constexpr double kTimeTolerance = 0.4;

bool isSlice(u32 code) { return code >= kFirstSliceCode && code <= kLastSliceCode; }

bool equalsCode(u32 word, u32 code) { return word == code; }

// What an extension identifier means behind a sequence header (where 0)
// or a picture header (where 2); behind a group every extension ends the
// loop.
enum class tExtension { kEnd, kPassOver, kSequenceDisplay, kSequenceScalable, kQuantMatrix, kCopyright,
                        kPictureDisplay, kPictureSpatial, kPictureTemporal };

// The same identifier can mean different things by place: 7 is a picture display extension behind
// a picture header but goes to the scalable reader behind a sequence header. Identifier 8 ends the
// loop behind a picture, because readPictureCodingExtension has to have taken that extension
// before.
tExtension extensionKind(u8 where, u8 id) {
  if (where == CMPEGSequence::kAfterGroup) return tExtension::kEnd;
  const bool sequence = where == CMPEGSequence::kAfterSequence;
  switch (id) {
    case kQuantMatrixId: return tExtension::kQuantMatrix;
    case kCopyrightId: return tExtension::kCopyright;
    case 0: case 6: case 11: case 12: case 13: case 14: case 15: return tExtension::kPassOver;
    case kSequenceDisplayId: return sequence ? tExtension::kSequenceDisplay : tExtension::kEnd;
    case kPictureDisplayId: return sequence ? tExtension::kSequenceScalable : tExtension::kPictureDisplay;
    case kPictureSpatialId: return sequence ? tExtension::kSequenceScalable : tExtension::kPictureSpatial;
    case kPictureTemporalId: return sequence ? tExtension::kSequenceScalable : tExtension::kPictureTemporal;
    default: return sequence ? tExtension::kSequenceScalable : tExtension::kEnd;  // 1, 5, 8
  }
}

}  // namespace

// Works on the reader's own information block and bit reader, so whatever is parsed here shows in
// the reader at once, and the reader must outlive this object.
CMPEGSequence::CMPEGSequence(CMPEGReader& reader) : m_reader(reader), m_info(reader.info()), m_bits(reader.bits()) {}

// ---- Helpers

u32 CMPEGSequence::take(unsigned n) {
  // Failure sticks: after one failed read nothing more is read and every field comes out as 0. A
  // header can therefore take a run of fields and test m_ok once at its end.
  u32 value = 0;
  m_ok = m_ok && m_bits.readBits32(&value, n);
  return m_ok ? value : 0;
}

// Ends a run of take calls. It reports the sticky failure and clears it, so that one bad header
// does not spoil the next, and on success drops the unread bits before it moves to the next start
// code.
int CMPEGSequence::endHeader() {
  const bool ok = m_ok;
  m_ok = true;
  return ok && m_bits.releaseHeaderRegister() && m_bits.findNextStartCode();
}

// A failed query gives the largest u64, which no real position equals.
u64 CMPEGSequence::position() {
  u64 at = 0;
  return m_bits.stream()->getPos(&at) == kcomSuccess ? at : ~u64(0);
}

int CMPEGSequence::seek(u64 at) { return m_bits.stream()->setPos(at) == kcomSuccess; }

// The stream stays in front of the code; callers skip its four bytes themselves.
u32 CMPEGSequence::nextCode() {
  u32 code = 0;
  return m_bits.getNextBits(&code, 0) ? code : 0;
}

// ---- Sequence

int CMPEGSequence::readVideoHeaderExtensionInformation() {
  if (!m_bits.stream() || m_bits.stream()->movePos(4) != kcomSuccess) return 0;
  take(4);  // extension_start_code_identifier
  m_info.escape = u8(take(1));
  m_info.profile = u8(take(3));
  m_info.level = u8(take(4));
  m_info.progressiveSequence = u8(take(1));
  m_info.chromaFormat = u8(take(2));
  // These are the high bits of values whose low bits came with the sequence header, so
  // readVideoHeaderInformation must have run just before. They are kept apart until the marker bit
  // has been checked.
  const u32 widthExtension = take(2), heightExtension = take(2), bitRateExtension = take(12);
  const u32 marker = take(1), vbvExtension = take(8);
  m_info.lowDelay = u8(take(1));
  const u32 rateN = take(2), rateD = take(5);
  // Exits that bypass endHeader must reset m_ok themselves; the comma expression does so and
  // answers 0.
  if (!m_ok || marker != 1) return m_ok = true, 0;
  // The sequence header holds 12 bits of width, so an extension of 1 adds 4096: 904 becomes 5000.
  m_info.width = u16(m_info.width + widthExtension * 4096);
  m_info.height = u16(m_info.height + heightExtension * 4096);
  m_info.bitRate += bitRateExtension << 18;
  m_info.vbvBufferSize += u64(vbvExtension) * 1024 * 16384;
  // Both fields are stored less one: 30 frames per second with rateN 1 and rateD 0 becomes 60.
  // When both are 0 the factor is 1.
  if (rateN || rateD) m_info.frameRate = m_info.frameRate * (rateN + 1) / (rateD + 1);
  m_info.macroblockColumns = (m_info.width + 15u) / 16;
  // An interlaced sequence needs whole macroblock rows in each field, so its count is even: a
  // height of 1000 gives 63 rows when progressive and 2 * 32 = 64 otherwise.
  m_info.macroblockRows =
      m_info.progressiveSequence ? (m_info.height + 15u) / 16 : 2 * ((m_info.height + 31u) / 32);
  // Both calls use the values just widened: the duration needs the full bit rate, and the planes
  // need the final macroblock counts.
  m_reader.setDurationFromRates();
  return m_reader.getHelpInformation() && endHeader();
}

// Takes extensions and user data in any order until another code follows, and leaves the stream in
// front of that code.
int CMPEGSequence::readExtAndUserData(u8 where, CUserData* userData) {
  for (u32 code = nextCode();; code = nextCode()) {
    if (code == kExtensionCode) {
      if (!readExtensionData(where)) return 0;
      // An extension that ends the loop stays for the caller.
      if (nextCode() == kExtensionCode) return 1;
    } else if (code == kUserDataCode) {
      if (!readUserData(userData)) return 0;
    } else {
      return 1;
    }
  }
}

int CMPEGSequence::readExtensionData(u8 where) {
  while (nextCode() == kExtensionCode) {
    u8 bytes[5];
    // Reads the code and the identifier byte, then steps back onto that byte. This is why each
    // extension reader begins with take(4), which passes over the identifier.
    if (m_bits.stream()->read(bytes, 5) != kcomSuccess || m_bits.stream()->movePos(-1) != kcomSuccess) return 0;
    const tExtension kind = extensionKind(where, u8(bytes[4] >> 4));
    // Together with the step back above this returns to the start of the code: 5 - 1 - 4 = 0. The
    // caller recognises the unread extension by finding the same code again.
    if (kind == tExtension::kEnd) return m_bits.stream()->movePos(-4) == kcomSuccess;
    int ok = 1;
    switch (kind) {
      case tExtension::kSequenceDisplay: ok = readSequenceDisplayExtension(); break;
      case tExtension::kSequenceScalable: ok = readSequenceScalableExtension(); break;
      case tExtension::kQuantMatrix: ok = readQuantMatrixExtension(); break;
      case tExtension::kPictureDisplay: ok = readPictureDisplayExtension(); break;
      case tExtension::kPictureSpatial: ok = readPictureSpatialScalableExtension(); break;
      case tExtension::kPictureTemporal: ok = readPictureTemporalScalableExtension(); break;
      case tExtension::kCopyright:
        ok = m_bits.stream()->movePos(kCopyrightBytes) == kcomSuccess && m_bits.findNextStartCode();
        break;
      // Extensions that are passed over are skipped by searching for the next start code; their
      // length is not needed.
      default: ok = m_bits.findNextStartCode(); break;
    }
    if (!ok) return 0;
  }
  return 1;
}

int CMPEGSequence::readSequenceDisplayExtension() {
  take(4);
  m_info.hasDisplayExtension = 1;
  m_info.videoFormat = u8(take(3));
  if (take(1)) {
    m_info.colourPrimaries = u8(take(8));
    m_info.transferCharacteristics = u8(take(8));
    const u32 matrix = take(8);
    // Values other than 1 and 4 to 7 are stored as 1, so a 2 or an 8 in the stream becomes 1.
    m_info.matrixCoefficients = u8(matrix == 1 || (matrix >= 4 && matrix <= 7) ? matrix : 1);
  }
  m_info.displayWidth = u16(take(14));
  const u32 marker = take(1);
  m_info.displayHeight = u16(take(14));
  // A failed read also yields a marker of 0, so this test catches it; a failure behind the marker
  // is caught by endHeader. Fields stored before the failure keep their new values.
  return marker == 1 ? endHeader() : (m_ok = true, 0);
}

int CMPEGSequence::readSequenceScalableExtension() {
  take(4);
  m_info.hasScalableExtension = 1;
  m_info.scalableMode = u8(take(2));
  m_info.layerId = u8(take(4));
  // Starts at 1 because only mode 1 has a marker bit here; the other modes must pass the final
  // test.
  u32 marker = 1;
  if (m_info.scalableMode == 1) {
    m_info.lowerLayerWidth = u16(take(14));
    marker = take(1);
    m_info.lowerLayerHeight = u16(take(14));
    m_info.horizontalFactorM = u8(take(5));
    m_info.horizontalFactorN = u8(take(5));
    m_info.verticalFactorM = u8(take(5));
    m_info.verticalFactorN = u8(take(5));
  } else if (m_info.scalableMode == 3) {
    m_info.pictureMuxEnable = u8(take(1));
    if (m_info.pictureMuxEnable) m_info.muxToProgressive = u8(take(1));
    m_info.pictureMuxOrder = u8(take(3));
    m_info.pictureMuxFactor = u8(take(3));
  }
  return marker == 1 ? endHeader() : (m_ok = true, 0);
}

int CMPEGSequence::readQuantMatrixExtension() {
  take(4);
  for (unsigned matrix = 0; matrix < 4; ++matrix) {
    // Each matrix has its own load flag; one that is not loaded keeps its present values.
    if (!take(1)) continue;
    m_info.loadMatrix[matrix] = 1;
    for (unsigned i = 0; i < 64; ++i) {
      const u32 value = take(8);
      // A weight of 0 is refused. The test of m_ok tells a 0 in the stream from the 0 that take
      // gives after a failed read, which endHeader reports instead.
      if (m_ok && value == 0) return m_ok = true, 0;
      m_info.matrices[matrix][i] = u8(value);
    }
  }
  return endHeader();
}

int CMPEGSequence::readUserData(CUserData* userData) {
  // A missing receiver fails the read as soon as the stream holds user data.
  if (!userData || m_bits.stream()->movePos(4) != kcomSuccess) return 0;
  // Bytes up to the next start-code prefix; each chunk leaves its last two
  // bytes to the next, so that a prefix across chunks is seen.
  u8 chunk[CMPEGBits::kBufferSize];
  for (;;) {
    const u64 start = position();
    const u32 count = CMPEGBits::readUpTo(m_bits.stream(), chunk, sizeof chunk);
    // Fewer than three bytes cannot hold a prefix: user data that run to the end of the stream
    // without a further start code count as a failure.
    if (count < 3) return 0;
    u32 i = 0;
    for (; i + 2 < count; ++i) {
      // The stream is put back on the first byte of the prefix, where nextCode expects it.
      if (chunk[i] == 0 && chunk[i + 1] == 0 && chunk[i + 2] == 1) return seek(start + i);
      if (!userData->append(char(chunk[i]))) return 0;
    }
    // With 100 bytes in the chunk, i stops at 98: 98 bytes have been appended and the next chunk
    // starts with the last two.
    if (!seek(start + i)) return 0;
  }
}

// ---- Groups and pictures

int CMPEGSequence::readGroupOfPictureHeaderData() {
  // Taken before the code is skipped, so that rereadRememberedPicture can seek here and call this
  // method again.
  m_lastGroup = position();
  m_info.gopSeen = 1;
  if (m_bits.stream()->movePos(4) != kcomSuccess) return 0;
  m_info.dropFrame = u8(take(1));
  m_info.hours = u8(take(5));
  m_info.minutes = u8(take(6));
  take(1);  // marker_bit
  m_info.seconds = u8(take(6));
  m_info.pictures = u8(take(6));
  m_info.closedGOP = u8(take(1));
  m_info.brokenLink = u8(take(1));
  if (!m_ok) return endHeader();
  // The pictures count too: without them every group would pull the time
  // back to its whole second, and the search would land up to a second
  // late.
  double t = m_info.hours * 3600.0 + m_info.minutes * 60.0 + m_info.seconds;
  // Second 10 with picture 5 at 25 frames per second gives 10.2.
  if (m_info.frameRate > 0) t += m_info.pictures / m_info.frameRate;
  // The group's time is adopted only when it is exactly the requested second, or when the running
  // time is ahead of it by less than one second: 10.6 is set back to 10.2. A time code further off
  // is ignored and the count of frames goes on. m_timeFromGroup keeps the next picture from adding
  // a frame duration to the adopted time.
  if (t == m_info.requestedSeconds || (m_info.currentTime > t && m_info.currentTime < t + 1)) {
    m_info.currentTime = t;
    m_timeFromGroup = true;
  }
  return endHeader();
}

// Keeps the picture together with the headers in force at it, since later headers overwrite
// m_info. Pictures from rememberLimit on are not taken, so the last one before the limit stays.
void CMPEGSequence::remember(u64 picture) {
  if (picture >= m_info.rememberLimit) return;
  m_info.pictureRemembered = 1;
  m_info.picturePosition = picture;
  m_info.sequenceHeaderPosition = m_lastSequence;
  m_info.sequenceExtensionPosition = m_lastExtension;
  m_info.gopPosition = m_lastGroup;
}

// The type lies behind the 10-bit temporal reference, in bits 5 to 3 of the second byte: 0x0F
// gives 1, an intra picture. The stream is moved and stands two bytes behind the code afterwards.
int CMPEGSequence::pictureType(u64 behindCode, u8* type) {
  u8 bytes[2];
  if (!seek(behindCode) || m_bits.stream()->read(bytes, 2) != kcomSuccess) return 0;
  *type = u8(bytes[1] >> 3 & 7);
  return 1;
}

int CMPEGSequence::readPictureHeaderData(int* atEnd) {
  *atEnd = 0;
  // A request far beyond the end is moved to the middle: with a duration of 60 seconds, 100
  // becomes 30, while 90 is kept. Durations under 10 seconds are exempt.
  if (m_info.requestedSeconds > 1.5 * m_info.duration && m_info.duration >= 10) {
    m_info.requestedSeconds = u32(m_info.duration / 2);
  }
  const double requested = m_info.requestedSeconds;
  // The picture at the stream: the first of the stream has time 0, one
  // behind a group header that set the time has the group's time, any
  // other lies a frame behind the last picture passed.
  const u64 first = position();
  if (m_picturesSeen++ && !m_timeFromGroup) m_info.currentTime += m_info.frameDuration;
  m_timeFromGroup = false;
  u8 type = 0;
  if (!pictureType(first + 4, &type)) return 0;
  // The first picture is remembered whatever its type, so that there is something to fall back on;
  // after that only intra pictures replace it.
  if (!m_info.pictureRemembered || type == 1) remember(first);
  // This picture need not be intra: reachTarget reads on to the next one that is. For a request of
  // 10 seconds, a time of 9.7 is near enough.
  if (m_info.currentTime + kTimeTolerance >= requested) return reachTarget(first, atEnd);
  // Jumps over an estimate of the picture's data instead of scanning all of it for the next code.
  u64 from = first + 4 + (type == 1 ? m_info.estimatedPictureSize : m_info.skipAfterNonIntra);
  for (;;) {
    u64 behind = 0;
    u32 code = 0;
    if (!m_bits.findPositionOfStartCode(from, atEnd, &behind, &code)) {
      m_info.atStreamEnd = u8(*atEnd);
      return 0;
    }
    // A group, sequence or other code goes back to searchPictures with targetReached still 0; it
    // handles the code and calls again at the next picture.
    if (code != kPictureCode) return seek(behind - 4);
    ++m_picturesSeen;
    m_info.currentTime += m_info.frameDuration;
    if (!pictureType(behind, &type)) return 0;
    if (type == 1) {
      if (m_info.currentTime + kTimeTolerance >= requested) return reachTarget(behind - 4, atEnd);
      remember(behind - 4);
      from = behind + m_info.estimatedPictureSize;
    } else {
      from = behind + m_info.skipAfterNonIntra;
    }
    if (m_info.currentTime > requested + 1) {
      // Nothing within a second of the time: the last intra picture before.
      return requested != 0 && m_info.pictureRemembered ? reachTarget(m_info.picturePosition, atEnd) : 0;
    }
  }
}

// Sets targetReached before reading, so the caller must look at the result as well. On success the
// stream stands behind the intra picture's header.
int CMPEGSequence::reachTarget(u64 picture, int* atEnd) {
  m_info.targetReached = 1;
  if (!seek(picture)) return 0;
  const int read = readIntraPictureHeader();
  *atEnd = m_info.atStreamEnd;
  return read;
}

int CMPEGSequence::readIntraPictureHeader() {
  const u64 start = position();
  if (nextCode() != kPictureCode) {
    // foundPosition is the last byte of the code, so 3 less is its first.
    if (!m_bits.findCodeValue(kPictureCode, start, 0) || !seek(m_bits.foundPosition() - 3)) {
      return noIntraFrom(start);
    }
  }
  for (;;) {
    if (m_bits.stream()->movePos(4) != kcomSuccess) return 0;
    m_info.temporalReference = u16(take(10));
    m_info.pictureCodingType = u8(take(3));
    if (!m_ok) return endHeader();
    if (m_info.pictureCodingType == 1) break;
    // Only 13 bits of this header were taken; the rest in the register must go before the stream
    // is searched again.
    m_bits.releaseHeaderRegister();
    if (!m_bits.findCodeValue(kPictureCode, position(), 0) || !seek(m_bits.foundPosition() - 3)) {
      return noIntraFrom(start);
    }
  }
  m_info.vbvDelay = u16(take(16));
  while (take(1)) take(8);  // extra_information_picture
  return endHeader();
}

// Notes the lowest position from which no intra picture follows, so that rereadRememberedPicture
// does not repeat a search bound to fail. Setting atStreamEnd lets reachTarget report the end
// rather than an error.
int CMPEGSequence::noIntraFrom(u64 start) {
  m_noIntraFrom = std::min(m_noIntraFrom, start);
  m_info.atStreamEnd = 1;
  return 0;
}

int CMPEGSequence::readPictureCodingExtension() {
  u8 bytes[5];
  // The picture coding extension must come directly behind the picture header; any other code or
  // identifier fails the picture.
  if (nextCode() != kExtensionCode || m_bits.stream()->read(bytes, 5) != kcomSuccess || bytes[4] >> 4 != kPictureCodingId ||
      m_bits.stream()->movePos(-1) != kcomSuccess) {
    return 0;
  }
  take(4);
  for (auto& direction : m_info.fCode) {
    direction[0] = u8(take(4));
    direction[1] = u8(take(4));
  }
  m_info.intraDCPrecision = u8(take(2));
  // Precisions 0, 1, 2 and 3 give multipliers 8, 4, 2 and 1.
  m_info.intraDCMultiplier = u8(8 >> m_info.intraDCPrecision);
  m_info.pictureStructure = u8(take(2));
  m_info.topFieldFirst = u8(take(1));
  m_info.framePredFrameDCT = u8(take(1));
  m_info.concealmentMotionVectors = u8(take(1));
  m_info.qScaleType = u8(take(1));
  m_info.intraVLCFormat = u8(take(1));
  m_info.alternateScan = u8(take(1));
  m_info.repeatFirstField = u8(take(1));
  m_info.chroma420Type = u8(take(1));
  m_info.progressiveFrame = u8(take(1));
  m_info.compositeDisplay = u8(take(1));
  if (m_info.compositeDisplay) {
    m_info.vAxis = u8(take(1));
    m_info.fieldSequence = u8(take(3));
    m_info.subCarrier = u8(take(1));
    m_info.burstAmplitude = u8(take(7));
    // One step is 360 / 256 degrees, so a stored 64 means 90 degrees.
    m_info.subCarrierPhase = take(8) * 1.40625;
  }
  // A picture of no structure cannot be stored.
  if (m_info.pictureStructure == 0) m_ok = false;
  return endHeader();
}

int CMPEGSequence::readPictureDisplayExtension() {
  take(4);
  // The offsets themselves are dropped; their number matters because it decides how many marker
  // bits are checked.
  const unsigned offsets =
      m_info.progressiveSequence || m_info.pictureStructure != 3 ? 1 : m_info.repeatFirstField ? 3 : 2;
  u32 markers = 1;
  for (unsigned i = 0; i < offsets; ++i) {
    take(16);
    // A single marker of 0, or a failed read, leaves the result at 0 for good.
    markers &= take(1);
    take(16);
    markers &= take(1);
  }
  return markers == 1 ? endHeader() : (m_ok = true, 0);
}

int CMPEGSequence::readPictureSpatialScalableExtension() {
  take(4);
  m_info.hasSpatialScalablePicture = 1;
  take(10);
  u32 markers = take(1);
  take(15);
  markers &= take(1);
  take(15);
  m_info.weightTableIndex = u8(take(2));
  take(2);  // lower_layer_progressive_frame, lower_layer_deinterlaced_field_select
  return markers == 1 ? endHeader() : (m_ok = true, 0);
}

int CMPEGSequence::readPictureTemporalScalableExtension() {
  take(4);
  m_info.hasTemporalScalablePicture = 1;
  take(2);
  take(10);
  const u32 marker = take(1);
  take(10);
  return marker == 1 ? endHeader() : (m_ok = true, 0);
}

// ---- Slices

int CMPEGSequence::readPictureData() {
  m_lastSliceRow = 0;
  int more = isSlice(nextCode());
  if (!more) return 0;
  while (more) {
    if (!readSliceData(&more)) return 0;
  }
  // Slices that end at half the rows hold a picture of half height: with 36 macroblock rows and a
  // last slice in row 18, the lines are doubled to fill the planes.
  if (m_lastSliceRow * 2 == m_info.macroblockRows) stretchPicture();
  m_info.pictureDecoded = 1;
  return 1;
}

int CMPEGSequence::readSliceData(int* more) {
  const u32 code = nextCode();
  u32 value = 0, extra = 0;
  if (!isSlice(code) || m_bits.stream()->movePos(4) != kcomSuccess || !m_bits.prepareBufferedReading()) return 0;
  // Slice rows count from 1 here and are turned to 0-based for startSlice.
  u32 vertical = code & 0xFF;
  if (m_info.height > 2800) {
    if (!m_bits.readBufferedBits32(&value, 3)) return 0;
    // One code byte reaches row 175, or 2800 lines; taller pictures add three bits. Code 0x105
    // with extension 1 is row 5 + 128 = 133.
    vertical += value * 128;
  }
  // These seven bits are only passed over; the next read replaces value with the quantiser code
  // that startSlice gets.
  if (m_info.hasScalableExtension && m_info.scalableMode == 0 && !m_bits.readBufferedBits32(&value, 7)) return 0;
  if (!m_bits.readBufferedBits32(&value, 5) || !m_bits.readBufferedBits32(&extra, 1)) return 0;
  // MPEG-2's intra_slice_flag, intra_slice and reserved bits fall into
  // the same pattern as MPEG-1's extra_information_slice.
  while (extra) {
    if (!m_bits.readBufferedBits32(&extra, 8) || !m_bits.readBufferedBits32(&extra, 1)) return 0;
  }
  CMPEGMacroblock macroblocks = m_reader.macroblocks();
  // A slice below the last row fails here, before any block is stored.
  if (!macroblocks.startSlice(vertical - 1, u8(value))) return 0;
  unsigned available = 0;
  // A start code begins with 23 zero bits, so macroblocks are read until these appear or fewer
  // than 23 bits are left.
  do {
    if (!macroblocks.getMacroblockData() || !m_bits.peekBufferedBits(&value, 23, &available)) return 0;
  } while (available == 23 && value != 0);
  m_lastSliceRow = vertical;
  // Buffered reading runs ahead of the macroblocks decoded; the stream must return to where they
  // ended, or the search could miss the next slice.
  if (!seek(m_bits.bufferedBytePosition())) return 0;
  *more = m_bits.findNextStartCode() && isSlice(nextCode());
  return 1;
}

void CMPEGSequence::stretchPicture() {
  const tMPEGPlanes planes = m_reader.planes();
  const u32 half = planes.lines / 2;
  for (int16_t* plane : {planes.luminance, planes.blue, planes.red}) {
    if (!plane) continue;
    // Goes from the bottom up because source and target share the plane: row 3 fills rows 7 and 6
    // while rows 0 to 2 are still unread. Going down would overwrite rows before they were copied.
    for (u32 y = half; y-- > 0;) {
      const int16_t* const source = plane + u64(y) * planes.stride;
      std::memcpy(plane + u64(2 * y + 1) * planes.stride, source, planes.stride * 2);
      std::memcpy(plane + u64(2 * y) * planes.stride, source, planes.stride * 2);
    }
  }
}

// Derives the duration from a count of all picture start codes, and the bit rate from duration and
// file size. It scans the whole stream and leaves its position changed, so it runs after the
// picture is decoded.
int CMPEGSequence::getMetadataVariableBitrate() {
  u64 count = 0, last = 0, from = 3;
  u32 word = 0;
  while (CMPEGBits::scanCodes(m_bits.stream(), 0, from, ~u64(0), equalsCode, kPictureCode, &last, &word, nullptr)) {
    ++count;
    from = last + 1;
  }
  if (!count || m_info.frameRate <= 0 || !m_info.fileSize) return 0;
  m_info.duration = double(count) / m_info.frameRate;
  // In units of 400 bits per second, as bytes * 8 / 400 is bytes / 50: 5,000,000 bytes in 10
  // seconds give 10,000, or 4 Mbit/s.
  const double estimate = double(m_info.fileSize) / (m_info.duration * 50);
  if (m_info.programMuxRate > 0) {
    double mux = m_info.programMuxRate;
    // A mux rate more than a tenth away from the estimate is not used: with 10,000 against 8,500
    // the estimate wins.
    if (std::abs(mux - estimate) > mux / 10) mux = estimate;
    // The audio share is taken off, its factor 2.5 turning 1000 bits per second into units of 400.
    // The lower bound of 0 keeps a negative difference out of the unsigned conversion.
    m_info.bitRate = u32(std::max(0.0, mux - 2.5 * CMPEGAudio::bitRate(m_info)));
  } else {
    m_info.bitRate = u32(estimate + 0.5);
  }
  return 1;
}

// ---- The sequence and the key frame

int CMPEGSequence::readSequenceHeaders(CUserData* userData) {
  // The caller has passed the start code already; the position kept is that of its first byte.
  m_lastSequence = position() - 4;
  if (!m_reader.readVideoHeaderInformation()) return 0;
  if (nextCode() == kExtensionCode) {
    m_lastExtension = position();
    if (!readVideoHeaderExtensionInformation()) return 0;
  } else if (m_info.version == 2 || !m_reader.setVideoHeaderExtensionForMPEG1()) {
    // Without an extension the sequence has to be MPEG-1, whose implied values are filled in; a
    // stream classified as MPEG-2 fails.
    return 0;
  }
  return readExtAndUserData(kAfterSequence, userData);
}

// Expects the stream behind an intra picture's header. The coding extension comes first because
// the slices depend on its values.
int CMPEGSequence::readChosenPicture(CUserData* userData) {
  if (m_info.version == 2 && !readPictureCodingExtension()) return 0;
  return readExtAndUserData(kAfterPicture, userData) && readPictureData();
}

// Dispatches on the next start code until a picture is decoded or the stream ends. A result of 1
// does not promise a picture: the caller checks pictureDecoded and otherwise turns to the
// remembered one.
int CMPEGSequence::searchPictures(CUserData* userData) {
  for (;;) {
    const u32 code = nextCode();
    if (code == kGroupCode) {
      if (!readGroupOfPictureHeaderData() || !readExtAndUserData(kAfterGroup, userData)) return 0;
    } else if (code == kPictureCode) {
      const u64 start = position();
      int atEnd = 0;
      int found = readPictureHeaderData(&atEnd);
      // A request for second 0 that fails before the end gets one more try from the same picture,
      // as second 1.
      if (!found && !atEnd && m_info.requestedSeconds == 0 && seek(start)) {
        m_info.requestedSeconds = 1;
        m_info.targetReached = 0;
        --m_picturesSeen;
        found = readPictureHeaderData(&atEnd);
      }
      if (!found) return atEnd;  // the end: the remembered picture
      if (!m_info.targetReached) continue;
      if (readChosenPicture(userData)) return 1;
      // A damaged picture: the next intra picture a second later.
      m_info.targetReached = 0;
      ++m_info.requestedSeconds;
      u64 behind = 0;
      u32 next = 0;
      if (!m_bits.findPositionOfStartCode(position(), &atEnd, &behind, &next) || !seek(behind - 4)) return atEnd;
    } else if (code == kSequenceHeaderCode) {
      if (m_bits.stream()->movePos(4) != kcomSuccess || !readSequenceHeaders(userData)) return 0;
    } else if (code == kSequenceEndCode || code == kProgramEndCode || !code) {
      return 1;
    } else if (m_bits.stream()->movePos(1) != kcomSuccess || !m_bits.findNextStartCode()) {
      // The single byte skipped above keeps the search from finding the same code again; when no
      // further code follows, the search is over without an error.
      return 1;
    }
  }
}

// Restores the state in the order of the stream, sequence header, extension, group and then
// picture, because headers read since may have changed sizes and matrices.
int CMPEGSequence::rereadRememberedPicture(CUserData* userData) {
  // A picture at or behind m_noIntraFrom has no intra picture following it.
  if (!m_info.pictureRemembered || m_info.picturePosition >= m_noIntraFrom) return 0;
  if (!seek(m_info.sequenceHeaderPosition + 4) || !m_reader.readVideoHeaderInformation()) return 0;
  if (m_info.version == 2 && (!seek(m_info.sequenceExtensionPosition) || !readVideoHeaderExtensionInformation())) {
    return 0;
  }
  if (m_info.gopSeen &&
      (!seek(m_info.gopPosition) || !readGroupOfPictureHeaderData() || !readExtAndUserData(kAfterGroup, userData))) {
    return 0;
  }
  return seek(m_info.picturePosition) && readIntraPictureHeader() && readChosenPicture(userData);
}

int CMPEGSequence::readVideoSequence(CUserData* userData, int isMPEG2) {
  // Must come first: it sets the version the header readers test and may replace the stream by a
  // demultiplexed one.
  if (!m_reader.checkIfMPEGFile(isMPEG2)) return 0;
  // A demultiplexed stream cannot tell how far its first half reaches.
  m_info.rememberLimit = m_reader.readsDemultiplexedStream() ? ~u64(0) : m_info.fileSize / 2;
  // The search leaves the stream behind the code, as readSequenceHeaders requires.
  if (!seek(0) || !m_bits.findCodeValue(kSequenceHeaderCode, 0, 0) || !readSequenceHeaders(userData) ||
      !searchPictures(userData)) {
    return 0;
  }
  if (!m_info.pictureDecoded && !rereadRememberedPicture(userData)) return 0;
  // The result is ignored: the picture is already decoded, and when no rate can be derived the
  // variable-rate mark simply stays.
  if (m_info.frameRate > 0 && m_info.bitRate == kMPEGVariableBitRate) getMetadataVariableBitrate();
  return 1;
}
