// Recognising TAR archives and walking them through streams (TarArchive.h).

#include "TarArchive.h"

#include <cstring>

#include "CInterfacePtr.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

// The first `count` bytes of the stream, or false when it has fewer.
bool readStart(IDataStream* stream, void* out, u32 count) {
  u64 size = 0;
  return stream && stream->getSize(&size) == kcomSuccess && size >= count && stream->setPos(0) == kcomSuccess &&
         stream->read(out, count) == kcomSuccess;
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

bool isGZipStream(IDataStream* stream) { return startsWith(stream, "\x1F\x8B", 2); }

tResultCode decodingStream(IDataStream*, IDataStream** decoded) {
  *decoded = nullptr;
  return kcomNotImplemented;
}

bool isTapeArchive(IAssetAccess* asset, IDataStream** out) {
  if (out) *out = nullptr;
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  {
    CuerSilentScope silent;
    if (!asset || asset->getDataStream(0, &stream) != kcomSuccess || !stream ||
        stream->getSize(&size) != kcomSuccess || size <= kTarBlockSize) {
      return false;
    }
  }
  if (!isTapeArchive(stream)) {
    CInterfacePtr<IDataStream> decoded;
    if (!(isBZip2Stream(stream) || isGZipStream(stream)) || decodingStream(stream, &decoded) != kcomSuccess ||
        !isTapeArchive(decoded)) {
      return false;
    }
    stream = decoded;
    if (stream->getSize(&size) != kcomSuccess) return false;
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
