// The watermark processor's parameters (WatermarkParameters.h): the
// parameter string, the options pack and the embedded image and font.

#include "WatermarkParameters.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "FourCharCode.h"
#include "Parameters.h"
#include "ZlibBlocks.h"
#include "WatermarkPixmap.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace watermark {

namespace {

// Keys of the parameter string.
enum tKey {
  // These values index kKeyNames, so a key added here needs its name at the same place there.
  kImageEnable,
  kImageFile,
  kImageOpacity,
  kImageHPos,
  kImageVPos,
  kImageScale,
  kImageUpscaleOnly,
  kImageLongEdge,
  kTextEnable,
  kTextContent,
  kTextOpacity,
  kTextHPos,
  kTextVPos,
  kFontRed,
  kFontGreen,
  kFontBlue,
  kFontHeight,
  kFontBold,
  kFontItalic,
  kFontUnderline,
  kFontFace,
  kFitImageSize,
  kProcessID,
  // Both the number of keys and what keyOf returns for an unknown one.
  kKeyCount
};
// Matched ignoring case when read. getAsString spells the same names out again, so a renamed key
// must change in both places.
const char* const kKeyNames[kKeyCount] = {
    "VWMIenable",        "VWMIimgfile",      "VWMIopacity",       "VWMIhpos",         "VWMIvpos",
    "VWMIscale",         "VWMIupscaleonly",  "VWMIlongedge",      "VWMTenable",       "VWMTcontent",
    "VWMTopacity",       "VWMThpos",         "VWMTvpos",          "VWMTfontcolorred", "VWMTfontcolorgreen",
    "VWMTfontcolorblue", "VWMTfontheight",   "VWMTfontbold",      "VWMTfontitalic",   "VWMTfontunderline",
    "VWMTfontface",      "VWMTfitimagesize", "ProcessID",
};

// In order of preference: the first one present that opens is used. Saving writes the first.
constexpr u32 kFontPacks[] = {"UNXF"_4cc, "MACF"_4cc, "WINF"_4cc};
constexpr u32 kUnicodeText = "UChr"_4cc;

// Folds only the ASCII letters, so the result does not depend on the locale.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
         });
}

int keyOf(std::string_view key) {
  for (int i = 0; i < kKeyCount; ++i)
    if (sameIgnoringCase(key, kKeyNames[i])) return i;
  return kKeyCount;
}

// A leading decimal integer with an optional sign; false without digits.
bool leadingInteger(std::string_view text, long long* out) {
  // std::from_chars takes a minus sign but no plus sign.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // Text after the digits is ignored, so "50%" gives 50. A number too large for long long is an
  // error and leaves *out as it was.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *out);
  return error == std::errc() && end != text.data();
}

void setFlag(u32* flags, u32 flag, bool on) { *flags = on ? *flags | flag : *flags & ~flag; }

void appendItem(std::string* out, const char* key, const std::string& value) {
  if (!out->empty()) *out += ' ';
  *out += key;
  *out += '=';
  *out += value;
}
void appendNumber(std::string* out, const char* key, long long value) { appendItem(out, key, std::to_string(value)); }
// The quotes keep blanks inside the value, since an unquoted one ends at the first blank when read
// back.
void appendQuoted(std::string* out, const char* key, const CXString& text) {
  appendItem(out, key, '"' + text.getUTF8String() + '"');
}

CInterfacePtr<IPack> fullPackOf(IPackSDK* pack) {
  CInterfacePtr<IPack> full;
  if (pack) pack->QueryInterface(IID_IPack, reinterpret_cast<void**>(&full));
  return full;
}

// A failed query counts as absent. The read helpers below ask this first and leave their target
// untouched when the item is missing, which keeps the defaults set by reset.
bool has(IPack* pack, u32 key) {
  int present = 0;
  return pack->hasKey(key, &present) == kcomSuccess && present;
}

// The bytes of item `key`; false when it cannot be read.
bool itemBytes(IPack* pack, u32 key, std::vector<u8>* out) {
  unsigned type = 0, size = 0;
  // The first call tells the size for the buffer; the second may not report more than was
  // allocated.
  if (pack->getItemInfo(key, &type, &size) != kcomSuccess) return false;
  out->assign(size, 0);
  return pack->getItemPtr(key, &type, out->data(), &size) == kcomSuccess && size <= out->size();
}

tResultCode putUnicode(IPack* pack, u32 key, const CXString& text) {
  // UTF-16 units in the machine's byte order without a closing zero: three characters make an item
  // of 6 bytes.
  std::vector<u16> units(text.length());
  for (u32 i = 0; i < text.length(); ++i) units[i] = text.charAt(i);
  return pack->putItemPtr(key, kUnicodeText, reinterpret_cast<const u8*>(units.data()), u32(units.size() * 2));
}

void readLong(IPack* pack, u32 key, u32* out) {
  int value = 0;
  // A negative number turns into a very large one, which the position getters and the font size
  // check then treat as out of range.
  if (has(pack, key) && pack->getLong(key, &value) == kcomSuccess) *out = u32(value);
}
void readBool(IPack* pack, u32 key, int* out) {
  int value = 0;
  if (has(pack, key) && pack->getBool(key, &value) == kcomSuccess) *out = value != 0;
}
void readText(IPack* pack, u32 key, CXString* out) {
  CXString value;
  if (has(pack, key) && pack->getString(key, &value) == kcomSuccess) *out = value;
}

}  // namespace

// The parts of the positions, colour and style while a parameter string
// is read; they are stored only when the whole string was accepted.
struct CParameters::tReading {
  // The same defaults as in reset: 3 * 1 + 1 = 4 for the image and 3 * 2 + 2 = 8 for the text.
  u32 imageColumn = 1, imageRow = 1, textColumn = 2, textRow = 2;
  u32 color = 0, style = 0;
};

CParameters::CParameters(IAssetStoreMgr* manager) : m_manager(manager) { reset(); }

CParameters::CParameters(IAssetStoreMgr* manager, IPackSDK* pack) : m_manager(manager) { initFromIPackSDK(pack); }

// Both init functions start here, so nothing of an earlier setting survives and items missing from
// the input have their defaults.
void CParameters::reset() {
  m_imageEnabled = 0;
  m_imagePath = CXString();
  m_imagePack = nullptr;
  m_imageOpacity = 100;
  m_scaleFlags = 0;
  // Grid positions count row by row from the top left: 4 is the centre, and 8, the text's default,
  // the bottom right.
  m_imagePosition = 4;
  m_textEnabled = 0;
  m_textContent = CXString();
  m_textOpacity = 100;
  m_textPosition = 8;
  m_font.reset();
  m_fitImageSize = 0;
  m_processID = CXString();
}

// Position 5 is column 2, row 1. A pack can bring a position above 8, which reads as the default
// cell: the centre for the image, the bottom right for the text.
u32 CParameters::getImageHPos() const { return m_imagePosition <= 8 ? m_imagePosition % 3 : 1; }
u32 CParameters::getImageVPos() const { return m_imagePosition <= 8 ? m_imagePosition / 3 : 1; }
u32 CParameters::getTextHPos() const { return m_textPosition <= 8 ? m_textPosition % 3 : 2; }
u32 CParameters::getTextVPos() const { return m_textPosition <= 8 ? m_textPosition / 3 : 2; }

// A refused item makes the result 0 but does not stop the reading, so each bad key is reported.
// Values that applyItem stores directly stay set even then; only the parts in tReading are held
// back.
int CParameters::initFromString(const CXString& text) {
  reset();
  // The views below point into this string, so it must live as long as they do.
  const std::string all = text.getUTF8String();
  std::string_view rest = all;
  tReading reading;
  int result = 1;
  for (;;) {
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t' || rest.front() == '"')) rest.remove_prefix(1);
    // The key is everything up to the next equals sign. A stray word before it becomes part of the
    // key, which is then unknown and ignored.
    const size_t equals = rest.find('=');
    if (equals == std::string_view::npos) break;
    const std::string_view key = rest.substr(0, equals);
    rest.remove_prefix(equals + 1);
    std::string_view value;
    if (!rest.empty() && rest.front() == '"') {
      // The closing quote stays, to be dropped before the next key.
      rest.remove_prefix(1);
      // Without a closing quote the value runs to the end of the string, as find's "not found" is
      // larger than any size.
      const size_t close = std::min(rest.find('"'), rest.size());
      value = rest.substr(0, close);
      rest.remove_prefix(close);
    } else {
      // A blank directly after the equals sign gives an empty value: accepted for texts, refused
      // for keys that need a number.
      const size_t end = std::min(rest.find_first_of(" \t"), rest.size());
      value = rest.substr(0, end);
      rest.remove_prefix(end);
    }
    if (!applyItem(keyOf(key), value, &reading)) {
      CXString keyText(std::string(key).c_str());
      uerNoErrorParam(kWatermarkError, &keyText);
      result = 0;
    }
  }
  if (result) {
    // Column and row arrive as separate keys in any order and can be joined only now: row 0 and
    // column 2 give position 2, the top right.
    m_imagePosition = 3 * reading.imageRow + reading.imageColumn;
    m_textPosition = 3 * reading.textRow + reading.textColumn;
    m_font.setColor(reading.color);
    m_font.setStyle(reading.style);
  }
  return result;
}

// The value is read as text, flag and number before the key is looked at, and each case takes the
// form it needs. False means a known key with a value it cannot use.
bool CParameters::applyItem(int key, std::string_view value, tReading* reading) {
  const CXString text(std::string(value).c_str());
  // The leading colons pick the global class, not this one of the same name.
  const bool flag = ::CParameters::extractBoolFromString(text);
  long long number = 0;
  const bool isNumber = leadingInteger(value, &number);
  // Out of range is refused, not clamped: 150 leaves the old value and returns false. The comma
  // expression stores the number and yields true.
  const auto percent = [&](u32* out) { return isNumber && number >= 0 && number <= 100 && (*out = u32(number), true); };
  const auto part = [&](u32* out) { return isNumber && number >= 0 && number <= 2 && (*out = u32(number), true); };
  const auto channel = [&](int shift) {
    if (!isNumber) return false;
    // Colour values are clamped instead: 300 counts as 255, which for red, shifted by 16, gives
    // 0xFF0000.
    reading->color |= u32(std::clamp<long long>(number, 0, 255)) << shift;
    return true;
  };
  const auto styleFlag = [&](u32 style) {
    // The font style keys need a number, with 0 for off; the other switches go through
    // extractBoolFromString.
    if (!isNumber) return false;
    setFlag(&reading->style, style, number != 0);
    return true;
  };
  switch (key) {
    case kImageEnable: m_imageEnabled = flag; return true;
    case kImageFile: m_imagePath = text; return true;
    case kImageOpacity: return percent(&m_imageOpacity);
    case kImageHPos: return part(&reading->imageColumn);
    case kImageVPos: return part(&reading->imageRow);
    case kImageScale: setFlag(&m_scaleFlags, kScaleImage, flag); return true;
    case kImageUpscaleOnly: setFlag(&m_scaleFlags, kScaleEnlargeOnly, flag); return true;
    // The key is the reverse of the flag: long edge on clears kScaleShortEdge, so no flag at all
    // means the long edge.
    case kImageLongEdge: setFlag(&m_scaleFlags, kScaleShortEdge, !flag); return true;
    case kTextEnable: m_textEnabled = flag; return true;
    case kTextContent: m_textContent = text; return true;
    case kTextOpacity: return percent(&m_textOpacity);
    case kTextHPos: return part(&reading->textColumn);
    case kTextVPos: return part(&reading->textRow);
    case kFontRed: return channel(16);
    case kFontGreen: return channel(8);
    case kFontBlue: return channel(0);
    case kFontHeight:
      if (!isNumber || number < 1 || number > CTextFont::kLargestSize) return false;
      m_font.setSize(u32(number));
      return true;
    case kFontBold: return styleFlag(CTextFont::kBold);
    case kFontItalic: return styleFlag(CTextFont::kItalic);
    case kFontUnderline: return styleFlag(CTextFont::kUnderline);
    case kFontFace: m_font.setName(text); return true;
    case kFitImageSize: m_fitImageSize = flag; return true;
    case kProcessID: m_processID = text; return true;
    default: return true;  // unknown keys are someone else's
  }
}

// A disabled image or text is left out with all its settings, so they return as defaults when the
// string is read. The embedded image pack and font data have no key and are not part of the
// string.
int CParameters::getAsString(CXString* out) const {
  std::string text;
  if (m_imageEnabled) {
    appendNumber(&text, "VWMIenable", 1);
    appendQuoted(&text, "VWMIimgfile", m_imagePath);
    appendNumber(&text, "VWMIopacity", m_imageOpacity);
    // Written through the getters, so a position outside the grid comes out as its default cell.
    appendNumber(&text, "VWMIhpos", getImageHPos());
    appendNumber(&text, "VWMIvpos", getImageVPos());
    appendNumber(&text, "VWMIscale", (m_scaleFlags & kScaleImage) != 0);
    appendNumber(&text, "VWMIlongedge", (m_scaleFlags & kScaleShortEdge) == 0);
    appendNumber(&text, "VWMIupscaleonly", (m_scaleFlags & kScaleEnlargeOnly) != 0);
  }
  if (m_textEnabled) {
    // Split into the three channels that applyItem puts together: 0x00FF8000 gives 255, 128 and 0.
    const u32 color = m_font.getColor();
    const u32 style = m_font.getStyle();
    appendNumber(&text, "VWMTenable", 1);
    appendQuoted(&text, "VWMTcontent", m_textContent);
    appendNumber(&text, "VWMTopacity", m_textOpacity);
    appendNumber(&text, "VWMThpos", getTextHPos());
    appendNumber(&text, "VWMTvpos", getTextVPos());
    appendNumber(&text, "VWMTfontcolorred", (color >> 16) & 0xFF);
    appendNumber(&text, "VWMTfontcolorgreen", (color >> 8) & 0xFF);
    appendNumber(&text, "VWMTfontcolorblue", color & 0xFF);
    appendNumber(&text, "VWMTfontheight", m_font.getSize());
    appendNumber(&text, "VWMTfontbold", (style & CTextFont::kBold) != 0);
    appendNumber(&text, "VWMTfontitalic", (style & CTextFont::kItalic) != 0);
    appendNumber(&text, "VWMTfontunderline", (style & CTextFont::kUnderline) != 0);
    appendQuoted(&text, "VWMTfontface", m_font.getName());
    appendNumber(&text, "VWMTfitimagesize", m_fitImageSize != 0);
  }
  if (!m_processID.isEmpty()) appendItem(&text, "ProcessID", m_processID.getUTF8String());
  *out = CXString(text.c_str());
  return 1;
}

int CParameters::getAsUString(unsigned short** out) const {
  CXString text;
  getAsString(&text);
  if (text.getNewUString(out)) return 1;
  return uerNoError(1000);
}

int CParameters::initFromIPackSDK(IPackSDK* packSDK) {
  reset();
  const CInterfacePtr<IPack> pack = fullPackOf(packSDK);
  // No pack is no error: the defaults from reset stand.
  if (!pack) return 1;
  // Absent or unreadable items are ordinary here, so they leave no error behind.
  CuerSilentScope silent;
  readBool(pack, "IImg"_4cc, &m_imageEnabled);
  readText(pack, "IPth"_4cc, &m_imagePath);
  // Kept as a pack; its pixels are unpacked only by getImagePixmap.
  if (has(pack, "WImg"_4cc) && pack->getPack("WImg"_4cc, &m_imagePack) != kcomSuccess) m_imagePack = nullptr;
  readLong(pack, "IOpa"_4cc, &m_imageOpacity);
  readLong(pack, "IPos"_4cc, &m_imagePosition);
  readLong(pack, "IScl"_4cc, &m_scaleFlags);
  // Only the low 8 bits are kept as scale flags.
  m_scaleFlags &= 0xFF;
  readBool(pack, "ITxt"_4cc, &m_textEnabled);
  readText(pack, "TxtC"_4cc, &m_textContent);
  readLong(pack, "TOpa"_4cc, &m_textOpacity);
  readLong(pack, "TPos"_4cc, &m_textPosition);
  u32 color = 0;
  readLong(pack, "FCol"_4cc, &color);
  m_font.setColor(color);
  for (const u32 key : kFontPacks) {
    CInterfacePtr<IPack> fontPack;
    // A font pack that is present but does not open is passed over for the next kind.
    if (has(pack, key) && pack->getPack(key, &fontPack) == kcomSuccess && fontPack) {
      readFontPack(fontPack);
      break;
    }
  }
  readBool(pack, "TFIS"_4cc, &m_fitImageSize);
  readFontData(pack);
  return 1;
}

void CParameters::readFontPack(IPack* fontPack) {
  // Starts from the current font, so an item missing from the pack keeps its value.
  u32 size = m_font.getSize(), style = m_font.getStyle();
  CXString name = m_font.getName();
  readLong(fontPack, "FSiz"_4cc, &size);
  readLong(fontPack, "FSty"_4cc, &style);
  readText(fontPack, "FNam"_4cc, &name);
  // A size of 0 or above the limit is ignored and the earlier one stays, while name and style are
  // still taken.
  if (size >= 1 && size <= CTextFont::kLargestSize) m_font.setSize(size);
  m_font.setStyle(style);
  m_font.setName(name);
}

void CParameters::readFontData(IPack* pack) {
  std::vector<u8> compressed, data;
  // The font data is stored only when all of it could be read and inflated; otherwise the font
  // stays one given by name.
  if (has(pack, "FDat"_4cc) && itemBytes(pack, "FDat"_4cc, &compressed) &&
      inflateBlock(compressed.data(), compressed.size(), &data))
    m_font.setData(std::move(data));
}

// Writes into a pack that may already hold items, so those of the other form are deleted: a path
// when the image is embedded, the image when only its path is stored. A result of 0 can leave the
// pack partly written.
int CParameters::saveToIPackSDK(int embedImage, IPackSDK* packSDK) const {
  const CInterfacePtr<IPack> pack = fullPackOf(packSDK);
  if (!pack || pack->putBool("IImg"_4cc, m_imageEnabled) != kcomSuccess) return 0;
  if (!embedImage) {
    if (has(pack, "WImg"_4cc)) pack->deleteItem("WImg"_4cc);
    if (putUnicode(pack, "IPth"_4cc, m_imagePath) != kcomSuccess) return 0;
  } else {
    if (has(pack, "IPth"_4cc)) pack->deleteItem("IPth"_4cc);
    saveImageToIPackSDK(pack);
  }
  // Removed first, so that font data from an earlier save does not outlive a font now given by
  // name.
  if (has(pack, "FDat"_4cc)) pack->deleteItem("FDat"_4cc);
  // A font given by its data travels with it; one given by name needs no
  // file, as the face is found by name where the run takes place.
  std::vector<u8> fontData;
  if (embedImage && m_textEnabled && !m_font.getData().empty() &&
      (!deflateBlock(m_font.getData().data(), m_font.getData().size(), &fontData) ||
       pack->putByteArray("FDat"_4cc, fontData.data(), u32(fontData.size())) != kcomSuccess))
    return 0;
  CInterfacePtr<IPack> fontPack;
  // The chain stops at the first failure. The font's own pack is created and filled inside it,
  // before it is attached to the main one.
  if (pack->putLong("IOpa"_4cc, int(m_imageOpacity & 0xFF)) != kcomSuccess ||
      pack->putLong("IPos"_4cc, int(m_imagePosition)) != kcomSuccess ||
      pack->putLong("IScl"_4cc, int(m_scaleFlags)) != kcomSuccess ||
      pack->putBool("ITxt"_4cc, m_textEnabled) != kcomSuccess ||
      (!m_textContent.isEmpty() && putUnicode(pack, "TxtC"_4cc, m_textContent) != kcomSuccess) ||
      pack->putLong("TOpa"_4cc, int(m_textOpacity)) != kcomSuccess ||
      pack->putLong("TPos"_4cc, int(m_textPosition)) != kcomSuccess ||
      pack->putLong("FCol"_4cc, int(m_font.getColor())) != kcomSuccess ||
      createRecPackInstance(&fontPack) != kcomSuccess ||
      fontPack->putLong("FSiz"_4cc, int(m_font.getSize())) != kcomSuccess ||
      fontPack->putLong("FSty"_4cc, int(m_font.getStyle())) != kcomSuccess ||
      fontPack->putString("FNam"_4cc, m_font.getName()) != kcomSuccess ||
      pack->putPack("UNXF"_4cc, fontPack) != kcomSuccess ||
      pack->putBool("TFIS"_4cc, m_fitImageSize) != kcomSuccess)
    return 0;
  return 1;
}

int CParameters::saveImageToIPackSDK(IPack* pack) const {
  // Without a path, an image that came in a pack is passed on unchanged. Having neither counts as
  // success, with nothing written.
  if (m_imagePath.isEmpty()) return !m_imagePack || pack->putPack("WImg"_4cc, m_imagePack) == kcomSuccess;
  CInterfacePtr<IPixmap> image;
  unsigned depth = 0, width = 0, height = 0;
  if (!CWatermarkPixmap::newObject(m_imagePath, m_manager, &image) ||
      image->getInfo(&depth, &width, &height) != kcomSuccess)
    return 0;
  // Computed in 64 bits, so that the row size times the height does not wrap at 32.
  const u64 rowBytes = pixmapRowBytes(width, depth);
  std::vector<u8> rows;
  try {
    rows.resize(rowBytes * height);
  } catch (const std::bad_alloc&) {
    // The dimensions come from the image file, so a huge picture may ask for more memory than
    // there is; that ends as an error, not as an exception.
    return uerNoError(1000);
  }
  std::vector<u8> compressed;
  CInterfacePtr<IPack> imagePack;
  if (image->getPixelsInRect(0, 0, width, height, unsigned(rows.size()), rows.data()) != kcomSuccess) return 0;
  const bool deflated = deflateBlock(rows.data(), rows.size(), &compressed);
  // When deflating fails the plain rows are stored, and ICmp (1 or 0) tells getImagePixmap's side
  // which form the data has.
  std::vector<u8>& data = deflated ? compressed : rows;
  // The image pack is attached last, so a partly filled one does not get into the parameters.
  return createRecPackInstance(&imagePack) == kcomSuccess && imagePack->putLong("IWdt"_4cc, int(width)) == kcomSuccess &&
         imagePack->putLong("IHgt"_4cc, int(height)) == kcomSuccess &&
         imagePack->putLong("IDpt"_4cc, int(depth)) == kcomSuccess &&
         imagePack->putLong("ICmp"_4cc, deflated ? 1 : 0) == kcomSuccess &&
         imagePack->putByteArray("IDat"_4cc, data.data(), u32(data.size())) == kcomSuccess &&
         pack->putPack("WImg"_4cc, imagePack) == kcomSuccess;
}

// Serves only an image embedded in a pack; for one given by its path the result is 0 and *out
// null.
int CParameters::getImagePixmap(IPixmap** out) const {
  *out = nullptr;
  if (!m_imagePack) return 0;
  // Items missing from the pack stay 0, so an absent width or height is refused below before the
  // pixel data is fetched.
  u32 width = 0, height = 0, depth = 0, compression = 0;
  readLong(m_imagePack, "IWdt"_4cc, &width);
  readLong(m_imagePack, "IHgt"_4cc, &height);
  readLong(m_imagePack, "IDpt"_4cc, &depth);
  readLong(m_imagePack, "ICmp"_4cc, &compression);
  std::vector<u8> data;
  if (width < 1 || height < 1 || !has(m_imagePack, "IDat"_4cc) || !itemBytes(m_imagePack, "IDat"_4cc, &data))
    return 0;
  return CWatermarkPixmap::newObject(data.data(), data.size(), compression, depth, width, height, out);
}

}  // namespace watermark
