// The EIP manifest reader (EipManifest.h).

#include "EipManifest.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "CInterfacePtr.h"
#include "CXMLReader.h"
#include "IArchive.h"
#include "IAssetAccess.h"
#include "IDataStream.h"

namespace {

void XMLCALL startElement(void* refCon, const XML_Char* name, const XML_Char**) {
  // Any other element, a child of the raw path included, clears the flag, and so does any end tag.
  // Text behind a child is therefore not taken: "a<X>c</X>d" gives "a".
  static_cast<tXMLParserRefCon*>(refCon)->inRawPath = std::strcmp(name, kEipRawPathElement) == 0;
}

void XMLCALL endElement(void* refCon, const XML_Char*) { static_cast<tXMLParserRefCon*>(refCon)->inRawPath = false; }

void XMLCALL characterData(void* refCon, const XML_Char* text, int length) {
  tXMLParserRefCon* const state = static_cast<tXMLParserRefCon*>(refCon);
  // Expat may deliver one run of text in several calls and does not terminate it with a zero, so
  // the pieces are appended by length.
  if (state->inRawPath && length > 0) state->rawPath.append(text, size_t(length));
}

// The manifest's stream, parsed in chunks of kEipManifestChunkSize up to
// the end of its text.
class CEipManifestReader final : public CXMLReaderBase {
 public:
  explicit CEipManifestReader(IDataStream* stream) : m_stream(stream) {}

  int readData(void* buffer, u32 count) override { return m_stream->read(buffer, count) == kcomSuccess; }

  // The text of `length` bytes from the stream's start.
  int parseText(u64 length, const CExpatCallbacks& callbacks) {
    // Finding the text's length has moved the stream, so it is set back to the start before
    // parsing.
    if (length == 0 || m_stream->setPos(0) != kcomSuccess) return 0;
    m_position = 0;
    m_totalSize = length;
    if (!allocBuffer(u32(std::min<u64>(length, kEipManifestChunkSize)))) return 0;
    setNamesAsWritten();
    const int parsed = parse(callbacks);
    // Reached whether or not the parse succeeded, so the buffer is released in both cases.
    freeBuffer();
    return parsed;
  }

 private:
  CInterfacePtr<IDataStream> m_stream;
};

}  // namespace

int eipManifestTextLength(IDataStream* stream, u64 size, u64* length) {
  *length = size;
  if (stream->setPos(0) != kcomSuccess) return 0;
  std::vector<u8> chunk(kEipManifestChunkSize);
  for (u64 offset = 0; offset < size; offset += kEipManifestChunkSize) {
    // The last chunk may be short: 5000 bytes are read as 2048, 2048 and 904. As offset is below
    // size, count is at least 1 and the index count - 1 is valid.
    const u32 count = u32(std::min<u64>(kEipManifestChunkSize, size - offset));
    if (stream->read(chunk.data(), count) != kcomSuccess) return 0;
    // Only the last byte decides; a zero elsewhere in the chunk does not end the text.
    if (chunk[count - 1] != 0) continue;
    *length = offset + u64(std::find(chunk.begin(), chunk.begin() + count, u8(0)) - chunk.begin());
    return 1;
  }
  // No chunk ended in a zero byte, so the length stays at the full size set at the start.
  return 1;
}

int readEipRawPath(IDataStream* stream, CXString* rawPath) {
  u64 size = 0, length = 0;
  if (!stream || stream->getSize(&size) != kcomSuccess || size == 0 || !eipManifestTextLength(stream, size, &length)) {
    return 0;
  }
  tXMLParserRefCon state;
  CExpatCallbacks callbacks;
  callbacks.startElement = startElement;
  callbacks.endElement = endElement;
  callbacks.characterData = characterData;
  callbacks.userValue = &state;
  CEipManifestReader reader(stream);
  // On failure *rawPath is left untouched. A well-formed manifest without a raw path still
  // succeeds, with an empty string.
  if (!reader.parseText(length, callbacks)) return 0;
  *rawPath = CXString(state.rawPath.c_str());
  return 1;
}

int findEipRawImage(IArchive* archive, IAssetAccess** rawImage) {
  *rawImage = nullptr;
  CInterfacePtr<IAssetAccess> manifest;
  CInterfacePtr<IDataStream> stream;
  CXString rawPath;
  // The order matters: each call uses what the one before it filled in, and the first failure ends
  // the chain.
  if (archive->getAccessByName(0, CXString(kEipManifestName), &manifest) != kcomSuccess || !manifest ||
      manifest->getDataStream(0, &stream) != kcomSuccess || !stream || !readEipRawPath(stream, &rawPath) ||
      rawPath.isEmpty()) {
    return 0;
  }
  return archive->getAccessByName(0, rawPath, rawImage) == kcomSuccess && *rawImage;
}
