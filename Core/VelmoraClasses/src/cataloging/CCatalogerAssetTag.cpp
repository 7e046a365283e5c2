// The cataloger asset tag (CCatalogerAssetTag.h): making and initialising
// a tag over its record, catalog and asset-handling set, and attaching the
// information sources that write through it.

#include "CCatalogerAssetTag.h"

#include <new>

#include "CAppEnv.h"
#include "CCatalog.h"
#include "CCategoriesFieldValue.h"
#include "CCategoryItemCollection.h"
#include "CFieldDefinition.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "CStdSupport.h"
#include "CVelmoraSession.h"
#include "FieldIdentifiers.h"
#include "ModuleIdentity.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"
#include "updProductInfo.h"

ORVAN_BEGIN_INTERFACE_MAP(CCatalogerAssetTag, COrvanTarget)
ORVAN_INTERFACE_PART(CCatalogerAssetTag, IID_IAssetInformation, IAssetInformation)
ORVAN_INTERFACE_PART(CCatalogerAssetTag, IID_IAssetInformation2, IAssetInformation2)
ORVAN_INTERFACE_PART(CCatalogerAssetTag, IID_IAssetInformation4, IAssetInformation4)
ORVAN_INTERFACE_PART(CCatalogerAssetTag, IID_IAssetInformationSrc2, IAssetInformationSrc2)
ORVAN_INTERFACE_PART(CCatalogerAssetTag, IID_ICategoryList, ICategoryList)
ORVAN_INTERFACE_PART(CCatalogerAssetTag, IID_ICategoryList2, ICategoryList2)
ORVAN_INTERFACE_PART(CCatalogerAssetTag, IID_ICategoryInformation, ICategoryInformation)
ORVAN_INTERFACE_PART(CCatalogerAssetTag, IID_ICategoryInformation2, ICategoryInformation2)
ORVAN_INTERFACE_PART(CCatalogerAssetTag, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CCatalogerAssetTag, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(CCatalogerAssetTag, IID_IFieldSupport5, IFieldSupport5)
ORVAN_INTERFACE_PART(CCatalogerAssetTag, IID_ICategoryFieldSupport, ICategoryFieldSupport)
ORVAN_INTERFACE_PART(CCatalogerAssetTag, IID_IAssetTagCategories, IAssetTagCategories)
ORVAN_INTERFACE_PART(CCatalogerAssetTag, IID_IOptions, IOptions)
ORVAN_INTERFACE_PART(CCatalogerAssetTag, IID_IReferencedAssets, IReferencedAssets)
ORVAN_END_INTERFACE_MAP()

CCatalogerAssetTag::CCatalogerAssetTag() { increaseModuleUsage(__FILE__, __LINE__); }

CCatalogerAssetTag::~CCatalogerAssetTag() { decreaseModuleUsage(__FILE__, __LINE__); }

void CCatalogerAssetTag::OnFinalRelease() {
  m_recordSource = nullptr;
  m_recordMapBuiltFor = nullptr;
  m_categorySource = nullptr;
  m_categoryMapBuiltFor = nullptr;
  m_recordLinkTargets = tLinkTargets();
  m_categoryLinkTargets = tLinkTargets();
  m_catalogCategoryFieldSupport = nullptr;
  m_recordFieldSupport = nullptr;
  m_appEnv = nullptr;
  m_item = nullptr;
  m_recordLayout = nullptr;
  m_allCategories = nullptr;
  m_catalog = nullptr;
  m_cataloger = nullptr;
  COrvanTarget::OnFinalRelease();
}

int CCatalogerAssetTag::newObject(const CXString& assetHandlingSetName, const CXString& permissionTemplateName,
                                  CCatalog* catalog, CItem* item, int virtualItemID, tCatalogerAssetTagPurpose purpose,
                                  CCataloger* cataloger, const CStdSet<_GUID>* fieldRestriction, const _GUID& iid,
                                  void** out) {
  *out = nullptr;
  CCatalogerAssetTag* const made = new (std::nothrow) CCatalogerAssetTag;
  if (!made) return uerNoError(kOutOfMemory);
  const int done = made->initialize(assetHandlingSetName, permissionTemplateName, catalog, item, virtualItemID, purpose,
                                    cataloger, fieldRestriction) &&
                   !comFailed(made->queryInterface(iid, out));
  made->ExternalRelease();
  return done;
}

int CCatalogerAssetTag::initialize(const CXString& assetHandlingSetName, const CXString& permissionTemplateName,
                                   CCatalog* catalog, CItem* item, int virtualItemID, tCatalogerAssetTagPurpose purpose,
                                   CCataloger* cataloger, const CStdSet<_GUID>* fieldRestriction) {
  m_assetHandlingSetName = assetHandlingSetName;
  m_permissionTemplateName = permissionTemplateName;
  m_item = item;
  m_virtualItemID = virtualItemID;
  m_purpose = purpose;
  m_cataloger = cataloger;
  m_catalog = catalog;
  m_recordSource = nullptr;
  m_recordMapBuiltFor = nullptr;
  m_sourceIsTag = 0;
  m_recordMapBuiltForTag = 0;
  m_categorySource = nullptr;
  m_categoryMapBuiltFor = nullptr;
  m_recordLinkTargets = tLinkTargets();
  m_categoryLinkTargets = tLinkTargets();
  m_recordSourceID = NULL_GUID;
  m_referencedAssetsSourceID = NULL_GUID;
  if (!m_recordFieldsWritten.clear() || !m_categoryFieldsWritten.clear() || !m_assignedCategories.clear() ||
      !m_fieldRestriction.clear() || (fieldRestriction && !m_fieldRestriction.addAll(*fieldRestriction)))
    return 0;

  m_recordLayout = nullptr;
  if (!item) {
    if (!catalog || !catalog->getLayout(CXString("AssetRecords"), &m_recordLayout)) return 0;
  } else {
    CInterfacePtr<CItemCollection> collection;
    m_catalog = nullptr;
    if (!item->getParent(&collection) || !collection->getCatalog(&m_catalog) ||
        !collection->getLayout(&m_recordLayout) || !takeAssignedCategories())
      return 0;
  }

  CInterfacePtr<CVelmoraSession> session;
  m_allCategories = nullptr;
  m_appEnv = nullptr;
  if (!m_catalog->getAllCategoriesItemCollection(&m_allCategories) ||
      !m_catalog->getKeepCategoryNamesUnique(&m_keepCategoryNamesUnique) || !m_catalog->getVelmoraSession(&session) ||
      !session->getAppEnv(assetHandlingSetName, m_catalog, 0, 1, nullptr, &m_appEnv))
    return 0;
  m_almostUniqueAssetID = 0;
  m_unixFileID = 0;
  return 1;
}

// A category record has no categories of its own.
int CCatalogerAssetTag::takeAssignedCategories() {
  CRecordItem* const record = recordItem();
  if (!record) return 1;
  CInterfacePtr<CCategoriesFieldValue> categories;
  CStdSet<int> ids;
  int has = 0;
  if (!record->getCategoriesValue(&categories) || !categories->hasValue(&has)) return 0;
  if (!has) return 1;
  if (!categories->getIDs(&ids)) return 0;
  CStdSet<int>::CIterator it;
  int id = 0;
  ids.iterator(&it);
  while (it.next(&id))
    if (!m_assignedCategories.add(id)) return 0;
  return 1;
}

int CCatalogerAssetTag::setInformationSource(const _GUID& sourceID, IFieldSupport* source) {
  IFieldSupport* const own = &m_xIFieldSupport;
  const bool wasTag = m_sourceIsTag != 0;
  m_recordSourceID = sourceID;
  m_sourceIsTag = source == own;
  // The tag's own fields hold the per-language ones, others' maps do not.
  if (m_sourceIsTag || (!source && wasTag)) m_recordMapBuiltForTag = 0;
  if (!source && static_cast<IFieldSupport*>(m_categoryMapBuiltFor) ==
                     static_cast<IFieldSupport*>(m_catalogCategoryFieldSupport))
    m_categoryMapBuiltFor = nullptr;
  m_recordSource = m_sourceIsTag ? nullptr : source;
  m_categorySource = nullptr;
  if (!source) return 1;
  CInterfacePtr<ICategoryFieldSupport> categories;
  if (comFailed(source->QueryInterface(IID_ICategoryFieldSupport, reinterpret_cast<void**>(&categories))) ||
      !categories)
    return 1;
  return !comFailed(categories->getCategoryFieldSupport(&m_categorySource));
}

int CCatalogerAssetTag::getInformationSource(_GUID* sourceID, IFieldSupport** source) {
  *sourceID = m_recordSourceID;
  *source = recordSource();
  if (*source) (*source)->AddRef();
  return 1;
}

IFieldSupport* CCatalogerAssetTag::recordSource() {
  return m_sourceIsTag ? static_cast<IFieldSupport*>(&m_xIFieldSupport) : static_cast<IFieldSupport*>(m_recordSource);
}

// Filters of the cross-platform client and of remote catalogs report what
// a document refers to; elsewhere references are not taken from them.
tResultCode CCatalogerAssetTag::queryInterface(const _GUID& iid, void** out) {
  if (iid == IID_IReferencedAssets) {
    int remote = 0;
    CuerSilentScope silent;
    if (!m_catalog || (!(m_catalog->isRemoteCatalog(&remote) && remote) && !updProductIsPellar())) {
      *out = nullptr;
      return kcomNoInterface;
    }
  }
  return ExternalQueryInterface(iid, out);
}

bool CCatalogerAssetTag::isWritingPurpose() const {
  return m_purpose == kCatalogerAssetTagAdding || m_purpose == kCatalogerAssetTagUpdating ||
         m_purpose == kCatalogerAssetTagUpdatingAssetReference;
}

bool CCatalogerAssetTag::isReadProblemsField(const _GUID& field) const {
  return field == g_fidReadProblems && (m_purpose == kCatalogerAssetTagAdding || m_purpose == kCatalogerAssetTagUpdating);
}

bool CCatalogerAssetTag::isBaseField(const _GUID& field) const {
  return field == g_fidAlmostUniqueAssetID || field == g_fidAlmostUniqueAssetIDOldVersion || field == g_fidUnixFileID ||
         field == g_fidAssetModificationID || field == g_fidAssetName;
}

bool CCategoryFieldRec::operator==(const CCategoryFieldRec& other) const {
  return categoryID == other.categoryID && fieldID == other.fieldID;
}

bool CCategoryFieldRec::operator<(const CCategoryFieldRec& other) const {
  if (categoryID != other.categoryID) return categoryID < other.categoryID;
  return CStdKeyOrder<_GUID>()(fieldID, other.fieldID);
}
