// The authenticator's builders of names (Authenticator.h): unique user and
// role IDs, display names, category paths of the users catalog and the
// category names of the kinds of sets a role carries. They hold no state,
// take no lock and reach no catalog, so any thread may call them.

#include <iterator>

#include "CGUIDUtils.h"
#include "CInterfacePtr.h"
#include "FourCharCode.h"
#include "IAuthenticator.h"
#include "IPack.h"
#include "authentication/Authenticator.h"

namespace {

// A unique user ID: "U:", the 38 characters of a braced GUID, ":", the key.
constexpr u32 kGUIDStart = 2;
constexpr u32 kGUIDLength = 38;
constexpr u32 kKeySeparator = kGUIDStart + kGUIDLength;
constexpr u32 kKeyStart = kKeySeparator + 1;

constexpr u32 kDisplayNameKey = "DNam"_4cc;

struct tSetKind {
  int code;
  const char* categoryName;
  int serverWide;  // the sets belong to the server, not to a catalog
};

constexpr tSetKind kSetKinds[] = {
    {int("RCVW"_4cc), "$RecordViewSets", 0},     {int("RQry"_4cc), "$RecordQueries", 0},
    {int("CQry"_4cc), "$CategoryQueries", 0},    {int("AASt"_4cc), "$AssetActions", 0},
    {int("MDTL"_4cc), "$MetadataTemplates", 0},  {int("AHST"_4cc), "$AssetHandlingSets", 0},
    {int("CTVW"_4cc), "$CategoryViewSets", 0},   {int("PrtS"_4cc), "$PrintSets", 0},
    {int("PeTL"_4cc), "$PermissionTemplates", 0}, {int("Cols"_4cc), "$Collections", 1},
    {int("Schd"_4cc), "$SchedulerJobs", 1},      {int("Repo"_4cc), "$ReportSets", 1},
    {int("RecF"_4cc), "$RecordFilters", 0},      {int("CaTp"_4cc), "$CatalogTemplates", 1},
    {int("BacJ"_4cc), "$BackupJobs", 1},
};

// The pack's display name; a pack without one, or an entry that is no
// pack, sorts as the empty text. A missing name is expected here, so it is
// asked for before it is read and records nothing.
CXString displayNameOf(IUnknown* entry) {
  CXString name;
  CInterfacePtr<IPack> pack;
  int has = 0;
  if (entry && entry->QueryInterface(IID_IPack, reinterpret_cast<void**>(&pack)) == kcomSuccess && pack &&
      pack->hasKey(kDisplayNameKey, &has) == kcomSuccess && has &&
      pack->getString(kDisplayNameKey, &name) != kcomSuccess) {
    name = CXString();
  }
  return name;
}

}  // namespace

int isUniqueUserID(const CXString& text, _GUID* source) {
  if (text.length() <= kKeyStart || text.charAt(0) != 'U' || text.charAt(1) != ':' ||
      text.charAt(kKeySeparator) != ':') {
    return 0;
  }
  _GUID parsed{};
  if (!CGUIDUtils::convertStringToGUID(text.substring(kGUIDStart, kGUIDLength), &parsed)) return 0;
  if (source) *source = parsed;
  return 1;
}

int usersPackCompareProc(IUnknown** first, IUnknown** second) {
  return displayNameOf(*first).compareTo(displayNameOf(*second), kStringCompareExact);
}

int CAuthenticator::createUniqueUserID(const _GUID& source, const CXString& key, CXString* uniqueID) {
  *uniqueID = CXString("U:") + CXString(source) + ":" + key;
  return key.isEmpty() ? 0 : 1;
}

int CAuthenticator::createUniqueRoleID(const CXString& roleName, CXString* uniqueID) {
  *uniqueID = CXString("R:") + CXString(AUTHENTICATION_METHOD_UID_BUILTIN) + ":" + roleName;
  return roleName.isEmpty() ? 0 : 1;
}

int CAuthenticator::getMappedPropertyName(int code, CXString* categoryName) {
  for (const tSetKind& kind : kSetKinds) {
    if (kind.code == code) *categoryName = CXString(kind.categoryName);
  }
  return 1;
}

int CAuthenticator::getMappedPropertyID(const CXString& categoryName, int* code, int* serverWide) {
  for (const tSetKind& kind : kSetKinds) {
    if (categoryName == CXString(kind.categoryName)) {
      *code = kind.code;
      *serverWide = kind.serverWide;
      return 1;
    }
  }
  return 0;
}

int CAuthenticator::createDisplayName(const CXString& first, const CXString& middle, const CXString& last,
                                      const CXString& login, int withLogin, CXString* displayName) {
  CXString names;
  for (const CXString* part : {&first, &middle, &last}) {
    if (part->isEmpty()) continue;
    if (!names.isEmpty()) names += CXString(" ");
    names += *part;
  }
  if (names.isEmpty()) {
    *displayName = login;
  } else {
    *displayName = withLogin ? names + " (" + login + ")" : names;
  }
  return 1;
}

int CAuthenticator::createCategoryTreePath(const CXString& parentPath, const CXString& name, CXString* path) {
  // A ":" inside a name is doubled so that it does not read as a separator.
  CXString escaped = name;
  escaped.replaceAllSubstrings(CXString(":"), CXString("::"));
  *path = parentPath + ":" + escaped;
  return name.isEmpty() ? 0 : 1;
}

int CAuthenticator::createCategoryTreePathForRole(const CXString& roleName, CXString* path) {
  createCategoryTreePath(CXString("$Roles"), roleName, path);
  return 1;
}
