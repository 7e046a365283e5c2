// The worker's catalog, check-in and update commands. Each acknowledges
// its request in worker mode before any work, and leaves the collection
// empty, so that no record of one request stays for the next.

#include <cstdio>

#include "CAppEnv.h"
#include "CAsset.h"
#include "CAssetCollection.h"
#include "CCatalog.h"
#include "CCataloger.h"
#include "CCatalogerClient.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CMultiItemCollection.h"
#include "CUserContext.h"
#include "CVelmoraSession.h"
#include "FourCharCode.h"
#include "cataloging/CollectionEmptiedAtEnd.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kAssetHandlingSetKind = "AHST"_4cc;

}  // namespace

// Yields 1 without sending anything outside worker mode, so callers can chain it with && in both
// modes. In worker mode the result is that of sendCmd, and a command whose acknowledgement did not
// go out stops there.
int CCatalogerClient::acknowledge(u32 command) { return !m_workerMode || m_channel.sendCmd(command, 0, nullptr, 0); }

// Prints nothing in worker mode. Otherwise a success of check-in record 42 prints the tag I, a tab
// and 42, while a failure hands the text "42" to printFailure.
void CCatalogerClient::printResult(int succeeded, char tag, int recordID) {
  if (m_workerMode) return;
  if (succeeded) {
    printf("%c\t%d\n", tag, recordID);
    return;
  }
  printFailure(CXString(recordID));
}

int CCatalogerClient::catalogAsset(const CXString& assetHandlingSet, const CXString& tableName, int catalogID,
                                   const CXString& assets, const CXString& permissionTemplate, u32 flags, int,
                                   const CStdSet<int>& categories, IOrvanErrorList** errors) {
  // Declared first, so it is destroyed last: the collection is emptied on every return path, after
  // the listener and the interface pointers below have gone.
  const CEmptiedAtEnd emptied(this);
  // First of all: a run that fails before it starts has no outcomes, not
  // those of the run before.
  m_outcomes = {};
  // The reset above cleared this wish too, so it is set again from the member that outlives a run.
  m_outcomes.byNameWanted = m_outcomesByName;
  CInterfacePtr<CItemCollection> items;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CAppEnv> env;
  CXString resolvedSet;
  CInterfacePtr<CCustomAssetCollection> assetCollection;
  // The order matters: items yields the catalog, the catalog yields the environment and
  // resolvedSet, and the access check and the asset collection both use resolvedSet rather than
  // the set as given. The first failing link ends the chain.
  if (!openItemCollection(catalogID, &items) || !items->getCatalog(&catalog) ||
      !m_session->getAppEnv(assetHandlingSet, catalog, 0, 1, &resolvedSet, &env) ||
      !CUserContext::canAccessSet(catalog, kAssetHandlingSetKind, resolvedSet, kHasPermissionRecord, __FILE__,
                                  __LINE__) ||
      !CCustomAssetCollection::newObject(m_session, resolvedSet, assets, &assetCollection)) {
    // Nothing of the argument was cataloged: it failed as a whole.
    m_outcomes.failed = 1;
    return 0;
  }
  // Without a parent the events are the tool's lines.
  CCatalogerClientCatalogingListener listener(m_workerMode ? &m_channel : nullptr, &m_outcomes);
  // The acknowledgement goes out only once the set, the access right and the asset collection are
  // settled. A request that fails above therefore returns 0 without a kCataloging frame.
  return acknowledge(kCataloging) &&
         CCataloger::catalogAssets(_GUID{}, assetCollection, catalog, tableName, resolvedSet, permissionTemplate, flags,
                                   categories, &listener, errors);
}

// Puts the record into the collection through addRecord, which also yields the item, then checks
// that item in. A null fields pointer is passed on as it is; runCheckInRequest uses it for an
// empty field set.
int CCatalogerClient::checkIn(const CXString& assetHandlingSet, int catalogID, int recordID, const CXString&,
                              const CXString& comment, int, int keepCheckedOut, const CStdSet<_GUID>* fields) {
  const CEmptiedAtEnd emptied(this);
  if (!acknowledge(kCheckingIn)) return 0;
  CInterfacePtr<CItem> item;
  const int done = addRecord(catalogID, recordID, &item) &&
                   item->checkin(assetHandlingSet, comment, keepCheckedOut, keepCheckedOut, 0, fields);
  printResult(done, 'I', recordID);
  return done;
}

int CCatalogerClient::updateItems(const CXString& assetHandlingSet, const CXString& permissionTemplate, int catalogID,
                                  const CStdSet<int>& recordIDs, CAsset* asset, int force, int includeContained,
                                  const CStdSet<_GUID>* fields, IOrvanErrorList** errors) {
  const CEmptiedAtEnd emptied(this);
  // The two options combine as bits: force alone gives kccUpdateForced, both together give the two
  // flags in one value, neither gives 0.
  const u32 flags = (force ? kccUpdateForced : 0) | (includeContained ? kccUpdateIncludingContained : 0);
  m_outcomes = tCatalogingOutcomes();
  if (!acknowledge(kUpdating)) return 0;
  CCatalogerClientCatalogingListener listener(m_workerMode ? &m_channel : nullptr, &m_outcomes);
  CInterfacePtr<CItemCollection> items;
  if (!openItemCollection(catalogID, &items)) return 0;
  int done = 0;
  int firstID = -1;
  // getFirstAndRemove alters its set, so it works on a copy; recordIDs must stay whole for the
  // size test and the batch update below.
  CStdSet<int> first(recordIDs);
  const int hasFirst = first.getFirstAndRemove(&firstID);
  // Only an asset together with exactly one record takes this branch, where the record is added to
  // the collection and its item is updated from that asset. Without an asset, even a single record
  // goes through the batch call.
  if (asset && recordIDs.size() == 1) {
    CInterfacePtr<CItem> item;
    unsigned position = 0;
    done = m_collection->addItem(catalogID, firstID, &position) &&
           m_collection->getItemByID(catalogID, firstID, &item) &&
           CCataloger::updateItem(_GUID{}, item, nullptr, asset, assetHandlingSet, permissionTemplate, flags, fields,
                                  &listener, errors);
  } else {
    done = CCataloger::updateItems(_GUID{}, items, recordIDs, assetHandlingSet, permissionTemplate, flags, fields,
                                   &listener, errors);
  }
  // A batch prints one line, for the first ID taken from the set, and not one per record. Failures
  // print nothing here; they reach the caller through the return value and errors.
  if (done) printResult(hasFirst, 'U', firstID);
  return done;
}
