// The font filter's settings and their stored record pack
// (CFontImportParameters.h).

#include "CFontImportParameters.h"

#include <iterator>

#include "CPackOwner.h"
#include "FourCharCode.h"
#include "upkPack.h"

namespace {

struct tFormatKey {
  u32 key;
  const char* extension;
};

// In the order the sub-packs are written.
constexpr tFormatKey kFormatKeys[] = {
    {0x00545446, "ttf"}, {0x004F5446, "otf"}, {0x00464F4E, "fon"}, {0x00504642, "pfb"}, {"DFNT"_4cc, "dfont"},
};

constexpr u32 kFlagsKey = "Flgs"_4cc;
constexpr u32 kSizeKey = "Size"_4cc;
constexpr u32 kTextKey = "Text"_4cc;
constexpr u32 kColourKey = "Colr"_4cc;
constexpr int32 kFlagCleared = 1;

bool hasItem(unsigned char** pack, u32 key) {
  unsigned char has = 0;
  return upkRecHasKey(pack, key, &has) && has;
}

// The settings of one sub-pack, over the defaults.
bool readFormat(unsigned char** pack, CFontFormatParameters* out) {
  *out = CFontFormatParameters();
  int32 value = 0;
  if (hasItem(pack, kFlagsKey)) {
    if (!upkRecGetLong(pack, kFlagsKey, &value)) return false;
    out->flag = !(value & kFlagCleared);
  }
  if (hasItem(pack, kSizeKey)) {
    if (!upkRecGetLong(pack, kSizeKey, &value)) return false;
    out->size = u32(value);
  }
  if (hasItem(pack, kColourKey)) {
    if (!upkRecGetLong(pack, kColourKey, &value)) return false;
    out->colour = u32(value);
  }
  if (hasItem(pack, kTextKey) && !upkRecGetCXString(pack, kTextKey, &out->text)) return false;
  if (out->text.isEmpty()) out->text = CFontFormatParameters::defaultText();
  return true;
}

bool writeFormat(unsigned char** pack, const CFontFormatParameters& parameters) {
  const CFontFormatParameters defaults;
  return (parameters.flag || upkRecPutLong(pack, kFlagsKey, kFlagCleared)) &&
         (parameters.size == defaults.size || upkRecPutLong(pack, kSizeKey, int32(parameters.size))) &&
         (parameters.text == defaults.text || upkRecPutCXString(pack, kTextKey, parameters.text)) &&
         (parameters.colour == defaults.colour || upkRecPutLong(pack, kColourKey, int32(parameters.colour)));
}

}  // namespace

CXString CFontFormatParameters::defaultText() { return CXString("ABCDEFGHIJ\nabcdefghij\n0123456789"); }

bool CFontFormatParameters::operator==(const CFontFormatParameters& other) const {
  return size == other.size && colour == other.colour && bool(flag) == bool(other.flag) && text == other.text;
}

bool CFontImportParameters::bInitFromPack(unsigned char** pack) {
  m_formats.clear();
  for (const tFormatKey& format : kFormatKeys) {
    if (!hasItem(pack, format.key)) continue;
    unsigned char** nested = nullptr;
    if (!upkRecGetPack(pack, format.key, &nested)) return false;
    CPackOwner owner(nested);
    u32 type = 0;
    CFontFormatParameters parameters;
    if (!upkGetType(owner.pack, &type) || type != "reco"_4cc || !readFormat(owner.pack, &parameters)) return false;
    m_formats.put(CXString(format.extension), parameters);
  }
  return true;
}

bool CFontImportParameters::bSaveToPack(unsigned char** pack) const {
  for (const tFormatKey& format : kFormatKeys) {
    CFontFormatParameters parameters;
    if (!m_formats.get(CXString(format.extension), &parameters)) continue;
    unsigned char** nested = nullptr;
    if (!upkNewRec(&nested)) return false;
    CPackOwner owner(nested);
    if (!writeFormat(owner.pack, parameters) || !upkRecPutPack(pack, format.key, owner.pack)) return false;
  }
  return true;
}

bool CFontImportParameters::getParameters(const char* extension, CFontFormatParameters* out) const {
  return extension && out && m_formats.get(CXString(extension), out);
}

bool CFontImportParameters::setParameters(const char* extension, const CFontFormatParameters& parameters) {
  return extension && m_formats.put(CXString(extension), parameters);
}
