// Which catalog fields are fixed (FieldClasses.h).

#include "schema/FieldClasses.h"

#include <algorithm>
#include <iterator>

#include "CInterfacePtr.h"
#include "FieldIdentifiers.h"
#include "OrvanGUID.h"
#include "IUserInfo.h"
#include "scSessionContext.h"

namespace {

// The newest product version whose clients still write the engine-owned
// fields as their own.
constexpr unsigned kLastVersionWritingOwnedFields = 0x7FFFF;

template <size_t N>
bool isOneOf(const _GUID& field, const _GUID* const (&fields)[N]) {
  return std::any_of(std::begin(fields), std::end(fields), [&](const _GUID* fixed) { return *fixed == field; });
}

const _GUID* const kNotDeletable[] = {
    &g_fidAssetReference,    &g_fidAlmostUniqueAssetID,  &g_fidAssetModificationID,   &g_fidCategories,
    &g_fidRecordID,          &g_fidCatalogName,          &g_fidHostItemID,            &g_fidCategoryName,
    &g_fidCategoryWinFolderPath, &g_fidCategoryMacVolumeID, &g_fidCategoryMacDirectoryID, &g_fidCategoryType,
    &g_fidCategoryURLFolderPath, &g_fidCategoryOriginalID, &g_fidCategoryParentID};

const _GUID* const kOwnedByEngine[] = {&g_fidRecordID, &g_fidCatalogName, &g_fidHostItemID};

bool clientWritesOwnedFields() {
  CInterfacePtr<IUserInfo> user;
  unsigned version = 0;
  return scGetCurrentUserInfo(&user) && user && !comFailed(user->getProductInfo(&version, nullptr, nullptr)) &&
         version <= kLastVersionWritingOwnedFields;
}

}  // namespace

int isFieldDeletable(const _GUID& field) { return isOneOf(field, kNotDeletable) ? 0 : 1; }

int isFieldReadOnly(const _GUID& field) { return isOneOf(field, kOwnedByEngine) && clientWritesOwnedFields() ? 1 : 0; }
