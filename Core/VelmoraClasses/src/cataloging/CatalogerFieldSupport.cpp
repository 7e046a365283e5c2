// The cataloger's own record and category fields (CatalogerFieldSupport.h).

#include "CatalogerFieldSupport.h"

#include <iterator>
#include <new>

#include "FieldIdentifiers.h"
#include "ModuleIdentity.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"

namespace {

// Enumeration value IDs, in display order.
const u32 kStatusValues[] = {0};
const u32 kRotationValues[] = {0, 1, 2, 3};
const u32 kLabelValues[] = {1, 2, 3, 4, 5, 6, 7, 8};
const u32 kRatingValues[] = {1, 2, 3, 4, 5};
const u32 kCommentTypeValues[] = {0, 1, 2, 3, 4};
const u32 kAssetUsageValues[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25};
const u32 kCategoryTypeValues[] = {0, 4, 24, 8, 40, 64};

// The columns of the table fields.
const _GUID kCommentThreadColumns[] = {g_fidCreationDate,         g_fidUserUniqueIdentifier,
                                       g_fidPageNumber,           g_fidUserCommentType,
                                       g_fidUserCommentCoordinates, g_fidUserCommentThreadComment};
const _GUID kThreadCommentColumns[] = {g_fidModificationDate, g_fidUserUniqueIdentifier, g_fidUserCommentRepliedOn,
                                       g_fidComments};
const _GUID kUsageHistoryColumns[] = {g_fidDate, g_fidUserUniqueIdentifier, g_fidAssetUsage,
                                      g_fidAssetUsageAdditionalInformation};

#define ENUM_VALUES(values) sizeof(values) / sizeof(values[0]), values
#define COLUMNS(columns) sizeof(columns) / sizeof(columns[0]), columns

// Type codes: 0 string, 1 Boolean, 2 32-bit integer, 4 date, 5 binary,
// 7 string enumeration, 8 audio, 10 table.
const tFieldEntry3 kRecordFields[] = {
    {g_fidAnnotation, 8, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidStatus, 7, 0x2B, 0, 0, ENUM_VALUES(kStatusValues), 0, nullptr},
    {g_fidCannotBeDeleted, 1, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidRecordName, 0, 0x22F, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetReference, 5, 0x28, 1, 0, 0, nullptr, 0, nullptr},
    {g_fidUser, 0, 0x2B, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidThumbnailMeanValue, 2, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidThumbnailStdDevValue, 2, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidRecordCreationDate, 4, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidRecordModificationDate, 4, 0x0, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCheckoutUser, 0, 0x2, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCheckoutDate, 4, 0x2, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCheckoutLocation, 5, 0x0, 1, 0, 0, nullptr, 0, nullptr},
    {g_fidHistory, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidContainerAssets, 5, 0x51, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidContainedAssets, 5, 0x51, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidPixelX, 2, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidPixelY, 2, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidThumbnailWidth, 2, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidThumbnailHeight, 2, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidThumbnailRotation, 7, 0x28, 0, 0, ENUM_VALUES(kRotationValues), 0, nullptr},
    {g_fidLabel, 7, 0x2B, 8, 0, ENUM_VALUES(kLabelValues), 0, nullptr},
    {g_fidRating, 7, 0x2B, 9, 0, ENUM_VALUES(kRatingValues), 0, nullptr},
    {g_fidOriginalAssetName, 0, 0x22E, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidOriginalAssetReference, 5, 0x28, 1, 0, 0, nullptr, 0, nullptr},
    {g_fidOriginalUniqueAssetID, 2, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidSourceRecordID, 2, 0x2, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidSourceRecordModificationDate, 4, 0x0, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetContentID, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidOriginalAssetContentID, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCreationDate, 4, 0x2, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidModificationDate, 4, 0x2, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidPageNumber, 2, 0x2, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAuthor, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidUserCommentThread, 10, 0x0, 0, 0, 0, nullptr, COLUMNS(kCommentThreadColumns)},
    {g_fidUserCommentType, 7, 0x2, 0, 0, ENUM_VALUES(kCommentTypeValues), 0, nullptr},
    {g_fidUserCommentCoordinates, 5, 0x0, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidUserCommentThreadComment, 10, 0x0, 0, 0, 0, nullptr, COLUMNS(kThreadCommentColumns)},
    {g_fidUserCommentRepliedOn, 2, 0x2, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidComments, 0, 0x2F, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetUsageHistory, 10, 0x0, 0, 0, 0, nullptr, COLUMNS(kUsageHistoryColumns)},
    {g_fidUserUniqueIdentifier, 0, 0x2, 10, 0, 0, nullptr, 0, nullptr},
    {g_fidDate, 4, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetUsage, 7, 0x2, 0, 0, ENUM_VALUES(kAssetUsageValues), 0, nullptr},
    {g_fidAssetUsageAdditionalInformation, 0, 0x0, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetLastUsageDate, 4, 0x2, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDocumentName, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidThumbnailURLEnabled, 1, 0x0, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidPreviewURLEnabled, 1, 0x0, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetURLEnabled, 1, 0x0, 0, 0, 0, nullptr, 0, nullptr},
};

const tFieldEntry3 kCategoryFields[] = {
    {g_fidCategoryName, 0, 0x2F, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCategoryParentID, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCategoryOriginalID, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCategoryType, 7, 0x28, 0, 0, ENUM_VALUES(kCategoryTypeValues), 0, nullptr},
    {g_fidCustomOrder, 2, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCategoryMacDirectoryID, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCategoryMacVolumeID, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCategoryWinFolderPath, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCategoryURLFolderPath, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCategoryAsSync, 1, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCategoryAsUser, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCategoryAsNextSyncDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCategoryAsSyncPeriod, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCategoryAsAHSet, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCategoryFolderReference, 5, 0x28, 1, 0, 0, nullptr, 0, nullptr},
    {g_fidCategoryAsPT, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidSourceCategoryID, 2, 0x2, 0, 0, 0, nullptr, 0, nullptr},
};

#undef ENUM_VALUES
#undef COLUMNS

}  // namespace

const tInterfaceMap CCatalogerFieldSupport::interfaceMap = {&CFieldSupport::interfaceMap,
                                                            CCatalogerFieldSupport::_interfaceEntries};
ORVAN_OFFSETOF_BEGIN
const tInterfaceEntry CCatalogerFieldSupport::_interfaceEntries[] = {
    ORVAN_INTERFACE_PART(CCatalogerFieldSupport, IID_ICategoryFieldSupport, ICategoryFieldSupport)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CCatalogerFieldSupport, ICategoryFieldSupport)

// Every part, the base class's included, asks this map, so an object
// without category support refuses ICategoryFieldSupport whichever
// interface it is asked through.
const tInterfaceMap* CCatalogerFieldSupport::GetInterfaceMap() const {
  return m_categorySupport ? &interfaceMap : &CFieldSupport::interfaceMap;
}

CCatalogerFieldSupport::CCatalogerFieldSupport(int categorySupport, tLayoutTable table)
    : CFieldSupport(table == kLayoutTableRecords ? std::size(kRecordFields) : std::size(kCategoryFields),
                    table == kLayoutTableRecords ? kRecordFields : kCategoryFields),
      m_categorySupport(categorySupport) {
  increaseModuleUsage(__FILE__, __LINE__);
}

CCatalogerFieldSupport::~CCatalogerFieldSupport() { decreaseModuleUsage(__FILE__, __LINE__); }

void CCatalogerFieldSupport::OnFinalRelease() {
  m_categoryFieldSupport = nullptr;
  CFieldSupport::OnFinalRelease();
}

int CCatalogerFieldSupport::newObject(int categorySupport, tLayoutTable table, const _GUID& iid, void** object) {
  *object = nullptr;
  CCatalogerFieldSupport* const made = new (std::nothrow) CCatalogerFieldSupport(categorySupport, table);
  if (!made) return uerNoError(kOutOfMemory);
  const int done = !comFailed(made->ExternalQueryInterface(iid, object));
  made->ExternalRelease();
  return done;
}

int CCatalogerFieldSupport::getCategoryFieldSupport(IFieldSupport** support) {
  *support = nullptr;
  std::lock_guard<std::mutex> guard(m_categoryLock);
  if (!m_categoryFieldSupport &&
      !newObject(m_categorySupport, kLayoutTableCategories, IID_IFieldSupport,
                 reinterpret_cast<void**>(&m_categoryFieldSupport))) {
    return 0;
  }
  m_categoryFieldSupport->AddRef();
  *support = m_categoryFieldSupport;
  return 1;
}

tResultCode CCatalogerFieldSupport::XICategoryFieldSupport::getCategoryFieldSupport(IFieldSupport** support) {
  ORVAN_METHOD_PROLOGUE(CCatalogerFieldSupport, ICategoryFieldSupport);
  return comResultOf(pThis->getCategoryFieldSupport(support));
}
