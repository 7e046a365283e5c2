// The door to a session's preferences (CPreferences.h).

#include "CPreferences.h"

#include <new>

#include "preferences/AssetFormatPacks.h"
#include "CAppEnv.h"
#include "CApplicationPreferences.h"
#include "CAssetActions.h"
#include "CAssetHandlingSets.h"
#include "CBackupJobSets.h"
#include "CCatalogTemplateSets.h"
#include "CCategoryViewSets.h"
#include "CCthLockGuard.h"
#include "CLRUSettings.h"
#include "CMetadataTemplates.h"
#include "CModulePreferences.h"
#include "CNamedSets.h"
#include "CPrintSets.h"
#include "CRecordFilterSets.h"
#include "CRecordViewSets.h"
#include "CVelmoraSession.h"
#include "session/ClassLibraryErrors.h"
#include "session/HeldReference.h"
#include "IFormatEntry.h"
#include "IPack.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

// Gives access to one session's preferences: thin getters pass the session and the childReference
// value stored by initialize on to the factories of the preference classes, and reset gives the
// session up again. The asset format functions take a longer path: they install a temporary option
// tree in the session, open an environment on it and let a callback read its format manager before
// the tree is removed. Thumbnail sizes come from the options of an environment opened without a
// set name.
constexpr int kUnknownThumbnailKind = 225;

// The options of the small, medium and large thumbnail sizes.
constexpr _GUID kThumbnailSizeOptions[] = {
    {0xC50D5C46, 0x68B5, 0x11D2, {0x8F, 0x2A, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}},
    {0xC50D5C45, 0x68B5, 0x11D2, {0x8F, 0x2A, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}},
    {0xC50D5C44, 0x68B5, 0x11D2, {0x8F, 0x2A, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}},
};

// Replaces every item of `list` by the items of `items`.
int replaceItems(IPack* list, IPack* items) {
  // The list is emptied before `items` is read, so the two must be different packs. A failure
  // midway leaves the list partly filled, which is why updateAssetFormatList keeps a copy.
  unsigned count = 0;
  if (comFailed(list->countItems(&count))) return 0;
  // The loop leaves count wrapped around below zero, so the countItems call after it must set it
  // anew.
  while (count-- > 0)
    if (comFailed(list->deleteIndItem(0))) return 0;
  if (comFailed(items->countItems(&count))) return 0;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> item;
    if (comFailed(items->getIndPack(i, &item)) || comFailed(list->appendPack(item))) return 0;
  }
  return 1;
}

// Appends the format entry pack of every entry of `filters` for which
// `wanted` holds, in the manager's order.
template <class tWanted>
int appendFormatPacks(IFilterMgr* filters, IPack* list, tWanted wanted) {
  // `wanted` answers twice: a zero result ends the whole run as a failure, while a zero in `take`
  // only skips that entry. With takes of 1, 0, 1 the packs of entries 0 and 2 are appended. On
  // failure the packs appended so far stay in the list, so both callers pass a newly created one.
  unsigned count = 0;
  if (comFailed(filters->loadFormatList()) || comFailed(filters->countFormatEntries(&count))) return 0;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IFormatEntry> entry;
    CInterfacePtr<IPack> pack;
    int take = 0;
    if (comFailed(filters->getIndFormatEntry(i, &entry)) || !entry || !wanted(entry.operator->(), &take)) return 0;
    if (!take) continue;
    if (!newFormatPack(entry, &pack) || comFailed(list->appendPack(pack))) return 0;
  }
  return 1;
}

}  // namespace

CPreferences::CPreferences() : CObjectHeap("Preferences") {}

CPreferences::~CPreferences() { CPreferences::reset(); }

int CPreferences::initialize(CVelmoraSession* session, int childReference) {
  if (!session) return 0;
  m_childReference = childReference;
  m_session = session;
  // releaseReference in reset must get the same childReference value as this call, which is why it
  // is kept in a field.
  holdReference(session, childReference);
  return 1;
}

void CPreferences::reset() {
  CCthLockGuard guard(m_lock);
  if (!guard.locked()) return;
  CVelmoraSession* const session = m_session;
  // The field is cleared before the release, so a second call, such as the destructor's after an
  // explicit reset, finds null and does not release twice.
  m_session = nullptr;
  if (!session) return;
  releaseReference(session, m_childReference);
}

int CPreferences::getVelmoraSession(CVelmoraSession** session) {
  if (!m_session) return 0;
  // The caller gets a reference of its own and must release it.
  m_session->AddRef();
  *session = m_session;
  return 1;
}

// The factory getters from here on hand m_session over without testing it, so after reset the
// factory gets null and its result is what the caller sees.
int CPreferences::getAssetHandlingSets(CAssetHandlingSets** sets) {
  return CAssetHandlingSets::createAssetHandlingSets(m_session, m_childReference, sets);
}

int CPreferences::getBackupJobSets(CBackupJobSets** sets) {
  return CBackupJobSets::createBackupJobSets(m_session, m_childReference, sets);
}

int CPreferences::getRecordFilterSets(CRecordFilterSets** sets) {
  return CRecordFilterSets::createRecordFilterSets(m_session, m_childReference, sets);
}

int CPreferences::getCatalogTemplateSets(CCatalogTemplateSets** sets) {
  return CCatalogTemplateSets::createCatalogTemplateSets(m_session, m_childReference, sets);
}

int CPreferences::getPrintSets(CPrintSets** sets) {
  return CPrintSets::createPrintSets(m_session, m_childReference, sets);
}

int CPreferences::getRecordViewSets(CRecordViewSets** sets) {
  return CRecordViewSets::createRecordViewSets(m_session, m_childReference, sets);
}

int CPreferences::getCategoryViewSets(CCategoryViewSets** sets) {
  return CCategoryViewSets::createCategoryViewSets(m_session, m_childReference, sets);
}

int CPreferences::getMetadataTemplates(CMetadataTemplates** sets) {
  return CMetadataTemplates::createMetadataTemplates(m_session, m_childReference, sets);
}

int CPreferences::getAssetActions(CAssetActions** sets) {
  return CAssetActions::createAssetActions(m_session, m_childReference, sets);
}

int CPreferences::getNamedSets(unsigned setListKey, CNamedSets** sets) {
  return CNamedSets::createNamedSets(m_session, m_childReference, setListKey, sets);
}

int CPreferences::getModuleLRUSettings(const CXString& moduleID, CLRUSettings** settings) {
  return CLRUSettings::createSettings(m_session, m_childReference, moduleID, settings);
}

int CPreferences::getSharedModulePreferences(const CXString& moduleID, CModulePreferences** preferences) {
  return CModulePreferences::createSharedModulePreferences(m_session, m_childReference, moduleID, preferences);
}

int CPreferences::getUserModulePreferences(const CXString& moduleID, CModulePreferences** preferences) {
  return CModulePreferences::createUserModulePreferences(m_session, m_childReference, moduleID, preferences);
}

int CPreferences::getApplicationPreferences(CApplicationPreferences** preferences) {
  return CApplicationPreferences::createApplicationPreferences(m_session, m_childReference, preferences);
}

int CPreferences::getSetNames(unsigned key, int user, int server, CStdSet<CXString>* names) {
  names->clear();
  CPrefsSetList* const list = new (std::nothrow) CPrefsSetList("CPrefsSetList");
  if (!list) return uerNoError(kOutOfMemory);
  unsigned count = 0;
  int ok = list->initialize(m_session, m_childReference, key, 1) && list->countSets(&count, user, server);
  // ok carries the first failure out of the loop to the single Release below, which so runs
  // whether or not the list could be initialized. Names added before a failure stay in `names`.
  for (unsigned i = 0; ok && i < count; ++i) {
    CXString name;
    ok = list->getIndSetName(i, &name, user, server) && names->add(name);
  }
  list->Release();
  return ok;
}

template <class tStep>
int CPreferences::withTemporaryFormats(IPack* formatList, int addNewFormats, IPack* moduleOptions, tStep step) {
  CXString setName;
  CInterfacePtr<IPack> tree;
  // The name and the tree belong together: the tree is installed in the session, and getAppEnv
  // below asks for the set by that name.
  if (!m_session || !createTempOptions(formatList, addNewFormats, moduleOptions, &setName, &tree) ||
      !m_session->setTempOptionsPack(tree)) {
    return 0;
  }
  CInterfacePtr<CAppEnv> env;
  const int done = m_session->getAppEnv(setName, CXString(), 0, 0, nullptr, &env) && env->filterMgr &&
                   step(env->filterMgr.operator->());
  // The tree must go on failure too, or the session would keep the temporary options. Hence the
  // result waits in `done` instead of being returned at once.
  m_session->resetTempOptionsPack();
  return done;
}

int CPreferences::updateAssetFormatList(IPack* formatList, int addNewFormats, IPack* moduleOptions) {
  CInterfacePtr<IPack> refreshed;
  CInterfacePtr<IPack> previous;
  // The new list, the copy of the old items and the reading of the formats all come first, so
  // formatList changes only once `refreshed` is complete.
  if (!formatList || comFailed(createListPackInstance(&refreshed)) || comFailed(formatList->createCopy(&previous)) ||
      !withTemporaryFormats(formatList, addNewFormats, moduleOptions, [&](IFilterMgr* filters) {
        return appendFormatPacks(filters, refreshed, [](IFormatEntry*, int* take) {
          *take = 1;
          return 1;
        });
      })) {
    return 0;
  }
  // A list that cannot take the new items gets its old ones back.
  if (replaceItems(formatList, refreshed)) return 1;
  replaceItems(formatList, previous);
  return 0;
}

int CPreferences::getAvailableAssetFormats(IPack* moduleOptions, IPack** formats) {
  CInterfacePtr<IPack> list;
  if (comFailed(createListPackInstance(&list)) ||
      !withTemporaryFormats(nullptr, 1, moduleOptions, [&](IFilterMgr* filters) {
        // An entry without IFormatEntry2 fails the whole call; only a zero from getAvailable
        // leaves an entry out.
        return appendFormatPacks(filters, list, [](IFormatEntry* entry, int* take) {
          CInterfacePtr<IFormatEntry2> entry2;
          return !comFailed(entry->QueryInterface(IID_IFormatEntry2, reinterpret_cast<void**>(&entry2))) &&
                 !comFailed(entry2->getAvailable(take));
        });
      })) {
    return 0;
  }
  *formats = list.detach();
  return 1;
}

int CPreferences::getThumbnailSize(int kind, int* pixels) {
  // Kinds run from 1 to 3 and are shifted by one for the table: kind 2 reads index 1, the medium
  // size. Others would index outside it.
  if (kind < 1 || kind > 3) return uerNoError(kUnknownThumbnailKind);
  CInterfacePtr<CAppEnv> env;
  return m_session && m_session->getAppEnv(CXString(), CXString(), 1, 0, nullptr, &env) && env->options &&
         !comFailed(env->options->getOptionIntegerValue(kThumbnailSizeOptions[kind - 1], pixels));
}
