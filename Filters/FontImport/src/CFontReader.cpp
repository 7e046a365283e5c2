// The font readers' base (CFontReader.h): the font file read whole from
// the asset's data stream, and that stream handed on to FreeType; or a
// font gathered from resources, handed on in a memory stream.

#include "CFontReader.h"

#include <algorithm>
#include <utility>

#include "IAssetAccess.h"
#include "IDataStream.h"
#include "comsComponentsFactory.h"

namespace {

// The asset's data stream, opened to read, with one reference; null when
// there is none.
IDataStream* openData(IAssetAccess* asset) {
  IDataStream* stream = nullptr;
  if (!asset || asset->getDataStream(0, &stream) != kcomSuccess) return nullptr;
  return stream;
}

// Reads the first `count` bytes of `stream` into `out`.
int readFrom(IDataStream* stream, u64 count, std::vector<u8>* out) {
  out->resize(size_t(count));
  return count == 0 || (stream->setPos(0) == kcomSuccess && stream->read(out->data(), count) == kcomSuccess);
}

}  // namespace

CFontReader::~CFontReader() { close(); }

int CFontReader::getDataStream(IDataStream** out) {
  if (!out || !m_stream) return 0;
  m_stream->AddRef();
  *out = m_stream;
  return 1;
}

int CFontReader::readHead(IAssetAccess* asset, u64 count, std::vector<u8>* head, u64* size) {
  IDataStream* stream = openData(asset);
  if (!stream) return 0;
  *size = 0;
  const int read = stream->getSize(size) == kcomSuccess && readFrom(stream, std::min(count, *size), head);
  stream->Release();
  return read;
}

int CFontReader::loadBytes(IAssetAccess* asset) {
  close();
  IDataStream* stream = openData(asset);
  if (!stream) return 0;
  u64 size = 0;
  if (stream->getSize(&size) != kcomSuccess || size == 0 || size > kMaxFontBytes ||
      !readFrom(stream, size, &m_bytes)) {
    stream->Release();
    m_bytes.clear();
    return 0;
  }
  m_stream = stream;
  return 1;
}

int CFontReader::keepBytes(std::vector<u8> font) {
  close();
  IDataStream* stream = nullptr;
  if (font.empty() || createMemoryStreamInstance(&stream) != kcomSuccess || !stream) return 0;
  if (stream->write(font.data(), font.size()) != kcomSuccess || stream->setPos(0) != kcomSuccess) {
    stream->Release();
    return 0;
  }
  m_bytes = std::move(font);
  m_stream = stream;
  return 1;
}

void CFontReader::close() {
  m_bytes.clear();
  if (m_stream) m_stream->Release();
  m_stream = nullptr;
}
