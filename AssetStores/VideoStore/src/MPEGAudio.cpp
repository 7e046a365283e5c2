// The MPEG audio frame header (MPEGAudio.h). Bytes go through the bounded
// reader; the packet search shares the start-code scanner of MPEGBits.h.

#include "MPEGAudio.h"

#include "CByteReader.h"
#include "IDataStream.h"
#include "MPEGBits.h"

namespace {

constexpr u32 kAudioPacketCode = 0x1C0;

// Passed to scanCodes as its accept test; the context argument given there arrives here as `code`.
bool equalsCode(u32 word, u32 code) { return word == code; }

// The rates of indices 1 to 14 of one version and layer.
using tRates = double[14];
constexpr tRates kMPEG1Layer1 = {32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448};
constexpr tRates kMPEG1Layer2 = {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
constexpr tRates kMPEG1Layer3 = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
constexpr tRates kMPEG2Layer1 = {32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256};
constexpr tRates kMPEG2Layer23 = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};

struct tBitrateTable {
  double cells[16][4][4];
};

// Runs at compile time. A null entry marks a reserved version or layer, whose cells at indices 1
// to 14 become 0 unless set separately below.
constexpr tBitrateTable makeTable() {
  tBitrateTable table{};
  // [version][layer]: version 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5 (as MPEG-2);
  // layer 3 Layer I, 2 Layer II, 1 Layer III.
  const double* rates[4][4] = {{nullptr, kMPEG2Layer23, kMPEG2Layer23, kMPEG2Layer1},
                               {nullptr, nullptr, nullptr, nullptr},
                               {nullptr, kMPEG2Layer23, kMPEG2Layer23, kMPEG2Layer1},
                               {nullptr, kMPEG1Layer3, kMPEG1Layer2, kMPEG1Layer1}};
  for (int version = 0; version < 4; ++version) {
    for (int layer = 0; layer < 4; ++layer) {
      // Both markers lie below 8, the smallest rate listed, so neither can be mistaken for a real
      // rate.
      table.cells[0][version][layer] = 2;
      table.cells[15][version][layer] = 1;
      for (int index = 1; index <= 14; ++index) {
        table.cells[index][version][layer] = rates[version][layer] ? rates[version][layer][index - 1] : 0;
      }
    }
  }
  table.cells[14][3][0] = 1;
  return table;
}

constexpr tBitrateTable kTable = makeTable();

}  // namespace

const double (&g_tableBitrateAudio)[16][4][4] = kTable.cells;

// A result of 1 does not mean that audio was found: the caller must also look at audioPresent,
// which is only ever cleared here and so has to be set beforehand.
int CMPEGAudio::findAudioHeader(IDataStream* stream, tMPEGInfo& info) {
  if (!stream || stream->setPos(0) != kcomSuccess) return 0;
  u64 last = 0;
  u32 word = 0;
  // The code's last byte may lie up to 3 bytes past the window.
  if (!CMPEGBits::scanCodes(stream, 0, 3, kPacketWindow + 4, equalsCode, kAudioPacketCode, &last, &word, nullptr)) {
    info.audioPresent = 0;
    return 1;
  }
  u8 bytes[kSyncWindow];
  // `last` is the position of the code's final byte, 0xC0, so the search starts one byte further
  // on.
  if (stream->setPos(last + 1) != kcomSuccess) return 0;
  const u32 count = CMPEGBits::readUpTo(stream, bytes, kSyncWindow);
  CByteReader reader(bytes, count);
  u8 previous = reader.readU8();
  while (!reader.atEnd()) {
    const u8 byte = reader.readU8();
    // 0xFF is refused as the second byte but kept as `previous`, so FF FF FB still matches at its
    // last two bytes.
    if (previous == 0xFF && byte >= 0xF0 && byte <= 0xFE) {
      // The stream ends up two bytes past the sync's 0xFF, which is where
      // readAudioHeaderInformation expects it.
      return stream->setPos(last + 1 + reader.offset()) == kcomSuccess;
    }
    previous = byte;
  }
  info.audioPresent = 0;
  return 1;
}

// On success the stream is left 2 bytes further on than it was; the fields change only once all
// four bytes have been read.
int CMPEGAudio::readAudioHeaderInformation(IDataStream* stream, tMPEGInfo& info) {
  u64 position = 0;
  u8 bytes[4];
  if (!stream || stream->getPos(&position) != kcomSuccess || position < 2 || stream->setPos(position - 2) != kcomSuccess ||
      stream->read(bytes, 4) != kcomSuccess) {
    return 0;
  }
  const u32 header = CByteReader(bytes, 4).readBE32();
  // For the bytes FF FB 90 64 this gives version 3, layer 1, bit-rate index 9, sampling index 0
  // and mode 1, for which bitRate answers 128.
  info.audioVersion = u8(header >> 19 & 3);
  info.audioLayer = u8(header >> 17 & 3);
  info.audioBitRateIndex = u8(header >> 12 & 15);
  info.audioSamplingIndex = u8(header >> 10 & 3);
  info.audioMode = u8(header >> 6 & 3);
  return 1;
}

double CMPEGAudio::bitRate(const tMPEGInfo& info) {
  // The masks keep each subscript inside the table whatever the fields hold.
  return g_tableBitrateAudio[info.audioBitRateIndex & 15][info.audioVersion & 3][info.audioLayer & 3];
}
