// The Revit preview reader (RevitReader.h).

#include "RevitReader.h"

#include <new>
#include <vector>

#include "CByteReader.h"
#include "CInterfacePtr.h"
#include "CPNGPixmap.h"
#include "IDataStream.h"
#include "IStructStorage.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

const char16_t kPreviewStream[] = u"RevitPreview4.0";
constexpr int kPreviewSource = 1;
// The length field, then the first four bytes of the PNG signature.
constexpr unsigned kLengthSize = 4;
const unsigned char kSignatureStart[] = {0x89, 0x50, 0x4E, 0x47};
constexpr unsigned kProbeSize = kLengthSize + sizeof(kSignatureStart);

// The whole stream; false when it cannot be read or does not fit memory
// (error 1000).
bool readWhole(IDataStream* stream, std::vector<unsigned char>* bytes) {
  u64 size = 0;
  if (stream->getSize(&size) != kcomSuccess || size > u64(0x7FFFFFFF)) return false;
  try {
    bytes->resize(size_t(size));
  } catch (const std::bad_alloc&) {
    return uerNoError(1000);
  }
  return stream->setPos(0) == kcomSuccess && (!size || stream->read(bytes->data(), size) == kcomSuccess);
}

// The range of the PNG behind the first length field that is followed by
// the signature; false when none is found or its length overruns the data.
bool findPNG(const std::vector<unsigned char>& bytes, u64* offset, u64* length) {
  CByteReader reader(bytes.data(), bytes.size());
  for (u64 at = 0; bytes.size() - at > kProbeSize; ++at) {
    reader.seek(at);
    const u32 claimed = reader.readLE32();
    if (!reader.startsWith(kSignatureStart, sizeof(kSignatureStart))) continue;
    if (claimed > reader.left()) return false;
    *offset = reader.offset();
    *length = claimed;
    return true;
  }
  return false;
}

}  // namespace

bool CRevitReader::getPixmap(IStructStorage* root, int source, int, IPixmap** pixmap) {
  CInterfacePtr<IDataStream> stream;
  std::vector<unsigned char> bytes;
  u64 offset = 0, length = 0;
  if (!root || !pixmap || source != kPreviewSource ||
      root->openStream(reinterpret_cast<const unsigned short*>(kPreviewStream), nullptr, 0, 0, &stream) !=
          kcomSuccess ||
      !stream || !readWhole(stream, &bytes) || !findPNG(bytes, &offset, &length)) {
    return false;
  }
  return CPNGPixmap::createPixmap(bytes.data() + offset, unsigned(length), pixmap) == 1;
}
