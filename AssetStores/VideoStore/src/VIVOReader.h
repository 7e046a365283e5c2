// CVIVOReader: Vivo streaming-video files, a sequence of small packets. A
// packet's header byte gives its type in the high four bits (the low four
// are a sequence number); the payload follows:
//
//   type 0   text header; length: the next byte, or with its top bit set
//            (byte - 128) x 128 + the byte after it
//   type 1   video, 128 bytes (or an explicit length byte, see below)
//   type 2   video, an explicit length byte
//   type 3   audio, 40 bytes (or an explicit length byte)
//   type 4   audio, 24 bytes (or an explicit length byte)
//   type 5+  and the header byte 0x0E end the file
//
// In a file that counts as Vivo, the byte 0x82 is an escape: the packet
// whose header byte follows it has an explicit length byte whatever its
// type. A payload is cut to what is left of the file.
//
// The text header: a carriage return, then lines of a line feed, a name,
// ":", a value and a carriage return. The names below (up to 17
// characters) are taken, each once; other lines are passed over. The file
// counts as Vivo unless its "Version" text does not begin "Vivo/1.00".
//
// The reader gathers the video payloads into one H.263 elementary stream,
// a part stream (TransportDataStream.h) over the file that the H.263
// decoder reads like a plain file. Operations answer 1 or 0. A reader
// serves one stream; not shared between threads.

#ifndef VIDEO_STORE_VIVO_READER_H
#define VIDEO_STORE_VIVO_READER_H

#include <string>

#include "CByteReader.h"
#include "CInterfacePtr.h"
#include "IDataStream.h"
#include "MetadataStrings.h"
#include "OrvanTypes.h"

// The names of the header's numbers, in the order of the values, and of
// its texts, in the order of the text rows.
extern const char* const g_pucVIVONamesDouble[7];
extern const u32 g_pulVIVONamesDoubleLength[7];
extern const char* const g_pucVIVONamesString[5];
extern const u32 g_pulVIVONamesStringLength[5];

class CVIVOReader {
 public:
  // Indices of the values: "FPS", "Duration" (milliseconds as read, seconds
  // after the walk), "Rate" and "VidRate" (bytes per second as read,
  // kilobits per second after the walk), "Width", "Height",
  // "SamplingFrequency".
  enum : u32 { kFPS, kDuration, kRate, kVidRate, kWidth, kHeight, kSamplingFrequency, kValues };
  // Rows of the texts: "Title", "Author", "Copyright", "Producer",
  // "Version".
  enum : u32 { kRowTitle, kRowAuthor, kRowCopyright, kRowProducer, kRowVersion, kRows };
  static constexpr u32 kMaxNameLength = 17;
  static constexpr u32 kMaxTextLength = 255;
  static constexpr u8 kEndOfFile = 0x0E;
  static constexpr u8 kExplicitLength = 0x82;

  // Keeps one reference to `stream`.
  explicit CVIVOReader(IDataStream* stream);
  CVIVOReader(const CVIVOReader&) = delete;
  CVIVOReader& operator=(const CVIVOReader&) = delete;

  // Whether `stream` opens with a text header that reads and names a
  // "Version" beginning "Vivo/1.00".
  static int isVivo(IDataStream* stream);

  // Walks the whole file: `values` (kValues, zeroed first) and `strings`
  // (8-bit rows; a table with fewer rows keeps those it has, null keeps
  // none) from the text headers, `isVivo` as above, and the video payloads
  // handed out in `out` as one stream (one reference). With a duration,
  // "Rate" becomes the file's bits over it, "VidRate" the video's and
  // `audioRate` the audio's, in kilobits per second; without one, "Rate"
  // and "VidRate" are turned from bytes into kilobits per second and
  // `audioRate` is left alone. Error 1000 when the part stream cannot be
  // had. Fails on a failed read or a malformed text header, handing out
  // nothing.
  int getH263ElementaryStream(IDataStream** out, int* isVivo, double* values, CMetadataStrings* strings,
                              double* audioRate);
  // The text header of `length` bytes at the stream's position.
  int readMetadata(int* isVivo, u32 length, double* values, CMetadataStrings* strings);

  // The picture size the last text header gave (0 when none did).
  u32 width() const { return m_width; }
  u32 height() const { return m_height; }

 private:
  // What a packet is, from its header byte.
  enum tPacketKind { kText, kVideo, kAudio, kEnd };
  struct tPacket {
    tPacketKind kind;
    u64 length;
  };

  // The kind and payload length of the packet whose header byte is
  // `header`, reading its length bytes at `*position` (which moves past
  // them); the length is cut to what the file holds.
  int readPacketInfos(u8 header, bool explicitLength, u64* position, tPacket* packet);
  // The byte at `position`.
  int byteAt(u64 position, u8* out);
  // The number after the name, up to the carriage return.
  static int readDoubleMetadataValue(CByteReader& line, double* out);
  // The text after the name, up to the carriage return: at most
  // kMaxTextLength characters are kept in `row` of `strings` (when it has
  // one) and in `kept`.
  static int readStringMatadataValue(CByteReader& line, CMetadataStrings* strings, u32 row, std::string* kept);
  // The header's lines; `version` receives the "Version" text when there
  // is one.
  static int parseHeader(CByteReader header, double* values, CMetadataStrings* strings, bool* hasVersion,
                         std::string* version);

  CInterfacePtr<IDataStream> m_stream;
  u64 m_size = 0;
  u32 m_width = 0;
  u32 m_height = 0;
};

#endif  // VIDEO_STORE_VIVO_READER_H
