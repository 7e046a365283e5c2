// CPowerPointProcParams (PowerPointProcParams.h): the reader and writer of
// the processor's parameter string and its two pack items.

#include "PowerPointProcParams.h"

#include <cmath>
#include <cstdlib>

#include "ConverterParameterPack.h"
#include "FourCharCode.h"
#include "uStringUtils.h"

namespace {

// Margins closer to 0 than this are not written.
constexpr double kSmallestMargin = 0.001;

bool isBlank(unsigned short unit) { return unit == ' ' || unit == '\t'; }

void skipBlanks(const CXString& text, u32* at) {
  while (*at < text.length() && isBlank(text.charAt(*at))) ++*at;
}

// The index of the first unit at or after `from` that `stops` accepts, or
// the length.
template <class Stop>
u32 findFrom(const CXString& text, u32 from, Stop stops) {
  while (from < text.length() && !stops(text.charAt(from))) ++from;
  return from;
}

bool sameKey(const CXString& key, const char* name) { return key.equals(CXString(name), kStringCompareIgnoreCase); }

bool endsWithNoCase(const CXString& text, const char* suffix) {
  return text.endsWith(CXString(suffix), kStringCompareIgnoreCase);
}

bool holdsDigit(const CXString& text) {
  for (u32 i = 0; i < text.length(); ++i) {
    if (text.charAt(i) >= '0' && text.charAt(i) <= '9') return true;
  }
  return false;
}

// Truncated toward zero and kept in eight bits as an integer conversion
// would; values beyond 64 bits are pinned first so that the conversion is
// defined.
int8_t eightBits(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kLimit = 9.0e18;
  if (value > kLimit) value = kLimit;
  if (value < -kLimit) value = -kLimit;
  return static_cast<int8_t>(static_cast<long long>(std::trunc(value)));
}

// A value that holds a quotation mark cannot be written between two, and
// a value read without them holds no blank (it would have ended there):
// such a value is written bare.
void appendText(CXString* out, const char* key, const CXString& value) {
  const bool bare = value.indexOf('"') >= 0 && value.indexOf(' ') < 0;
  *out += CXString(key);
  *out += bare ? value : CXString("\"") + value + CXString("\"");
}

void appendItem(CXString* out, const CXString& item) {
  if (!out->isEmpty()) *out += CXString(" ");
  *out += item;
}

void appendFlag(CXString* out, u32 flag, const char* key) {
  if (flag) appendItem(out, CXString(key));
}

void appendWhole(CXString* out, int8_t value, const char* key) {
  if (value == 0) return;
  CXString number;
  number.floatToString(value, 0);
  appendItem(out, CXString(key) + number);
}

void appendMargin(CXString* out, double margin, u8 unit, const char* key) {
  if (std::fabs(margin) < kSmallestMargin) return;
  CXString number;
  number.floatToString(margin, 3);
  const char* const suffix = unit == CPowerPointProcParams::kUnitCentimetre ? "cm"
                             : unit == CPowerPointProcParams::kUnitInch    ? "in"
                                                                           : "";
  appendItem(out, CXString(key) + number + CXString(suffix));
}

// What one item of a parameter string left the reading with.
enum tItemOutcome { kReadOn, kNumberRefused, kTextRanOut };

}  // namespace

void CPowerPointProcParams::reset() {
  m_fileName = CXString();
  m_acceptPresentations = 0;
  m_firstPage = 0;
  m_retainDesign = 0;
  m_mediaFolder = CXString();
  m_mediaFolderWithName = 0;
  m_insertMode = kInsertTemporary;
  m_scaleDown = 1;
  m_scaleUp = 0;
  m_preprocessPictures = 0;
  m_pixelConverterText = CXString();
  m_pixelConverterPack = nullptr;
  m_horizontalPlacement = 0;
  m_verticalPlacement = 0;
  m_marginLeft = m_marginRight = m_marginTop = m_marginBottom = 0;
  m_marginUnit = kUnitPercent;
}

int CPowerPointProcParams::extractSizeFromString(const CXString& text, double* number, u8* unit) {
  if (unit) *unit = kUnitPercent;
  if (!number) return 0;
  CXString digits = text;
  if (endsWithNoCase(text, "%")) {
    digits = text.substring(0, text.length() - 1);
  } else if (endsWithNoCase(text, "in")) {
    digits = text.substring(0, text.length() - 2);
    if (unit) *unit = kUnitInch;
  } else if (endsWithNoCase(text, "cm")) {
    digits = text.substring(0, text.length() - 2);
    if (unit) *unit = kUnitCentimetre;
  }
  if (!digits.stringToFloat(number)) return 0;
  return holdsDigit(digits) ? 1 : 0;
}

int CPowerPointProcParams::readItem(const CXString& text, u32* at) {
  skipBlanks(text, at);
  const u32 keyEnd = findFrom(text, *at, [](unsigned short unit) { return unit == '=' || unit == ' '; });
  const CXString key = text.substring(*at, keyEnd - *at);
  *at = keyEnd < text.length() ? keyEnd + 1 : keyEnd;
  if (key.isEmpty()) return kReadOn;
  skipBlanks(text, at);

  CXString* const textField = sameKey(key, "FileName") ? &m_fileName : sameKey(key, "MediaDir") ? &m_mediaFolder : nullptr;
  if (textField) {
    const bool quoted = text.charAt(*at) == '"';
    const u32 from = quoted ? *at + 1 : *at;
    const u32 end = findFrom(text, from, [quoted](unsigned short unit) { return quoted ? unit == '"' : unit == ' '; });
    *textField = text.substring(from, end - from);
    *at = end + 1;
    return end < text.length() ? kReadOn : kTextRanOut;
  }

  u32* const flag = sameKey(key, "PPT")            ? &m_acceptPresentations
                    : sameKey(key, "FirstPage")    ? &m_firstPage
                    : sameKey(key, "RetainDesign") ? &m_retainDesign
                    : sameKey(key, "MDirAndName")  ? &m_mediaFolderWithName
                    : sameKey(key, "ScaleD")       ? &m_scaleDown
                    : sameKey(key, "ScaleU")       ? &m_scaleUp
                    : sameKey(key, "ImgPreProc")   ? &m_preprocessPictures
                                                   : nullptr;
  if (flag) {
    *flag = 1;
    return kReadOn;
  }

  int8_t* const whole = sameKey(key, "InsMode")  ? &m_insertMode
                        : sameKey(key, "ImgHor") ? &m_horizontalPlacement
                        : sameKey(key, "ImgVer") ? &m_verticalPlacement
                                                 : nullptr;
  double* const margin = sameKey(key, "ImgLeft")     ? &m_marginLeft
                         : sameKey(key, "ImgRight")  ? &m_marginRight
                         : sameKey(key, "ImgTop")    ? &m_marginTop
                         : sameKey(key, "ImgBottom") ? &m_marginBottom
                                                     : nullptr;
  if (whole || margin) {
    const u32 end = findFrom(text, *at, [](unsigned short unit) { return unit == ' '; });
    const CXString value = text.substring(*at, end - *at);
    *at = end < text.length() ? end + 1 : end;
    if (value.isEmpty()) return kReadOn;
    double number = 0;
    const int read = margin ? extractSizeFromString(value, margin, &m_marginUnit)
                            : extractSizeFromString(value, &number, nullptr);
    if (whole) *whole = eightBits(number);
    return read ? kReadOn : kNumberRefused;
  }

  if (sameKey(key, "PixConv")) {
    const u32 open = findFrom(text, *at, [](unsigned short unit) { return unit == '{'; });
    if (open == text.length()) return kReadOn;
    const u32 close = findFrom(text, open + 1, [](unsigned short unit) { return unit == '}'; });
    if (close < text.length()) m_pixelConverterText = text.substring(open + 1, close - open - 1);
    *at = close < text.length() ? close + 1 : open + 1;
  }
  return kReadOn;
}

int CPowerPointProcParams::initFromString(const CXString& text, int adjust) {
  reset();
  m_scaleDown = 0;
  u32 at = 0;
  while (at < text.length()) {
    const int outcome = readItem(text, &at);
    if (outcome == kNumberRefused) return 0;
    if (outcome == kTextRanOut) return 1;
  }
  const bool noFolderName = m_mediaFolder.isEmpty() && (!m_mediaFolderWithName || m_fileName.isEmpty());
  if (adjust && m_insertMode == kInsertMediaFolder && noFolderName) m_insertMode = kInsertContainer;
  return 1;
}

int CPowerPointProcParams::getAsString(CXString* out) const {
  if (!out) return 0;
  *out = CXString();
  CXString item;
  if (!m_fileName.isEmpty()) {
    appendText(&item, "FileName=", m_fileName);
    appendItem(out, item);
  }
  if (!m_mediaFolder.isEmpty()) {
    item = CXString();
    appendText(&item, "MediaDir=", m_mediaFolder);
    appendItem(out, item);
  }
  appendFlag(out, m_mediaFolderWithName, "MDirAndName");
  appendWhole(out, m_insertMode, "InsMode=");
  appendFlag(out, m_acceptPresentations, "PPT");
  appendFlag(out, m_firstPage, "FirstPage");
  appendFlag(out, m_retainDesign, "RetainDesign");
  appendFlag(out, m_preprocessPictures, "ImgPreProc");
  appendFlag(out, m_scaleDown, "ScaleD");
  appendFlag(out, m_scaleUp, "ScaleU");
  appendWhole(out, m_horizontalPlacement, "ImgHor=");
  appendWhole(out, m_verticalPlacement, "ImgVer=");
  appendMargin(out, m_marginTop, m_marginUnit, "ImgTop=");
  appendMargin(out, m_marginBottom, m_marginUnit, "ImgBottom=");
  appendMargin(out, m_marginLeft, m_marginUnit, "ImgLeft=");
  appendMargin(out, m_marginRight, m_marginUnit, "ImgRight=");
  if (!m_pixelConverterText.isEmpty()) {
    appendItem(out, CXString("PixConv={") + m_pixelConverterText + CXString("}"));
  }
  return 1;
}

int CPowerPointProcParams::getAsUString(unsigned short** out) const {
  if (!out) return 0;
  *out = nullptr;
  CXString text;
  return getAsString(&text) && text.getNewUString(out) ? 1 : 0;
}

int CPowerPointProcParams::saveToPack(IPack* pack) const {
  if (!pack) return 1;
  CXString text;
  return getAsString(&text) && putConverterParameterPack(pack, text, m_pixelConverterPack);
}

int CPowerPointProcParams::saveToPackSDK(IPackSDK* pack) const {
  if (!pack) return 1;
  CInterfacePtr<IPack> readable;
  if (pack->QueryInterface(IID_IPack, reinterpret_cast<void**>(&readable)) != kcomSuccess) return 0;
  return saveToPack(readable);
}

int CPowerPointProcParams::initFromPack(IPack* pack, int adjust) {
  reset();
  if (!pack) return 1;
  int hasText = 0;
  CXString text;
  CInterfacePtr<IPackSDK> converter;
  // Reading the text starts the parameters afresh: the converter's pack after it.
  if (!readConverterParameterPack(pack, &hasText, &text, &converter) || (hasText && !initFromString(text, adjust))) {
    return 0;
  }
  m_pixelConverterPack = converter;
  return 1;
}

int CPowerPointProcParams::initFromPackSDK(IPackSDK* pack, int adjust) {
  reset();
  if (!pack) return 1;
  CInterfacePtr<IPack> readable;
  if (pack->QueryInterface(IID_IPack, reinterpret_cast<void**>(&readable)) != kcomSuccess) return 0;
  return initFromPack(readable, adjust);
}
