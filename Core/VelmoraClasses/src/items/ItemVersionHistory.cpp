// Items (CItem.h): the version history text, a readable copy of the store's
// version list kept in the record for display and search. It is built from
// the store once and afterwards only extended, so text that other clients
// or older programs wrote is never lost.

#include <cstdio>
#include <string>

#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetAccessVersions.h"
#include "assetrefs/AssetAccessSupport.h"
#include "session/ComponentResult.h"

namespace {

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

}  // namespace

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
