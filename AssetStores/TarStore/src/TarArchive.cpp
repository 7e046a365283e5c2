// Recognising TAR archives and walking them through streams (TarArchive.h).

#include "TarArchive.h"

#include <strings.h>

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "CCodecStream.h"
#include "CGZipStream.h"
#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "DecodedStreamPool.h"
#include "ICodec.h"
#include "InterfaceQueries.h"
#include "comsComponentsFactory.h"
#include "uStringUtils.h"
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

// Whether `stream` is a window shorter than a block. A window of a window
// reads the innermost base, past the outer window's end: an archive's
// member shorter than a block would show the header of the member after it.
bool shortWindow(IDataStream* stream) {
  const CInterfacePtr<ISubDataStream> window = partOf<ISubDataStream>(stream, IID_ISubDataStream);
  u64 size = 0;
  return window && (stream->getSize(&size) != kcomSuccess || size < kTarBlockSize);
}

}  // namespace

bool isTapeArchive(IDataStream* stream) {
  tTarHeader header;
  CuerSilentScope silent;
  CInterfacePtr<IDataStream> first;
  return stream && !shortWindow(stream) && createSubStreamInstance(stream, 0, kTarBlockSize, &first) == kcomSuccess &&
         first && readStart(first, header.bytes, kTarBlockSize) && tarIsArchiveHeader(header);
}

bool isBZip2Stream(IDataStream* stream) { return startsWith(stream, "BZh91", 5); }

bool isXZStream(IDataStream* stream) { return startsWith(stream, "\xFD" "7zXZ\0", 6); }

tTarCompression compressionOf(IDataStream* stream) {
  {
    CuerSilentScope silent;
    if (CGZipStream::isGZipStream(stream)) return tTarCompression::kGZip;
  }
  if (isBZip2Stream(stream)) return tTarCompression::kBZip2;
  return isXZStream(stream) ? tTarCompression::kXZ : tTarCompression::kNone;
}

tResultCode decodingStream(IDataStream* compressed, IDataStream** decoded) {
  *decoded = nullptr;
  CuerSilentScope silent;
  const tTarCompression compression = compressionOf(compressed);
  if (compression == tTarCompression::kGZip) {
    return CGZipStream::newObject(compressed, decoded) ? kcomSuccess : kcomFailure;
  }
  if (compression == tTarCompression::kNone) return kcomFailure;
  const _GUID& codecClass = compression == tTarCompression::kBZip2 ? CLSID_BZip2Codec : CLSID_XZCodec;
  CInterfacePtr<ICodec> codec;
  COrvanCOM* const framework = comGetFramework();
  return framework &&
                 framework->CoCreateInstance(codecClass, IID_ICodec, reinterpret_cast<void**>(&codec)) ==
                     kcomSuccess &&
                 codec && CCodecStream::newObject(compressed, 0, codec, decoded)
             ? kcomSuccess
             : kcomFailure;
}

bool openTarContent(IAssetAccess* asset, tTarContent* content) {
  {
    CuerSilentScope silent;
    if (!asset || asset->getDataStream(0, &content->data) != kcomSuccess || !content->data) return false;
  }
  content->asset = asset;
  content->compression = compressionOf(content->data);
  return true;
}

bool recogniseTarContent(tTarContent* content) {
  assert(content->data);
  if (content->compression == tTarCompression::kNone) {
    content->stream = content->data;
    content->archive = isTapeArchive(content->stream);
    return true;
  }
  CDecodedStreamPool& pool = CDecodedStreamPool::shared();
  CDecodedStreamPool::tKey key;
  const bool keyed = CDecodedStreamPool::keyOf(content->asset, content->data, &key);
  if (keyed) content->stream = pool.find(key);
  if (!content->stream) {
    // The decoder reads a data stream of its own: readers on other
    // threads may drive it while this one still reads `data`.
    CInterfacePtr<IDataStream> own;
    {
      CuerSilentScope silent;
      if (content->asset->getDataStream(0, &own) != kcomSuccess || !own) return false;
    }
    if (decodingStream(own, &content->stream) != kcomSuccess) return false;
    if (keyed) pool.keep(key, content->stream);
  }
  // A new decoding stream decodes nothing until it is read: an answer
  // remembered for the same bytes spares decoding its first block.
  const std::optional<bool> known = keyed ? pool.knownArchive(key) : std::nullopt;
  content->archive = known ? *known : isTapeArchive(content->stream);
  if (keyed && !known) pool.rememberArchive(key, content->archive);
  return true;
}

namespace {

// The stream's size, which decodes a compressed one whole.
bool sizeOf(IDataStream* stream, u64* size) {
  CuerSilentScope silent;
  return stream->getSize(size) == kcomSuccess;
}

// A plain archive is more than its first block; a compressed one may be
// shorter than one block, as long as what it decodes to is more.
bool longEnoughPlain(const tTarContent& content) {
  u64 size = 0;
  return content.compression != tTarCompression::kNone || (sizeOf(content.data, &size) && size > kTarBlockSize);
}

}  // namespace

bool isTapeArchive(IAssetAccess* asset) {
  tTarContent content;
  return openTarContent(asset, &content) && recogniseTarContent(&content) && content.archive &&
         longEnoughPlain(content);
}

bool archiveStream(const tTarContent& content, IDataStream** out) {
  *out = nullptr;
  assert(content.stream);
  u64 size = 0;
  return content.archive && sizeOf(content.stream, &size) && size > kTarBlockSize &&
         createSubStreamInstance(content.stream, 0, size, out) == kcomSuccess && *out;
}

namespace {

// A gzip header keeps its original name within the first bytes; longer
// names are passed over.
constexpr u32 kNameWindow = 4096;

// The name of `asset` without its compression extension (".gz", ".bz2",
// ".xz" in any case), or with it when it has no other.
std::string decompressedName(IAssetAccess* asset) {
  unsigned short* units = nullptr;
  if (asset->getNameInContainer(&units) != kcomSuccess || !units) return std::string();
  std::string name = CXString(units).getUTF8String();
  uStringDispose(units);
  for (const char* extension : {".gz", ".bz2", ".xz"}) {
    const size_t length = std::strlen(extension);
    if (name.size() > length && strcasecmp(name.c_str() + name.size() - length, extension) == 0) {
      return name.substr(0, name.size() - length);
    }
  }
  return name;
}

// The original name and time of a gzip file.
void gzipOriginal(IDataStream* compressed, std::string* name, u32* modified) {
  u8 start[kNameWindow];
  u64 size = 0;
  CuerSilentScope silent;
  if (compressed->getSize(&size) != kcomSuccess) return;
  const u32 count = u32(std::min<u64>(size, sizeof start));
  if (readStart(compressed, start, count)) CGZipStream::originalFile(CByteReader(start, count), name, modified);
}

// A header block for a file of `size` bytes last changed at `modified`, as
// the walk would have read it.
tTarHeader headerFor(u64 size, u32 modified) {
  tTarHeader header = {};
  std::snprintf(reinterpret_cast<char*>(header.bytes + 100), 8, "%07o", 0644u);
  std::snprintf(reinterpret_cast<char*>(header.bytes + 124), 12, "%011llo",
                static_cast<unsigned long long>(std::min<u64>(size, 077777777777ull)));
  std::snprintf(reinterpret_cast<char*>(header.bytes + 136), 12, "%011o", modified);
  header.bytes[156] = '0';
  return header;
}

}  // namespace

bool compressedFileEntry(IAssetAccess* asset, const tTarContent& content, bool sized, tTarEntry* entry) {
  assert(content.stream);
  u64 size = kTarEntrySizeUnknown;
  // The size decodes the whole file: one that cannot be read to its end
  // holds no file to show.
  if (content.compression == tTarCompression::kNone || content.archive || (sized && !sizeOf(content.stream, &size))) {
    return false;
  }
  std::string original;
  u32 modified = 0;
  if (content.compression == tTarCompression::kGZip) gzipOriginal(content.data, &original, &modified);
  // Only the name's last component counts: a stored folder leads nowhere.
  const size_t slash = original.rfind('/');
  if (slash != std::string::npos) original.erase(0, slash + 1);
  entry->path = original.empty() || original[0] == '.' ? decompressedName(asset) : original;
  if (entry->path.empty()) return false;
  entry->header = headerFor(sized ? size : 0, modified);
  entry->dataOffset = 0;
  entry->size = size;
  return true;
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
