// One target catalog of a cataloging run (CCataloger.h): the set resolved
// for it, the records collection, the collection folder into which assets
// are copied, the metadata template's field list and the duplicate check.

#include "CAppEnv.h"
#include "CAsset.h"
#include "CAssetHandlingSet.h"
#include "CAssetHandlingSets.h"
#include "CAssetReference.h"
#include "CCatalog.h"
#include "CCataloger.h"
#include "CItemCollection.h"
#include "CMetadataTemplate.h"
#include "CMetadataTemplates.h"
#include "CPreferences.h"
#include "CPrefsFieldList.h"
#include "CUserContext.h"
#include "CVelmoraSession.h"
#include "ModuleIdentity.h"
#include "FourCharCode.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"

namespace {

// Permission set kinds of the asset-handling sets and the metadata
// templates.
constexpr unsigned kAssetHandlingSetKind = "AHST"_4cc;
constexpr unsigned kMetadataTemplateKind = "MDTL"_4cc;

constexpr char kAssetRecordsTable[] = "AssetRecords";

// The central asset location's mode that leaves copying to the set, and the
// modes that copy into the location's folder.
constexpr unsigned kLocationModeBySet = 1;
constexpr unsigned kLocationModeCopy = 2;
constexpr unsigned kLocationModeExclusive = 3;

// Copying into the collection folder is on.
constexpr _GUID oidCopy = {0xC50D5C3B, 0x68B5, 0x11D2, {0x8F, 0x2A, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
// Sources copied into the folder are deleted once their records are stored.
constexpr _GUID oidDelete = {0xBACBC509, 0xAB89, 0x41F4, {0x8F, 0xA9, 0x19, 0xE9, 0xDE, 0xED, 0x83, 0x4D}};
// Contained assets are copied too.
constexpr _GUID oidCopySubAssets = {0x89E09A99, 0xA511, 0x4A60, {0x86, 0x9C, 0xB7, 0xC4, 0x3B, 0x03, 0x3D, 0x36}};

// The collection folder is configured, and its location has no folder.
constexpr int kNoCollectionFolder = 2001;
// The label under which the collection folder's error is collected.
constexpr unsigned kCollectionFolderLabel = 50;

// The option's value, 0 when it cannot be read.
int optionOrZero(IOptions* options, const _GUID& option) {
  int value = 0;
  return comFailed(options->getOptionIntegerValue(option, &value)) ? 0 : value;
}

}  // namespace

CCatalogEntry::CCatalogEntry() = default;
CCatalogEntry::CCatalogEntry(const CCatalogEntry& other) = default;
CCatalogEntry& CCatalogEntry::operator=(const CCatalogEntry& other) = default;
CCatalogEntry::~CCatalogEntry() = default;

int CCatalogEntry::initialize(tCatalogingPurpose purpose, CCatalog* target, const CXString& tableName,
                              const CXString& setName, const CXString& permissionTemplate) {
  catalog = target;
  permissionTemplateName = permissionTemplate;
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CAppEnv> env;
  CInterfacePtr<CItemCollection> records;
  if (!target->getID(&catalogID) || !target->getVelmoraSession(&session) ||
      !session->getAppEnv(setName, target, 0, 1, &assetHandlingSetName, &env)) {
    return 0;
  }
  appEnv = env;
  if (!CUserContext::canAccessSet(target, kAssetHandlingSetKind, assetHandlingSetName, kHasPermissionRecord, __FILE__,
                                  __LINE__) ||
      !target->newItemCollection(tableName.isEmpty() ? CXString(kAssetRecordsTable) : tableName, 0, &records)) {
    return 0;
  }
  collection = records;
  if (purpose != kCatalogingLookup && (!initializeCollectionFolder() || !initializeMetadataFieldList(session))) {
    return 0;
  }
  return duplicateCheck.initialize(records, assetHandlingSetName);
}

int CCatalogEntry::initializeCollectionFolder() {
  collectionFolder = nullptr;
  deleteSources = 0;
  copySubAssets = 0;
  CXString setName;
  unsigned mode = 0;
  CInterfacePtr<CAssetReference> location;
  if (!appEnv || !appEnv->options || !appEnv->getAssetHandlingSet(&setName) ||
      !catalog->getCentralAssetLocation(setName, &mode, &location)) {
    return 0;
  }
  if (mode == kLocationModeBySet) {
    int copy = 0;
    if (comFailed(appEnv->options->getOptionIntegerValue(oidCopy, &copy))) return 0;
    mode = copy ? kLocationModeCopy : 0;
  }
  if (mode != kLocationModeCopy && mode != kLocationModeExclusive) return 1;
  deleteSources = optionOrZero(appEnv->options, oidDelete);
  copySubAssets = optionOrZero(appEnv->options, oidCopySubAssets);
  CInterfacePtr<CAsset> folder;
  if (location ? location->getAsset(0, &folder) : uerNoError(kNoCollectionFolder)) {
    collectionFolder = folder;
    return 1;
  }
  if (uerIsCollectingErrors()) {
    CXString label;
    label.loadRsrc(getModuleRsrcFile(), kCollectionFolderLabel, getModuleDefaultLanguage());
    uerCollectLastError(&label);
  }
  return 0;
}

int CCatalogEntry::initializeMetadataFieldList(CVelmoraSession* session) {
  metadataFieldList = nullptr;
  CInterfacePtr<CPreferences> preferences;
  CInterfacePtr<CAssetHandlingSets> sets;
  CInterfacePtr<CAssetHandlingSet> set;
  int useTemplate = 0;
  if (!session->getPreferences(&preferences) || !preferences->getAssetHandlingSets(&sets) ||
      !sets->getSet(assetHandlingSetName, &set) || !set->getUseMetadataTemplate(&useTemplate)) {
    return 0;
  }
  CXString name;
  if (!useTemplate) return 1;
  if (!set->getMetadataTemplateName(&name)) return 0;
  if (name.isEmpty()) return 1;
  CInterfacePtr<CMetadataTemplates> templates;
  CInterfacePtr<CMetadataTemplate> metadataTemplate;
  CInterfacePtr<CPrefsFieldList> list;
  if (!CUserContext::canAccessSet(catalog, kMetadataTemplateKind, name, kHasPermissionRecord, __FILE__, __LINE__) ||
      !preferences->getMetadataTemplates(&templates) || !templates->getSet(name, &metadataTemplate) ||
      !metadataTemplate->getFieldList(&list)) {
    return 0;
  }
  metadataFieldList = list;
  return 1;
}

int CCatalogEntry::getItemCollection(CItemCollection** out) const {
  *out = nullptr;
  if (!collection) return uerNoError(kMissingMember);
  collection->AddRef();
  *out = collection;
  return 1;
}
