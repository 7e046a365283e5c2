// The stream container and its filter chain step (see PDFStream.h).

#include "PDFStream.h"

#include <algorithm>
#include <cstring>

#include "CByteReader.h"
#include "DecodeParams.h"
#include "PDFFilters.h"
#include "PDFImage.h"
#include "PDFJPX.h"
#include "ommMemory.h"

namespace {

// The next unsigned decimal number after white space; fails the reader
// when there is none or it does not fit 32 bits.
u32 readNumber(CByteReader* reader) {
  while (!reader->atEnd() && pdfIsWhiteSpace(*reader->current())) reader->skip(1);
  u64 value = 0;
  int digits = 0;
  while (!reader->atEnd() && *reader->current() >= '0' && *reader->current() <= '9') {
    value = value * 10 + (reader->readU8() - '0');
    // Stopping at the first value past 32 bits keeps the u64 from ever wrapping, however long the
    // run of digits is.
    if (value > 0xFFFFFFFFu) break;
    ++digits;
  }
  if (digits == 0 || value > 0xFFFFFFFFu) reader->fail();
  return u32(value);
}

// The handle that a filter decodes into: the stream's own, emptied.
class CTemporaryHandle {
 public:
  // Owns one handle and frees it on every return path of applyFilter; copying is deleted because
  // two owners would free it twice.
  CTemporaryHandle() = default;
  CTemporaryHandle(const CTemporaryHandle&) = delete;
  CTemporaryHandle& operator=(const CTemporaryHandle&) = delete;
  ~CTemporaryHandle() {
    if (m_handle) ommDisposeHdl(m_handle);
  }
  // A copy of `source`'s bytes; false when memory runs out.
  bool copy(unsigned char** source) {
    const u32 size = ommGetHdlSize(source);
    if (!ommNewHdl(size, 2, &m_handle)) return false;
    if (size) std::memcpy(*m_handle, *source, size);
    return true;
  }
  const u8* bytes() const { return *m_handle; }
  u32 size() const { return ommGetHdlSize(m_handle); }

 private:
  unsigned char** m_handle = nullptr;
};

// Sets the record's size and colour kind from decoded image data: 1, 3 or
// 4 components; any other count fails.
bool takeImageLayout(CPDFImage* image, u32 width, u32 height, u32 components) {
  // The kind is settled before any field is written, so an unsupported component count leaves the
  // record as it was.
  u32 kind = 0;
  if (components == 1) kind = kPDFColorGray;
  if (components == 3) kind = kPDFColorRGB;
  if (components == 4) kind = kPDFColorCMYK;
  if (kind == 0) return false;
  image->m_width = width;
  image->m_height = height;
  image->m_colorKind = kind;
  return true;
}

void invert(unsigned char** handle) {
  u8* bytes = *handle;
  const u32 size = ommGetHdlSize(handle);
  for (u32 i = 0; i < size; ++i) bytes[i] = u8(~bytes[i]);
}

int applyCCITT(const CTemporaryHandle& source, const CPDFImage& image, const CDecodeParamsCCITTFax& params,
               unsigned char** out) {
  // A positive K (mixed one- and two-dimensional coding) is refused, a negative K selects Group 4
  // and 0 selects Group 3. Negative sizes must be refused before the casts below, which would turn
  // them into huge unsigned ones.
  if (params.m_k > 0 || params.m_columns < 0 || params.m_rows < 0) return 0;
  // The larger of the record's and the parameters' size counts: a width of 800 with Columns 1728
  // decodes 1728 columns.
  const u32 columns = std::max(image.m_width, u32(params.m_columns));
  const u32 rows = std::max(image.m_height, u32(params.m_rows));
  auto decode = params.m_k < 0 ? decodeCCITTGroup4 : decodeCCITTGroup3;
  return decode(source.bytes(), source.size(), columns, rows, params.m_blackIs1, out);
}

int applyDCT(const CTemporaryHandle& source, CPDFImage* image, unsigned char** out) {
  u32 width = 0, height = 0, components = 0;
  if (!decodeDCT(source.bytes(), source.size(), out, &width, &height, &components)) return 0;
  // Inverted CMYK, as the JPEG decoder hands it on as ink, and grey that
  // stands for another space.
  if ((components == 4 && image->m_colorKind == kPDFColorCMYK) ||
      (components == 1 && image->m_colorKind != kPDFColorGray)) {
    // The test above needs the colour kind the record had before decoding, so the inversion has to
    // come before takeImageLayout overwrites that kind.
    invert(out);
  }
  return takeImageLayout(image, width, height, components);
}

int applyJPX(const CTemporaryHandle& source, CPDFImage* image, unsigned char** out) {
  u32 width = 0, height = 0, components = 0;
  return decodeJPX(source.bytes(), source.size(), out, &width, &height, &components) &&
         takeImageLayout(image, width, height, components);
}

// The decoder's call is the argument `decoded`, so it has finished and filled `out` before the
// parameters are applied to the same handle; a failed decode skips that step.
int applyFlateLZW(int decoded, const CDecodeParamsFlateLZW& params, unsigned char** out) {
  return decoded && applyParamsFlateLZW(params, out);
}

bool isFilter(const CPDFText& name, const char* full, const char* abbreviated) {
  return name.equals(full) || (abbreviated && name.equals(abbreviated));
}

}  // namespace

CPDFStream::~CPDFStream() { disposeData(); }

void CPDFStream::disposeData() {
  // Frees the handle without looking at the lock count, so pointers from getDataPtr are dead
  // afterwards. newStream checks the lock before it comes here; the destructor does not.
  if (m_data) ommDisposeHdl(m_data);
  m_data = nullptr;
  m_lockCount = 0;
  forgetObjectOffsets();
  m_filters.clear();
  for (CDecodeParams* params : m_decodeParams) delete params;
  m_decodeParams.clear();
}

int CPDFStream::newStream(u32 size) {
  // The lock is checked before anything is discarded, so a refused call changes nothing. When the
  // allocation fails instead, the old data and fields are already gone.
  if (isLocked()) return 0;
  disposeData();
  m_type.setLength(0);
  m_savedLock = 0;
  m_objectID = 0;
  m_objectCount = 1;
  m_firstOffset = 0;
  m_widths.removeAll();
  m_index.removeAll();
  return ommNewHdl(size, 2, &m_data);
}

u32 CPDFStream::getSize() const { return m_data ? ommGetHdlSize(m_data) : 0; }

unsigned char* CPDFStream::getDataPtr() {
  if (!m_data) return nullptr;
  // Only the outermost call saves the handle's earlier lock state; a nested one would save the
  // lock set here, and releaseDataPtr could then never restore the original state.
  if (m_lockCount++ == 0) m_savedLock = u8(ommSetHdlLock(m_data, 1));
  return *m_data;
}

void CPDFStream::releaseDataPtr() {
  // A release without a matching getDataPtr is ignored, which keeps the unsigned count from
  // wrapping.
  if (!m_data || m_lockCount == 0) return;
  if (--m_lockCount == 0) ommSetHdlLock(m_data, m_savedLock);
}

int CPDFStream::ensureData() { return m_data || ommNewHdl(0, 2, &m_data); }

int CPDFStream::appendPtr(const void* bytes, u32 count) {
  if (isLocked() || !ensureData()) return 0;
  const u32 size = ommGetHdlSize(m_data);
  // Comparing with the room that is left, not with size + count, avoids a u32 overflow. The data
  // pointer is fetched again after the resize, since the block may have moved.
  if (count > kommMaxHandleSize - size || !ommResizeHdl(m_data, size + count)) return 0;
  forgetObjectOffsets();
  if (count) std::memcpy(*m_data + size, bytes, count);
  return 1;
}

int CPDFStream::appendHdl(unsigned char** handle) {
  if (!handle) return 0;
  // The source stays locked while appendPtr allocates, so that its bytes cannot move under the
  // pointer passed on.
  CommHdlLock lock(handle);
  return appendPtr(*handle, ommGetHdlSize(handle));
}

int CPDFStream::applyFilter(const CPDFText& name, CPDFImage* image, const CDecodeParams* params) {
  if (!m_data || isLocked()) return 0;
  forgetObjectOffsets();
  CDecodeParams defaults;
  const CDecodeParams& p = params ? *params : defaults;
  // The decoders write into m_data, so they read from a private copy of the encoded bytes. The
  // copy is not put back when a decoder fails: after a 0, do not count on the former data. Each
  // call does one step; a chain of filters needs one call per filter, in order.
  CTemporaryHandle source;
  if (!source.copy(m_data)) return 0;
  const u8* bytes = source.bytes();
  const u32 size = source.size();
  if (isFilter(name, "ASCII85Decode", "A85")) return decodeASCII85(bytes, size, m_data);
  if (isFilter(name, "ASCIIHexDecode", "AHx")) return decodeASCIIHex(bytes, size, m_data);
  if (isFilter(name, "LZWDecode", "LZW")) {
    return applyFlateLZW(decodeLZW(bytes, size, p.m_flateLZW.m_earlyChange == 1, m_data), p.m_flateLZW, m_data);
  }
  if (isFilter(name, "FlateDecode", "Fl")) {
    return applyFlateLZW(decodeFlate(bytes, size, m_data), p.m_flateLZW, m_data);
  }
  if (isFilter(name, "RunLengthDecode", "RL")) return decodeRunLength(bytes, size, m_data);
  if (isFilter(name, "CCITTFaxDecode", "CCF")) return image && applyCCITT(source, *image, p.m_ccittFax, m_data);
  if (isFilter(name, "DCTDecode", "DCT")) return image && applyDCT(source, image, m_data);
  if (isFilter(name, "JPXDecode", nullptr)) return image && applyJPX(source, image, m_data);
  // The document's own decryption has happened before the chain.
  if (isFilter(name, "Crypt", nullptr)) return p.m_crypt.equals("Identity");
  return 0;
}

void CPDFStream::setStreamType(const CPDFText& type) { m_type = type; }

int CPDFStream::copyDataFrom(const CPDFStream& source, u32 offset, u32 end) {
  if (isLocked() || source.isLocked()) return 0;
  // With a source of 100 bytes, offset 40 and end 200 stop at 100 and copy 60 bytes; offset 100
  // gives empty data and offset 101 fails.
  const u32 stop = std::min(end, source.getSize());
  if (offset > stop) return 0;
  unsigned char** copy = nullptr;
  // The copy is complete before the old handle is freed, so a failed allocation keeps the old data
  // and a stream may take a part of itself. Type, object ID and object layout are not copied.
  if (!ommNewHdl(stop - offset, 2, &copy)) return 0;
  if (stop > offset) std::memcpy(*copy, *source.m_data + offset, stop - offset);
  if (m_data) ommDisposeHdl(m_data);
  m_data = copy;
  forgetObjectOffsets();
  return 1;
}

int CPDFStream::resizeStream(u32 size) {
  // A stream that already has the wanted size succeeds even while locked, since nothing moves.
  if (m_data && ommGetHdlSize(m_data) == size) return 1;
  if (isLocked() || !ensureData()) return 0;
  forgetObjectOffsets();
  return ommResizeHdl(m_data, size);
}

int CPDFStream::countObjects(u32* count) const {
  *count = m_objectCount;
  return 1;
}

void CPDFStream::setObjStmInfo(u32 count, u32 first) {
  m_objectCount = count;
  m_firstOffset = first;
  forgetObjectOffsets();
}

void CPDFStream::forgetObjectOffsets() const {
  m_objectOffsets.clear();
  m_objectOffsetsRead = false;
}

// The pairs of object number and offset lie in the first First bytes;
// reading stops at the first pair that cannot be read, so the objects
// before it stay reachable.
void CPDFStream::readObjectOffsets() const {
  // Set before parsing, so a damaged header is read once and not again for each object asked for.
  // The caller has made sure that there is data.
  m_objectOffsetsRead = true;
  const u64 size = ommGetHdlSize(m_data);
  if (m_firstOffset > size) return;
  CByteReader header(*m_data, u64(m_firstOffset));
  // A pair such as "1 0 " takes at least four bytes, the last one perhaps without its final space.
  // A First of 10 therefore reserves at most 3 entries, and a false object count cannot demand a
  // huge allocation.
  m_objectOffsets.reserve(std::min<u64>(m_objectCount, m_firstOffset / 4 + 1));
  for (u32 i = 0; i < m_objectCount; ++i) {
    // The object number is read only to get past it; objects are found by their position in the
    // header.
    readNumber(&header);
    const u32 offset = readNumber(&header);
    if (header.failed()) return;
    m_objectOffsets.push_back(offset);
  }
}

int CPDFStream::getIndObjDataPtr(u32 index, const u8** bytes, u32* length) const {
  if (!bytes || !length || !m_type.equals("ObjStm") || index >= m_objectCount || !m_data) return 0;
  if (!m_objectOffsetsRead) readObjectOffsets();
  const u64 size = ommGetHdlSize(m_data);
  if (index >= m_objectOffsets.size()) return 0;
  const u32 offset = m_objectOffsets[index];
  // Added in 64 bits, as First and the offset may each be close to 2^32.
  const u64 start = u64(m_firstOffset) + offset;
  if (start >= size) return 0;
  u64 end = size;
  if (index + 1 < m_objectCount) {
    // The next object's offset marks this one's end. When that pair could not be read, this object
    // fails too, although its own offset is known.
    if (index + 1 >= m_objectOffsets.size()) return 0;
    const u32 next = m_objectOffsets[index + 1];
    // Offsets must rise strictly. With First 12, offsets 0 and 30 and 100 bytes of data, object 0
    // is bytes 12 to 41 (length 30) and object 1 runs from 42 to the end (length 58).
    if (next <= offset || u64(m_firstOffset) + next > size) return 0;
    end = u64(m_firstOffset) + next;
  }
  *bytes = *m_data + start;
  *length = u32(end - start);
  // The pointer leads straight into the unlocked handle: it holds only until the data is changed,
  // moved or freed.
  return 1;
}
