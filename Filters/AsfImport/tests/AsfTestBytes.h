// Builders of Windows Media headers byte by byte for the Windows Media
// filter's tests: objects of the Advanced Systems Format with their GUIDs,
// little-endian numbers and UTF-16 strings.

#ifndef ASF_TEST_BYTES_H
#define ASF_TEST_BYTES_H

#include <cstdint>
#include <string>

#include "ASFObjects.h"

namespace asftest {

// Builds header bytes from the inside out: le(), guid() and utf16() make the primitive values,
// object() puts a GUID and a size before the data, and header() wraps the finished objects and
// adds a data object behind them. The functions return plain strings, so a test joins them with +
// and can cut or overwrite bytes to damage a header. Sizes are computed from the data, but several
// object and record counts come from the caller and are not compared with what is passed, which
// lets a test state a wrong one.
inline std::string le(uint64_t value, int bytes) {
  std::string out;
  // Lowest byte first, so le(0x161, 2) gives 61 01. Higher bytes that don't fit are dropped, and
  // `bytes` must not exceed 8, the width of the value.
  for (int i = 0; i < bytes; ++i) out += char(value >> (8 * i) & 0xFF);
  return out;
}

inline std::string guid(const _GUID& id) {
  // The first three parts are little-endian numbers; the last eight bytes are copied in their
  // stored order.
  return le(id.Data1, 4) + le(id.Data2, 2) + le(id.Data3, 2) + std::string(reinterpret_cast<const char*>(id.Data4), 8);
}

// ASCII `text` as UTF-16 little-endian, with a terminator when asked.
inline std::string utf16(const std::string& text, bool terminated = true) {
  std::string out;
  for (char c : text) out += std::string(1, c) + '\0';
  return terminated ? out + std::string(2, '\0') : out;
}

inline std::string object(const _GUID& id, const std::string& data) {
  // The size includes the 24 bytes of GUID and size field, so an object without data states 24.
  return guid(id) + le(data.size() + 24, 8) + data;
}

// The header object around `count` objects (by default, as many as given
// in `objects` when that is stated by the caller), followed by a data
// object so that the header is smaller than the file less 24 bytes.
inline std::string header(uint32_t count, const std::string& objects, char reserved2 = 2) {
  const std::string body = le(count, 4) + '\1' + reserved2 + objects;
  static const _GUID kData = {0x75B22636, 0x668E, 0x11CF, {0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C}};
  // The data object adds 24 + 50 = 74 bytes, so the file less 24 is still 50 bytes larger than the
  // header.
  return guid(g_ASF_Header_Object_GUID) + le(body.size() + 24, 8) + body + object(kData, std::string(50, '\0'));
}

// Play duration and preroll in the file's units (100 ns, milliseconds).
inline std::string fileProperties(uint64_t playDuration, uint32_t maximumBitRate, uint64_t prerollMs = 0) {
  // Within the data, the play duration is at byte 40, the preroll at 56 and the maximum bit rate
  // at 76.
  return object(g_ASF_File_Properties_Object_GUID, std::string(40, '\0') + le(playDuration, 8) + le(0, 8) +
                                                       le(prerollMs, 8) + std::string(12, '\0') +
                                                       le(maximumBitRate, 4));
}

inline std::string audioStream(uint16_t number, uint16_t channels, uint32_t samplesPerSecond) {
  // The audio format starts at byte 54 of the data and takes 18 bytes; just its channels and
  // sampling rate vary.
  return object(g_ASF_Stream_Properties_Object_GUID,
                guid(g_ASF_Audio_Media_GUID) + std::string(32, '\0') + le(number, 2) + le(0, 4) + le(0x161, 2) +
                    le(channels, 2) + le(samplesPerSecond, 4) + le(16000, 4) + le(4, 2) + le(16, 2) + le(0, 2));
}

inline std::string videoStream(uint16_t number, uint32_t width, uint32_t height) {
  // Width and height start at byte 54, where an audio stream has its format.
  return object(g_ASF_Stream_Properties_Object_GUID, guid(g_ASF_Video_Media_GUID) + std::string(32, '\0') +
                                                         le(number, 2) + le(0, 4) + le(width, 4) + le(height, 4) +
                                                         std::string(11, '\0'));
}

// Pairs of stream number and bit rate.
inline std::string streamBitrates(std::initializer_list<std::pair<uint16_t, uint32_t>> rates) {
  std::string data = le(rates.size(), 2);
  for (const auto& [stream, rate] : rates) data += le(stream, 2) + le(rate, 4);
  return object(g_ASF_Stream_Bitrate_Properties_Object_GUID, data);
}

inline std::string codecEntry(uint16_t type, const std::string& name, const std::string& description,
                              const std::string& information) {
  // The name and description lengths count UTF-16 units with the terminator, so "Other" gives 6
  // for 12 bytes. The information length counts bytes.
  return le(type, 2) + le(name.size() + 1, 2) + utf16(name) + le(description.size() + 1, 2) + utf16(description) +
         le(information.size(), 2) + information;
}

inline std::string codecList(uint32_t count, const std::string& entries) {
  return object(g_ASF_Codec_List_Object_GUID, std::string(16, '\0') + le(count, 4) + entries);
}

inline std::string contentDescription(const std::string& title, const std::string& author, const std::string& copyright,
                                      const std::string& description, const std::string& rating) {
  std::string lengths, strings;
  // The five lengths come first and the strings after them, in the same order. An empty string has
  // length 0 and no terminator; "Title" takes 12 bytes.
  for (const std::string* text : {&title, &author, &copyright, &description, &rating}) {
    const std::string units = text->empty() ? "" : utf16(*text);
    lengths += le(units.size(), 2);
    strings += units;
  }
  return object(g_ASF_Content_Description_Object_GUID, lengths + strings);
}

inline std::string descriptor(const std::string& name, uint16_t type, const std::string& value) {
  // Unlike in a codec entry, the name length is in bytes: 24 for "Application" with its
  // terminator.
  return le(utf16(name).size(), 2) + utf16(name) + le(type, 2) + le(value.size(), 2) + value;
}

inline std::string extendedContent(uint16_t count, const std::string& descriptors) {
  return object(g_ASF_Extended_Content_Description_Object_GUID, le(count, 2) + descriptors);
}

inline std::string extendedStream(uint16_t stream, uint32_t bitRate, uint64_t timePerFrame) {
  // The bit rate is at byte 16 of the data, the stream number at 48 and the time per frame, in
  // units of 100 ns, at 52.
  return object(g_ASF_Extended_Stream_Properties_Object_GUID, std::string(16, '\0') + le(bitRate, 4) +
                                                                  std::string(28, '\0') + le(stream, 2) + le(0, 2) +
                                                                  le(timePerFrame, 8) + le(0, 4));
}

inline std::string metadataRecord(uint16_t stream, const std::string& name, uint16_t type, const std::string& value) {
  // The fixed fields fill the first 12 bytes and the name follows them, whereas a descriptor has
  // its name before the type. The value length takes 4 bytes here, so it can state more than
  // 0xFFFF.
  return le(0, 2) + le(stream, 2) + le(utf16(name).size(), 2) + le(type, 2) + le(value.size(), 4) + utf16(name) + value;
}

inline std::string metadata(uint16_t count, const std::string& records) {
  return object(g_ASF_Metadata_Object_GUID, le(count, 2) + records);
}

inline std::string headerExtension(const std::string& objects) {
  // The size in front of the inner objects counts them alone, without the 22 bytes before them.
  return object(g_ASF_Header_Extension_Object_GUID, std::string(18, '\0') + le(objects.size(), 4) + objects);
}

}  // namespace asftest

#endif  // ASF_TEST_BYTES_H
