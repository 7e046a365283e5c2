// CStringListTableListener: the listener value class of
// IStringListTableListener (the changes of a string-list table's entries), its
// adapter CStringListTableListenerAdapter and its callbacks; ListenerBase.h
// tells how they work together. CUpdateSourceStringListTable is the channel
// that fires the interface.

#ifndef STRING_LIST_TABLE_LISTENER_H
#define STRING_LIST_TABLE_LISTENER_H

#include "ListenerBase.h"
#include "UpdateSource.h"
#include "intf_IStringListTableListener.h"

// The callbacks of a CStringListTableListener's adapter, in the value class's
// event order; each takes the context given with them.
struct tStringListTableListenerCallbacks {
  void (*stringListTableEntryAdded)(void* context, long long source, int32 entryID, int32 position);
  void (*stringListTableEntryUpdated)(void* context, long long source, int32 entryID);
  void (*stringListTableEntryDeleted)(void* context, long long source, int32 entryID);
  void (*stringListTableEntryEntriesChanged)(void* context, long long source);
};

// The adapter component: its nested part XIStringListTableListener answers
// IStringListTableListener (and IUnknown) and forwards every event to the
// callback of its name.
class CStringListTableListenerAdapter : public TListenerAdapter<tStringListTableListenerCallbacks> {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  // `ownerHeap` may be null.
  explicit CStringListTableListenerAdapter(CObjectHeap* ownerHeap);

  // Each event calls its callback (ListenerBase.h) and answers 1.
  int stringListTableEntryAdded(long long source, int32 entryID, int32 position);
  int stringListTableEntryUpdated(long long source, int32 entryID);
  int stringListTableEntryDeleted(long long source, int32 entryID);
  int stringListTableEntryEntriesChanged(long long source);

  ORVAN_BEGIN_INTERFACE_PART(IStringListTableListener, IStringListTableListener)
  tResultCode stringListTableEntryAdded(long long source, int32 entryID, int32 position) override;
  tResultCode stringListTableEntryUpdated(long long source, int32 entryID) override;
  tResultCode stringListTableEntryDeleted(long long source, int32 entryID) override;
  tResultCode stringListTableEntryEntriesChanged(long long source) override;
  ORVAN_END_INTERFACE_PART(IStringListTableListener)
};

// The value class: an owner derives from it, overrides the events it handles
// and registers with its sources (TListener). Each event operation does nothing
// here and answers 1.
class CStringListTableListener : public TListener<CStringListTableListener, CStringListTableListenerAdapter> {
 public:
  CStringListTableListener() = default;
  virtual ~CStringListTableListener() = default;

  virtual int stringListTableEntryAdded(long long source, int32 entryID, int32 position);
  virtual int stringListTableEntryUpdated(long long source, int32 entryID);
  virtual int stringListTableEntryDeleted(long long source, int32 entryID);
  virtual int stringListTableEntryEntriesChanged(long long source);

  // The callbacks that call the event operations above.
  static tStringListTableListenerCallbacks defaultCallbacks();
};

inline tStringListTableListenerCallbacks CStringListTableListener::defaultCallbacks() {
  return {&TListenerCallback<&CStringListTableListener::stringListTableEntryAdded>::call,
          &TListenerCallback<&CStringListTableListener::stringListTableEntryUpdated>::call,
          &TListenerCallback<&CStringListTableListener::stringListTableEntryDeleted>::call,
          &TListenerCallback<&CStringListTableListener::stringListTableEntryEntriesChanged>::call};
}

// CUpdateSourceStringListTable<T>: the channel of IStringListTableListener of
// an owner class T. Each operation fires its event on every listener with the
// owner's address as source identifier.
template <class T>
class CUpdateSourceStringListTable : public CUpdateSource {
 public:
  CUpdateSourceStringListTable() : CUpdateSource(IID_IStringListTableListener) {}

  void notifyStringListTableEntryAdded(T* owner, int32 entryID, int32 position) {
    fire(&IStringListTableListener::stringListTableEntryAdded, sourceOf(owner), entryID, position);
  }
  void notifyStringListTableEntryUpdated(T* owner, int32 entryID) {
    fire(&IStringListTableListener::stringListTableEntryUpdated, sourceOf(owner), entryID);
  }
  void notifyStringListTableEntryDeleted(T* owner, int32 entryID) {
    fire(&IStringListTableListener::stringListTableEntryDeleted, sourceOf(owner), entryID);
  }
  void notifyStringListTableEntriesChanged(T* owner) {
    fire(&IStringListTableListener::stringListTableEntryEntriesChanged, sourceOf(owner));
  }
};

#endif  // STRING_LIST_TABLE_LISTENER_H
