// CXString (CXString.h): storage, byte input and output, comparison,
// searching, case and tokens. The text lives in an ICU UnicodeString, whose
// "bogus" state is the string's invalid state; the multibyte buffer is an
// ommNewPtr block rebuilt on each request.
//
// ICU counts in signed 32 bits and pins positions to the text, so unsigned
// positions and counts from callers are pinned to INT32_MAX before they are
// handed over (a cast would turn large values negative).

#include "CXString.h"

#include <unicode/normalizer2.h>

#include <climits>
#include <cstring>

#include "CStdVector.h"
#include "CXStringEncodings.h"
#include "CXStringUTF8.h"
#include "ommMemory.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "uisString.h"

namespace {

constexpr int kErrMemory = 1000;
constexpr int kErrICU = 2;
constexpr char16_t kCR = u'\r';
constexpr char16_t kLF = u'\n';

const char16_t* uchars(const unsigned short* units) { return icu::ConstChar16Ptr(units); }
const unsigned short* unitsOf(const char16_t* uchars) { return reinterpret_cast<const unsigned short*>(uchars); }

int32_t pinned(u32 value) { return value > u32(INT32_MAX) ? INT32_MAX : int32_t(value); }

// A lone LF becomes CR and the LF of CR LF goes; the units' new count.
int32_t foldLineEnds(char16_t* units, int32_t length) {
  // Works in place, as out never overtakes in. For a CR LF b LF c the result is a CR b CR c, so 6
  // units become 5. Clearing afterCR at an LF makes CR LF LF two line ends, not one.
  int32_t out = 0;
  bool afterCR = false;
  for (int32_t in = 0; in < length; ++in) {
    const char16_t unit = units[in];
    if (unit == kLF) {
      if (!afterCR) units[out++] = kCR;
      afterCR = false;
    } else {
      units[out++] = unit;
      afterCR = unit == kCR;
    }
  }
  return out;
}

// Decodes UTF-8 into `text`; with `lineEnds` set, normalises them while the
// units are still in hand. The decoder notes an LF as it writes it, so text
// without one is not searched again.
void decodeUTF8Into(icu::UnicodeString* text, const char* bytes, u32 length, bool lineEnds) {
  text->remove();  // also leaves the invalid state, which getBuffer refuses
  // One unit per byte is enough, because no UTF-8 sequence decodes to more units than it has
  // bytes.
  char16_t* buffer = length <= u32(INT32_MAX) ? text->getBuffer(int32_t(length)) : nullptr;
  if (!buffer) {
    uerNoError(kErrMemory);
    return;
  }
  bool lineFeed = false;
  const int32_t produced = int32_t(utf8Decode(reinterpret_cast<const unsigned char*>(bytes), length,
                                              reinterpret_cast<unsigned short*>(buffer), &lineFeed));
  // ICU treats the text as empty until releaseBuffer sets the final length, so the folding has to
  // happen before it.
  text->releaseBuffer(lineEnds && lineFeed ? foldLineEnds(buffer, produced) : produced);
}

int sign(int value) { return (value > 0) - (value < 0); }

int compareTexts(const icu::UnicodeString& a, const icu::UnicodeString& b, tStringComparisonMode mode) {
  return sign(mode == kStringCompareIgnoreCase ? a.caseCompare(b, U_FOLD_CASE_DEFAULT) : a.compare(b));
}

// NFD of `text` into *out; records error 2 when ICU fails.
bool toNFD(const icu::UnicodeString& text, icu::UnicodeString* out) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  if (U_SUCCESS(status)) nfd->normalize(text, *out, status);
  if (U_FAILURE(status)) return uerNoError(kErrICU);
  return true;
}

const unsigned short kEmptyUnits[1] = {0};

}  // namespace

// ---- Construction and assignment

CXString::CXString() = default;

// Copies the text but not charBuf_: each string disposes its own block in the destructor, so
// sharing one would free it twice.
CXString::CXString(const CXString& other) : text_(other.text_) {}

CXString& CXString::operator=(const CXString& other) {
  text_ = other.text_;
  return *this;
}

CXString::~CXString() { ommDisposePtr(charBuf_); }

CXString::CXString(const char* utf8) { setChars(utf8); }

CXString& CXString::operator=(const char* utf8) {
  // A null pointer leaves the text as it was, unlike the assignment from units below, which
  // empties it.
  if (utf8) setChars(utf8);
  return *this;
}

CXString::CXString(const unsigned short* units) { *this = units; }

CXString& CXString::operator=(const unsigned short* units) {
  if (units) {
    text_.setTo(uchars(units), pinned(uStringLength(units)));
  } else {
    text_.remove();
  }
  return *this;
}

CXString::CXString(const uisString255* counted) { setIsoString(counted); }

CXString& CXString::operator=(const uisString255* counted) {
  setIsoString(counted);
  return *this;
}

int CXString::setIsoString(const uisString255* counted) {
  // remove also leaves the invalid state, in which ICU ignores an append; a null counted string
  // then gives an empty text.
  text_.remove();
  append(counted);
  return 1;
}

CXString::CXString(const unsigned char* pascal) {
  if (pascal) setChars(reinterpret_cast<const char*>(pascal + 1), pascal[0], nullptr);
}

CXString::CXString(char byte) { setChars(&byte, 1, nullptr); }

CXString& CXString::operator=(char byte) {
  setChars(&byte, 1, nullptr);
  return *this;
}

// ---- Setting and appending

void CXString::setChars(const char* bytes, u32 length, const char* encodingName) {
  // Handled before the encoding is looked at: no bytes give an empty, valid text even under an
  // unknown encoding name.
  if (!bytes || length == 0) {
    text_.remove();
    return;
  }
  if (cxsIsUTF8Name(encodingName)) {
    decodeUTF8Into(&text_, bytes, length, true);
    return;
  }
  cxsConverter converter = cxsOpenConverter(encodingName, false);
  // Preset to a failure, so a missing converter and an over-long input end in the same error
  // branch as a failed conversion.
  UErrorCode status = U_ILLEGAL_ARGUMENT_ERROR;
  if (converter && length <= u32(INT32_MAX)) {
    status = U_ZERO_ERROR;
    text_ = icu::UnicodeString(bytes, int32_t(length), converter.get(), status);
  }
  if (U_FAILURE(status)) {
    text_.setToBogus();
    uerNoError(kErrICU);
    return;
  }
  normaliseLineEnds();
}

void CXString::setChars(const char* utf8) { setChars(utf8, utf8 ? u32(std::strlen(utf8)) : 0, nullptr); }

void CXString::setChars(const char* bytes, u32 length, tMultiByteEncoding encoding) {
  // An encoding without a name changes nothing, not even the old text.
  if (const char* name = cxsEncodingName(encoding)) setChars(bytes, length, name);
}

int CXString::setFromUTF8(const char* utf8) {
  setChars(utf8);
  return 1;
}

// Keeps line feeds, where setChars would turn them into CR.
void CXString::decodeUTF8(const char* bytes, u32 length) { decodeUTF8Into(&text_, bytes, length, false); }

void CXString::normaliseLineEnds() {
  if (text_.indexOf(kLF) < 0) return;
  // Read before getBuffer, because the length is 0 while the buffer is open.
  const int32_t length = text_.length();
  char16_t* units = text_.getBuffer(length);
  if (!units) {
    uerNoError(kErrMemory);
    return;
  }
  text_.releaseBuffer(foldLineEnds(units, length));
}

CXString& CXString::append(const unsigned short* units, u32 count, int compose) {
  if (!units || count == 0) return *this;
  if (!compose) {
    text_.append(uchars(units), 0, pinned(count));  // ICU copies first when the units are its own
    return *this;
  }
  // A copy of the units, which may point into text_ itself and would move while it grows.
  const icu::UnicodeString second(uchars(units), pinned(count));
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  // Composes across the seam as well: e in text_ followed by a combining acute accent becomes the
  // single unit U+00E9.
  if (U_SUCCESS(status)) nfc->append(text_, second, status);
  if (U_FAILURE(status)) {
    uerNoError(kErrICU);
    // The text is still added, just uncomposed, so a failure records error 2 but loses nothing.
    text_.append(second);
    return *this;
  }
  normaliseLineEnds();
  return *this;
}

void CXString::setUChars(const unsigned short* units, u32 count, int compose) {
  // Units of this string's own ICU copies before it replaces them.
  if (!compose) {
    text_.setTo(uchars(units), units ? pinned(count) : 0);
    return;
  }
  // The units may be this string's own, which emptying would overwrite.
  const icu::UnicodeString copy(uchars(units), units ? pinned(count) : 0);
  text_.remove();
  append(unitsOf(copy.getBuffer()), u32(copy.length()), compose);
}

CXString CXString::append(const CXString& other) {
  text_.append(other.text_);
  return *this;
}

CXString CXString::operator+=(const CXString& other) { return append(other); }

CXString& CXString::append(const uisString255* counted) {
  if (counted) append(counted->units, counted->count);
  return *this;
}

CXString CXString::operator+(const CXString& other) const {
  CXString result(*this);
  result.text_.append(other.text_);
  return result;
}

CXString CXString::operator+(const char* utf8) const { return *this + CXString(utf8); }

// ---- Reading the text

unsigned short CXString::charAt(u32 index) const { return index < length() ? text_.charAt(int32_t(index)) : 0xFFFF; }

const unsigned short* CXString::getUCharPtrReadOnly(u32* count) const {
  // Null for an invalid text, with *count 0. The units aren't necessarily followed by a NUL, and
  // the pointer holds until the text is next changed.
  const char16_t* units = text_.getBuffer();
  if (count) *count = units ? length() : 0;
  return unitsOf(units);
}

const unsigned short* CXString::getUCharPtrReadOnlyTerminated() const {
  // Adding the NUL may move the text to a new buffer, so pointers taken earlier may no longer be
  // good after this.
  const char16_t* units = text_.getTerminatedBuffer();
  return units ? unitsOf(units) : kEmptyUnits;
}

int CXString::getUCharPtrReadWrite(unsigned short** buffer, u32 capacity) {
  *buffer =
      capacity <= u32(INT32_MAX) ? reinterpret_cast<unsigned short*>(text_.getBuffer(int32_t(capacity))) : nullptr;
  // On success the text stays open for writing: it reads as empty and refuses changes until
  // releaseUCharPtrReadWrite gives the new length.
  return *buffer ? 1 : 0;
}

unsigned short* CXString::getUCharPtrReadWrite(u32* length) {
  // Taken before the buffer opens, since length would then be 0; on failure *length stays
  // untouched.
  const u32 current = this->length();
  unsigned short* buffer = nullptr;
  if (getUCharPtrReadWrite(&buffer, current) && length) *length = current;
  return buffer;
}

// To ICU a length of -1 means up to the first NUL; pinning turns 0xFFFFFFFF into INT32_MAX
// instead, which ICU cuts to the buffer's capacity.
void CXString::releaseUCharPtrReadWrite(u32 newLength) { text_.releaseBuffer(pinned(newLength)); }

int CXString::getNewUString(unsigned short** out) const {
  *out = nullptr;
  const char16_t* units = text_.getTerminatedBuffer();
  return units && uStringNewCopy(unitsOf(units), out) == 0 ? 1 : 0;
}

void CXString::getIsoStr(uisString255* out, u32 byteSize) const {
  if (!out || byteSize < 4) return;
  u32 count = 0;
  const unsigned short* units = getUCharPtrReadOnly(&count);
  if (count > uisMaxUnits(byteSize)) count = uisMaxUnits(byteSize);
  if (count) std::memcpy(out->units, units, count * sizeof(u16));
  out->count = count;
}

const char* CXString::getCharBuf() const { return updateCharBuffer(1); }

std::string CXString::getUTF8String() const {
  u32 count = 0;
  const unsigned short* units = getUCharPtrReadOnly(&count);
  const u64 needed = utf8EncodedLength(units, count) + 1;
  if (needed > kommMaxPtrSize) {
    uerNoError(kErrMemory);
    return std::string();
  }
  std::string text(needed, '\0');
  text.resize(utf8Encode(units, count, text.data(), u32(needed)));
  return text;
}

const char* CXString::updateCharBuffer(int always) const {
  // With always other than 1 the call refreshes a buffer that exists but doesn't create one.
  if (always != 1 && !charBuf_) return nullptr;
  u32 count = 0;
  const unsigned short* units = getUCharPtrReadOnly(&count);
  const u64 needed = utf8EncodedLength(units, count) + 1;
  // The block grows but never shrinks: after abc (4 bytes with the NUL) a shorter text reuses it.
  // Either way an earlier getCharBuf pointer is spent, its bytes freed by growth or overwritten.
  if (needed > charBufSize_) {
    ommDisposePtr(charBuf_);
    // Cleared before the steps that can fail, so that an early return leaves no pointer to freed
    // memory for the destructor.
    charBuf_ = nullptr;
    charBufSize_ = 0;
    if (needed > kommMaxPtrSize) {
      uerNoError(kErrMemory);
      return nullptr;
    }
    void* block = nullptr;
    if (!ommNewPtr(u32(needed), &block)) return nullptr;
    charBuf_ = static_cast<char*>(block);
    charBufSize_ = u32(needed);
  }
  utf8Encode(units, count, charBuf_, charBufSize_);
  return charBuf_;
}

int CXString::getChars(char* buffer, u32 size, const char* encodingName, int decompose) const {
  if (!buffer || size == 0) return 1;
  if (!cxsIsUTF8Name(encodingName)) return getCharsConverted(buffer, size, encodingName, decompose);
  icu::UnicodeString decomposed;
  if (decompose && !toNFD(text_, &decomposed)) {
    buffer[0] = 0;
    return 0;
  }
  const icu::UnicodeString& source = decompose ? decomposed : text_;
  const char16_t* units = source.getBuffer();
  utf8Encode(unitsOf(units), units ? u32(source.length()) : 0, buffer, size);
  // The result is 1 even when the text was cut to fit, while getCharsConverted reports that as
  // error 2.
  return 1;
}

int CXString::getChars(char* buffer, u32 size, tMultiByteEncoding encoding) const {
  const char* name = cxsEncodingName(encoding);
  return name ? getChars(buffer, size, name, 0) : 0;
}

int CXString::getCharsConverted(char* buffer, u32 size, const char* encodingName, int decompose) const {
  // Terminated at once, so the early returns below leave an empty string.
  buffer[0] = 0;
  icu::UnicodeString decomposed;
  if (decompose && !toNFD(text_, &decomposed)) return 0;
  const icu::UnicodeString& source = decompose ? decomposed : text_;
  cxsConverter converter = cxsOpenConverter(encodingName, true);
  if (!converter) return uerNoError(kErrICU);

  const char16_t* in = source.getBuffer();
  if (!in) return 1;  // an invalid text converts to nothing
  const char16_t* inEnd = in + source.length();
  char* out = buffer;
  // Leave room for the NUL; the bytes that fit stay when the rest does not.
  const u32 room = size - 1 > u32(INT32_MAX) ? u32(INT32_MAX) : size - 1;
  UErrorCode status = U_ZERO_ERROR;
  // The true flag ends the input, so encodings with shift states return to their initial state.
  // ICU advances out past the bytes it wrote, and the NUL goes there, even after an overflow.
  ucnv_fromUnicode(converter.get(), &out, buffer + room, &in, inEnd, nullptr, true, &status);
  *out = 0;
  return U_SUCCESS(status) ? 1 : uerNoError(kErrICU);
}

void CXString::getPStr(unsigned char* pascal, u32 size) const {
  if (!pascal || size == 0) return;
  // At most 255 bytes fit behind the length byte; the encoder also needs
  // room for its NUL.
  const u32 room = size - 1 < 256 ? size - 1 : 256;
  u32 written = 0;
  // With size 1 there is just the length byte, which becomes 0. With size 10 room is 9: at most 8
  // bytes of text and the NUL.
  if (room > 0) {
    u32 count = 0;
    const unsigned short* units = getUCharPtrReadOnly(&count);
    written = utf8Encode(units, count, reinterpret_cast<char*>(pascal + 1), room);
  }
  pascal[0] = u8(written);
}

int CXString::getAsUTF8(char* buffer, int size) const {
  if (!buffer || size <= 0) return 1;
  u32 count = 0;
  const unsigned short* units = getUCharPtrReadOnly(&count);
  utf8Encode(units, count, buffer, u32(size));
  return 1;
}

int CXString::getAsUTF8(unsigned char*** handle) const {
  u32 count = 0;
  const unsigned short* units = getUCharPtrReadOnly(&count);
  const u64 size = utf8EncodedLength(units, count) + 1;
  if (size > kommMaxHandleSize) {
    *handle = nullptr;
    return uerNoError(kErrMemory);
  }
  if (!ommNewHdl(u32(size), 0, handle)) return 0;
  // Locked before **handle is read, so that the block stays put during encoding; the caller
  // receives the handle still locked.
  ommSetHdlLock(*handle, 1);
  utf8Encode(units, count, reinterpret_cast<char*>(**handle), u32(size));
  return 1;
}

int CXString::getDecomposed(CXString* out) const {
  icu::UnicodeString decomposed;
  if (!toNFD(text_, &decomposed)) return 0;
  // Assigned after success alone, so a failure leaves *out as it was, and out may be this string.
  out->text_ = decomposed;
  return 1;
}

// ---- Comparison

int CXString::compareTo(const CXString& other, tStringComparisonMode mode) const {
  return compareTexts(text_, other.text_, mode);
}

bool CXString::startsWith(const CXString& prefix, tStringComparisonMode mode) const {
  return compareTexts(text_.tempSubString(0, prefix.text_.length()), prefix.text_, mode) == 0;
}

bool CXString::startsWith(const CXString& prefix, u32, tStringComparisonMode mode) const {
  return startsWith(prefix, mode);
}

bool CXString::endsWith(const CXString& suffix, tStringComparisonMode mode) const {
  const int32_t start = text_.length() - suffix.text_.length();
  // ICU would pin a negative start to 0, so a suffix longer than the text is refused first: b does
  // not end with ab.
  return start >= 0 && compareTexts(text_.tempSubString(start), suffix.text_, mode) == 0;
}

// ---- Searching and pieces

int32 CXString::indexOf(char c) const { return text_.indexOf(char16_t(u8(c))); }

int32 CXString::indexOf(const CXString& text, u32 from) const { return text_.indexOf(text.text_, pinned(from)); }

int32 CXString::lastIndexOf(char c, u32 before) const {
  // The match must lie wholly in front of the given position: in a.b.c a dot is found at 3 for 4,
  // and at 1 for 3. Values of 0x80000000 and above, negative after the cast, search the whole
  // text. The u8 step keeps a byte such as 0xE9 from becoming 0xFFE9.
  return text_.lastIndexOf(char16_t(u8(c)), 0, int32_t(before) < 0 ? text_.length() : int32_t(before));
}

int32 CXString::lastIndexOf(const CXString& text, u32 before) const {
  return text_.lastIndexOf(text.text_, 0, int32_t(before) < 0 ? text_.length() : int32_t(before));
}

u32 CXString::countUChar(unsigned short unit) const {
  u32 count = 0;
  const unsigned short* units = getUCharPtrReadOnly(&count);
  u32 found = 0;
  for (u32 i = 0; i < count; ++i) found += units[i] == unit;
  return found;
}

CXString CXString::substring(u32 start, u32 count) const {
  CXString result;
  if (start < length()) result.text_.setTo(text_, int32_t(start), pinned(count));
  return result;
}

void CXString::replaceAllSubstrings(const CXString& from, const CXString& to) {
  // The search goes on behind each inserted piece, so replacing a by aa ends.
  text_.findAndReplace(from.text_, to.text_);
}

int CXString::getTokens(const CXString& separators, CStdVector<CXString>* out) const {
  if (!out->clear()) return 0;
  // Without separators the list stays empty; the whole text isn't returned as one token.
  if (text_.isBogus() || separators.text_.isEmpty()) return 1;
  const int32_t length = text_.length();
  int32_t tokenStart = 0;
  // Runs one step past the text, so that the end closes the last token like a separator. With
  // comma as separator, ,a,,b gives a and b; empty tokens are dropped.
  for (int32_t i = 0; i <= length; ++i) {
    if (i < length && separators.text_.indexOf(text_.charAt(i)) < 0) continue;
    if (i > tokenStart && !out->add(substring(u32(tokenStart), u32(i - tokenStart)))) return 0;
    tokenStart = i + 1;
  }
  return 1;
}

bool CXString::isNumber() const {
  u32 count = 0;
  const unsigned short* units = getUCharPtrReadOnly(&count);
  for (u32 i = 0; i < count; ++i) {
    // ASCII digits alone count, so a sign, a point or a digit of another script gives false.
    if (units[i] < '0' || units[i] > '9') return false;
  }
  return count > 0;
}

// ---- Case and white space

void CXString::toLower() { text_.toLower(); }

// ICU maps by its default locale, and the length may grow: ß becomes SS.
void CXString::toUpper() { text_.toUpper(); }

void CXString::trim() { text_.trim(); }
