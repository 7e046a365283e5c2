// CXString: the text type of the whole system.
//
// The text is held as UTF-16. Lengths, positions and counts are numbers of
// UTF-16 units (a character outside the Basic Multilingual Plane counts two);
// search results are signed, -1 meaning not found.
//
// Text that enters from bytes (the setChars family, setFromUTF8, the C-string,
// char and Pascal-string constructors and assignments) has its line ends
// normalised: CR LF becomes CR, then every remaining LF becomes CR, so CR is
// the stored text's only line separator. UTF-16 input is stored unchanged
// unless it is appended with `compose` set, which joins it to the text with
// canonical composition (NFC) across the join and then normalises line ends.
//
// Bytes are UTF-8 unless an encoding is named. The UTF-8 decoder never fails
// and never reads past its input: a byte-order mark is skipped, a sequence cut
// off by the end of the input is dropped, a stray trail byte 80-BF becomes the
// character of the same number and an overlong form decodes to its value. The
// encoder writes a valid surrogate pair as the one four-byte sequence of its
// character and a lone surrogate as EF BF BD (U+FFFD).
//
// Errors: 1000 when memory runs out (recorded by the memory library), 2 when
// an ICU service (converter, normaliser) fails. Nothing is thrown.
//
// Not thread-safe, not even through const members: getCharBuf, getNewUString
// and getUCharPtrReadOnlyTerminated change internal state. Distinct objects,
// copies included, may be used on different threads.

#ifndef CX_STRING_H
#define CX_STRING_H

#include <unicode/unistr.h>

#include <string>

#include "OrvanGUID.h"
#include "OrvanTypes.h"

struct uisString255;
struct tRsrcFileRec;
struct tStringResourceTable;
template <class T>
class CStdVector;

// How two texts are compared. Values other than these compare exactly.
enum tStringComparisonMode : int32 {
  kStringCompareExact = 0,       // UTF-16 code-unit order
  kStringCompareIgnoreCase = 1,  // Unicode default full case folding
};

// A byte encoding named by its numeric code, stored and passed between
// subsystems (file-sharing name mapping, archive entry names). The codes and
// their converters are listed by CXString::getEncodingAlias; 20200 (no name)
// and 20100 select UTF-8.
typedef int32 tMultiByteEncoding;

class CXString {
 public:
  CXString();
  CXString(const CXString& other);
  // Copies the text only: the target keeps its multibyte buffer, stale until
  // the next request.
  CXString& operator=(const CXString& other);
  virtual ~CXString();

  // NUL-terminated UTF-8; a null pointer gives an empty string.
  CXString(const char* utf8);
  // A null pointer leaves the text unchanged.
  CXString& operator=(const char* utf8);
  // NUL-terminated UTF-16, stored unchanged; null gives an empty string.
  explicit CXString(const unsigned short* units);
  CXString& operator=(const unsigned short* units);
  // The units of a counted string, unchanged; null or count 0 gives empty.
  explicit CXString(const uisString255* counted);
  CXString& operator=(const uisString255* counted);
  int setIsoString(const uisString255* counted);  // returns 1
  // A Pascal string (length byte, then the bytes) decoded as UTF-8.
  explicit CXString(const unsigned char* pascal);
  // One byte decoded as UTF-8 (so a byte C0-FF alone gives an empty string).
  explicit CXString(char byte);
  CXString& operator=(char byte);

  // Decimal text: an optional "-", no leading zeros, no grouping.
  explicit CXString(int value);
  CXString& operator=(int value);
  explicit CXString(const long long& value);
  explicit CXString(const unsigned long long& value);
  // An unsigned 32-bit value is a date and time (uiuDateTime.h), not a
  // number: its text in the default locale, medium date and medium time
  // style (CStringUtils::formatDateTime). Nothing is recorded while it is
  // formatted; on failure the constructor leaves the text empty and the
  // assignment keeps the previous text.
  explicit CXString(unsigned int seconds);
  CXString& operator=(unsigned int seconds);
  // As the assignment; with `withoutTime` set only the date (medium style).
  // Returns 1, or 0 when the text was kept.
  int setDate(unsigned int seconds, int withoutTime);

  // The GUID's text form, lower-case: {xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}.
  explicit CXString(const _GUID& guid);
  CXString& operator=(const _GUID& guid);

  // ---- Setting and appending

  // Replaces the text by `length` decoded bytes. A null or empty name, or
  // "UTF-8" in any letter case, selects the UTF-8 decoder; any other name
  // the ICU converter of that name. A null pointer or length 0 empties the
  // string. A name ICU does not know leaves the text empty and invalid (read
  // accessors answer null) until it is set again, and records error 2.
  void setChars(const char* bytes, u32 length, const char* encodingName);
  // NUL-terminated UTF-8; null empties the string.
  void setChars(const char* utf8);
  // The same by encoding code; a code that is not listed changes nothing.
  void setChars(const char* bytes, u32 length, tMultiByteEncoding encoding);
  int setFromUTF8(const char* utf8);  // returns 1

  // Appends `count` units (null or 0: nothing). With `compose` non-zero the
  // units are joined with NFC across the join and line ends are normalised;
  // if the normaliser fails, error 2 is recorded and the units are appended
  // unchanged. `units` may point into this string.
  CXString& append(const unsigned short* units, u32 count, int compose = 0);
  // Empties the string, then appends as above.
  void setUChars(const unsigned short* units, u32 count, int compose);
  // Appends the other text unchanged; returns a copy of the result.
  CXString append(const CXString& other);
  CXString operator+=(const CXString& other);
  // Appends a counted string's units unchanged (null or count 0: nothing).
  CXString& append(const uisString255* counted);

  CXString operator+(const CXString& other) const;
  CXString operator+(const char* utf8) const;
  // The text followed by the decimal text of `number`.
  CXString operator+(unsigned short number) const;

  // ---- Reading the text

  u32 length() const { return u32(text_.length()); }
  bool isEmpty() const { return text_.isEmpty(); }
  // The unit at `index`, or 0xFFFF past the end.
  unsigned short charAt(u32 index) const;

  // The units, not NUL-terminated; `count` (may be null) receives the length.
  // Null while a writable buffer is open or the text is invalid. Valid until
  // the string changes.
  const unsigned short* getUCharPtrReadOnly(u32* count) const;
  // The units followed by a NUL unit; a static empty string when that cannot
  // be had. Valid until the string changes.
  const unsigned short* getUCharPtrReadOnlyTerminated() const;

  // Opens a writable buffer of at least `capacity` units holding the current
  // text: returns 1 and the buffer in *buffer, or 0 and null. Until
  // releaseUCharPtrReadWrite the read accessors answer null and the text must
  // not be changed otherwise.
  int getUCharPtrReadWrite(unsigned short** buffer, u32 capacity);
  // The same with the current length as capacity; stores the length in
  // *length when a buffer is returned.
  unsigned short* getUCharPtrReadWrite(u32* length);
  // Closes the writable buffer; the text is its first `newLength` units
  // (pinned to the buffer's capacity).
  void releaseUCharPtrReadWrite(u32 newLength);

  // New NUL-terminated copy, to be freed with uStringDispose: 1, or 0.
  int getNewUString(unsigned short** out) const;
  // Copies at most (byteSize - 4) / 2 units into the counted string and sets
  // its count. Writes nothing when `out` is null or byteSize is below 4.
  void getIsoStr(uisString255* out, u32 byteSize) const;

  // The text in UTF-8, NUL-terminated, in the string's own buffer (not to be
  // freed, valid until the next request or change). Null when the buffer
  // cannot be allocated (error 1000). The buffer is reused while the text
  // fits, so a text of stable size allocates once.
  const char* getCharBuf() const;
  // The same text as a string of its own; empty when the text is too long
  // for one block. Unlike getCharBuf it leaves the string's own buffer alone,
  // so threads may read one string at once.
  std::string getUTF8String() const;
  // Rebuilds the multibyte buffer; with `always` other than 1 only when one
  // exists. Returns the buffer (null when there is none).
  const char* updateCharBuffer(int always) const;

  // Converts into `buffer` of `size` bytes, always NUL-terminated within it
  // (size 0 writes nothing). With `decompose` the text is first put into NFD.
  // UTF-8 (no name, "" or "UTF-8") stops before the first unit that would not
  // leave room for the NUL. A named encoding writes "_" for what it cannot
  // map; when the text does not fit, the buffer keeps what fitted. Returns 1,
  // or 0 after recording error 2 (text cut by a named encoding, converter or
  // normaliser failure; an unknown converter leaves an empty string).
  int getChars(char* buffer, u32 size, const char* encodingName = nullptr, int decompose = 0) const;
  // The same by encoding code; a code that is not listed writes nothing and
  // returns 0 without an error.
  int getChars(char* buffer, u32 size, tMultiByteEncoding encoding) const;
  // The UTF-8 text as a Pascal string in a buffer of `size` bytes: at most
  // min(size - 2, 255) bytes after the length byte, cut at a unit boundary.
  void getPStr(unsigned char* pascal, u32 size) const;
  // UTF-8 into the buffer, NUL-terminated; nothing for a null buffer or a
  // size of 0 or less. Returns 1.
  int getAsUTF8(char* buffer, int size) const;
  // New locked memory handle of exactly the UTF-8 length plus one byte,
  // holding the NUL-terminated text; the caller frees it with ommDisposeHdl.
  // Returns 1, or 0 (error 1000).
  int getAsUTF8(unsigned char*** handle) const;
  // The canonical decomposition (NFD) of the text: 1, or 0 (error 2).
  int getDecomposed(CXString* out) const;

  // ---- Comparison: -1, 0 or 1

  int compareTo(const CXString& other, tStringComparisonMode mode) const;
  // Collation in the locale of the language (CLocaleDescriptor.h); mode 1
  // ignores letter case but not accents. 0 after any failure, which
  // records no error.
  int compareTo(const CXString& other, u32 languageID, tStringComparisonMode mode) const;
  bool equals(const CXString& other, tStringComparisonMode mode) const { return compareTo(other, mode) == 0; }
  bool operator==(const CXString& other) const { return compareTo(other, kStringCompareExact) == 0; }
  bool operator!=(const CXString& other) const { return compareTo(other, kStringCompareExact) != 0; }
  bool operator<(const CXString& other) const { return compareTo(other, kStringCompareExact) < 0; }
  // The first prefix.length() units of the text equal the prefix.
  bool startsWith(const CXString& prefix, tStringComparisonMode mode) const;
  // The same; `position` is accepted for compatibility and not used.
  bool startsWith(const CXString& prefix, u32 position, tStringComparisonMode mode) const;
  // False when the suffix is longer than the text.
  bool endsWith(const CXString& suffix, tStringComparisonMode mode) const;

  // ---- Searching and pieces

  // The first unit equal to the byte `c` (read as unsigned), or -1.
  int32 indexOf(char c) const;
  // The first occurrence at or after `from`; -1 also for an empty text.
  int32 indexOf(const CXString& text, u32 from = 0) const;
  // The last occurrence among the units before index `before`; a `before`
  // that is negative read as signed means the whole text.
  int32 lastIndexOf(char c, u32 before = u32(-1)) const;
  // The last occurrence lying entirely before index `before` (as above).
  int32 lastIndexOf(const CXString& text, u32 before = u32(-1)) const;
  u32 countUChar(unsigned short unit) const;
  // At most `count` units from `start`, clipped at the end; empty when
  // `start` is not below the length.
  CXString substring(u32 start, u32 count) const;
  // Replaces every occurrence, left to right, never searching inside
  // replaced text. An empty `from` changes nothing.
  void replaceAllSubstrings(const CXString& from, const CXString& to);
  // Empties `out`, then adds the non-empty runs of units between separator
  // units (any unit of `separators`). An empty separator set gives no
  // tokens. Returns 1, or 0 when the vector fails (it keeps the tokens
  // added so far).
  int getTokens(const CXString& separators, CStdVector<CXString>* out) const;
  // Not empty and every unit an ASCII digit.
  bool isNumber() const;

  // ---- Case and white space (ICU's default locale; the length may change)

  void toLower();
  void toUpper();
  void trim();

  // ---- Numbers and GUIDs

  // Replaces the text by `value` with at most `decimals` decimal places,
  // trailing fractional zeros removed, the decimal point of the C library's
  // numeric locale (upsDouble2PStr).
  void floatToString(double value, u32 decimals);
  // Optional "+" or "-", then the digits up to the first non-digit; 0 when
  // there are none. Wraps on overflow. Returns 1.
  int stringToInt64(long long* out) const;
  // Reads the text as a Pascal string of at most 254 UTF-8 bytes with
  // ups2Double ("." or "," separate the fraction). Returns 1.
  int stringToFloat(double* out) const;

  // ---- printf-style formatting
  //
  // Each replaces the text by the format's output and returns its full
  // length in UTF-8 bytes, or -1 (text unchanged) when the format does not
  // match the arguments or memory runs out. Strings take "%s" conversions,
  // numbers "%d", "%i", "%u", "%x", "%X", "%o" or "%c", in argument order;
  // flags, width and precision are honoured, length modifiers ignored, "%n"
  // and "*" refused. The output is cut to the length of the format plus the
  // strings' UTF-8 lengths plus 11 bytes per number; the result counts the
  // whole output all the same.
  int Format(const CXString& format, const CXString& s1);
  int Format(const CXString& format, const CXString& s1, const CXString& s2);
  int Format(const CXString& format, int n1);
  int Format(const CXString& format, unsigned int n1, unsigned int n2);
  int Format(const CXString& format, const CXString& s1, int n1);
  int Format(const CXString& format, int n1, const CXString& s1);
  int Format(const CXString& format, const CXString& s1, int n1, const CXString& s2);
  int Format(const CXString& format, int n1, const CXString& s1, int n2, const CXString& s2);
  int Format(const CXString& format, int n1, const CXString& s1, int n2, const CXString& s2, int n3,
             const CXString& s3);

  // Replaces the text by a lower-case form usable as a file name: ASCII
  // letters, digits and - _ . ! ~ ' ( ) stay, every other UTF-8 byte becomes
  // "%" and two hexadecimal digits. Returns 1, or 0 (text unchanged) when
  // memory runs out.
  int escapeForFileName();

  // ---- Field names
  //
  // Localised names of the predefined fields (FieldIdentifiers.h) and of
  // their string-enumeration values, from the field-name resources of the
  // base library. Language 0 is the module's default language.

  // Replaces the text by the name of `field`, or empties it when there is
  // none.
  void loadFieldNameRsrc(const _GUID& field, unsigned int languageID);
  // Replaces the text by the name of value `value` of the string-enumeration
  // field `field`, or empties it when there is none.
  void loadStringEnumRsrc(const _GUID& field, unsigned int value, unsigned int languageID);

  // ---- String resources
  //
  // Every user-visible text of a module is a numbered string resource of
  // the module (its tRsrcFileRec, ModuleIdentity.h), loaded in a language
  // (0: the module's default language). One string list per module and
  // language is kept from its first successful read until xStringExit; a
  // module whose resource cannot be read yet is tried again next time.

  // Replaces the text by string `id` of the module: the stored text, or
  // "*** <id> ***" when the module has no such string. Before xStringInit
  // (and after xStringExit) the text is "<module>: *** <id> ***". A
  // backslash followed by "n" becomes a CR, and the text is adapted to the
  // product.
  void loadRsrc(const tRsrcFileRec* resourceFile, unsigned int id, unsigned int languageID);
  // Empties the text: compiled string tables of other platforms are not
  // read here.
  void loadRsrc(tStringResourceTable* table, unsigned int id, unsigned int languageID);
  // Replaces every "__APPLICATION__", "__COMPANY__" and "__HOMEPAGE__" by
  // the product's name, the maker's name and the maker's home page.
  void AdaptToProduct();

  // ---- Encoding names

  // The converter name of `code` into `buffer`, cut to `size` - 1 bytes and
  // NUL-terminated: 1, or 0 for a code that is not listed.
  static int getEncodingAlias(tMultiByteEncoding code, char* buffer, u32 size);
  // The first listed code whose name equals `name` ignoring letter case (so
  // "Shift_JIS" gives 1, "cp1250" 10852, "cp866" 11251, "" 20200): 1, or 0.
  static int getMultiByteEncodingForAlias(const char* name, tMultiByteEncoding* code);

  // Debugging aid of the original platform; does nothing here.
  void MessageBoxMe() const {}

 private:
  // Decodes UTF-8 into the text (see the file comment), without line-end
  // normalisation.
  void decodeUTF8(const char* bytes, u32 length);
  void normaliseLineEnds();
  // Replaces the text by `value`'s decimal digits.
  template <class Integer>
  void setDecimal(Integer value);
  // Encodes the text, or its NFD form when `decompose` is set, with the
  // converter of `encodingName` (not UTF-8).
  int getCharsConverted(char* buffer, u32 size, const char* encodingName, int decompose) const;

  // getTerminatedBuffer and the accessors that hand out pointers change the
  // representation, not the value, so the text is mutable.
  mutable icu::UnicodeString text_;
  mutable char* charBuf_ = nullptr;  // ommNewPtr block; null until requested
  mutable u32 charBufSize_ = 0;
};

extern "C" {

// The decimal text of `value`.
void uiuInt64ToString(long long value, CXString* out);
// Reads an optional leading "+" or "-", then every digit of the rest of the
// text in order, skipping anything else ("12a345" gives 12345). Wraps on
// overflow.
long long uiuStringToInt64(const CXString* text);

}  // extern "C"

// Looks `key` up in the field-name table of `languageID` (0: the module's
// default language): a field GUID's text form, or that followed by "_" and
// the decimal value ID for an enumeration value. Returns 1 and stores the
// name in *out when found, else 0, leaving *out alone; a missing name is not
// an error.
int loadFieldNameFromRsrc(const CXString& key, unsigned int languageID, CXString* out);

// Creates the empty cache of string lists; returns 1.
int xStringInit();
// Destroys the cached string lists and the cache, and forgets every loaded
// field-name table.
void xStringExit();

#endif  // CX_STRING_H
