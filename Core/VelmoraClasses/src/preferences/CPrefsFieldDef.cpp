// One field display definition (CPrefsFieldDef.h) and the item callbacks
// that read string lists of preference packs.

#include "CPrefsFieldDef.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "CGUIDUtils.h"
#include "CModulePreferences.h"
#include "CPreferences.h"
#include "CUtils.h"
#include "CVelmoraSession.h"
#include "session/ClassLibraryErrors.h"
#include "preferences/FontPackItems.h"
#include "FourCharCode.h"
#include "QueryUtils.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "uiuLanguage.h"
#include "xmlPackXML.h"

namespace {

// Reads one field display definition out of its pack: identity, type, names, font, value and
// layout settings. The getters of single values check the stored field type first, while several
// layout getters begin with a starting value and succeed whether or not the item is stored. Image
// sizes go through the session to the user's module preferences. Category values go from the
// item's XML text to a list pack whose items a callback gathers.
constexpr unsigned kFieldID = "GUID"_4cc;
constexpr unsigned kFieldType = "FTyp"_4cc;
constexpr unsigned kFieldName = "FNam"_4cc;
constexpr unsigned kFieldNames = "FiNa"_4cc;
constexpr unsigned kValue = "Valu"_4cc;
constexpr unsigned kFormula = "Frmu"_4cc;
constexpr unsigned kFill = "Fill"_4cc;
constexpr unsigned kFillMode = "FilM"_4cc;
constexpr unsigned kEnumViewMode = "EVwM"_4cc;
constexpr unsigned kTextLines = "TNOL"_4cc;
constexpr unsigned kAlignment = "ALGN"_4cc;
constexpr unsigned kInterpretation = "VInt"_4cc;
constexpr unsigned kSeparator = "ISep"_4cc;
constexpr unsigned kImageSize = "IMGS"_4cc;
constexpr unsigned kFont = "UNXF"_4cc;
constexpr unsigned kFontSize = "FSiz"_4cc;
constexpr unsigned kFontStyle = "FSty"_4cc;
constexpr unsigned kFontColor = "FCol"_4cc;
constexpr unsigned kUnicodeText = "UChr"_4cc;
constexpr unsigned kUTF8Text = "text"_4cc;

enum : int {
  kTypeString = 0,
  kTypeBoolean = 1,
  kTypeInteger = 2,
  kTypeReal = 3,
  kTypeDate = 4,
  kTypeStringEnum = 7,
  kTypeInteger64 = 9
};

// The image sizes in pixels before the user's preferences are asked.
constexpr unsigned kSmallImage = 64;
constexpr unsigned kMediumImage = 128;
constexpr unsigned kLargeImage = 256;
// A stored size that stands for the medium image.
constexpr int kMediumImageAlias = 129;

// The UTF-16 text of an item of `size` bytes, which need not be aligned.
CXString textOfItem(const void* data, unsigned size) {
  // An odd last byte is dropped: 7 bytes give 3 units. The test for an empty vector keeps memcpy
  // from getting a null pointer, which it may not be given even for a size of zero.
  std::vector<unsigned short> units(size / 2);
  if (!units.empty()) std::memcpy(units.data(), data, units.size() * 2);
  CXString text;
  text.setUChars(units.data(), u32(units.size()), 0);
  return text;
}

// The category names of a list pack in XML form.
int addCategoriesOfXML(const CXString& xml, CStdSet<CXString>* names) {
  unsigned char** utf8 = nullptr;
  if (!xml.getAsUTF8(&utf8)) return 0;
  unsigned char** list = nullptr;
  // The length leaves out the handle's last byte, so a 21-byte handle gives 20. The UTF-8 handle
  // is disposed before the result is tested, which covers both paths.
  const int read = xmlBufferToPack(reinterpret_cast<const char*>(*utf8), int(ommGetHdlSize(utf8) - 1), &list);
  ommDisposeHdl(utf8);
  if (!read) return 0;
  // The items go to getCategoriesValueProc with `names` as its context. The list is disposed only
  // after the walk, because the callback reads from it.
  const int added = upkListEnumerate(*list, ommGetHdlSize(list), getCategoriesValueProc, names);
  upkDispose(list);
  return added;
}

}  // namespace

CPrefsFieldDef::CPrefsFieldDef()
    : CObjectHeap("PreferencesFieldDefinition"), CBasePrefs("PreferencesFieldDefinition") {}

int CPrefsFieldDef::createFieldDef(CVelmoraSession* session, int childReference, IPack* fieldPack,
                                   CPrefsFieldDef** out) {
  return handOutInitialized(new (std::nothrow) CPrefsFieldDef, out, session, childReference, fieldPack);
}

int CPrefsFieldDef::initialize(CVelmoraSession* session, int childReference, IPack* fieldPack) {
  CXString id;
  // The identifier is read only to prove that it is there; a pack without one is refused before
  // the base class is initialized.
  return getStringItem(fieldPack, kFieldID, &id) && CBasePrefs::initialize(session, childReference) &&
         setIPack(fieldPack);
}

int CPrefsFieldDef::getFontPack(IPack** fontPack) { return getFontPackFromPack(pack(), fontPack); }

int CPrefsFieldDef::getFontSpec(tPrefsFontSpec* description) {
  // Reading into a local first means `*description` changes only if all four parts were read.
  tPrefsFontSpec read;
  if (!getFontNameFromPack(pack(), &read.name) || !getFontNumberFromPack(pack(), kFontSize, &read.size) ||
      !getFontNumberFromPack(pack(), kFontStyle, &read.style) ||
      !getFontNumberFromPack(pack(), kFontColor, &read.color)) {
    return 0;
  }
  *description = read;
  return 1;
}

int CPrefsFieldDef::getFontName(CXString* name) { return getFontNameFromPack(pack(), name); }

int CPrefsFieldDef::getFontSize(unsigned* size) { return getFontNumberFromPack(pack(), kFontSize, size); }

int CPrefsFieldDef::getFontStyle(unsigned* style) { return getFontNumberFromPack(pack(), kFontStyle, style); }

int CPrefsFieldDef::getFontColor(unsigned* color) { return getFontNumberFromPack(pack(), kFontColor, color); }

int CPrefsFieldDef::userThumbnailSize(tImageViewSize size, unsigned* pixels) {
  CuerSilentScope silent;
  // The pointer is only borrowed here and is not released, unlike the two interface pointers
  // below.
  CVelmoraSession* const session = peekVelmoraSession();
  CInterfacePtr<CPreferences> preferences;
  CInterfacePtr<CModulePreferences> application;
  return session && session->getPreferences(&preferences) &&
         preferences->getUserModulePreferences(CXString(kApplicationIdentifier), &application) &&
         application->getThumbnailSize(size, pixels);
}

int CPrefsFieldDef::getImageSize(unsigned* pixels) {
  int stored = 0;
  if (!getLongItem(pack(), kImageSize, &stored)) return 0;
  switch (stored) {
    case kImageSizeSmall:
    case kImageSizeMedium:
    case kImageSizeLarge: {
      // The stored value indexes this table, so the three constants must stay 0, 1 and 2 in the
      // order small, medium, large. A stored medium gives the user's size, or 128 if that cannot
      // be read.
      const unsigned starting[] = {kSmallImage, kMediumImage, kLargeImage};
      unsigned user = 0;
      *pixels = userThumbnailSize(tImageViewSize(stored), &user) ? user : starting[stored];
      break;
    }
    case kImageSizeCustom:
      *pixels = 0;
      break;
    case kMediumImageAlias:
      *pixels = kMediumImage;
      break;
    // An unlisted number is no error and gives 256.
    default:
      *pixels = kLargeImage;
  }
  return 1;
}

// Succeeds whether or not a count is stored; `present`, which may be null, is how the caller tells
// a stored count from the starting 1.
int CPrefsFieldDef::getTextNumberOfLines(unsigned* lines, int* present) {
  int stored = 1;
  const int found = getLongItem(pack(), kTextLines, &stored);
  *lines = unsigned(stored);
  if (present) *present = found;
  return 1;
}

int CPrefsFieldDef::getAlignment(int* alignment) { return getLongItem(pack(), kAlignment, alignment); }

int CPrefsFieldDef::getValueInterpretation(int* interpretation) {
  *interpretation = 0;
  getLongItem(pack(), kInterpretation, interpretation);
  return 1;
}

int CPrefsFieldDef::getFieldID(CXString* id) { return getStringItem(pack(), kFieldID, id); }

int CPrefsFieldDef::getFieldID(_GUID* id) {
  CXString text;
  return getFieldID(&text) && CGUIDUtils::convertStringToGUID(text, id);
}

int CPrefsFieldDef::getFieldType(int* type) { return getLongItem(pack(), kFieldType, type); }

int CPrefsFieldDef::hasFieldType(std::initializer_list<int> types) {
  int type = -1;
  // A definition whose type cannot be read matches nothing, so the value getters that ask here
  // refuse it.
  if (!getFieldType(&type)) return 0;
  for (const int allowed : types) {
    if (type == allowed) return 1;
  }
  return 0;
}

int CPrefsFieldDef::getFieldName(CXString* name) { return getFieldName(0, name); }

int CPrefsFieldDef::getFieldName(unsigned language, CXString* name) {
  CInterfacePtr<IPack> names;
  // Language 0 goes straight to the general name. Another language is the key into the names pack,
  // and if the pack or that entry cannot be read the general name is used instead.
  if (language != 0 && getPackItem(pack(), kFieldNames, &names) && getStringItem(names, language, name)) return 1;
  return getStringItem(pack(), kFieldName, name);
}

int CPrefsFieldDef::getStringValue(CXString* value, tFillMode* mode) {
  if (!hasFieldType({kTypeString})) return 0;
  // The result is not tested, so success tells the caller that the field is a string field, not
  // that a value was stored.
  getStringItem(pack(), kValue, value);
  return !mode || getFillMode(mode);
}

int CPrefsFieldDef::getLongValue(int* value) {
  if (!hasFieldType({kTypeBoolean, kTypeInteger, kTypeDate, kTypeStringEnum})) return 0;
  CXString formula;
  int type = 0;
  // For a date, a stored formula takes precedence over the stored value and is read under the
  // current locale. If it cannot be turned into a date the call fails and does not fall back on
  // kValue.
  if (getFieldType(&type) && type == kTypeDate && getStringItem(pack(), kFormula, &formula)) {
    unsigned time = 0;
    if (!quDateValueFromString(formula, uiuGetCurrentLocale(), &time, nullptr, nullptr)) return 0;
    *value = int(time);
    return 1;
  }
  return getLongItem(pack(), kValue, value);
}

int CPrefsFieldDef::getLong64Value(long long* value) {
  unsigned long long stored = 0;
  CuerSilentScope silent;
  // The pack holds the number unsigned and the cast below brings the sign back:
  // 18446744073709551615 becomes -1.
  if (!hasFieldType({kTypeInteger64}) || comFailed(pack()->getUInt64(kValue, &stored))) return 0;
  *value = static_cast<long long>(stored);
  return 1;
}

int CPrefsFieldDef::getRealValue(double* value) {
  return hasFieldType({kTypeReal}) && getDoubleItem(pack(), kValue, value);
}

// Only a 1 means fill: a stored 2 gives 0, unlike in isSeparator, where a 2 gives 1.
int CPrefsFieldDef::getFill(int* fill) {
  int stored = 1;
  getLongItem(pack(), kFill, &stored);
  *fill = stored == 1 ? 1 : 0;
  return 1;
}

int CPrefsFieldDef::getFillMode(tFillMode* mode) {
  int stored = kFillReplace;
  getLongItem(pack(), kFillMode, &stored);
  *mode = tFillMode(stored);
  return 1;
}

int CPrefsFieldDef::getEnumViewMode(int* mode) {
  *mode = 0;
  getLongItem(pack(), kEnumViewMode, mode);
  return 1;
}

int CPrefsFieldDef::isSeparator(int* separator) {
  int stored = 0;
  getLongItem(pack(), kSeparator, &stored);
  *separator = stored != 0 ? 1 : 0;
  return 1;
}

int CPrefsFieldDef::getLongArray(int* values, unsigned* count) {
  int has = 0;
  CuerSilentScope silent;
  if (!pack() || comFailed(pack()->hasKey(kValue, &has))) return 0;
  if (!has) {
    *count = 0;
    return 1;
  }
  // `*count` is the room in `values` on entry and the number of values on return. The smaller
  // number wins: with room for 4 and 10 reported, the caller is told 4 and stays inside its
  // buffer.
  unsigned stored = *count;
  if (comFailed(pack()->getLongArray(kValue, values, &stored))) return 0;
  *count = stored < *count ? stored : *count;
  return 1;
}

int CPrefsFieldDef::getLongArray(CStdSet<int>* values) {
  values->clear();
  unsigned count = 0;
  {
    CuerSilentScope silent;
    int has = 0;
    if (!pack() || comFailed(pack()->hasKey(kValue, &has))) return 0;
    if (!has) return 1;
    // Asks for the size alone, with no buffer and a count of 0; the other overload then fills a
    // buffer of that size.
    if (comFailed(pack()->getLongArray(kValue, nullptr, &count))) return 0;
  }
  std::unique_ptr<int[]> read(new (std::nothrow) int[count ? count : 1]);
  if (!read) return uerNoError(kOutOfMemory);
  return getLongArray(read.get(), &count) && values->addAll(read.get(), count);
}

int CPrefsFieldDef::getCategoriesValue(CStdSet<CXString>* names) {
  names->clear();
  unsigned type = 0;
  unsigned size = 0;
  int has = 0;
  CXString xml;
  CuerSilentScope silent;
  if (!pack() || comFailed(pack()->hasKey(kValue, &has))) return 0;
  // A missing value is an empty list, not an error, as `names` was cleared above.
  if (!has) return 1;
  return !comFailed(pack()->getItemInfo(kValue, &type, &size)) && (type == kUnicodeText || type == kUTF8Text) &&
         getStringItem(pack(), kValue, &xml) && addCategoriesOfXML(xml, names);
}

int getFontPackFromPack(IPack* pack, IPack** fontPack) { return CBasePrefs::getPackItem(pack, kFont, fontPack); }

unsigned char handleStringListItemProc(unsigned, unsigned, unsigned size, const unsigned char* data, void* names,
                                       unsigned char*) {
  // The item is taken as UTF-16 whatever its type, and a failed add is passed on as 0.
  return static_cast<CStdSet<CXString>*>(names)->add(textOfItem(data, size)) ? 1 : 0;
}

int getCategoriesValueProc(u32, u32 type, u32 size, const void* data, void* names, unsigned char* more) {
  // Items of another type and empty ones are passed over, and the result of add is ignored, so no
  // single item makes this callback return 0.
  if (type == kUnicodeText && size != 0) static_cast<CStdSet<CXString>*>(names)->add(textOfItem(data, size));
  *more = 1;
  return 1;
}
