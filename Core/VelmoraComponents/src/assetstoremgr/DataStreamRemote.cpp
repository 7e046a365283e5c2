// The shared items and block coding of the remote data streams
// (DataStreamRemote.h).

#include "assetstoremgr/DataStreamRemote.h"

#include <vector>

#include "COrvanCOM.h"
#include "ICodec.h"
#include "IPack.h"
#include "common/ComponentCalls.h"

namespace {

// Translates offsets, lengths and data blocks between memory and the packs that the two stream
// halves exchange. Blocks pass either as raw bytes or through a codec that the caller supplies,
// usually one from dsNewCodec, and each length is checked before memory is sized by it or bytes
// are copied. Failures come back as 0.
constexpr u32 kLongType = "Long"_4cc;
constexpr u32 kLong64Type = "Lo64"_4cc;
// The limit is inclusive: 0xFFFFFFFF still goes as a 'Long', and 0x100000000 is the first value
// stored as a 'Lo64'.
constexpr unsigned long long kLargestLong = 0xFFFFFFFFull;

// `length` bytes of `block` compressed in one piece into *encoded; 0 when
// the codec cannot take them whole.
int encodeBlock(ICodec* codec, const unsigned char* block, unsigned length, std::vector<unsigned char>* encoded) {
  unsigned bound = 0;
  if (!succeeded(codec->getMaxEncodedSize(length, &bound))) return 0;
  encoded->resize(bound);
  unsigned consumed = length, produced = bound;
  // On input, consumed and produced hold the sizes of the two buffers; on return, the bytes used.
  // A codec that stopped early would leave a truncated block, so anything short of the full length
  // fails.
  if (!succeeded(codec->encode(block, &consumed, encoded->data(), &produced)) || consumed != length) return 0;
  encoded->resize(produced);
  return 1;
}

// `encoded` expanded into `block`, which must come out exactly `length`
// bytes long (error 6 otherwise: a corrupt or lying answer).
int decodeBlock(ICodec* codec, const unsigned char* encoded, unsigned encodedLength, unsigned char* block,
                unsigned length) {
  unsigned consumed = encodedLength, produced = length;
  bool whole = false;
  {
    CuerSilentScope silent;
    // The capacity passed in produced keeps the output within block. If only 90 of 100 expected
    // bytes come out, the comparison fails.
    whole = succeeded(codec->decode(encoded, &consumed, block, &produced)) && produced == length;
  }
  return whole || uerNoError(kgdbErrInvalidArgument);
}

}  // namespace

int dsPutOffset(IPack* pack, u32 key, u64 value) {
  // The bits survive the signed item: 3000000000 is stored as -1294967296, and dsGetOffset turns
  // it back through u32.
  if (value <= kLargestLong) return succeeded(pack->putLong(key, int(u32(value))));
  return succeeded(pack->putUInt64(key, value));
}

int dsGetOffset(IPack* pack, u32 key, u64* value) {
  unsigned type = 0, size = 0;
  {
    CuerSilentScope silent;
    // A null pack or a missing item leaves type at 0, which matches neither form and ends in error
    // 6 below.
    if (!pack || !succeeded(pack->getItemInfo(key, &type, &size))) type = 0;
  }
  if (type == kLongType) {
    int bits = 0;
    if (!succeeded(pack->getLong(key, &bits))) return 0;
    *value = u32(bits);
    return 1;
  }
  unsigned long long wide = 0;
  if (type != kLong64Type) return uerNoError(kgdbErrInvalidArgument);
  if (!succeeded(pack->getUInt64(key, &wide))) return 0;
  *value = wide;
  return 1;
}

int dsGetBlockLength(IPack* pack, unsigned* length) {
  int bits = 0;
  bool read = false;
  {
    CuerSilentScope silent;
    read = pack && succeeded(pack->getLong(kdsSizeKey, &bits));
  }
  // Comparing as unsigned also rejects negative lengths: -1 becomes 4294967295, far above the
  // limit of 67108864. Zero is accepted.
  if (!read || u32(bits) > kdsMaxRequestSize) return uerNoError(kgdbErrInvalidArgument);
  *length = u32(bits);
  return 1;
}

int dsNewCodec(int level, ICodec** codec) {
  *codec = nullptr;
  COrvanCOM* const framework = comGetFramework();
  if (!framework ||
      !succeeded(framework->CoCreateInstance(CLSID_ZLibCodec, IID_ICodec, reinterpret_cast<void**>(codec))) || !*codec)
    return uerNoError(kgdbErrOutOfMemory);
  // On success the caller owns the reference. A codec that refuses the level is released and
  // *codec is null again, so a failed call leaves nothing to release.
  if (succeeded((*codec)->setOption(kcodecOptionLevel, &level, sizeof level))) return 1;
  (*codec)->Release();
  *codec = nullptr;
  return 0;
}

int dsGetBlock(IPack* pack, ICodec* codec, unsigned char* block, unsigned length, u32 key) {
  unsigned type = 0, size = 0;
  bool present = false;
  {
    CuerSilentScope silent;
    present = pack && succeeded(pack->getItemInfo(key, &type, &size));
  }
  // Without a codec the item is copied straight into block, so its size must match first. With
  // one, the size is that of the compressed bytes and is only capped, before the buffer for them
  // is allocated.
  if (!present || (!codec && size != length) || size > kdsMaxRequestSize) return uerNoError(kgdbErrInvalidArgument);
  if (!codec) return succeeded(pack->getByteArray(key, block, &size));
  std::vector<unsigned char> encoded(size);
  return succeeded(pack->getByteArray(key, encoded.data(), &size)) &&
         decodeBlock(codec, encoded.data(), size, block, length);
}

int dsPutBlock(IPack* pack, ICodec* codec, const unsigned char* block, unsigned length, u32 key) {
  if (!codec) return succeeded(pack->putByteArray(key, const_cast<unsigned char*>(block), length));
  std::vector<unsigned char> encoded;
  return encodeBlock(codec, block, length, &encoded) &&
         succeeded(pack->putByteArray(key, encoded.data(), unsigned(encoded.size())));
}
