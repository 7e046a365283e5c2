// The options object of plug-ins and application environments
// (COptionsWrapper.h).

#include "COptionsWrapper.h"

#include <iterator>
#include <new>

#include "CApplicationPreferences.h"
#include "CAssetHandlingSet.h"
#include "CAssetHandlingSets.h"
#include "CLRUSettings.h"
#include "CModuleOptionsList.h"
#include "CModulePreferences.h"
#include "CPreferences.h"
#include "CPrefsGeneralModules.h"
#include "CVelmoraSession.h"
#include "CXMLOutput.h"
#include "session/ClassLibraryErrors.h"
#include "session/DocumentText.h"
#include "FourCharCode.h"
#include "IDOMDocument.h"
#include "IDOMElement.h"
#include "IPack.h"
#include "ModuleIdentity.h"
#include "VelmoraNamespaces.h"
#include "comsComponentsFactory.h"
#include "guidToString.h"
#include "ommMemory.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "updProductInfo.h"
#include "xmlDOMUtils.h"
#include "xmlRead.h"
#include "xmlWrite.h"

namespace {

// Answers a module's option calls, by GUID or by key text, from the preferences that bind stored.
// Well-known integer GUIDs go through a table that names their source and a fallback. Other
// options are looked up in the module's options and then in its LRU settings, both loaded on first
// use by loadSettings. Writes go to the LRU settings, or to the module options while the session
// has a temporary options pack, and set the changed flag. The X classes are the interface parts
// and share the state of one wrapper.
constexpr tResultCode kFailed = tResultCode(0x80000008);
constexpr unsigned kGUIDItem = "gUid"_4cc;
constexpr char kAppOptionsName[] = "APP_OPTIONS";

// The options whose GUIDs differ only in the first group.
constexpr _GUID optionGUID(u32 first) {
  return {first, 0x68B5, 0x11D2, {0x8F, 0x2A, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
}

constexpr _GUID kCheckoutLocation = {0xBA2EC509, 0x063E, 0x474D, {0xBE, 0xF6, 0xDB, 0x5C, 0x17, 0xE6}};
constexpr _GUID kHiResDefault = {0x828BF80C, 0xAA29, 0x11D2, {0x8E, 0x57, 0x00, 0x80, 0x48, 0xFD, 0xAD, 0xA5}};
// The OPI converter, whose options in the set hold the hi-res default.
constexpr char kOpiConverter[] = "{fcd43330-cd7c-11d2-8fa2-0000c0e166dc}";

// The stores that are inactive unless the set's asset store list names
// them, in the order they are listed.
constexpr _GUID kSpecialStores[] = {
    {0x117F9D51, 0xF36C, 0x11D3, {0x9A, 0xDC, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x86}},
    {0x3BAA1935, 0xC9C6, 0x11D4, {0x83, 0xE5, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x9D}},
    {0x84645CCC, 0x4F85, 0x457F, {0xA4, 0xAC, 0x07, 0x2F, 0x60, 0xA9, 0x31, 0xF9}},
    {0x76A5F1A0, 0x1D53, 0x4DEE, {0x8F, 0xDC, 0x2C, 0x1E, 0x5B, 0xF0, 0xCA, 0x69}},
    {0xF9D2DAC5, 0xFE45, 0x425E, {0xB2, 0x43, 0x51, 0x9B, 0x43, 0x85, 0x03, 0x67}},
};

using tSetReader = int (*)(CAssetHandlingSet*, int*);
using tApplicationReader = int (*)(CApplicationPreferences*, int*);

// Where a well-known integer option comes from.
enum tKnownSource { kFromSet, kFromApplication, kKeyRead, kAlwaysDefault, kFromOpiConverter };

// One row of the table. The reader that matches `source` is set for kFromSet and kFromApplication,
// and the other is null; the remaining sources have neither, so a reader may be called only after
// looking at `source`.
struct tKnownOption {
  _GUID id;
  int fallback;
  tKnownSource source;
  tSetReader fromSet;
  tApplicationReader fromApplication;
};

// 1 for a non-zero value read by `read`.
template <class tObject, class tRead>
int asFlag(tObject* object, int* value, tRead read) {
  // A failed read returns before the value is normalised, and the 0 makes the caller use the row's
  // fallback.
  if (!read(object, value)) return 0;
  *value = *value != 0;
  return 1;
}

// An unsigned reading that `read(&number)` gives, as the option's integer.
template <class tRead>
int unsignedToInt(tRead read, int* out) {
  // The getters want an unsigned*, so the number is read into a local first; *out stays untouched
  // when the read fails.
  unsigned number = 0;
  if (!read(&number)) return 0;
  *out = int(number);
  return 1;
}

int applicationThumbnail(CApplicationPreferences* application, tImageViewSize size, int* value) {
  return unsignedToInt([&](unsigned* pixels) { return application->getThumbnailSize(size, pixels); }, value);
}

// A GUID in this table is read differently from others: the integer getter of IOptions reports
// success for it in every case and uses the fallback when its source gives nothing. Rows marked
// kFromSet or kFromApplication are read past the module's own lists. The search takes the first
// match, so a GUID must not appear twice.
const tKnownOption kKnownOptions[] = {
    {optionGUID(0xC50D5C31), 2, kFromSet,
     [](CAssetHandlingSet* set, int* value) {
       int source = 0;
       // The set counts its sources differently from this option: 0 becomes 1, 2 becomes 0, and
       // anything else, 1 included, becomes 2.
       if (!set->getThumbnailSource(&source)) return 0;
       *value = source == 0 ? 1 : source == 2 ? 0 : 2;
       return 1;
     },
     nullptr},
    {optionGUID(0xC50D5C30), 256, kFromSet,
     [](CAssetHandlingSet* set, int* value) { return set->getThumbnailSize(value); }, nullptr},
    {optionGUID(0xC50D5C47), 1, kFromSet,
     [](CAssetHandlingSet* set, int* value) { return set->getAskVersionToGet(value); }, nullptr},
    {optionGUID(0xC50D5C32), 7, kFromSet,
     [](CAssetHandlingSet* set, int* value) {
       int lineart = 0;
       int grayscale = 0;
       int color = 0;
       // The three switches are packed into one number, and one failed read discards them all.
       // Lineart and color without grayscale give 1 | 4 = 5; the fallback 7 has all three on.
       if (!set->getThumbnailQualityLineart(&lineart) || !set->getThumbnailQualityGrayscale(&grayscale) ||
           !set->getThumbnailQualityColor(&color)) {
         return 0;
       }
       *value = (lineart ? 1 : 0) | (grayscale ? 2 : 0) | (color ? 4 : 0);
       return 1;
     },
     nullptr},
    {optionGUID(0xC50D5C33), 1, kFromSet,
     [](CAssetHandlingSet* set, int* value) { return set->getAddAndUpdate(value); }, nullptr},
    {optionGUID(0xC50D5C34), 0, kFromSet,
     [](CAssetHandlingSet* set, int* value) { return set->getHandleDuplicates(value); }, nullptr},
    {optionGUID(0xC50D5C36), 0, kFromSet,
     [](CAssetHandlingSet* set, int* value) { return set->getOptimizeThumbnail(value); }, nullptr},
    {optionGUID(0xC50D5C35), 0, kFromApplication, nullptr,
     [](CApplicationPreferences* application, int* value) { return application->getWhileCataloging(value); }},
    {{0x55516E2C, 0x39D0, 0x4D0B, {0x99, 0x61, 0x48, 0x0F, 0x39, 0xE6, 0xD7, 0x05}},
     1,
     kFromApplication,
     nullptr,
     [](CApplicationPreferences* application, int* value) {
       return application->getShowAutoCatalogingProgress(value);
     }},
    {optionGUID(0xC50D5C39), 0, kFromSet,
     [](CAssetHandlingSet* set, int* value) { return set->getResolveLinkedAsset(value); }, nullptr},
    {optionGUID(0xC50D5C3B), 0, kFromSet,
     [](CAssetHandlingSet* set, int* value) { return set->getCopyToCentralAssetLocation(value); }, nullptr},
    {{0xBACBC509, 0xAB89, 0x41F4, {0x8F, 0xA9, 0x19, 0xE9, 0xDE, 0xED, 0x83, 0x4D}},
     0,
     kFromSet,
     [](CAssetHandlingSet* set, int* value) { return set->getDeleteAssetAfterCopy(value); },
     nullptr},
    {optionGUID(0xC50D5C3F), 20, kFromApplication, nullptr,
     [](CApplicationPreferences* application, int* value) {
       return unsignedToInt([&](unsigned* flags) { return application->getSearchFlags(flags); }, value);
     }},
    {optionGUID(0xC50D5C40), 10, kFromApplication, nullptr,
     [](CApplicationPreferences* application, int* value) {
       return unsignedToInt(
           [&](unsigned* range) { return application->getSearchThumbnailSimilarityMeanValueRange(range); }, value);
     }},
    {optionGUID(0xC50D5C41), 30, kFromApplication, nullptr,
     [](CApplicationPreferences* application, int* value) {
       return unsignedToInt(
           [&](unsigned* range) { return application->getSearchThumbnailSimilarityStdDevRange(range); }, value);
     }},
    {{0x86789261, 0xB55D, 0x4005, {0xB7, 0xAA, 0x05, 0x07, 0x1C, 0x72, 0x23, 0x46}},
     0,
     kFromApplication,
     nullptr,
     [](CApplicationPreferences* application, int* value) { return application->getUseCheckoutLocation(value); }},
    {optionGUID(0xC50D5C43), 1, kFromSet,
     [](CAssetHandlingSet* set, int* value) {
       // Reduced to 0 or 1, unlike the rows that pass on the set's number as it is.
       return asFlag(set, value, [](CAssetHandlingSet* s, int* v) { return s->getCatalogUnknownFormats(v); });
     },
     nullptr},
    {optionGUID(0xC50D5C44), 256, kFromApplication, nullptr,
     [](CApplicationPreferences* application, int* value) {
       // The fallbacks of the three size rows, 256, 128 and 64, repeat the pixel numbers of
       // kThumbnailSizes in CModulePreferences.cpp.
       return applicationThumbnail(application, kImageSizeLarge, value);
     }},
    {optionGUID(0xC50D5C45), 128, kFromApplication, nullptr,
     [](CApplicationPreferences* application, int* value) {
       return applicationThumbnail(application, kImageSizeMedium, value);
     }},
    {optionGUID(0xC50D5C46), 64, kFromApplication, nullptr,
     [](CApplicationPreferences* application, int* value) {
       return applicationThumbnail(application, kImageSizeSmall, value);
     }},
    {{0xCA4F2860, 0x5A15, 0x11D3, {0x9F, 0x1B, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x50}},
     0,
     kFromSet,
     [](CAssetHandlingSet* set, int* value) {
       // The getter fills an enum variable, so the mode is read into a local of that type and
       // handed on as its number.
       tWriteMetadataMode mode = kWriteMetadataNever;
       if (!set->getWriteMetadata(&mode)) return 0;
       *value = int(mode);
       return 1;
     },
     nullptr},
    {{0x5E77F16E, 0x4161, 0x4477, {0x80, 0x36, 0x94, 0x9D, 0xD5, 0x45, 0x73, 0x4C}},
     1,
     kFromSet,
     [](CAssetHandlingSet* set, int* value) { return set->getUpdateModificationDateWhenWriteMetadata(value); },
     nullptr},
    {optionGUID(0xC50D5C3D), 0, kAlwaysDefault, nullptr, nullptr},
    {kHiResDefault, 2, kFromOpiConverter, nullptr, nullptr},
    {{0x62B2CBE5, 0xE3D3, 0x49E9, {0x8F, 0x9D, 0x0D, 0x8C, 0xF3, 0x8F, 0xD9, 0xBD}},
     0,
     kFromSet,
     [](CAssetHandlingSet* set, int* value) {
       return asFlag(set, value, [](CAssetHandlingSet* s, int* v) { return s->getCatalogMissingReferencedAssets(v); });
     },
     nullptr},
    {{0x89E09A99, 0xA511, 0x4A60, {0x86, 0x9C, 0xB7, 0xC4, 0x3B, 0x03, 0x3D, 0x36}},
     0,
     kFromSet,
     [](CAssetHandlingSet* set, int* value) {
       return asFlag(set, value, [](CAssetHandlingSet* s, int* v) { return s->getCopySubAssetsToCollectionFolder(v); });
     },
     nullptr},
    {{0x385D7B20, 0x6AB7, 0x11D3, {0xA7, 0x0A, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x65}}, 3, kKeyRead, nullptr, nullptr},
    {{0x624E4510, 0x2644, 0x11D4, {0xA7, 0xBF, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x65}}, 3, kKeyRead, nullptr, nullptr},
    {optionGUID(0xC50D5C42), 1, kKeyRead, nullptr, nullptr},
    {{0x2D2BE382, 0xC356, 0x434C, {0x92, 0xBE, 0x95, 0x06, 0xF2, 0xE9, 0xA0, 0xCD}}, 1, kKeyRead, nullptr, nullptr},
    {{0x2B417C52, 0x026D, 0x4C90, {0x93, 0x22, 0x9B, 0xB4, 0xC7, 0x44, 0x66, 0xAE}}, 3, kKeyRead, nullptr, nullptr},
};

// Null means that the option is not in the table. The result points into a constant table, so it
// stays valid and is not freed.
const tKnownOption* knownOption(const _GUID& id) {
  for (const tKnownOption& option : kKnownOptions)
    if (option.id == id) return &option;
  return nullptr;
}

// Options given by GUID are stored under this text. A caller of IOptions5 who passes the same text
// therefore reaches the same entry.
CXString keyOf(const _GUID& id) {
  CXString key;
  guidToString(id, &key, 0);
  return key;
}

// The reason for a failure is lost here: each one becomes the same kFailed.
tResultCode result(int ok) { return ok ? kcomSuccess : kFailed; }

// A new UTF-16 copy of `text` for the caller to free.
int newUnits(const CXString& text, unsigned short** out) {
  // uStringNewCopy reports success as 0, hence the comparison.
  return uStringNewCopy(text.getUCharPtrReadOnlyTerminated(), out) == 0;
}

// The GUIDs of the inactive modules of `modules`, appended to `list`;
// `listed` notes which special stores the list names.
int appendInactive(CPrefsGeneralModules* modules, IPack* list, bool* listed) {
  unsigned count = 0;
  // A list whose modules cannot be counted is treated as empty and is no failure.
  if (!modules->countModules(&count)) return 1;
  for (unsigned i = 0; i < count; ++i) {
    _GUID id;
    // Preset to active because the result of the next call is not looked at: if that call leaves
    // the variable alone, the module is not reported as inactive.
    int active = 1;
    modules->getIndModuleIsActive(i, &active);
    if (!modules->getIndModuleID(i, &id)) continue;
    // A store is marked whether it is active or not: once the list names it, its own state decides
    // and the caller must not add it again. `listed` is null for processors and bridges.
    for (unsigned s = 0; listed && s < std::size(kSpecialStores); ++s)
      if (kSpecialStores[s] == id) listed[s] = true;
    // The item holds the raw bytes of the GUID, not its text form. This is the one step that makes
    // the function fail.
    if (!active && comFailed(list->appendPtr(kGUIDItem, reinterpret_cast<const unsigned char*>(&id), sizeof id)))
      return 0;
  }
  return 1;
}

}  // namespace

// Each interface has an entry in this map and its own IUnknown macro below; a new one needs both.
ORVAN_BEGIN_INTERFACE_MAP(COptionsWrapper, COrvanTarget)
ORVAN_INTERFACE_PART(COptionsWrapper, IID_IOptions, IOptions)
ORVAN_INTERFACE_PART(COptionsWrapper, IID_IOptions3, IOptions3)
ORVAN_INTERFACE_PART(COptionsWrapper, IID_IOptions4, IOptions4)
ORVAN_INTERFACE_PART(COptionsWrapper, IID_IOptionsWrapper, IOptionsWrapper)
ORVAN_INTERFACE_PART(COptionsWrapper, IID_IOptions5, IOptions5)
ORVAN_INTERFACE_PART(COptionsWrapper, IID_IOptionsInternal, IOptionsInternal)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(COptionsWrapper, IOptions)
ORVAN_IMPLEMENT_IUNKNOWN(COptionsWrapper, IOptions3)
ORVAN_IMPLEMENT_IUNKNOWN(COptionsWrapper, IOptions4)
ORVAN_IMPLEMENT_IUNKNOWN(COptionsWrapper, IOptionsWrapper)
ORVAN_IMPLEMENT_IUNKNOWN(COptionsWrapper, IOptions5)
ORVAN_IMPLEMENT_IUNKNOWN(COptionsWrapper, IOptionsInternal)

COptionsWrapper::COptionsWrapper() : m_serverProcess(updProductIsServer()) { increaseModuleUsage(__FILE__, __LINE__); }

COptionsWrapper::~COptionsWrapper() { decreaseModuleUsage(__FILE__, __LINE__); }

void COptionsWrapper::OnFinalRelease() {
  // Releasing the LRU settings saves what was written to them.
  m_lruSettings = nullptr;
  // The preferences are let go last, so the settings saved above are still released while the
  // preferences are held.
  m_moduleOptions = nullptr;
  m_preferences = nullptr;
  COrvanTarget::OnFinalRelease();
}

int COptionsWrapper::createOptionsWrapper(CPreferences* preferences, const CXString& moduleID, unsigned int moduleType,
                                          const CXString& assetHandlingSet, IOptions** options) {
  COptionsWrapper* const made = new (std::nothrow) COptionsWrapper;
  if (!made) return uerNoError(kOutOfMemory);
  // On success the caller's reference comes from the query, and the release below gives up only
  // the one from creation. When bind or the query fails, that release is what ends the new object.
  const int bound = made->bind(preferences, moduleID, moduleType, assetHandlingSet) &&
                    !comFailed(made->ExternalQueryInterface(IID_IOptions, reinterpret_cast<void**>(options)));
  made->ExternalRelease();
  return bound;
}

// Makes a wrapper for another module with the preferences and set name of `parent`; only the
// module ID and type are new. A parent that does not offer IOptionsWrapper gives 0, since these
// two cannot be read from it.
int COptionsWrapper::createOptionsWrapper(IOptions* parent, const CXString& moduleID, unsigned int moduleType,
                                          IOptions** options) {
  CInterfacePtr<IOptionsWrapper> wrapper;
  CInterfacePtr<CPreferences> preferences;
  CXString set;
  return parent && !comFailed(parent->QueryInterface(IID_IOptionsWrapper, reinterpret_cast<void**>(&wrapper))) &&
         !comFailed(wrapper->getPreferences(&preferences)) && !comFailed(wrapper->getAssetHandlingSet(&set)) &&
         createOptionsWrapper(preferences, moduleID, moduleType, set, options);
}

// An unknown option gives 0, which is also the fallback of several known ones, so the result does
// not tell whether an option is known.
int COptionsWrapper::getDefaultValue(const _GUID& option) {
  const tKnownOption* const known = knownOption(option);
  return known ? known->fallback : 0;
}

int COptionsWrapper::bind(CPreferences* preferences, const CXString& moduleID, unsigned moduleType,
                          const CXString& set) {
  // Refused before anything is stored, so m_preferences stays null; the other methods take that as
  // the sign of an unbound wrapper.
  if (!preferences) return 0;
  m_preferences = preferences;
  m_moduleID = moduleID;
  m_moduleType = moduleType;
  m_assetHandlingSet = set;
  return 1;
}

// An empty set name means that there is no set, and 0 is returned. Options marked kFromSet then
// give their fallbacks, for example 256 for the thumbnail size. The set is looked up on each call
// and not kept.
int COptionsWrapper::findSet(CAssetHandlingSet** set) {
  CInterfacePtr<CAssetHandlingSets> sets;
  return m_preferences && !m_assetHandlingSet.isEmpty() && m_preferences->getAssetHandlingSets(&sets) &&
         sets->getSet(m_assetHandlingSet, set);
}

// Fetches both lists once for all threads. A failure leaves m_loaded at 0, so the next call tries
// again, while a list already fetched is kept.
int COptionsWrapper::loadSettings() {
  // Pairs with the release store below: a thread that sees 1 here also sees the finished list
  // pointers and can skip the lock.
  if (m_loaded.load(std::memory_order_acquire)) return 1;
  const std::lock_guard<std::mutex> guard(m_loading);
  // Another thread may have finished loading while this one waited. The mutex already orders the
  // memory, so a relaxed load is enough.
  if (m_loaded.load(std::memory_order_relaxed)) return 1;
  if (!m_preferences) return 0;
  // The LRU settings are required. The readers use m_lruSettings without a null test once this
  // method has returned 1.
  if (!m_lruSettings && !m_preferences->getModuleLRUSettings(m_moduleID, &m_lruSettings)) return 0;
  if (!m_moduleOptions) {
    // Module options are optional: without them the LRU settings answer.
    CuerSilentScope silent;
    CInterfacePtr<CAssetHandlingSet> set;
    CInterfacePtr<CModulePreferences> modulePreferences;
    // Without a set name the user's own module preferences are taken, otherwise those kept inside
    // the set. There is no fallback from a missing set to the user's.
    const int found = m_assetHandlingSet.isEmpty()
                          ? m_preferences->getUserModulePreferences(m_moduleID, &modulePreferences)
                          : findSet(&set) && set->getModulePreferences(m_moduleID, &modulePreferences);
    // The result is ignored: m_moduleOptions may stay null, and the users of this member test it.
    if (found) modulePreferences->getOptionsList(&m_moduleOptions);
  }
  // Stored last, because readers that skip the lock rely on both pointers being final. It is also
  // set when no module options were found, so they are not searched for again.
  m_loaded.store(1, std::memory_order_release);
  return 1;
}

// Reports success in every case, with 0 for a key that neither list has. A caller who must tell a
// stored 0 from a missing one has to ask hasValue.
tResultCode COptionsWrapper::readInteger(const CXString& key, int* value) {
  *value = 0;
  if (!loadSettings()) return kcomSuccess;
  if (m_moduleOptions && m_moduleOptions->getOptionIntegerValue(key, value)) return kcomSuccess;
  if (!m_lruSettings->getOptionIntegerValue(key, value)) *value = 0;
  return kcomSuccess;
}

tResultCode COptionsWrapper::readString(const CXString& key, unsigned short** value) {
  CXString text;
  // The LRU settings are asked only when the module options have no answer. If neither has one,
  // the text is emptied again, in case a failed getter changed it; the caller still gets a string
  // to free.
  if (loadSettings() && !(m_moduleOptions && m_moduleOptions->getOptionStringValue(key, &text)) &&
      !m_lruSettings->getOptionStringValue(key, &text)) {
    text = CXString();
  }
  return result(newUnits(text, value));
}

// The size queries come through here too, with a null buffer of size 0. As with integers, a
// missing value is a success, here with *size at 0.
tResultCode COptionsWrapper::readBinary(const CXString& key, void* buffer, unsigned bufferSize, unsigned* size) {
  *size = 0;
  if (!loadSettings()) return kcomSuccess;
  if (m_moduleOptions && m_moduleOptions->getOptionBinaryValue(key, buffer, bufferSize, size)) return kcomSuccess;
  if (!m_lruSettings->getOptionBinaryValue(key, buffer, bufferSize, size)) *size = 0;
  return kcomSuccess;
}

tResultCode COptionsWrapper::hasValue(const CXString& key, int* has) {
  *has = 0;
  // Unlike the reads, a failed load is reported here, so that it is not taken for a missing value.
  if (!loadSettings()) return kFailed;
  // A "no" from the module options is not final: the key may still be in the LRU settings, where
  // the reads would find it.
  if (m_moduleOptions && m_moduleOptions->optionHasValue(key, has) && *has) return kcomSuccess;
  return result(m_lruSettings->optionHasValue(key, has));
}

// A server process saves after each change. Elsewhere this does nothing and returns 1, and the
// change waits until the LRU settings are released.
int COptionsWrapper::saveLRUsInServer() { return !m_serverProcess || m_lruSettings->save(); }

// `write` gets a CSettingList* and may run twice, first on the module options and then on the LRU
// settings if the first attempt fails. It must therefore be repeatable.
template <class tWrite>
tResultCode COptionsWrapper::write(tWrite write) {
  CVelmoraSession* const session = m_preferences ? m_preferences->peekVelmoraSession() : nullptr;
  if (!loadSettings() || !session) return kFailed;
  const int temporary = session->isTempOptionsPackSet();
  // Module options are written only while the session has a temporary options pack. Without that
  // pack or without module options, the value goes to the LRU settings.
  if (!(temporary && m_moduleOptions && write(m_moduleOptions.operator->()))) {
    if (!write(static_cast<CSettingList*>(m_lruSettings.operator->()))) return kFailed;
    saveLRUsInServer();
  }
  // Set once the value is in a list; the result of saving in a server process does not count.
  m_changed = 1;
  return kcomSuccess;
}

tResultCode COptionsWrapper::removeOption(const CXString& key) {
  if (!loadSettings()) return kcomSuccess;
  int had = 0;
  // Only one list is touched: the module options when there are any, otherwise the LRU settings.
  if (m_moduleOptions) {
    // Asked before deleting, because afterwards nothing tells whether the key was there. Removing
    // a missing key must not set the changed flag.
    m_moduleOptions->optionHasValue(key, &had);
    m_moduleOptions->deleteOption(key);
  } else {
    m_lruSettings->optionHasValue(key, &had);
    if (m_lruSettings->deleteOption(key)) saveLRUsInServer();
  }
  if (had) m_changed = 1;
  return kcomSuccess;
}

// Reads a known option from the source in its row. 0 means that the source gave nothing, and the
// caller then uses the fallback; for an unknown GUID it is 0 as well.
int COptionsWrapper::readKnownInteger(const _GUID& option, int* value) {
  const tKnownOption* const known = knownOption(option);
  if (!known) return 0;
  switch (known->source) {
    case kFromSet: {
      CInterfacePtr<CAssetHandlingSet> set;
      return findSet(&set) && known->fromSet(set, value);
    }
    case kFromApplication: {
      CInterfacePtr<CApplicationPreferences> application;
      return m_preferences->getApplicationPreferences(&application) && known->fromApplication(application, value);
    }
    case kKeyRead: {
      int has = 0;
      // readInteger gives success and 0 for a missing key, so hasValue has to confirm that
      // something is stored. Without it a row with the fallback 3 would give 0 whenever nothing
      // was written.
      return readInteger(keyOf(option), value) == kcomSuccess && hasValue(keyOf(option), &has) == kcomSuccess && has;
    }
    case kFromOpiConverter: {
      CInterfacePtr<CAssetHandlingSet> set;
      CInterfacePtr<CModulePreferences> converter;
      CInterfacePtr<CModuleOptionsList> options;
      // The value lies in the options of the converter module inside the set, not in those of this
      // wrapper's module. If set, converter or options are missing, the fallback 2 applies.
      return findSet(&set) && set->getModulePreferences(CXString(kOpiConverter), &converter) &&
             converter->getOptionsList(&options) && options->getOptionIntegerValue(option, value);
    }
    // Reporting no value is what makes the caller take the fallback.
    case kAlwaysDefault:
      return 0;
  }
  return 0;
}

int COptionsWrapper::pack(IPack** out) {
  CVelmoraSession* const session = m_preferences ? m_preferences->peekVelmoraSession() : nullptr;
  // The path "/" asks the session for the whole tree and not for the part of one module.
  return session && session->getOptionsPack(CXString("/"), out);
}

// IOptions: by GUID.

tResultCode COptionsWrapper::XIOptions::getOptionIntegerValue(_GUID option, int* value) {
  ORVAN_METHOD_PROLOGUE(COptionsWrapper, IOptions);
  if (knownOption(option)) {
    // A missing set or value is normal here and ends in the fallback, so the failed lookups must
    // not raise errors.
    CuerSilentScope silent;
    if (!pThis->readKnownInteger(option, value)) *value = getDefaultValue(option);
    return kcomSuccess;
  }
  return pThis->readInteger(keyOf(option), value);
}

tResultCode COptionsWrapper::XIOptions::getOptionStringValue(_GUID option, unsigned short** value) {
  ORVAN_METHOD_PROLOGUE(COptionsWrapper, IOptions);
  // This one string comes from the application preferences. An empty path is a failure, whereas
  // readString hands out an empty string for a missing value.
  if (!(option == kCheckoutLocation)) return pThis->readString(keyOf(option), value);
  CInterfacePtr<CApplicationPreferences> application;
  CXString path;
  return result(pThis->m_preferences && pThis->m_preferences->getApplicationPreferences(&application) &&
                application->getCheckoutLocation(&path) && !path.isEmpty() && newUnits(path, value));
}

tResultCode COptionsWrapper::XIOptions::getOptionBinaryValueSize(_GUID option, unsigned int* size) {
  ORVAN_METHOD_PROLOGUE(COptionsWrapper, IOptions);
  return pThis->readBinary(keyOf(option), nullptr, 0, size);
}

tResultCode COptionsWrapper::XIOptions::getOptionBinaryValue(_GUID option, void* buffer, unsigned int bufferSize,
                                                             unsigned int* size) {
  ORVAN_METHOD_PROLOGUE(COptionsWrapper, IOptions);
  return pThis->readBinary(keyOf(option), buffer, bufferSize, size);
}

tResultCode COptionsWrapper::XIOptions::setOptionIntegerValue(_GUID option, int value) {
  ORVAN_METHOD_PROLOGUE(COptionsWrapper, IOptions);
  // The setters by GUID go through the IOptions5 part, so both ways of writing share the choice of
  // list and the changed flag.
  return pThis->m_xIOptions5.setOptionIntegerValue(keyOf(option), value);
}

tResultCode COptionsWrapper::XIOptions::setOptionStringValue(_GUID option, unsigned short* value) {
  ORVAN_METHOD_PROLOGUE(COptionsWrapper, IOptions);
  return pThis->m_xIOptions5.setOptionStringValue(keyOf(option), value);
}

tResultCode COptionsWrapper::XIOptions::setOptionBinaryValue(_GUID option, void* data, unsigned int size) {
  ORVAN_METHOD_PROLOGUE(COptionsWrapper, IOptions);
  return pThis->m_xIOptions5.setOptionBinaryValue(keyOf(option), data, size);
}

tResultCode COptionsWrapper::XIOptions::optionHasValue(_GUID option, int* has) {
  ORVAN_METHOD_PROLOGUE(COptionsWrapper, IOptions);
  return pThis->hasValue(keyOf(option), has);
}

// IOptions3: the whole options tree.

tResultCode COptionsWrapper::XIOptions3::getAsXMLString(CXString* xml, int stripByteOrderMark) {
  ORVAN_METHOD_PROLOGUE(COptionsWrapper, IOptions3);
  CInterfacePtr<IPack> tree;
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMElement> root;
  CInterfacePtr<IDOMNode> packNode;
  CXString text;
  // The steps build on each other: the root must be in the document before the pack's node is put
  // under it, and the text is taken after the layout pass. *xml is written only when all of them
  // succeed.
  if (!pThis->pack(&tree) ||
      !xmlCreateNewDocumentOfType(CXString(kAppOptionsName), CXString(), CXString(), &document) ||
      comFailed(document->createElementNS(CXString(kAppOptionsNamespace), CXString(kAppOptionsName), &root)) ||
      comFailed(document->appendChild(root)) || comFailed(tree->saveToDOMNode(document, &packNode)) ||
      comFailed(root->appendChild(packNode)) || !xmlBeautifyNode(document) || !documentText(document, &text)) {
    return kFailed;
  }
  // The mark is removed only when something follows it; a text of a single unit is left as it is.
  if (stripByteOrderMark && text.length() > 1 && text.charAt(0) == 0xFEFF) text = text.substring(1, text.length() - 1);
  *xml = text;
  return kcomSuccess;
}

tResultCode COptionsWrapper::XIOptions3::setFromXMLString(const CXString&) { return kcomNotImplemented; }

tResultCode COptionsWrapper::XIOptions3::getAsPack(IPack** pack) {
  ORVAN_METHOD_PROLOGUE(COptionsWrapper, IOptions3);
  CInterfacePtr<IPack> tree;
  CInterfacePtr<IPack> copy;
  unsigned char** bytes = nullptr;
  // The tree is written to bytes and read back into a new pack, so the caller gets a pack of its
  // own and not the session's tree.
  if (!pThis->pack(&tree) || comFailed(tree->copyToPackHdl(&bytes))) return kFailed;
  // Locked because readFromBuffer works on the raw pointer behind the handle.
  ommSetHdlLock(bytes, 1);
  const int made =
      !comFailed(createPackInstance(&copy)) && !comFailed(copy->readFromBuffer(*bytes, ommGetHdlSize(bytes)));
  // Disposed of before `made` is tested, so the bytes are freed on both paths.
  ommDisposeHdl(bytes);
  if (!made) return kFailed;
  *pack = copy.detach();
  return kcomSuccess;
}

tResultCode COptionsWrapper::XIOptions3::setFromPack(IPack*) { return kcomNotImplemented; }

// IOptions4.

tResultCode COptionsWrapper::XIOptions4::deleteOption(_GUID option) {
  ORVAN_METHOD_PROLOGUE(COptionsWrapper, IOptions4);
  return pThis->removeOption(keyOf(option));
}

// The flag is set by successful writes and by removing an option that was there. Reading it does
// not clear it; a caller who wants to start afresh uses setChangedState.
tResultCode COptionsWrapper::XIOptions4::getChangedState(int* changed) {
  ORVAN_METHOD_PROLOGUE(COptionsWrapper, IOptions4);
  *changed = pThis->m_changed;
  return kcomSuccess;
}

tResultCode COptionsWrapper::XIOptions4::setChangedState(int changed) {
  ORVAN_METHOD_PROLOGUE(COptionsWrapper, IOptions4);
  pThis->m_changed = changed;
  return kcomSuccess;
}

// IOptionsWrapper.

tResultCode COptionsWrapper::XIOptionsWrapper::getPreferences(CPreferences** preferences) {
  ORVAN_METHOD_PROLOGUE(COptionsWrapper, IOptionsWrapper);
  if (!pThis->m_preferences) return kFailed;
  // The caller gets a reference of its own and has to release it; createOptionsWrapper does so
  // through its CInterfacePtr.
  pThis->m_preferences->AddRef();
  *preferences = pThis->m_preferences;
  return kcomSuccess;
}

tResultCode COptionsWrapper::XIOptionsWrapper::getModuleID(CXString* moduleID) {
  ORVAN_METHOD_PROLOGUE(COptionsWrapper, IOptionsWrapper);
  // The getters of this interface take missing preferences as the sign of a wrapper that was never
  // bound, and fail instead of giving out an empty ID.
  if (!pThis->m_preferences) return kFailed;
  *moduleID = pThis->m_moduleID;
  return kcomSuccess;
}

tResultCode COptionsWrapper::XIOptionsWrapper::getModuleType(unsigned int* moduleType) {
  ORVAN_METHOD_PROLOGUE(COptionsWrapper, IOptionsWrapper);
  if (!pThis->m_preferences) return kFailed;
  *moduleType = pThis->m_moduleType;
  return kcomSuccess;
}

tResultCode COptionsWrapper::XIOptionsWrapper::getAssetHandlingSet(CXString* name) {
  ORVAN_METHOD_PROLOGUE(COptionsWrapper, IOptionsWrapper);
  if (!pThis->m_preferences) return kFailed;
  *name = pThis->m_assetHandlingSet;
  return kcomSuccess;
}

// IOptions5: by key text.

tResultCode COptionsWrapper::XIOptions5::getOptionIntegerValue(const CXString& key, int* value) {
  ORVAN_METHOD_PROLOGUE(COptionsWrapper, IOptions5);
  // Key text is not compared with the table of known options. The text of a known GUID gives what
  // the lists hold, or 0, and not the fallback.
  return pThis->readInteger(key, value);
}

tResultCode COptionsWrapper::XIOptions5::getOptionStringValue(const CXString& key, unsigned short** value) {
  ORVAN_METHOD_PROLOGUE(COptionsWrapper, IOptions5);
  return pThis->readString(key, value);
}

tResultCode COptionsWrapper::XIOptions5::getOptionBinaryValueSize(const CXString& key, unsigned int* size) {
  ORVAN_METHOD_PROLOGUE(COptionsWrapper, IOptions5);
  return pThis->readBinary(key, nullptr, 0, size);
}

tResultCode COptionsWrapper::XIOptions5::getOptionBinaryValue(const CXString& key, void* buffer,
                                                              unsigned int bufferSize, unsigned int* size) {
  ORVAN_METHOD_PROLOGUE(COptionsWrapper, IOptions5);
  return pThis->readBinary(key, buffer, bufferSize, size);
}

tResultCode COptionsWrapper::XIOptions5::setOptionIntegerValue(const CXString& key, int value) {
  ORVAN_METHOD_PROLOGUE(COptionsWrapper, IOptions5);
  return pThis->write([&](CSettingList* list) { return list->setOptionIntegerValue(key, value); });
}

tResultCode COptionsWrapper::XIOptions5::setOptionStringValue(const CXString& key, unsigned short* value) {
  ORVAN_METHOD_PROLOGUE(COptionsWrapper, IOptions5);
  // A null pointer is stored as an empty string; it does not delete the option.
  const CXString text = value ? CXString(value) : CXString();
  return pThis->write([&](CSettingList* list) { return list->setOptionStringValue(key, text); });
}

tResultCode COptionsWrapper::XIOptions5::setOptionBinaryValue(const CXString& key, void* data, unsigned int size) {
  ORVAN_METHOD_PROLOGUE(COptionsWrapper, IOptions5);
  return pThis->write([&](CSettingList* list) { return list->setOptionBinaryValue(key, data, size); });
}

tResultCode COptionsWrapper::XIOptions5::optionHasValue(const CXString& key, int* has) {
  ORVAN_METHOD_PROLOGUE(COptionsWrapper, IOptions5);
  return pThis->hasValue(key, has);
}

tResultCode COptionsWrapper::XIOptions5::deleteOption(const CXString& key) {
  ORVAN_METHOD_PROLOGUE(COptionsWrapper, IOptions5);
  return pThis->removeOption(key);
}

// IOptionsInternal: what the managers take from the set.

tResultCode COptionsWrapper::XIOptionsInternal::getInactiveAssetStoreList(IPack** list) {
  ORVAN_METHOD_PROLOGUE(COptionsWrapper, IOptionsInternal);
  CInterfacePtr<IPack> made;
  // The list is built in a local and handed out only at the end, so a failure on the way leaves
  // *list untouched.
  if (comFailed(createListPackInstance(&made))) return kFailed;
  // A server process gets an empty list and needs no asset handling set.
  if (!pThis->m_serverProcess) {
    CuerSilentScope silent;
    CInterfacePtr<CAssetHandlingSet> set;
    CInterfacePtr<CPrefsAssetStorages> stores;
    CInterfacePtr<CPrefsAssetProcessors> processors;
    CInterfacePtr<CPrefsMetadataBridges> bridges;
    bool listed[std::size(kSpecialStores)] = {};
    // Without a set the call fails; an empty list would say that nothing is inactive.
    if (!pThis->findSet(&set)) return kFailed;
    // When the set gives no store list at all, the special stores are not added either.
    if (set->getAssetStorages(&stores)) {
      if (!appendInactive(stores, made, listed)) return kFailed;
      // Has to follow appendInactive, which fills `listed`. If the set names only the first
      // special store and has it active, the other four are added here as inactive and the first
      // is not.
      for (unsigned s = 0; s < std::size(kSpecialStores); ++s) {
        if (!listed[s] &&
            comFailed(made->appendPtr(kGUIDItem, reinterpret_cast<const unsigned char*>(&kSpecialStores[s]),
                                      sizeof kSpecialStores[s]))) {
          return kFailed;
        }
      }
    }
    // Both lists are optional: one that the set does not give is passed over, and only a failed
    // append ends the call. They have no special stores, hence the null.
    if ((set->getAssetProcessors(&processors) && !appendInactive(processors, made, nullptr)) ||
        (set->getMetadataBridges(&bridges) && !appendInactive(bridges, made, nullptr))) {
      return kFailed;
    }
  }
  *list = made.detach();
  return kcomSuccess;
}

tResultCode COptionsWrapper::XIOptionsInternal::getFileFormatList(IPack** list) {
  ORVAN_METHOD_PROLOGUE(COptionsWrapper, IOptionsInternal);
  CuerSilentScope silent;
  CInterfacePtr<CAssetHandlingSet> set;
  // A missing set or format list is no error: the caller gets an empty list instead, and the call
  // fails only if that cannot be made.
  if (pThis->findSet(&set) && set->getFormatListAsPack(list)) return kcomSuccess;
  return result(!comFailed(createListPackInstance(list)));
}

tResultCode COptionsWrapper::XIOptionsInternal::getFilterList(IPack** list) {
  ORVAN_METHOD_PROLOGUE(COptionsWrapper, IOptionsInternal);
  CuerSilentScope silent;
  CInterfacePtr<CAssetHandlingSet> set;
  // The same fallback as for the formats: an empty list stands for a missing one.
  if (pThis->findSet(&set) && set->getFilterListAsPack(list)) return kcomSuccess;
  return result(!comFailed(createListPackInstance(list)));
}

tResultCode COptionsWrapper::XIOptionsInternal::getAddNewFormatsAutomatically(int* add) {
  ORVAN_METHOD_PROLOGUE(COptionsWrapper, IOptionsInternal);
  // A server process answers 1 without looking for a set.
  if (pThis->m_serverProcess) {
    *add = 1;
    return kcomSuccess;
  }
  CInterfacePtr<CAssetHandlingSet> set;
  // There is no fallback here: without a set the call fails, and the caller has to decide.
  return result(pThis->findSet(&set) && set->getAddNewFormatFormatsAutomatically(add));
}
