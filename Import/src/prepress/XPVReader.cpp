// The XPV preview reader (XPVReader.h): the document tests read the first
// bytes through the bounded reader; the reading of XPV files is not built
// and fails.

#include "XPVReader.h"

#include <cstring>
#include <vector>

#include "CByteReader.h"
#include "IDataStream.h"

namespace {

constexpr u64 kInDesignHeader = 128;

// The first `count` bytes of the stream, when it has at least `least`.
bool firstBytes(IDataStream* stream, u64 least, u64 count, std::vector<u8>* bytes) {
  u64 size = 0;
  if (!stream || stream->getSize(&size) != kcomSuccess || size < least || stream->setPos(0) != kcomSuccess) return false;
  bytes->resize(size_t(count));
  return stream->read(bytes->data(), count) == kcomSuccess;
}

}  // namespace

bool CXPVReader::isQXPDataStream(IDataStream* stream) {
  std::vector<u8> bytes;
  if (!firstBytes(stream, 8, 8, &bytes)) return false;
  const u8* b = bytes.data();
  return b[0] == 0 && b[1] == 0 && ((b[2] == 'I' && b[3] == 'I') || (b[2] == 'M' && b[3] == 'M')) &&
         std::memcmp(b + 4, "XPR", 3) == 0;
}

bool CXPVReader::isInDesignDataStream(IDataStream* stream) {
  std::vector<u8> bytes;
  if (!firstBytes(stream, kInDesignHeader + 1, kInDesignHeader, &bytes)) return false;
  static constexpr u8 kGuid[4] = {0x06, 0x06, 0xED, 0xF5};
  if (std::memcmp(bytes.data(), kGuid, 4) == 0 && std::memcmp(bytes.data() + 16, "DOCUMENT", 8) == 0) return true;
  static constexpr struct {
    u64 offset;
    char letter;
  } kWords[] = {{4, 'V'}, {16, 'A'}, {20, 'L'}, {24, 'I'}, {32, 'D'}, {40, 'A'}, {48, 'T'}, {56, '1'}};
  for (const auto& word : kWords) {
    CByteReader reader(bytes.data(), bytes.size());
    reader.seek(word.offset);
    if (reader.readLE32() != u32(u8(word.letter))) return false;
  }
  return std::memcmp(bytes.data() + 92, "DOCUMENT", 8) == 0;
}

bool CXPVReader::getXPVAssetAccess(IAssetAccess*, IAssetAccess** xpv) {
  *xpv = nullptr;
  return false;
}

tResultCode CXPVReader::getPixmap(IAssetAccess*, IPixmap** pixmap) {
  *pixmap = nullptr;
  return kcomNotImplemented;
}

bool CXPVReader::initialize(IAssetAccess*) { return false; }

unsigned CXPVReader::getPageCount() const { return 0; }

bool CXPVReader::getImageSize(unsigned, double*, double*, double*) const { return false; }

bool CXPVReader::getDocumentText(CXString*) const { return false; }

bool CXPVReader::getFontNames(CXString*) const { return false; }

bool CXPVReader::getImageLinks(CXString*) const { return false; }

bool CXPVReader::getPagePixmap(unsigned, IPixmap** pixmap) {
  *pixmap = nullptr;
  return false;
}
