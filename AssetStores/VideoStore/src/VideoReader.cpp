// The video reader (VideoReader.h): the format tests, movies through the
// platform movie layer, Flash headers and their decompressed copies, and
// the placeholder previews and local files.

#include "VideoReader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "CByteReader.h"
#include "CFileAccessWrapper.h"
#include "COrvanCOM.h"
#include "CQuickTimeMovie.h"
#include "CQuickTimeUtils.h"
#include "ICodec.h"
#include "IMultiTypeAsset.h"
#include "MXFReader.h"
#include "TmpFileHandling.h"
#include "VideoPixmap.h"
#include "uStringUtils.h"
#include "uerErrors.h"

const u8 g_ASF_Header_Object_GUID[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                         0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};

namespace {

// The array size of 5 admits only literals of four characters, and constexpr lets the result serve
// as a case label. "moov" becomes 0x6D6F6F76. The casts to u8 keep a signed char from spreading
// its sign into the higher bytes.
constexpr u32 fourCC(const char (&code)[5]) {
  return u32(u8(code[0])) << 24 | u32(u8(code[1])) << 16 | u32(u8(code[2])) << 8 | u8(code[3]);
}

// Shared by isDV and getSWFInfo. isDV looks as far as byte 561 of its buffer, so this must not
// fall below 562.
constexpr u32 kHeaderRead = 1024;
constexpr u32 kSWFHeader = 26;  // signature, version, length and the rest of the header
constexpr u32 kFlashInput = 4096;
constexpr u32 kFlashOutput = 8192;
constexpr u32 kSetBackgroundColor = 9;
constexpr unsigned kMaxRectangleBits = 30;

template <class Interface>
bool queryInto(IUnknown* object, const _GUID& iid, CInterfacePtr<Interface>& out) {
  return object && object->QueryInterface(iid, reinterpret_cast<void**>(&out)) == kcomSuccess && out;
}

// A missing stream and a failed size query both give 0, so the minimum size tests of the callers
// refuse them too.
u64 sizeOf(IDataStream* stream) {
  u64 size = 0;
  return stream && stream->getSize(&size) == kcomSuccess ? size : 0;
}

// Sets the position on each call, so the format tests can share one stream and run in any order.
bool readAt(IDataStream* stream, u64 offset, void* out, u64 count) {
  return stream && stream->setPos(offset) == kcomSuccess && stream->read(out, count) == kcomSuccess;
}

// The big-endian words at `offset`, as many as `words` holds.
template <size_t count>
bool wordsAt(IDataStream* stream, u64 offset, u32 (&words)[count]) {
  u8 bytes[count * 4];
  if (!readAt(stream, offset, bytes, sizeof bytes)) return false;
  CByteReader reader(bytes, u64(sizeof bytes));
  for (u32& word : words) word = reader.readBE32();
  return reader.ok();
}

// The major brand of an 'ftyp' atom repeated as its first compatible
// brand, with the word at offset 24 (0 when the stream ends before it).
bool repeatedBrand(IDataStream* stream, u32* brand, u32* word24) {
  // The five words cover bytes 0 to 19: atom size, type, major brand, minor version and first
  // compatible brand. That is why the callers ask for 20 bytes first.
  u32 words[5];
  if (!wordsAt(stream, 0, words) || words[1] != fourCC("ftyp") || words[2] != words[4]) return false;
  *brand = words[2];
  // When the 'ftyp' atom is 20 bytes long, offset 24 holds the type of the atom behind it, which
  // is3GP compares with 'mdat'.
  u32 next[1] = {0};
  *word24 = sizeOf(stream) >= 28 && wordsAt(stream, 24, next) ? next[0] : 0;
  return true;
}

// The second atom type a QuickTime movie may have behind its first.
bool fitsFirstAtom(u32 first, u32 second) {
  switch (first) {
    case fourCC("free"):
      return second == fourCC("free");
    case fourCC("ftyp"):
    case fourCC("mdat"):
      return second == fourCC("moov");
    case fourCC("moov"):
      return second == fourCC("free") || second == fourCC("mdat");
    case fourCC("pnot"):
      return second == fourCC("PICT");
    case fourCC("skip"):
    case fourCC("wide"):
      return second == fourCC("mdat");
    default:
      return false;
  }
}

// A DIF block's first two bytes: a section type and reserved bit of 1 to
// 9 in the high nibble, and 7 (sequence 0, first channel). The low nibble
// holds arbitrary bits, which encoders set as they like (FFmpeg writes 6 in
// its VAUX blocks, cameras mostly 15).
bool isDIFBlock(const u8* block) {
  const u8 high = block[0] >> 4;
  return block[1] == 7 && high >= 1 && high <= 9;
}

// `count` bits, most significant first, from `bytes` at `*bit`.
u32 takeBits(const u8* bytes, u64 size, u64* bit, unsigned count, bool* ok) {
  u32 value = 0;
  for (unsigned i = 0; i < count; ++i, ++*bit) {
    // Past the end *ok turns false and is never set back to true, so a caller can take several
    // fields and test the flag once.
    if (*bit / 8 >= size) {
      *ok = false;
      return 0;
    }
    // Bit 0 is the top bit of the first byte: 0x78 (01111000) yields 15 for its first five bits.
    value = value << 1 | (bytes[*bit / 8] >> (7 - *bit % 8) & 1);
  }
  return value;
}

int32_t signedBits(const u8* bytes, u64 size, u64* bit, unsigned count, bool* ok) {
  const u32 raw = takeBits(bytes, size, bit, count, ok);
  // Two's complement in `count` bits: five bits of 11111 are raw 31, and 31 - 32 gives -1. Testing
  // count first avoids a shift by -1.
  return count && raw >> (count - 1) ? int32_t(int64_t(raw) - (int64_t(1) << count)) : int32_t(raw);
}

// The colour of the first SetBackgroundColor tag among `tags`; false when
// none is seen before the end tag or the bytes' end.
bool backgroundOf(CByteReader tags, u8 colour[3]) {
  // The reader is passed by value, so walking through the tags does not move the caller's
  // position.
  while (tags.ok() && !tags.atEnd()) {
    const u16 header = tags.readLE16();
    // The upper ten bits are the tag code and the lower six its length, where 0x3F announces a
    // 32-bit length behind the header. 0x0243 is code 9 with 3 bytes, a complete background colour
    // tag.
    const u32 code = header >> 6;
    u64 length = header & 0x3F;
    if (length == 0x3F) length = tags.readLE32();
    if (tags.failed() || code == 0) return false;
    // A colour tag with fewer than 3 bytes is skipped like a foreign tag, and the search goes on.
    if (code == kSetBackgroundColor && length >= 3) {
      tags.copyBytes(colour, 3);
      return tags.ok();
    }
    tags.skip(length);
  }
  return false;
}

// A picture in one colour, with one reference for the caller.
int plainPreview(IPixmap** pixmap, u32 width, u32 height, u8 red, u8 green, u8 blue) {
  if (!pixmap) return 0;
  CVideoPixmap* const made = CVideoPixmap::create();
  if (!made) return uerNoError(1000);
  const int ok = made->initializeBackground(width, height, red, green, blue) &&
                 made->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(pixmap)) == kcomSuccess;
  made->ExternalRelease();
  return ok;
}

// The POSIX path of a file access, in either of its forms.
bool pathOf(IAssetAccess* access, CXString* path) {
  CInterfacePtr<IUnixFileAssetAccess> file;
  unsigned short* units = nullptr;
  // The name is copied into the string before its units are disposed of. An empty path does not
  // end the search: the 8-bit interface below is asked next.
  if (queryInto(access, IID_IUnixFileAssetAccess, file) && file->getPathname(&units) == kcomSuccess && units) {
    *path = CXString(units);
    uStringDispose(units);
    if (!path->isEmpty()) return true;
  }
  CInterfacePtr<IUnixFileAssetAccess2> file8;
  // Zeroed and offered one byte short of its size, so the last byte stays a terminator even for a
  // path that fills the rest.
  char buffer[1024] = {};
  if (!queryInto(access, IID_IUnixFileAssetAccess2, file8) || file8->getPathname(buffer, sizeof buffer - 1) != kcomSuccess)
    return false;
  *path = CXString(buffer);
  return !path->isEmpty();
}

}  // namespace

CVideoReader::CVideoReader(IDataStream* stream) : m_stream(stream) {}

// ---- Format tests

int CVideoReader::isQT(IDataStream* stream) {
  const u64 size = sizeOf(stream);
  u32 first[2], second[2];
  if (size < 8 || !wordsAt(stream, 0, first) || first[1] != fourCC("mdat")) return 0;
  const u64 a = first[0];
  // The first atom's size is where the second must start, and its header has to lie inside the
  // stream. Adding in 64 bits keeps a size near 2^32 from wrapping.
  if (a + 12 >= size || !wordsAt(stream, a, second)) return 0;
  // The 'moov' atom must end exactly with the stream: after an 'mdat' of 1000 bytes in a stream of
  // 1200, its size has to be 200. isMOV is looser and lets further data follow.
  return a + second[0] == size && second[1] == fourCC("moov");
}

int CVideoReader::isMPEGQT(IDataStream* stream) {
  u32 brand = 0, word24 = 0;
  if (sizeOf(stream) < 20 || !repeatedBrand(stream, &brand, &word24)) return 0;
  return brand == fourCC("M4A ") || brand == fourCC("M4V ") || brand == fourCC("mqt ") || brand == fourCC("mp42");
}

int CVideoReader::isMOV(IDataStream* stream) {
  const u64 size = sizeOf(stream);
  u32 first[2];
  // Brands that isMPEGQT claims are refused here, so the two tests never both accept a stream.
  // Without this, an 'M4V ' file with 'moov' right behind 'ftyp' could pass both.
  if (size < 8 || isMPEGQT(stream) || !wordsAt(stream, 0, first)) return 0;
  u64 second = first[0];
  if (first[0] == 1) {
    // A 64-bit size follows the type.
    u32 large[2];
    if (!wordsAt(stream, 8, large)) return 0;
    second = u64(large[0]) << 32 | large[1];
    // Size word, type and 64-bit size take 16 bytes, so a second atom cannot start before that.
    if (second <= 16) return 0;
  } else if (first[0] <= 4) {
    // A size of 0 means that the atom runs to the end of the file, so no second atom follows it.
    return 0;
  }
  u32 next[2];
  // `second` may be any 64-bit value from the file. Comparing it with size first keeps the
  // subtraction from wrapping, whereas second + 8 could overflow.
  if (second > size || size - second < 8 || !wordsAt(stream, second, next)) return 0;
  return next[0] > 4 && next[0] <= size - second && fitsFirstAtom(first[1], next[1]);
}

int CVideoReader::is3GP(IDataStream* stream, int flag) {
  u32 brand = 0, word24 = 0;
  if (sizeOf(stream) < 20 || !repeatedBrand(stream, &brand, &word24)) return 0;
  const bool mediaAt24 = word24 == fourCC("mdat");
  // The brand '3g2a' is divided by the word at offset 24: with 'mdat' there a file passes only
  // when flag is set, otherwise only when it is 0. The other brands pass only with flag 0.
  if (flag) return brand == fourCC("3g2a") && mediaAt24;
  return brand == fourCC("3gp4") || brand == fourCC("3gp5") || brand == fourCC("kddi") ||
         (brand == fourCC("3g2a") && !mediaAt24);
}

int CVideoReader::isDV(IDataStream* stream) {
  const u64 size = sizeOf(stream);
  // Zeroed because a short stream fills only its front. A zero block fails isDIFBlock, so a stream
  // that ends before the eighth block's second byte, at offset 561, is refused.
  u8 bytes[kHeaderRead] = {};
  if (size == 0 || !readAt(stream, 0, bytes, std::min<u64>(size, kHeaderRead))) return 0;
  for (u32 block = 0; block < 8; ++block) {
    // DIF blocks are 80 bytes long; the eight tested here start at offsets 0 to 560.
    if (!isDIFBlock(bytes + block * 80)) return 0;
  }
  return 1;
}

int CVideoReader::isSWF(IDataStream* stream) {
  u8 signature[3];
  if (sizeOf(stream) <= 3 || !readAt(stream, 0, signature, 3)) return 0;
  // Accepts plain (FWS) and compressed (CWS) files alike; getSWFInfo and
  // decompressIfCompressedFlash tell them apart later.
  return (signature[0] == 'F' || signature[0] == 'C') && signature[1] == 'W' && signature[2] == 'S';
}

int CVideoReader::isWMV(IAssetAccess* access) {
  CInterfacePtr<IDataStream> stream;
  return access && access->getDataStream(0, &stream) == kcomSuccess && isWMVStream(stream);
}

int CVideoReader::isWMVStream(IDataStream* stream) {
  u8 guid[16];
  if (!stream || sizeOf(stream) < 17 || !readAt(stream, 0, guid, sizeof guid)) return 0;
  return std::memcmp(guid, g_ASF_Header_Object_GUID, sizeof guid) == 0;
}

// ---- Movies

tResultCode CVideoReader::getQuickTimeInfo(IAssetAccess* access, IAssetStoreMgr* mgr, int isMXF, int isDV,
                                           u64 essenceOffset, const u8 essenceKey[16], CTempFileInfo* info,
                                           tTmpFileSettings* settings) {
  // The result is kcomSuccess on every path. Whether a movie was opened shows only in m_movie,
  // which is null after a failure.
  m_movie = nullptr;
  // The asset is tried as it stands first; a temporary copy is made only when the movie layer
  // refuses it.
  if (CQuickTimeMovie::newObject(access, mgr, &m_movie)) return kcomSuccess;
  m_movie = nullptr;
  int made = 0;
  if (isMXF) {
    made = info && CMXFReader::extractFile(access, mgr, isDV, essenceOffset, essenceKey, info, settings) == kcomSuccess;
  } else if (decompressIfCompressedFlash(access, mgr, &made, info) != kcomSuccess) {
    // An uncompressed file is no error for the Flash step: it succeeds and leaves made at 0, so no
    // copy is looked for below.
    made = 0;
  }
  CInterfacePtr<IAssetAccess> copy;
  // made is nonzero only if info was given: the MXF branch tests it, and the Flash branch fails on
  // a null info. The dereference relies on that.
  if (made && info->getTempFileAssetAccess(&copy) && !CQuickTimeMovie::newObject(copy, mgr, &m_movie)) {
    m_movie = nullptr;
  }
  return kcomSuccess;
}

int CVideoReader::getQuickTimePreview(IPixmap** pixmap, unsigned seconds) {
  if (!pixmap || !hasMovie()) return 0;
  return CQuickTimeUtils::getPixmap(m_movie, seconds, pixmap);
}

// ---- Flash

int CVideoReader::getSWFInfo(double* duration, double* frameRate, u32* width, u32* height) {
  const u64 size = sizeOf(m_stream);
  std::vector<u8> first(std::min<u64>(size, kHeaderRead));
  // More than 26 bytes are required, so the body can start at offset 8 of what was read. A missing
  // stream has size 0 and fails here as well.
  if (size <= kSWFHeader || !readAt(m_stream, 0, first.data(), first.size())) return 0;
  CByteReader file(first.data(), u64(first.size()));
  const u8 kind = file.readU8();
  if ((kind != 'F' && kind != 'C') || !file.startsWith("WS", 2)) return 0;
  // The header's fields from offset 8, inflated for a CWS file.
  std::vector<u8> body(first.begin() + 8, first.end());
  if (kind == 'C') {
    const CInterfacePtr<ICodec> codec = CVideoReader::newZlibCodec();
    if (!codec) return 0;
    std::vector<u8> inflated(kHeaderRead);
    unsigned consumed = unsigned(body.size()), produced = unsigned(inflated.size());
    // The result is not consulted: for a file longer than 1024 bytes the compressed data is cut
    // off in the middle. What counts is how many bytes came out, tested next.
    codec->decode(body.data(), &consumed, inflated.data(), &produced);
    // Enough for the largest rectangle accepted below: 5 + 4 x 30 = 125 bits take 16 bytes, and
    // the rate and frame count add 4.
    if (produced < kSWFHeader) return 0;
    inflated.resize(produced);
    body.swap(inflated);
  }
  bool ok = true;
  u64 bit = 0;
  const unsigned bits = takeBits(body.data(), body.size(), &bit, 5, &ok);
  // The first five bits give the width of each edge field. The limit of 30 refuses only 31, and a
  // width of 0 would hold no edges at all.
  if (bits == 0 || bits > kMaxRectangleBits) return 0;
  int32_t edges[4];  // Xmin, Xmax, Ymin, Ymax
  for (int32_t& edge : edges) edge = signedBits(body.data(), body.size(), &bit, bits, &ok);
  // ok gathers failures of all the bit reads above. Empty or reversed rectangles are refused too,
  // so the subtractions for width and height stay positive.
  if (!ok || edges[0] >= edges[1] || edges[2] >= edges[3]) return 0;
  CByteReader rest(body.data(), u64(body.size()));
  // The rectangle is padded to a whole byte: with 15-bit edges it has 5 + 60 = 65 bits, and the
  // next field starts at byte 9.
  rest.skip((bit + 7) / 8);
  const u8 fraction = rest.readU8();
  const u8 whole = rest.readU8();
  const u16 frames = rest.readLE16();
  if (rest.failed()) return 0;
  // The rate is 8.8 fixed point with the fraction first: bytes 0x80 and 0x0C mean 12.5 frames per
  // second. At that rate 250 frames last 20 seconds.
  const double rate = whole + fraction / 256.0;
  if (frameRate) *frameRate = rate;
  if (duration) *duration = rate > 0 ? frames / rate : 0;
  // Edges are in twentieths of a pixel: 0 to 11000 is a width of 550. A remainder is cut off.
  if (width) *width = u32((int64_t(edges[1]) - edges[0]) / 20);
  if (height) *height = u32((int64_t(edges[3]) - edges[2]) / 20);
  u8 colour[3] = {255, 255, 255};
  // `rest` now stands at the first tag. Only the bytes read or inflated above are searched, so
  // white stays when the colour tag lies beyond them.
  backgroundOf(rest, colour);
  m_red = colour[0];
  m_green = colour[1];
  m_blue = colour[2];
  return 1;
}

int CVideoReader::getSWFPreview(IPixmap** pixmap, u32 width, u32 height) {
  // Uses the colour that getSWFInfo stored, so that call has to come first for the file's own
  // background to show.
  return m_stream && plainPreview(pixmap, width, height, m_red, m_green, m_blue);
}

int CVideoReader::inflateFlash(IDataStream* source, IDataStream* out, u32* hash, u64* length) {
  const u64 size = sizeOf(source);
  u8 header[8];
  // The eight header bytes go out unchanged to hold their place; they are overwritten once the
  // inflated length is known. They are not part of the hash, but *length counts them.
  if (size < 9 || !readAt(source, 0, header, sizeof header) || out->write(header, sizeof header) != kcomSuccess)
    return 0;
  // The length field of the header counts the whole uncompressed file, header included, as `total`
  // does. Data that inflates beyond it, or beyond kMaxInflatedFlash, makes the call fail.
  const u64 limit = std::min<u64>(CByteReader(header + 4, 4).readLE32(), kMaxInflatedFlash);
  const CInterfacePtr<ICodec> codec = CVideoReader::newZlibCodec();
  CInterfacePtr<ICodec2> state;
  // Both pointers refer to the same codec: one feeds it, the other tells when its stream has
  // ended.
  if (!codec || !queryInto(codec, IID_ICodec2, state)) return 0;
  std::vector<u8> input(kFlashInput), output(kFlashOutput);
  // The reads in the loop set no position: they continue at byte 8, where the header read left the
  // source.
  u64 unread = size - sizeof header, total = sizeof header;
  u32 held = 0;  // input bytes at the buffer's front not consumed yet
  for (;;) {
    // Tops the buffer up behind the bytes still held. If 96 remain, at most 4000 are read.
    const u32 fresh = u32(std::min<u64>(unread, kFlashInput - held));
    if (fresh && source->read(input.data() + held, fresh) != kcomSuccess) return 0;
    held += fresh;
    unread -= fresh;
    // Both counts go in as the room available and come back as the amounts used.
    unsigned consumed = held, produced = kFlashOutput;
    if (codec->decodePart(input.data(), &consumed, output.data(), &produced, 0) != kcomSuccess) return 0;
    total += produced;
    // Tested before the write, so the output never grows past the limit.
    if (total > limit) return 0;
    if (produced && (out->write(output.data(), produced) != kcomSuccess ||
                     !CTmpFileHandling::hash(output.data(), produced, hash))) {
      return 0;
    }
    // Moves the unconsumed tail to the front for the next round. The ranges may overlap, hence
    // memmove.
    std::memmove(input.data(), input.data() + consumed, held - consumed);
    held -= consumed;
    int finished = 0;
    if (state->hasDecodeFinished(&finished) != kcomSuccess) return 0;
    // The codec decides when the data ends, not the input: bytes behind the compressed stream are
    // ignored.
    if (finished) break;
    // The input ended before the compressed stream did.
    if (consumed == 0 && produced == 0 && fresh == 0) return 0;
  }
  // The copy is an uncompressed file of its own length.
  u8 fixed[8] = {'F', header[1], header[2], header[3], u8(total), u8(total >> 8), u8(total >> 16), u8(total >> 24)};
  // Goes back to replace the header. The signature becomes FWS and the length is stored lowest
  // byte first: 70000 (0x11170) is written as 70 11 01 00.
  if (total > 0xFFFFFFFEu || out->setPos(0) != kcomSuccess || out->write(fixed, sizeof fixed) != kcomSuccess ||
      out->flush() != kcomSuccess) {
    return 0;
  }
  *length += total;
  return 1;
}

tResultCode CVideoReader::decompressIfCompressedFlash(IAssetAccess* access, IAssetStoreMgr* mgr, int* decompressed,
                                                      CTempFileInfo* info) {
  if (!access || !info) return kcomFailure;
  // Cleared early, so that kcomSuccess with 0 means that the asset was not compressed Flash and
  // needs no copy. It becomes 1 only after the copy is complete.
  if (decompressed) *decompressed = 0;
  CInterfacePtr<IDataStream> stream;
  if (access->getDataStream(0, &stream) != kcomSuccess || !stream) return kcomFailure;
  u64 size = 0;
  if (stream->getSize(&size) != kcomSuccess) return kcomFailure;
  u8 signature[3];
  // The same minimum as in inflateFlash: a header of 8 bytes and at least one byte of data.
  if (size < 9) return kcomSuccess;
  if (!readAt(stream, 0, signature, sizeof signature)) return kcomFailure;
  if (std::memcmp(signature, "CWS", 3) != 0) return kcomSuccess;
  const auto writer = [access](IDataStream* out, u32* hash, u64* length) {
    CInterfacePtr<IDataStream> source;
    return access->getDataStream(0, &source) == kcomSuccess && source && inflateFlash(source, out, hash, length);
  };
  if (!CTmpFileHandling::extract(mgr, access, "swf", nullptr, info, writer)) return kcomFailure;
  if (decompressed) *decompressed = 1;
  return kcomSuccess;
}

// ---- Placeholders and files

int CVideoReader::getEmptyPreview(IPixmap** pixmap, u32 width, u32 height) {
  return plainPreview(pixmap, width, height, 0, 0, 0);
}

tResultCode CVideoReader::getAssetAsFile(IAssetAccess* access, IAssetStoreMgr* mgr, osFileSpec* fileSpec,
                                         CXString* path, IAssetAccess** fileAccess) {
  if (!access) return kcomFailure;
  CInterfacePtr<IAssetAccess> file;
  CInterfacePtr<IMultiTypeAsset> multiType;
  CInterfacePtr<INativeFileAssetAccess> native;
  if (queryInto(access, IID_IMultiTypeAsset, multiType)) {
    // Once an asset offers this interface, failing to get its original ends the call; the other
    // forms are not tried.
    if (multiType->getOriginalAsset(&file) != kcomSuccess || !file) return kcomFailure;
  } else if (queryInto(access, IID_INativeFileAssetAccess, native)) {
    if (native->getFileAssetAccess(&file) != kcomSuccess || !file) return kcomFailure;
  } else {
    file = access;
  }
  CXString found;
  // A temporary copy is made only when the asset has no POSIX path of its own.
  if (!pathOf(file, &found)) {
    CInterfacePtr<IAssetAccess> copy;
    if (!mgr || mgr->createTempAssetAccessCopy(file, IID_IUnixFileAssetAccess, &copy) != kcomSuccess || !copy)
      return kcomFailure;
    CInterfacePtr<IAssetAccess> wrapper;
    if (!pathOf(copy, &found) || CFileAccessWrapper::createFileAccessWrapper(copy, 1, &wrapper) != kcomSuccess) {
      // The copy already exists at this point, so it is deleted before giving up; otherwise it
      // would be left behind.
      copy->deleteAsset();
      return kcomFailure;
    }
    file = wrapper;
  }
  // The outputs are optional and are written only after every step that can fail.
  if (fileSpec) *fileSpec = osFileSpec(found);
  if (path) *path = found;
  // Hands the reference to the caller and empties `file`, so it has to come last.
  if (fileAccess) *fileAccess = file.detach();
  return kcomSuccess;
}

CInterfacePtr<ICodec> CVideoReader::newZlibCodec() {
  CInterfacePtr<ICodec> codec;
  COrvanCOM* const framework = comGetFramework();
  // The raw option is turned off because the body of a CWS file is a zlib stream with its own
  // header, not bare deflate data.
  const int zlibFormat = 0;
  if (!framework ||
      framework->CoCreateInstance(CLSID_ZLibCodec, IID_ICodec, reinterpret_cast<void**>(&codec)) != kcomSuccess ||
      !codec || codec->setOption(kcodecOptionRaw, &zlibFormat, sizeof zlibFormat) != kcomSuccess) {
    // A codec that was created but refused the option is dropped too, so callers need only test
    // for null.
    codec = nullptr;
  }
  return codec;
}
