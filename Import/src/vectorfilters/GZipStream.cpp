// Reading gzip files (CGZipStream.h), after RFC 1952's member layout.

#include "CGZipStream.h"

#include <algorithm>
#include <new>
#include <vector>

#include "CCodecStream.h"
#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "ICodec.h"
#include "ZipCrypt.h"

namespace {

constexpr u8 kSignature[] = {0x1F, 0x8B, 0x08};
constexpr u8 kFlagHeaderCrc = 0x02;
constexpr u8 kFlagExtra = 0x04;
constexpr u8 kFlagName = 0x08;
constexpr u8 kFlagComment = 0x10;
// The fixed part: signature, method, flags, time, extra flags, system.
constexpr u64 kFixedHeaderSize = 10;
// The first read of a header: the fixed part and a name of usual length.
constexpr u64 kFirstHeaderRead = 4096;

// Moves past the next zero byte; fails the reader when there is none.
void skipZeroTerminated(CByteReader& reader) {
  while (!reader.failed() && reader.readU8() != 0) {
  }
}

// The first `count` bytes of `source`, or an empty vector.
std::vector<u8> readStart(IDataStream* source, u64 count) {
  std::vector<u8> bytes(count);
  if (comFailed(source->setPos(0)) || comFailed(source->read(bytes.data(), count))) bytes.clear();
  return bytes;
}

// Where the deflate data of `source` begins, reading more of a header that
// does not fit the first read, up to the most a header may take.
int dataOffsetOf(IDataStream* source, u64* offset) {
  u64 size = 0;
  if (comFailed(source->getSize(&size))) return 0;
  const u64 most = std::min(size, CGZipStream::kMostHeaderSize);
  for (u64 window = std::min(most, kFirstHeaderRead);; window = std::min(most, window * 16)) {
    const std::vector<u8> bytes = readStart(source, window);
    if (bytes.size() != window) return 0;
    const tGZipHeader header = CGZipStream::deflateOffset(CByteReader(bytes.data(), bytes.size()), offset);
    if (header != tGZipHeader::kTruncated) return header == tGZipHeader::kValid;
    if (window == most) return 0;
  }
}

// A member's stream: what it decodes must match the CRC-32 and length
// (modulo 2^32) of the trailer behind the deflate data, for deflate data
// damaged in a way the decoder does not notice.
class CGZipMemberStream final : public CCodecStream {
 protected:
  int checkDecoded(const u8* bytes, u32 count) override {
    m_crc = zipCrc32(m_crc, bytes, count);
    m_length += count;
    return 1;
  }
  int checkEnd(IDataStream* source, u64 end) override {
    u8 trailer[8];
    if (comFailed(source->setPos(end)) || comFailed(source->read(trailer, sizeof trailer))) return 0;
    CByteReader reader(trailer, sizeof trailer);
    return reader.readLE32() == m_crc && reader.readLE32() == u32(m_length);
  }

 private:
  u32 m_crc = 0;
  u64 m_length = 0;
};

CInterfacePtr<ICodec> rawDeflateCodec() {
  CInterfacePtr<ICodec> codec;
  COrvanCOM* const framework = comGetFramework();
  const int raw = 1;
  if (!framework ||
      comFailed(framework->CoCreateInstance(CLSID_ZLibCodec, IID_ICodec, reinterpret_cast<void**>(&codec))) || !codec ||
      comFailed(codec->setOption(kcodecOptionRaw, &raw, sizeof raw))) {
    codec = nullptr;
  }
  return codec;
}

}  // namespace

int CGZipStream::isGZipStream(IDataStream* stream) {
  u8 start[4];
  return stream && !comFailed(stream->setPos(0)) && !comFailed(stream->read(start, sizeof start)) &&
         CByteReader(start, sizeof start).startsWith(kSignature, sizeof kSignature);
}

tGZipHeader CGZipStream::deflateOffset(CByteReader header, u64* offset) {
  *offset = 0;
  if (header.left() >= sizeof kSignature && !header.startsWith(kSignature, sizeof kSignature)) {
    return tGZipHeader::kNotGZip;
  }
  header.skip(sizeof kSignature);
  const u8 flags = header.readU8();
  header.seek(kFixedHeaderSize);
  if (flags & kFlagExtra) header.skip(header.readLE16());
  if (flags & kFlagName) skipZeroTerminated(header);
  if (flags & kFlagComment) skipZeroTerminated(header);
  if (flags & kFlagHeaderCrc) header.skip(2);
  if (header.failed()) return tGZipHeader::kTruncated;
  *offset = header.offset();
  return tGZipHeader::kValid;
}

bool CGZipStream::originalFile(CByteReader header, std::string* name, u32* modified) {
  name->clear();
  *modified = 0;
  if (!header.startsWith(kSignature, sizeof kSignature)) return false;
  header.skip(sizeof kSignature);
  const u8 flags = header.readU8();
  *modified = header.readLE32();
  header.seek(kFixedHeaderSize);
  if (flags & kFlagExtra) header.skip(header.readLE16());
  if (flags & kFlagName) {
    for (u8 byte = header.readU8(); !header.failed() && byte != 0; byte = header.readU8()) name->push_back(char(byte));
  }
  return header.ok();
}

int CGZipStream::newObject(IDataStream* source, IDataStream** out) {
  *out = nullptr;
  u64 offset = 0;
  if (!source || !dataOffsetOf(source, &offset)) return 0;
  const CInterfacePtr<ICodec> codec = rawDeflateCodec();
  return codec && CCodecStream::handOut(new (std::nothrow) CGZipMemberStream, source, offset, codec, out);
}
