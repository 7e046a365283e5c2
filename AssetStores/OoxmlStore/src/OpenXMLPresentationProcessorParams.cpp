// COpenXMLPresentationProcParams (OpenXMLPresentationProcessorParams.h):
// the reader and writer of the processor's parameter string and its two
// pack items.

#include "OpenXMLPresentationProcessorParams.h"

#include <cmath>

#include "ConverterParameterPack.h"
#include "FourCharCode.h"

namespace {

// Margins closer to 0 than this are not written.
constexpr double kSmallestMargin = 0.001;

// A tab counts as a blank between items, but keys and unquoted values end at a space, so a tab
// inside one becomes part of it.
bool isBlank(unsigned short unit) { return unit == ' ' || unit == '\t'; }

void skipBlanks(const CXString& text, u32* at) {
  while (*at < text.length() && isBlank(text.charAt(*at))) ++*at;
}

// The index of the first unit at or after `from` that `stops` accepts, or
// the length.
template <class Stop>
u32 findFrom(const CXString& text, u32 from, Stop stops) {
  while (from < text.length() && !stops(text.charAt(from))) ++from;
  // A result equal to the length means that nothing was found; callers test for that before they
  // step past the stop unit.
  return from;
}

bool sameKey(const CXString& key, const char* name) { return key.equals(CXString(name), kStringCompareIgnoreCase); }

// Truncated toward zero and kept in the width of T as an integer
// conversion would; values beyond 64 bits are pinned first so that the
// conversion is defined.
template <class T>
T integral(double value) {
  // NaN has no integer value and converting it is undefined, so it becomes 0.
  if (std::isnan(value)) return 0;
  // Just below the largest 64-bit value, about 9.22e18, so the cast to long long stays in range.
  constexpr double kLimit = 9.0e18;
  value = value > kLimit ? kLimit : value < -kLimit ? -kLimit : value;
  // The second cast keeps the low bits of the type: 300 as u8 gives 44, and -1 as u32 gives
  // 4294967295.
  return static_cast<T>(static_cast<long long>(std::trunc(value)));
}

// A decimal number as the base library reads one: an optional sign, digits
// with at most one "." or "," among them, at least one digit and nothing
// else; its reader takes any text and answers 0 for what is no number.
int readNumber(const CXString& text, double* value) {
  bool digit = false;
  bool separator = false;
  for (u32 i = 0; i < text.length(); ++i) {
    const unsigned short unit = text.charAt(i);
    if (unit >= '0' && unit <= '9') {
      digit = true;
    } else if ((unit == '.' || unit == ',') && !separator) {
      // One separator is allowed in the whole text, so "1.5" and "1,5" pass while "1.2.3" and
      // "1,000.5" are refused.
      separator = true;
    } else if (!(i == 0 && (unit == '-' || unit == '+'))) {
      // A sign is accepted at index 0 alone. Blanks and exponents end up here too, so "1e5" is no
      // number.
      return 0;
    }
  }
  // Requiring a digit refuses the empty text, "-" and ".", which would otherwise get through the
  // loop.
  return digit && text.stringToFloat(value);
}

CXString number(double value, int decimals) {
  CXString text;
  text.floatToString(value, decimals);
  return text;
}

// Puts the separating space before the item. That works because getAsString starts with ZIPEnc, so
// there is always something in front.
void appendItem(CXString* out, const CXString& item) { *out += CXString(" ") + item; }

// A flag is written as its bare key. Leaving it out means "off", since initFromString starts with
// these flags cleared.
void appendFlag(CXString* out, bool set, const char* key) {
  if (set) appendItem(out, CXString(key));
}

// The quotes keep a value with spaces in one piece; without them the reader would stop at the
// first space.
void appendQuoted(CXString* out, const CXString& value, const char* key) {
  if (!value.isEmpty()) appendItem(out, CXString(key) + CXString("=\"") + value + CXString("\""));
}

// Zero is left out because it is what the reader starts from for these fields.
void appendWhole(CXString* out, double value, const char* key) {
  if (value != 0) appendItem(out, CXString(key) + CXString("=") + number(value, 0));
}

void appendMargin(CXString* out, double margin, u8 unit, const char* key) {
  // Margins are written with three decimals, so 0.001 is the smallest step the text can show.
  if (std::fabs(margin) < kSmallestMargin) return;
  const char* const suffix = unit == COpenXMLPresentationProcParams::kUnitCentimetre ? "cm"
                             : unit == COpenXMLPresentationProcParams::kUnitInch    ? "in"
                                                                                    : "";
  appendItem(out, CXString(key) + CXString("=") + number(margin, 3) + CXString(suffix));
}

}  // namespace

// Every reading route starts here, so nothing from an earlier read survives, the converter pack
// included.
void COpenXMLPresentationProcParams::reset() {
  m_fileName = CXString();
  m_presentations = 0;
  m_firstPage = 0;
  m_mediaDir = CXString();
  m_mediaDirAndName = 0;
  m_insertMode = 0;
  m_scaleDown = 1;
  m_scaleUp = 0;
  m_preprocess = 0;
  m_pixelConversion = CXString();
  m_converterPack = nullptr;
  m_horizontal = 0;
  m_vertical = 0;
  m_left = m_right = m_top = m_bottom = 0;
  m_marginUnit = kUnitFraction;
  m_output = 0;
  m_layout = 0;
  m_imageMaster = CXString();
  m_slideMaster = CXString();
  m_useMediaDir = 0;
  m_zipEncoding = kDefaultZipNameEncoding;
}

// Splits an optional "%", "in" or "cm" off the end and reads the rest as a number. The unit is
// written even when the number turns out unreadable, and "12 cm" fails because the blank stays
// with the digits.
int COpenXMLPresentationProcParams::extractSizeFromString(const CXString& text, double* value, u8* unit) {
  if (unit) *unit = kUnitFraction;
  if (!value) return 0;
  CXString digits = text;
  if (text.endsWith(CXString("%"), kStringCompareExact)) {
    // The sign is dropped without dividing: "50%" gives 50 with kUnitFraction, the same as plain
    // "50".
    digits = text.substring(0, text.length() - 1);
  } else if (text.endsWith(CXString("in"), kStringCompareIgnoreCase)) {
    digits = text.substring(0, text.length() - 2);
    if (unit) *unit = kUnitInch;
  } else if (text.endsWith(CXString("cm"), kStringCompareIgnoreCase)) {
    digits = text.substring(0, text.length() - 2);
    if (unit) *unit = kUnitCentimetre;
  }
  return readNumber(digits, value);
}

// Reads one item and moves *at past it. It answers 0 for an unreadable number alone; unknown keys
// are skipped. Each call on remaining text advances at least one unit, which is what ends the loop
// in initFromString.
int COpenXMLPresentationProcParams::readItem(const CXString& text, u32* at) {
  skipBlanks(text, at);
  // A key ends at "=" or at a space, so "FileName=x" and the bare flag "PPT" go through the same
  // step. No space may stand before the "=", though blanks after it are skipped.
  const u32 keyEnd = findFrom(text, *at, [](unsigned short unit) { return unit == '=' || unit == ' '; });
  const CXString key = text.substring(*at, keyEnd - *at);
  *at = keyEnd < text.length() ? keyEnd + 1 : keyEnd;
  // Happens at trailing blanks or a stray "=", which are passed over without an error.
  if (key.isEmpty()) return 1;
  skipBlanks(text, at);

  CXString* const textField = sameKey(key, "FileName")    ? &m_fileName
                              : sameKey(key, "MediaDir")  ? &m_mediaDir
                              : sameKey(key, "SldMaster") ? &m_slideMaster
                              : sameKey(key, "ImgMaster") ? &m_imageMaster
                                                          : nullptr;
  if (textField) {
    const bool quoted = *at < text.length() && text.charAt(*at) == '"';
    const u32 from = quoted ? *at + 1 : *at;
    // In FileName="My deck" PPT the quote is at 9, the text runs from 10 to the closing quote at
    // 17, and reading goes on at 18. A missing closing quote takes the rest of the string.
    const u32 end = findFrom(text, from, [quoted](unsigned short unit) { return unit == (quoted ? '"' : ' '); });
    *textField = text.substring(from, end - from);
    *at = end < text.length() ? end + 1 : end;
    return 1;
  }

  u32* const flag = sameKey(key, "PPT")           ? &m_presentations
                    : sameKey(key, "FirstPage")   ? &m_firstPage
                    : sameKey(key, "MDirAndName") ? &m_mediaDirAndName
                    : sameKey(key, "ScaleD")      ? &m_scaleDown
                    : sameKey(key, "ScaleU")      ? &m_scaleUp
                    : sameKey(key, "ImgPreProc")  ? &m_preprocess
                                                  : nullptr;
  const u8 outputBit = sameKey(key, "PPSX")       ? kOutputSlideShow
                       : sameKey(key, "ZIP")      ? kOutputZip
                       : sameKey(key, "RelPaths") ? kOutputRelativePaths
                                                  : 0;
  // Flags take no value: in "PPT=0" the key alone switches the flag on, and "0" is then read as an
  // unknown key and skipped.
  if (flag || outputBit || sameKey(key, "UseMD")) {
    if (flag) *flag = 1;
    m_output |= outputBit;
    if (!flag && !outputBit) m_useMediaDir = 1;
    return 1;
  }

  double* const margin = sameKey(key, "ImgLeft")     ? &m_left
                         : sameKey(key, "ImgRight")  ? &m_right
                         : sameKey(key, "ImgTop")    ? &m_top
                         : sameKey(key, "ImgBottom") ? &m_bottom
                                                     : nullptr;
  // These keys may carry a size suffix, while Layout and ZIPEnc must be plain numbers:
  // "InsMode=1cm" reads as 1, but "Layout=1cm" fails the string.
  const bool sized = margin || sameKey(key, "InsMode") || sameKey(key, "ImgHor") || sameKey(key, "ImgVer");
  const bool decimal = sameKey(key, "Layout") || sameKey(key, "ZIPEnc");
  if (sized || decimal) {
    const u32 end = findFrom(text, *at, [](unsigned short unit) { return unit == ' '; });
    const CXString value = text.substring(*at, end - *at);
    *at = end < text.length() ? end + 1 : end;
    // Blanks were skipped before, so the value is empty only at the end of the text; the field
    // then keeps what it had.
    if (value.isEmpty()) return 1;
    double read = 0;
    // The margins share one unit, so the margin read last decides it for all four. The other sized
    // keys pass null and leave it alone.
    if (!(decimal ? readNumber(value, &read) : extractSizeFromString(value, &read, margin ? &m_marginUnit : nullptr))) {
      return 0;
    }
    if (margin) {
      *margin = read;
    } else if (sameKey(key, "Layout")) {
      // Adding 0.5 before the truncation rounds positive values to the nearest whole: 2.6 becomes
      // 3.1 and then 3. The alignments and the insert mode below are truncated instead.
      m_layout = integral<u8>(read + 0.5);
    } else if (sameKey(key, "ZIPEnc")) {
      m_zipEncoding = integral<u32>(read + 0.5);
    } else if (sameKey(key, "ImgHor")) {
      m_horizontal = integral<int8_t>(read);
    } else if (sameKey(key, "ImgVer")) {
      m_vertical = integral<int8_t>(read);
    } else {
      m_insertMode = integral<u8>(read);
      // The second insert mode is the first one into the media folder.
      if (m_insertMode == 2) {
        m_insertMode = 1;
        m_useMediaDir = 1;
      }
    }
    return 1;
  }

  if (sameKey(key, "PixConv")) {
    // The braces let the value contain spaces: in "PixConv={a b} PPT" the text between them, "a
    // b", is kept. Without an opening brace nothing is stored; without a closing one the text
    // after "{" is read as further items.
    const u32 open = findFrom(text, *at, [](unsigned short unit) { return unit == '{'; });
    if (open == text.length()) return 1;
    const u32 close = findFrom(text, open + 1, [](unsigned short unit) { return unit == '}'; });
    if (close < text.length()) m_pixelConversion = text.substring(open + 1, close - open - 1);
    *at = close < text.length() ? close + 1 : open + 1;
  }
  return 1;
}

// Fills the fields from the text in whatever order the keys come, a later key replacing an earlier
// one. After a 0 the fields hold what was read up to the bad item, so a caller that goes on must
// reset them.
int COpenXMLPresentationProcParams::initFromString(const CXString& text, int validate) {
  reset();
  // The default is on, but a string has to say ScaleD to get it; getAsString writes the key when
  // it is set.
  m_scaleDown = 0;
  for (u32 at = 0; at < text.length();) {
    if (!readItem(text, &at)) return 0;
  }
  // Done after the loop because the keys may come in any order. UseMD stays if there is a media
  // folder, or if MDirAndName can build one from the file name.
  if (validate && m_useMediaDir && m_mediaDir.isEmpty() && (!m_mediaDirAndName || m_fileName.isEmpty())) {
    m_useMediaDir = 0;
  }
  return 1;
}

// Writes the keys readItem understands and leaves out empty or zero values. ZIPEnc is always
// present, and the converter pack is not part of the text; saveToPack stores it separately.
int COpenXMLPresentationProcParams::getAsString(CXString* out) const {
  if (!out) return 0;
  *out = CXString("ZIPEnc=") + number(m_zipEncoding, 0);
  appendQuoted(out, m_fileName, "FileName");
  appendQuoted(out, m_mediaDir, "MediaDir");
  appendFlag(out, m_mediaDirAndName, "MDirAndName");
  appendWhole(out, m_insertMode, "InsMode");
  appendFlag(out, m_presentations, "PPT");
  appendFlag(out, m_firstPage, "FirstPage");
  appendFlag(out, m_preprocess, "ImgPreProc");
  appendFlag(out, m_scaleDown, "ScaleD");
  appendFlag(out, m_scaleUp, "ScaleU");
  appendWhole(out, m_horizontal, "ImgHor");
  appendWhole(out, m_vertical, "ImgVer");
  appendMargin(out, m_top, m_marginUnit, "ImgTop");
  appendMargin(out, m_bottom, m_marginUnit, "ImgBottom");
  appendMargin(out, m_left, m_marginUnit, "ImgLeft");
  appendMargin(out, m_right, m_marginUnit, "ImgRight");
  if (!m_pixelConversion.isEmpty()) appendItem(out, CXString("PixConv={") + m_pixelConversion + CXString("}"));
  appendFlag(out, m_useMediaDir, "UseMD");
  appendFlag(out, m_output & kOutputSlideShow, "PPSX");
  appendFlag(out, m_output & kOutputRelativePaths, "RelPaths");
  appendFlag(out, m_output & kOutputZip, "ZIP");
  appendWhole(out, m_layout, "Layout");
  appendQuoted(out, m_imageMaster, "ImgMaster");
  appendQuoted(out, m_slideMaster, "SldMaster");
  return 1;
}

int COpenXMLPresentationProcParams::getAsUString(unsigned short** out) const {
  if (!out) return 0;
  *out = nullptr;
  CXString text;
  return getAsString(&text) && text.getNewUString(out) ? 1 : 0;
}

// The ZIP bits count when ZIP, RelPaths and an insert mode come together. "PPSX ZIP InsMode=1"
// lacks RelPaths, so just the slide show bit remains.
u8 COpenXMLPresentationProcParams::effectiveOutput() const {
  const u8 zip = kOutputZip | kOutputRelativePaths;
  if ((m_output & zip) == zip && m_insertMode) return m_output;
  return m_output & kOutputSlideShow;
}

CXString COpenXMLPresentationProcParams::mediaFolderName() const {
  if (!m_insertMode || !m_useMediaDir) return CXString();
  // The two parts are joined without a separator: "img/" and "deck" give "img/deck", while "img"
  // would give "imgdeck".
  return m_mediaDirAndName ? m_mediaDir + m_fileName : m_mediaDir;
}

// No pack means nothing to store and counts as success. Otherwise the parameter text and the
// converter's pack go in together, as initFromPack expects them.
int COpenXMLPresentationProcParams::saveToPack(IPack* pack) const {
  if (!pack) return 1;
  CXString text;
  return getAsString(&text) && putConverterParameterPack(pack, text, m_converterPack);
}

int COpenXMLPresentationProcParams::saveToPackSDK(IPackSDK* pack) const {
  if (!pack) return 1;
  CInterfacePtr<IPack> readable;
  if (pack->QueryInterface(IID_IPack, reinterpret_cast<void**>(&readable)) != kcomSuccess) return 0;
  return saveToPack(readable);
}

// A null pack, or one without the text, succeeds and leaves the defaults in place. On failure the
// fields may be partly filled and the converter pack stays null.
int COpenXMLPresentationProcParams::initFromPack(IPack* pack, int validate) {
  reset();
  if (!pack) return 1;
  int hasText = 0;
  CXString text;
  CInterfacePtr<IPackSDK> converter;
  // Reading the text starts the parameters afresh: the converter's pack after it.
  if (!readConverterParameterPack(pack, &hasText, &text, &converter) || (hasText && !initFromString(text, validate))) {
    return 0;
  }
  m_converterPack = converter;
  return 1;
}

int COpenXMLPresentationProcParams::initFromPackSDK(IPackSDK* pack, int validate) {
  reset();
  if (!pack) return 1;
  CInterfacePtr<IPack> readable;
  // The items are read through IPack, so a pack that does not offer that interface fails, with the
  // fields at their defaults.
  if (pack->QueryInterface(IID_IPack, reinterpret_cast<void**>(&readable)) != kcomSuccess) return 0;
  return initFromPack(readable, validate);
}
