// The string-list table listener family (StringListTableListener.h).

#include "StringListTableListener.h"

// Carries four notifications about a string-list table to registered callbacks. The plain listener
// ignores its arguments and answers 1 to each of them. The adapter instead turns a call into
// `deliver`, naming the member of the callbacks structure that matches the event. COM callers come
// in through the nested interface part, which finds its adapter, calls the adapter method of the
// same name and converts the int result with `comResultOf`. The path is thus interface part,
// adapter method, `deliver`, and a new event needs a step in each of them.
int CStringListTableListener::stringListTableEntryAdded(long long, int32, int32) { return 1; }

int CStringListTableListener::stringListTableEntryUpdated(long long, int32) { return 1; }

int CStringListTableListener::stringListTableEntryDeleted(long long, int32) { return 1; }

int CStringListTableListener::stringListTableEntryEntriesChanged(long long) { return 1; }

// The interface ID given to the base class is the one the interface map below lists, so the two
// must change together.
CStringListTableListenerAdapter::CStringListTableListenerAdapter(CObjectHeap* ownerHeap)
    : TListenerAdapter(IID_IStringListTableListener, ownerHeap) {}

// `entryID` and `position` are both int32, so swapping them here would still compile; keep the
// order of the callback's parameters.
int CStringListTableListenerAdapter::stringListTableEntryAdded(long long source, int32 entryID, int32 position) {
  return deliver(&tStringListTableListenerCallbacks::stringListTableEntryAdded, source, entryID, position);
}

int CStringListTableListenerAdapter::stringListTableEntryUpdated(long long source, int32 entryID) {
  return deliver(&tStringListTableListenerCallbacks::stringListTableEntryUpdated, source, entryID);
}

int CStringListTableListenerAdapter::stringListTableEntryDeleted(long long source, int32 entryID) {
  return deliver(&tStringListTableListenerCallbacks::stringListTableEntryDeleted, source, entryID);
}

// Carries no entry ID: `source` is all that a callback receives for this event.
int CStringListTableListenerAdapter::stringListTableEntryEntriesChanged(long long source) {
  return deliver(&tStringListTableListenerCallbacks::stringListTableEntryEntriesChanged, source);
}

ORVAN_BEGIN_INTERFACE_MAP(CStringListTableListenerAdapter, COrvanTarget)
ORVAN_INTERFACE_PART(CStringListTableListenerAdapter, IID_IStringListTableListener, IStringListTableListener)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_IUNKNOWN(CStringListTableListenerAdapter, IStringListTableListener)

tResultCode CStringListTableListenerAdapter::XIStringListTableListener::stringListTableEntryAdded(long long source,
                                                                                                  int32 entryID,
                                                                                                  int32 position) {
  // The prologue supplies `pThis`, the adapter around this interface part, so it has to stand
  // before the call that uses it.
  ORVAN_METHOD_PROLOGUE(CStringListTableListenerAdapter, IStringListTableListener);
  return comResultOf(pThis->stringListTableEntryAdded(source, entryID, position));
}

tResultCode CStringListTableListenerAdapter::XIStringListTableListener::stringListTableEntryUpdated(long long source,
                                                                                                    int32 entryID) {
  ORVAN_METHOD_PROLOGUE(CStringListTableListenerAdapter, IStringListTableListener);
  return comResultOf(pThis->stringListTableEntryUpdated(source, entryID));
}

tResultCode CStringListTableListenerAdapter::XIStringListTableListener::stringListTableEntryDeleted(long long source,
                                                                                                    int32 entryID) {
  ORVAN_METHOD_PROLOGUE(CStringListTableListenerAdapter, IStringListTableListener);
  return comResultOf(pThis->stringListTableEntryDeleted(source, entryID));
}

tResultCode CStringListTableListenerAdapter::XIStringListTableListener::stringListTableEntryEntriesChanged(
    long long source) {
  ORVAN_METHOD_PROLOGUE(CStringListTableListenerAdapter, IStringListTableListener);
  return comResultOf(pThis->stringListTableEntryEntriesChanged(source));
}
