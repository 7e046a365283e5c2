// One module's preferences in a 'MoPr' list (CModulePreferences.h), and the
// two-level readers of module records.

#include "CModulePreferences.h"

#include <iterator>
#include <new>

#include "CModuleOptionsList.h"
#include "FourCharCode.h"
#include "uerErrors.h"

namespace {

// Finds one module's record in the 'MoPr' list of a parent pack and reads settings from the groups
// inside it. The create functions choose the parent and end in initialize, which keeps the list
// and the module ID. The getters then look the record up through findRecord and go through the
// two-level readers, group first and key second. Apart from a list that initialize has to create,
// nothing is written here. An absent setting gives a fallback or a failure, depending on the
// getter.
constexpr int kInvalidParameter = 1003;

constexpr unsigned kModules = "MoPr"_4cc;
constexpr unsigned kModuleID = "UID "_4cc;
constexpr unsigned kGeneral = "SOpG"_4cc;
constexpr unsigned kOptions = "SOpt"_4cc;
constexpr unsigned kDisplay = "SDis"_4cc;

// The audio settings of record windows, record views and category windows.
constexpr unsigned kAudioSettings[] = {"RWSA"_4cc, "RVSA"_4cc, "CWSA"_4cc};
// Playing the first audio field, by tDisplayViewKind.
constexpr unsigned kPlayFirstAudio[] = {"RWAA"_4cc, "RVAA"_4cc, "CWAA"_4cc, "PWAA"_4cc, "PVAA"_4cc};

// A key in the display group and the pixels used when nothing is stored. The tables are indexed by
// tImageViewSize, so the order of their rows must follow that enum.
struct tSizeSetting {
  unsigned key;
  int pixels;
};
// Small, medium and large.
constexpr tSizeSetting kThumbnailSizes[] = {{"THSS"_4cc, 64}, {"THSM"_4cc, 128}, {"THSL"_4cc, 256}};
constexpr tSizeSetting kPreviewSizes[] = {{"PVSS"_4cc, 200}, {"PVSM"_4cc, 300}, {"PVSL"_4cc, 450}};

// The group record `group` of `record`; *group stays null when absent.
int findGroup(IPack* record, unsigned group, IPack** out) {
  int has = 0;
  // A null record is a failure, an absent group is not: it returns 1, and callers have to test the
  // pack.
  if (!record || comFailed(record->hasKey(group, &has))) return 0;
  return !has || !comFailed(record->getPack(group, out));
}

// Reads `key` of the group with `read` when both exist.
template <class tRead>
int readInGroup(IPack* record, unsigned group, unsigned key, int* found, tRead read) {
  *found = 0;
  // An item of another type is a failure to read, not an error.
  CuerSilentScope silent;
  CInterfacePtr<IPack> groupPack;
  int has = 0;
  if (!findGroup(record, group, &groupPack)) return 0;
  // Absence is a successful read with *found at 0, which lets callers tell a setting never stored
  // from one that could not be read.
  if (!groupPack) return 1;
  if (comFailed(groupPack->hasKey(key, &has))) return 0;
  if (!has) return 1;
  *found = 1;
  // *found is already 1 here, so a value of the wrong type gives 0 with *found set. Callers must
  // test the result as well as the flag.
  return !comFailed(read(groupPack.operator->()));
}

}  // namespace

// *value is written only when group and key both exist; otherwise the caller's variable keeps what
// it held.
int getLongValueFromPack(IPack* record, unsigned int group, unsigned int key, int* found, int* value) {
  return readInGroup(record, group, key, found, [&](IPack* pack) { return pack->getLong(key, value); });
}

int getStringValueFromPack(IPack* record, unsigned int group, unsigned int key, int* found, CXString* value) {
  return readInGroup(record, group, key, found, [&](IPack* pack) { return pack->getString(key, value); });
}

int getPackValueFromPack(IPack* record, unsigned int group, unsigned int key, int* found, IPack** value) {
  return readInGroup(record, group, key, found, [&](IPack* pack) { return pack->getPack(key, value); });
}

CModulePreferences::CModulePreferences(const char* typeName) : CObjectHeap(typeName), CBasePrefs(typeName) {}

int CModulePreferences::createUserModulePreferences(CVelmoraSession* session, int childReference,
                                                    const CXString& moduleID, CModulePreferences** out) {
  CInterfacePtr<IPack> parent;
  return getUserPack(session, 0, &parent) && createModulePreferences(session, childReference, parent, moduleID, out);
}

int CModulePreferences::createSharedModulePreferences(CVelmoraSession* session, int childReference,
                                                      const CXString& moduleID, CModulePreferences** out) {
  CInterfacePtr<IPack> parent;
  return getServerPack(session, 0, &parent) && createModulePreferences(session, childReference, parent, moduleID, out);
}

int CModulePreferences::createModulePreferences(CVelmoraSession* session, int childReference, IPack* parentPack,
                                                const CXString& moduleID, CModulePreferences** out) {
  return handOutInitialized(new (std::nothrow) CModulePreferences("ModulePreferences"), out, session, childReference,
                            parentPack, moduleID);
}

int CModulePreferences::initialize(CVelmoraSession* session, int childReference, IPack* parentPack,
                                   const CXString& moduleID) {
  int has = 0;
  if (!CBasePrefs::initialize(session, childReference) || !parentPack ||
      comFailed(parentPack->hasKey(kModules, &has))) {
    return 0;
  }
  // Only a missing list is created, with a single record for this module. A list that exists but
  // lacks the module is left as it is. An empty ID is refused only on this path, as it would make
  // a record that names no module.
  if (!has) {
    CInterfacePtr<IPack> list;
    CInterfacePtr<IPack> record;
    if (moduleID.isEmpty() || !createListPack(&list) || !createRecPack(&record) ||
        comFailed(record->putString(kModuleID, moduleID)) || comFailed(list->appendPack(record)) ||
        comFailed(parentPack->putPack(kModules, list))) {
      return 0;
    }
  }
  // Taken from the parent, so that changes reach the parent's own node.
  CInterfacePtr<IPack> modules;
  return !comFailed(parentPack->getPack(kModules, &modules)) && setIPack(modules) && setModuleID(moduleID);
}

int CModulePreferences::findRecord(IPack** record) {
  // The lookup is repeated on each call and the record is not kept. Without a module ID the test
  // stops before the dereference.
  return moduleID() && getSetPackLocal(pack(), kModuleID, *moduleID(), 0, record, nullptr);
}

int CModulePreferences::getOptionsList(CModuleOptionsList** out) {
  CInterfacePtr<IPack> record;
  CInterfacePtr<IPack> options;
  int found = 0;
  // The `found` test matters: a null pack passed on would be replaced with a new empty list, and a
  // module without options would seem to have some.
  return findRecord(&record) && getPackValueFromPack(record, kGeneral, kOptions, &found, &options) && found &&
         CModuleOptionsList::createOptionsList(peekVelmoraSession(), childReference(), *moduleID(), options, out);
}

int CModulePreferences::getAudioFieldSettings(tDisplayViewKind kind, IPack** settings) {
  // The cast makes a negative kind a huge number, so one comparison covers both ends. Only three
  // kinds have audio settings, against five in kPlayFirstAudio.
  if (unsigned(kind) >= std::size(kAudioSettings)) return uerNoError(kInvalidParameter);
  CInterfacePtr<IPack> record;
  int found = 0;
  return findRecord(&record) && getPackValueFromPack(record, kDisplay, kAudioSettings[kind], &found, settings) && found;
}

int CModulePreferences::getCategoryAudioSettings(IPack** settings) {
  return getAudioFieldSettings(kDisplayCategoryWindow, settings);
}

int CModulePreferences::getRecordAudioSettings(IPack** settings) {
  return getAudioFieldSettings(kDisplayRecordWindow, settings);
}

// `strict` decides what a failed read means: with 0 the fallback is used, with 1 the call returns
// 0 and leaves *value alone. An absent setting gives the fallback in both modes.
int CModulePreferences::readDisplayInteger(unsigned key, int fallback, int strict, int* value) {
  CInterfacePtr<IPack> record;
  int found = 0;
  int stored = 0;
  const int read = findRecord(&record) && getLongValueFromPack(record, kDisplay, key, &found, &stored);
  if (!read && strict) return 0;
  *value = read && found ? stored : fallback;
  return 1;
}

int CModulePreferences::readDisplayFlag(unsigned key, int fallback, int* value) {
  // The result can be ignored because a read that is not strict sets *value in every case. Any
  // non-zero number then becomes 1, so a stored 2 is reported as 1.
  readDisplayInteger(key, fallback, 0, value);
  *value = *value != 0 ? 1 : 0;
  return 1;
}

int CModulePreferences::getCategoryShowAllInOneWindow(int* value) { return readDisplayFlag("CWAS"_4cc, 1, value); }

int CModulePreferences::getMergeCategoryInformation(int* value) { return readDisplayFlag("MrgC"_4cc, 0, value); }

int CModulePreferences::getMergeRecordInformation(int* value) { return readDisplayFlag("MrgR"_4cc, 0, value); }

int CModulePreferences::getRecordShowAllInOneWindow(int* value) { return readDisplayFlag("RWAS"_4cc, 1, value); }

int CModulePreferences::getRecordSynchronizeToSelection(int* value) { return readDisplayFlag("RASS"_4cc, 1, value); }

int CModulePreferences::getCategorySynchronizeToSelection(int* value) { return readDisplayFlag("CASS"_4cc, 1, value); }

int CModulePreferences::getCategoryInfoWindowAlwaysOnTop(int* value) {
  // Read as an integer and not as a flag: a stored 2 comes back as 2.
  return readDisplayInteger("CWAT"_4cc, 1, 0, value);
}

int CModulePreferences::getRecordInfoWindowAlwaysOnTop(int* value) {
  return readDisplayInteger("RWAT"_4cc, 1, 0, value);
}

int CModulePreferences::getPlayFirstAudioField(tDisplayViewKind kind, int* play) {
  *play = 0;
  // An unknown kind still counts as answered: the caller gets 1 with *play at 0.
  if (unsigned(kind) >= std::size(kPlayFirstAudio)) {
    uerNoError(kInvalidParameter);
    return 1;
  }
  return readDisplayFlag(kPlayFirstAudio[kind], 0, play);
}

int CModulePreferences::getThumbnailSize(tImageViewSize size, unsigned int* pixels) {
  // The custom size has no row in the table, so it is answered with 0 pixels before the range
  // check would refuse it.
  if (size == kImageSizeCustom) {
    *pixels = 0;
    return 1;
  }
  if (unsigned(size) >= std::size(kThumbnailSizes)) return 0;
  int value = 0;
  // Not strict, so `value` is set even when the record cannot be read: the medium size then gives
  // 128.
  readDisplayInteger(kThumbnailSizes[size].key, kThumbnailSizes[size].pixels, 0, &value);
  *pixels = unsigned(value);
  return 1;
}

int CModulePreferences::getPreviewSize(tImageViewSize size, unsigned int* pixels) {
  // A size outside the table succeeds with 0 pixels here, whereas getThumbnailSize refuses all of
  // those but the custom one.
  if (unsigned(size) >= std::size(kPreviewSizes)) {
    *pixels = 0;
    return 1;
  }
  int value = 0;
  // Strict, unlike the thumbnail sizes: an absent medium size gives 300, but a failed read fails
  // the call and leaves *pixels alone.
  if (!readDisplayInteger(kPreviewSizes[size].key, kPreviewSizes[size].pixels, 1, &value)) return 0;
  *pixels = unsigned(value);
  return 1;
}
