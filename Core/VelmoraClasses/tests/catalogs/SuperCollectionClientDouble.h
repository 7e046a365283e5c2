// A recording stand-in for the multi-catalog collection component
// (ISuperCollectionClient.h) that multi-catalog collections wrap. It keeps
// an ordered list of item identifiers, the catalogs added to it and a
// sorting state, counts every call by operation name (CallTally), and sends
// the collection and closing events that a test fires to the listeners
// registered through its IUpdateSource, with itself as the source. It fires
// nothing on its own, so that a test tells what a call changes from what
// an event changes. An operation named in `failing` fails without changing
// anything.

#ifndef VELMORA_CLASSES_TESTS_SUPER_COLLECTION_CLIENT_DOUBLE_H
#define VELMORA_CLASSES_TESTS_SUPER_COLLECTION_CLIENT_DOUBLE_H

#include <atomic>
#include <set>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "IPack.h"
#include "ClosingListener.h"
#include "CollectionListener.h"
#include "ISuperCollectionClient.h"
#include "catalogs/ItemCollectionTestSupport.h"
#include "intf_IUpdateSource.h"

class SuperCollectionClientDouble final : public ISuperCollectionClient, public IUpdateSource, public CallTally {
 public:
  // A new double held by the caller alone.
  static CInterfacePtr<SuperCollectionClientDouble> make();

  tResultCode QueryInterface(const _GUID& iid, void** out) override;
  u32 AddRef() override { return ++m_count; }
  u32 Release() override;

#define SUPER_COLLECTION_DOUBLE_DECLARE(name, parameters) tResultCode name parameters override;
  SUPER_COLLECTION_CLIENT_SLOTS(SUPER_COLLECTION_DOUBLE_DECLARE)
#undef SUPER_COLLECTION_DOUBLE_DECLARE

  tResultCode registerUpdateInterface(const _GUID& iid, IUnknown* listener) override;
  tResultCode unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) override;
  // The listeners registered for `iid` (collection or closing).
  int listeners(const _GUID& iid);

  // Events to the registered listeners.
  void fireItemAdded(int catalogID, int itemID, int position);
  void fireItemUpdated(int catalogID, int itemID, int oldPosition, int newPosition);
  void fireItemDeleted(int catalogID, int itemID, int position);
  void fireContentChanged(int count);
  void fireSortingChanged();
  void fireCatalogAdded(int catalogID);
  void fireCatalogRemoved(int catalogID);
  // `catalogID` -1: the whole collection closed.
  void fireClosed(int catalogID);

  // The list, in order.
  std::vector<tItemIdentifier> items;
  // The catalogs added (their IDs), in order; removing one also drops its
  // items.
  std::vector<int> catalogs;
  // What every search finds: a new search lists them, a search within
  // keeps the listed ones among them, an extending one appends those not
  // listed.
  std::vector<tItemIdentifier> matches;
  // The sorting: mode 1 by fields, 2 free.
  int sortMode = 2;
  int sortDirection = 0;
  std::vector<tSortFieldDescriptor> sortFields;
  // The last search: its combine mode (-1 for the record-filter search and
  // findAll), the catalog IDs it had queries for, and the record filter's
  // name and source table.
  int lastCombine = -1;
  std::vector<int> lastQueryCatalogs;
  std::string lastRecordFilter;
  std::string lastSourceTable;
  // The identifiers getItemFieldValues was asked for.
  std::vector<tItemIdentifier> fieldValueItems;
  // The range packs that both statistics calls answer, in order, each
  // handed out with a reference, and the range the finer statistics were
  // last asked for.
  std::vector<CInterfacePtr<IPack>> statisticsRanges;
  CInterfacePtr<IPack> statisticsAsked;
  bool closed = false;
  std::set<std::string> failing;

 private:
  SuperCollectionClientDouble() = default;
  ~SuperCollectionClientDouble() = default;

  // Counts the call; true when it is to fail.
  bool fails(const char* name);
  CUpdateSource* channelOf(const _GUID& iid);
  // Applies a search's matches as `combine` says.
  void search(int combine);
  tResultCode answerStatistics(CStdPtrVector<IPack*>* ranges);

  std::atomic<u32> m_count{1};
  CUpdateSourceCollection<SuperCollectionClientDouble> m_collectionChannel;
  CUpdateSourceClosing<SuperCollectionClientDouble> m_closingChannel;
};

// `count` identifiers of the catalog `catalogID` with the item IDs `first`,
// `first` + 1 and so on.
std::vector<tItemIdentifier> identifierRun(int catalogID, int first, int count);

#endif  // VELMORA_CLASSES_TESTS_SUPER_COLLECTION_CLIENT_DOUBLE_H
