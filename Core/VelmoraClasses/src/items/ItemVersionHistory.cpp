// Items (CItem.h): the version history text, a readable copy of the store's
// version list kept in the record for display and search. It is built from
// the store once and afterwards only extended, so text that other clients
// or older programs wrote is never lost.

#include <cstdio>
#include <string>

#include "CAsset.h"
#include "CAssetReference.h"
#include "CCatalog.h"
#include "CCataloger.h"
#include "CCatalogerManager.h"
#include "CCthLockGuard.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "COrvanCOM.h"
#include "CPixmapFieldValue.h"
#include "CStdArray.h"
#include "CUserContext.h"
#include "CVelmora.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetAccessVersions.h"
#include "assetrefs/AssetAccessSupport.h"
#include "items/VersionNumbers.h"
#include "oiuTime.h"
#include "session/ComponentResult.h"
#include "uerErrors.h"
#include "updProductInfo.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> Guard;

constexpr int kNoVersions = 142;
constexpr int kRollbackPurpose = 3;

const CXString kColumnSeparator("\t");
const CXString kLineEnd("\r");

// Hours are not wrapped at a day: a check-out may be held for weeks.
CXString heldTimeText(u32 seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%u:%2.2u:%2.2u", seconds / 3600, seconds % 3600 / 60, seconds % 60);
  return CXString(text);
}

// One line of the history; `heldTime` empty for none.
int historyLine(u32 version, u32 date, const CXString& user, const CXString& comment, const CXString& heldTime,
                CXString* line) {
  CXString formattedDate;
  if (!formattedDate.setDate(date, 0)) return 0;
  CXString text(std::to_string(version).c_str());
  text += kColumnSeparator;
  text += formattedDate;
  text += kColumnSeparator;
  text += user;
  text += kColumnSeparator;
  text += comment;
  if (!heldTime.isEmpty()) {
    text += kColumnSeparator;
    text += heldTime;
  }
  text += kLineEnd;
  *line = text;
  return 1;
}

// The line of the version at `index`, which the store is left using.
int storedVersionLine(IAssetAccessVersions* versions, u32 index, CXString* line) {
  u32 number = 0;
  u32 date = 0;
  unsigned short* userUnits = nullptr;
  unsigned short* commentUnits = nullptr;
  CXString user;
  CXString comment;
  if (!succeeded(versions->getIndVersion(index, &number)) || !succeeded(versions->useVersion(number))) return 0;
  const tResultCode read = versions->getVersionInfo(&date, &userUnits, &commentUnits);
  const int taken = takeStoreText(read, &userUnits, &user) & takeStoreText(read, &commentUnits, &comment);
  return taken && historyLine(number, date, user, comment, CXString(), line);
}

// The history of all versions, newest first, as the store lists them
// oldest first.
int storedHistory(IAssetAccessVersions* versions, CXString* history) {
  u32 count = 0;
  if (!succeeded(versions->countVersions(&count))) return 0;
  CXString text;
  for (u32 index = 0; index < count; ++index) {
    CXString line;
    if (!storedVersionLine(versions, index, &line)) return 0;
    text = line + text;
  }
  *history = text;
  return 1;
}

int lastVersionNumber(IAssetAccessVersions* versions, u32* number) {
  u32 count = 0;
  return succeeded(versions->countVersions(&count)) && count > 0 &&
         succeeded(versions->getIndVersion(count - 1, number));
}

int loginName(CVelmoraSession* session, CXString* login) {
  CInterfacePtr<CUserContext> context;
  return session->getUserContext(&context) && context->getLoginName(login);
}

}  // namespace

int lastStoredVersionNumber(IAssetAccess* asset, u32* number) {
  CInterfacePtr<IAssetAccessVersions> versions;
  return queryAccess(asset, IID_IAssetAccessVersions, versions) ? lastVersionNumber(versions, number)
                                                                 : uerNoError(kNoVersions);
}

int CItem::initializeVersionHistoryFieldContent(IAssetAccess* asset) {
  Guard guard(m_lock);
  return initializeVersionHistoryFieldContent_locked(asset);
}

int CItem::initializeVersionHistoryFieldContent_locked(IAssetAccess* asset) {
  CInterfacePtr<CItemCollection> collection;
  CInterfacePtr<CLayout> layout;
  int defined = 0;
  int has = 0;
  if (!checkConsistency(nullptr, &collection) || !collection->getLayout(&layout) ||
      !layout->hasFieldDefinition(g_fidHistory, &defined))
    return 0;
  if (!defined) return 1;
  if (!hasValue(g_fidHistory, &has)) return 0;
  CInterfacePtr<IAssetAccessVersions> versions;
  if (has || !queryAccess(asset, IID_IAssetAccessVersions, versions)) return 1;
  u32 selected = 0;
  if (!succeeded(versions->getVersion(&selected))) return 0;
  CXString history;
  const int built = storedHistory(versions, &history);
  // The build walks through the versions; the caller goes on with the one
  // it had selected, also when the build broke off.
  const int restored = succeeded(versions->useVersion(selected));
  return built && restored && setStringValue(g_fidHistory, history);
}

int CItem::updateVersionHistoryFieldContent_locked(u32 version, u32 date, const CXString& user,
                                                   const CXString& comment) {
  CInterfacePtr<CItemCollection> collection;
  CInterfacePtr<CLayout> layout;
  int defined = 0;
  int has = 0;
  if (!checkConsistency(nullptr, &collection) || !collection->getLayout(&layout) ||
      !layout->hasFieldDefinition(g_fidCheckoutDate, &defined))
    return 0;
  CXString heldTime;
  if (defined) {
    unsigned checkedOut = 0;
    if (!hasValue(g_fidCheckoutDate, &has) || (has && !getDateValue(g_fidCheckoutDate, &checkedOut))) return 0;
    if (has && checkedOut < date) heldTime = heldTimeText(date - checkedOut);
  }
  if (!layout->hasFieldDefinition(g_fidHistory, &defined)) return 0;
  if (!defined) return 1;
  CXString history;
  if (!hasValue(g_fidHistory, &has) || (has && !getStringValue(g_fidHistory, &history))) return 0;
  CXString line;
  return historyLine(version, date, user, comment, heldTime, &line) && setStringValue(g_fidHistory, line + history);
}

void CItem::keepThumbnailWithCurrentVersion_locked(IAssetAccess* asset) {
  CuerSilentScope silent;
  CInterfacePtr<IAssetAccessVersions3> thumbnails;
  CInterfacePtr<CPixmapFieldValue> thumbnail;
  int has = 0;
  CStdArray<unsigned char> bytes;
  if (queryAccess(asset, IID_IAssetAccessVersions3, thumbnails) && getPixmapValue(g_fidThumbnail, &thumbnail) &&
      thumbnail->getCoreValue(&has, &bytes) && has)
    thumbnails->setThumbnailData(0, bytes.elements, bytes.count);
}

int CItem::recatalogVersion(int purpose, CAsset* asset, CAsset* newVersion, const CXString& setName,
                            const CStdSet<_GUID>* fields) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CItemCollection> collection;
  COrvanCOM* const framework = comGetFramework();
  _GUID run = {};
  if (!checkConsistency(&session, &collection)) return 0;
  {
    CuerSilentScope silent;
    asset->useVersion(0, nullptr);
  }
  if (!framework || !succeeded(framework->CoCreateGuid(&run)) ||
      !collection->addCatalogingProcessPurpose(run, purpose))
    return 0;
  int remote = 0;
  int recataloged = session->isRemoteSession(&remote);
  if (recataloged && remote && !updProductIsVelmoraTool()) {
    recataloged = CVelmora::g_catalogerManager.update(run, this, newVersion, 1, 1, setName, CXString(),
                                                      updGetProductHasUI(), fields,
                                                      collection->asCatalogingListener(), nullptr);
  } else if (recataloged) {
    recataloged = CCataloger::updateItem(run, this, asset, newVersion, setName, CXString(),
                                         kCatalogingIncludeContained, fields, collection->asCatalogingListener(),
                                         nullptr);
  }
  // A run that started has taken its purpose out already; one that did not
  // must leave none behind.
  CuerSilentScope silent;
  collection->removeCatalogingProcessPurpose(run);
  return recataloged;
}

int CItem::rollback(u32 version) {
  CInterfacePtr<CAssetReference> reference;
  CInterfacePtr<CAsset> asset;
  return getAssetReferenceValue(g_fidAssetReference, &reference) && reference->getAsset(0, &asset) &&
         rollback(version, asset);
}

int CItem::rollback(u32 version, CAsset* asset) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CItemCollection> collection;
  if (!checkConsistency(&session, &collection)) return 0;
  CXString setName;
  {
    Guard guard(m_lock);
    CInterfacePtr<IAssetAccess> access;
    CInterfacePtr<IAssetAccessVersions> versions;
    CInterfacePtr<IAssetAccessVersions4> restorer;
    if (!hasCheckoutPermissions() || !asset->checkConsistency(nullptr, &access)) return 0;
    if (!queryAccess(access, IID_IAssetAccessVersions, versions)) return uerNoError(kNoVersions);
    if (!queryAccess(access, IID_IAssetAccessVersions4, restorer) ||
        !initializeVersionHistoryFieldContent_locked(access))
      return 0;
    keepThumbnailWithCurrentVersion_locked(access);
    CXString login;
    if (!loginName(session, &login)) return 0;
    const CUTF16Text user(login);
    u32 restored = 0;
    CInterfacePtr<CCatalog> catalog;
    if (!succeeded(restorer->rollback(user.get(), version)) || !lastVersionNumber(versions, &restored) ||
        !updateVersionHistoryFieldContent_locked(restored, oiuCurrentTime(), login, CXString()) ||
        !collection->getCatalog(&catalog) || !session->getAppEnv(CXString(), catalog, 0, 1, &setName, nullptr) ||
        !save(setName, false, nullptr))
      return 0;
  }
  return recatalogVersion(kRollbackPurpose, asset, nullptr, setName, nullptr);
}
