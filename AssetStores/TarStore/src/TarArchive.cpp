// Recognising TAR archives and walking them through streams (TarArchive.h).

#include "TarArchive.h"

#include <cstring>

#include "CCodecStream.h"
#include "CGZipStream.h"
#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "ICodec.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

// The first `count` bytes of the stream, or false when it has fewer. Its
// size is not asked: a decoding stream would decode everything for it.
bool readStart(IDataStream* stream, void* out, u32 count) {
  return stream && stream->setPos(0) == kcomSuccess && stream->read(out, count) == kcomSuccess;
}

bool startsWith(IDataStream* stream, const char* signature, u32 length) {
  char start[8] = {};
  CuerSilentScope silent;
  return readStart(stream, start, length) && std::memcmp(start, signature, length) == 0;
}

}  // namespace

bool isTapeArchive(IDataStream* stream) {
  tTarHeader header;
  CuerSilentScope silent;
  return readStart(stream, header.bytes, kTarBlockSize) && tarIsArchiveHeader(header);
}

bool isBZip2Stream(IDataStream* stream) { return startsWith(stream, "BZh91", 5); }

tResultCode decodingStream(IDataStream* compressed, IDataStream** decoded) {
  *decoded = nullptr;
  CuerSilentScope silent;
  if (CGZipStream::isGZipStream(compressed)) {
    return CGZipStream::newObject(compressed, decoded) ? kcomSuccess : kcomFailure;
  }
  CInterfacePtr<ICodec> codec;
  COrvanCOM* const framework = comGetFramework();
  return isBZip2Stream(compressed) && framework &&
                 framework->CoCreateInstance(CLSID_BZip2Codec, IID_ICodec, reinterpret_cast<void**>(&codec)) ==
                     kcomSuccess &&
                 codec && CCodecStream::newObject(compressed, 0, codec, decoded)
             ? kcomSuccess
             : kcomFailure;
}

bool isTapeArchive(IAssetAccess* asset, IDataStream** out) {
  if (out) *out = nullptr;
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  {
    CuerSilentScope silent;
    if (!asset || asset->getDataStream(0, &stream) != kcomSuccess || !stream || stream->getSize(&size) != kcomSuccess) {
      return false;
    }
  }
  // A compressed archive may be shorter than one block.
  if (size <= kTarBlockSize || !isTapeArchive(stream)) {
    CInterfacePtr<IDataStream> decoded;
    if (decodingStream(stream, &decoded) != kcomSuccess || !isTapeArchive(decoded)) return false;
    if (!out) return true;
    // The size decodes the whole archive; the walk needs it.
    CuerSilentScope silent;
    stream = decoded;
    if (stream->getSize(&size) != kcomSuccess || size <= kTarBlockSize) return false;
  }
  return !out || (createSubStreamInstance(stream, 0, size, out) == kcomSuccess && *out);
}

u64 CTarStreamWalker::sizeOf(IDataStream* stream) {
  u64 size = 0;
  return stream && stream->getSize(&size) == kcomSuccess ? size : 0;
}

CTarStreamWalker::CTarStreamWalker(IDataStream* stream)
    : m_walker(sizeOf(stream), [stream](u64 offset, void* out, u32 size) {
        CuerSilentScope silent;
        return stream->setPos(offset) == kcomSuccess && stream->read(out, size) == kcomSuccess;
      }) {}
