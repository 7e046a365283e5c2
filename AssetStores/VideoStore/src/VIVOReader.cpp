// The Vivo reader (VIVOReader.h). Packets are read a header byte at a
// time through the file's stream; a text header is read whole into memory
// (it is at most 127 x 128 + 255 bytes) and taken apart through the
// bounded reader.

#include "VIVOReader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "TransportDataStream.h"
#include "uerErrors.h"

// Each name table pairs with the length table below it by index, and the order is that of the
// `kFPS`... and `kRowTitle`... enums: parseHeader uses an index found here directly as the place
// in `values` or the text row. A name added, moved or respelled needs the same change in its
// length table and its enum.
const char* const g_pucVIVONamesDouble[7] = {"FPS",   "Duration", "Rate", "VidRate",
                                             "Width", "Height",   "SamplingFrequency"};
const u32 g_pulVIVONamesDoubleLength[7] = {3, 8, 4, 7, 5, 6, 17};
const char* const g_pucVIVONamesString[5] = {"Title", "Author", "Copyright", "Producer", "Version"};
const u32 g_pulVIVONamesStringLength[5] = {5, 6, 9, 8, 7};

namespace {

constexpr u8 kCarriageReturn = '\r';
constexpr u8 kLineFeed = '\n';
// Compared without its terminator, so a "Version" text passes when its first nine characters
// match: "Vivo/1.00b" does, "Vivo/2.00" and the shorter "Vivo/1" do not.
constexpr char kVersion1[] = "Vivo/1.00";
// Bytes per second in a kilobit per second.
constexpr double kBytesPerKilobit = 125.0;
// A part table's room: a video packet holds up to 128 bytes.
constexpr u64 kBytesPerPart = 128;

// The index of `name` among `names`, or -1.
int indexOf(const std::string& name, const char* const* names, const u32* lengths, u32 count) {
  // The length is compared first, which keeps memcmp inside both strings and keeps "Rate" from
  // matching "VidRate". Letter case counts.
  for (u32 i = 0; i < count; ++i) {
    if (name.size() == lengths[i] && std::memcmp(name.data(), names[i], lengths[i]) == 0) return int(i);
  }
  return -1;
}

// Passes over the rest of a line, its carriage return included.
int skipLine(CByteReader& line) {
  // Running out of bytes before a carriage return answers 0, which makes parseHeader reject the
  // whole header.
  while (!line.atEnd()) {
    if (line.readU8() == kCarriageReturn) return 1;
  }
  return 0;
}

}  // namespace

CVIVOReader::CVIVOReader(IDataStream* stream) : m_stream(stream) {
  // With no stream, or one whose size cannot be had, the size stays 0. The file then counts as
  // empty and byteAt fails before it touches the stream.
  if (stream && stream->getSize(&m_size) != kcomSuccess) m_size = 0;
}

int CVIVOReader::byteAt(u64 position, u8* out) {
  // The position is tested first, so a null stream is not reached. A successful call leaves the
  // stream just behind the byte, so code that reads a payload afterwards has to set the position
  // itself.
  return position < m_size && m_stream->setPos(position) == kcomSuccess && m_stream->read(out, 1) == kcomSuccess;
}

int CVIVOReader::readPacketInfos(u8 header, bool explicitLength, u64* position, tPacket* packet) {
  u8 first = 0, second = 0;
  switch (header >> 4) {
    case 0:
      if (!byteAt((*position)++, &first)) return 0;
      // With the top bit set the length takes two bytes: 0x81 0x05 gives 1 x 128 + 5 = 133.
      // Without it the byte is the length itself.
      if (first & 0x80) {
        if (!byteAt((*position)++, &second)) return 0;
        *packet = {kText, u64(first - 0x80) * 128 + second};
      } else {
        *packet = {kText, first};
      }
      break;
    case 1:
    case 2:
    case 3:
    case 4: {
      // Indexed by packet type. The zeros at 0 and 2 are not used: type 0 has its own case and
      // type 2 reads its length from the file.
      static const u8 kFixedLengths[5] = {0, 128, 0, 40, 24};
      const u8 type = header >> 4;
      const bool video = type <= 2;
      if (type == 2 || explicitLength) {
        if (!byteAt((*position)++, &first)) return 0;
        *packet = {video ? kVideo : kAudio, first};
      } else {
        *packet = {video ? kVideo : kAudio, kFixedLengths[type]};
      }
      break;
    }
    default:
      *packet = {kEnd, 0};
      return 1;
  }
  // Cuts a truncated last packet: a 128-byte video packet with 100 bytes left gets length 100. The
  // inner min keeps the unsigned subtraction from wrapping. As a result, adding the length to the
  // position cannot pass the end of the file.
  packet->length = std::min(packet->length, m_size - std::min(*position, m_size));
  return 1;
}

// Gathers the digits as one whole number and counts the decimals in `scale`: "-12.50" becomes 1250
// x 0.01, negated, -12.5. It consumes the carriage return, leaving the reader at the next line
// feed. A trailing space, a second point, an exponent or a value without digits fails, and with it
// the header.
int CVIVOReader::readDoubleMetadataValue(CByteReader& line, double* out) {
  u8 c = line.readU8();
  while (!line.failed() && c == ' ') c = line.readU8();
  const bool negative = c == '-';
  if (negative) c = line.readU8();
  double value = 0, scale = 1;
  bool point = false, digits = false;
  for (; !line.failed() && c != kCarriageReturn; c = line.readU8()) {
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      digits = true;
      if (point) scale /= 10;
      value = value * 10 + (c - '0');
    } else {
      return 0;
    }
  }
  if (line.failed() || !digits) return 0;
  *out = (negative ? -value : value) * scale;
  return 1;
}

int CVIVOReader::readStringMatadataValue(CByteReader& line, CMetadataStrings* strings, u32 row, std::string* kept) {
  kept->clear();
  // Characters beyond the limit are still read, so that the reader ends up behind the carriage
  // return whatever the text's length.
  for (u8 c = line.readU8(); c != kCarriageReturn; c = line.readU8()) {
    if (line.failed()) return 0;
    if (kept->size() < kMaxTextLength) kept->push_back(char(c));
  }
  void* text = nullptr;
  // An empty text, a missing table or a row the table lacks stores nothing there and is no
  // failure; `kept` has the text either way, which is how isVivo gets the version without a table.
  if (!kept->empty() && strings && row < strings->getCount()) {
    if (!strings->allocIndStringPtr(row, u32(kept->size()), &text)) return 0;
    std::memcpy(text, kept->data(), kept->size());
  }
  return 1;
}

int CVIVOReader::parseHeader(CByteReader header, double* values, CMetadataStrings* strings, bool* hasVersion,
                             std::string* version) {
  if (header.readU8() != kCarriageReturn || header.failed()) return 0;
  // These marks last for one header: within it the first line of a name wins and repeats fall
  // through to skipLine, while a later header in the file can overwrite the values.
  bool numberSeen[kValues] = {};
  bool textSeen[kRows] = {};
  while (!header.atEnd()) {
    if (header.readU8() != kLineFeed) return 0;
    // A lone line feed after the last line ends the header normally.
    if (header.atEnd()) break;
    std::string name;
    u8 c = header.readU8();
    for (; !header.failed() && c != ':' && c != kCarriageReturn; c = header.readU8()) name.push_back(char(c));
    if (header.failed()) return 0;
    // A line without a colon is passed over; its carriage return is already consumed, so skipLine
    // must not run here or it would swallow the next line.
    if (c == kCarriageReturn) continue;
    const int number = indexOf(name, g_pucVIVONamesDouble, g_pulVIVONamesDoubleLength, kValues);
    const int text = indexOf(name, g_pucVIVONamesString, g_pulVIVONamesStringLength, kRows);
    if (number >= 0 && !numberSeen[number]) {
      numberSeen[number] = true;
      if (!readDoubleMetadataValue(header, &values[number])) return 0;
    } else if (text >= 0 && !textSeen[text]) {
      textSeen[text] = true;
      std::string value;
      if (!readStringMatadataValue(header, strings, u32(text), &value)) return 0;
      if (text == kRowVersion) *hasVersion = true, *version = value;
    } else if (!skipLine(header)) {
      return 0;
    }
  }
  return 1;
}

// Reads from the stream's current position, which the caller must have set to the payload.
int CVIVOReader::readMetadata(int* isVivo, u32 length, double* values, CMetadataStrings* strings) {
  u64 position = 0;
  if (!m_stream || !isVivo || !values || m_stream->getPos(&position) != kcomSuccess || position > m_size ||
      length > m_size - position) {
    return 0;
  }
  std::vector<u8> bytes(length);
  if (length && m_stream->read(bytes.data(), length) != kcomSuccess) return 0;
  bool hasVersion = false;
  std::string version;
  if (!parseHeader(CByteReader(bytes.data(), bytes.size()), values, strings, &hasVersion, &version)) return 0;
  // A header without a "Version" line leaves the earlier verdict standing.
  if (hasVersion) *isVivo = version.compare(0, sizeof kVersion1 - 1, kVersion1) == 0;
  // Capped because converting a double beyond the range of u32 is undefined.
  if (values[kWidth] > 0) m_width = u32(std::min(values[kWidth], 4294967295.0));
  if (values[kHeight] > 0) m_height = u32(std::min(values[kHeight], 4294967295.0));
  return 1;
}

// Looks at the first packet alone. The escape byte is not honoured here: 0x82 has type 8, which
// ends the file, so the answer is 0. The stream's position is moved and not restored.
int CVIVOReader::isVivo(IDataStream* stream) {
  CVIVOReader reader(stream);
  u8 header = 0;
  u64 position = 1;
  tPacket packet{};
  if (!stream || !reader.byteAt(0, &header) || !reader.readPacketInfos(header, false, &position, &packet) ||
      packet.kind != kText || stream->setPos(position) != kcomSuccess) {
    return 0;
  }
  std::vector<u8> bytes(packet.length);
  if (bytes.empty() || stream->read(bytes.data(), bytes.size()) != kcomSuccess) return 0;
  double values[kValues] = {};
  bool hasVersion = false;
  std::string version;
  return parseHeader(CByteReader(bytes.data(), bytes.size()), values, nullptr, &hasVersion, &version) &&
         hasVersion && version.compare(0, sizeof kVersion1 - 1, kVersion1) == 0;
}

// Walks the packets from position 0: text packets go through readMetadata, video packets become
// parts of the output stream, and audio packets are merely counted. After a failure `out` is null,
// but `values`, `strings` and `isVivo` may already hold what earlier headers gave.
int CVIVOReader::getH263ElementaryStream(IDataStream** out, int* isVivo, double* values, CMetadataStrings* strings,
                                         double* audioRate) {
  if (!out || !isVivo || !values || !m_stream) return 0;
  *out = nullptr;
  *isVivo = 1;
  std::fill(values, values + kValues, 0.0);
  CTransportDataStream* const made = CTransportDataStream::create();
  if (!made) return uerNoError(1000);
  CInterfacePtr<IDataStream> video(made->stream());
  // `video` holds the object from here on, so the early returns below need no cleanup.
  made->ExternalRelease();
  if (!made->initialize(m_stream, u32(std::clamp<u64>(m_size / kBytesPerPart, 1, 0xFFFFFFFFu)))) return 0;
  u64 videoBytes = 0, audioBytes = 0;
  for (u64 position = 0; position < m_size;) {
    u8 header = 0;
    if (!byteAt(position++, &header)) return 0;
    // Tested before the type, since the high bits of 0x0E are 0 and it would otherwise be read as
    // a text packet.
    if (header == kEndOfFile) break;
    // `isVivo` starts as 1 and a text header can clear it. After that 0x82 is an ordinary header
    // byte of type 8 and ends the walk.
    const bool escaped = header == kExplicitLength && *isVivo;
    if (escaped && !byteAt(position++, &header)) return 0;
    tPacket packet{};
    if (!readPacketInfos(header, escaped, &position, &packet)) return 0;
    if (packet.kind == kEnd) break;
    if (packet.kind == kText) {
      if (m_stream->setPos(position) != kcomSuccess || !readMetadata(isVivo, u32(packet.length), values, strings)) {
        return 0;
      }
    } else if (packet.kind == kVideo) {
      if (packet.length && !made->addPart(position, u32(packet.length))) return 0;
      videoBytes += packet.length;
    } else {
      audioBytes += packet.length;
    }
    position += packet.length;
  }
  // The test also keeps the divisions from dividing by zero. A 1,250,000-byte file with a duration
  // of 10000 gives 10 seconds and a rate of 1,250,000 / (10 x 125) = 1000.
  if (values[kDuration] > 0) {
    const double seconds = values[kDuration] / 1000;
    values[kDuration] = seconds;
    values[kRate] = double(m_size) / (seconds * kBytesPerKilobit);
    values[kVidRate] = double(videoBytes) / (seconds * kBytesPerKilobit);
    if (audioRate) *audioRate = double(audioBytes) / (seconds * kBytesPerKilobit);
  } else {
    values[kRate] /= kBytesPerKilobit;
    values[kVidRate] /= kBytesPerKilobit;
  }
  *out = video;
  (*out)->AddRef();
  return 1;
}
