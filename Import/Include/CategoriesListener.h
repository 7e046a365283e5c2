// CCategoriesListener: the listener value class of ICategoriesListener (the
// changes of a catalog's category tree), its adapter CCategoriesListenerAdapter
// and its callbacks; ListenerBase.h tells how they work together.
// CUpdateSourceCategories is the channel that fires the interface.

#ifndef CATEGORIES_LISTENER_H
#define CATEGORIES_LISTENER_H

#include "ListenerBase.h"
#include "UpdateSource.h"
#include "intf_ICategoriesListener.h"

// The callbacks of a CCategoriesListener's adapter, in the value class's event
// order; each takes the context given with them.
struct tCategoriesListenerCallbacks {
  void (*categoryAdded)(void* context, long long source, int32 catalog, int32 parentID, int32 categoryID, unsigned type,
                        const CXString& name);
  void (*relatedCategoryAdded)(void* context, long long source, int32 catalog, int32 parentID, int32 relatedID,
                               int32 categoryID, const CXString& name);
  void (*categoryDeleted)(void* context, long long source, int32 catalog, int32 categoryID);
  void (*categoryChangedParent)(void* context, long long source, int32 catalog, int32 categoryID, int32 parentID);
  void (*categoryChangedType)(void* context, long long source, int32 catalog, int32 categoryID, unsigned type);
  void (*categoryChangedToRelated)(void* context, long long source, int32 catalog, int32 categoryID, int32 relatedID);
  void (*categoryRenamed)(void* context, long long source, int32 catalog, int32 categoryID, const CXString& name);
  void (*categoryTreeReset)(void* context, long long source, int32 catalog);
  void (*recordAssignmentChanged)(void* context, long long source, int32 catalog, const CStdSet<int32>& categoryIDs);
};

// The adapter component: its nested part XICategoriesListener answers
// ICategoriesListener (and IUnknown) and forwards every event to the callback
// of its name.
class CCategoriesListenerAdapter : public TListenerAdapter<tCategoriesListenerCallbacks> {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  // `ownerHeap` may be null.
  explicit CCategoriesListenerAdapter(CObjectHeap* ownerHeap);

  // Each event calls its callback (ListenerBase.h) and answers 1.
  int categoryAdded(long long source, int32 catalog, int32 parentID, int32 categoryID, unsigned type,
                    const CXString& name);
  int relatedCategoryAdded(long long source, int32 catalog, int32 parentID, int32 relatedID, int32 categoryID,
                           const CXString& name);
  int categoryDeleted(long long source, int32 catalog, int32 categoryID);
  int categoryChangedParent(long long source, int32 catalog, int32 categoryID, int32 parentID);
  int categoryChangedType(long long source, int32 catalog, int32 categoryID, unsigned type);
  int categoryChangedToRelated(long long source, int32 catalog, int32 categoryID, int32 relatedID);
  int categoryRenamed(long long source, int32 catalog, int32 categoryID, const CXString& name);
  int categoryTreeReset(long long source, int32 catalog);
  int recordAssignmentChanged(long long source, int32 catalog, const CStdSet<int32>& categoryIDs);

  ORVAN_BEGIN_INTERFACE_PART(ICategoriesListener, ICategoriesListener)
  tResultCode categoryAdded(long long source, int32 catalog, int32 parentID, int32 categoryID, unsigned type,
                            const CXString& name) override;
  tResultCode relatedCategoryAdded(long long source, int32 catalog, int32 parentID, int32 relatedID, int32 categoryID,
                                   const CXString& name) override;
  tResultCode categoryDeleted(long long source, int32 catalog, int32 categoryID) override;
  tResultCode categoryChangedParent(long long source, int32 catalog, int32 categoryID, int32 parentID) override;
  tResultCode categoryChangedType(long long source, int32 catalog, int32 categoryID, unsigned type) override;
  tResultCode categoryChangedToRelated(long long source, int32 catalog, int32 categoryID, int32 relatedID) override;
  tResultCode categoryRenamed(long long source, int32 catalog, int32 categoryID, const CXString& name) override;
  tResultCode categoryTreeReset(long long source, int32 catalog) override;
  tResultCode recordAssignmentChanged(long long source, int32 catalog, const CStdSet<int32>& categoryIDs) override;
  ORVAN_END_INTERFACE_PART(ICategoriesListener)
};

// The value class: an owner derives from it, overrides the events it handles
// and registers with its sources (TListener). Each event operation does nothing
// here and answers 1.
class CCategoriesListener : public TListener<CCategoriesListener, CCategoriesListenerAdapter> {
 public:
  CCategoriesListener() = default;
  virtual ~CCategoriesListener() = default;

  virtual int categoryAdded(long long source, int32 catalog, int32 parentID, int32 categoryID, unsigned type,
                            const CXString& name);
  virtual int relatedCategoryAdded(long long source, int32 catalog, int32 parentID, int32 relatedID, int32 categoryID,
                                   const CXString& name);
  virtual int categoryDeleted(long long source, int32 catalog, int32 categoryID);
  virtual int categoryChangedParent(long long source, int32 catalog, int32 categoryID, int32 parentID);
  virtual int categoryChangedType(long long source, int32 catalog, int32 categoryID, unsigned type);
  virtual int categoryChangedToRelated(long long source, int32 catalog, int32 categoryID, int32 relatedID);
  virtual int categoryRenamed(long long source, int32 catalog, int32 categoryID, const CXString& name);
  virtual int categoryTreeReset(long long source, int32 catalog);
  virtual int recordAssignmentChanged(long long source, int32 catalog, const CStdSet<int32>& categoryIDs);

  // The callbacks that call the event operations above.
  static tCategoriesListenerCallbacks defaultCallbacks();
};

inline tCategoriesListenerCallbacks CCategoriesListener::defaultCallbacks() {
  return {&TListenerCallback<&CCategoriesListener::categoryAdded>::call,
          &TListenerCallback<&CCategoriesListener::relatedCategoryAdded>::call,
          &TListenerCallback<&CCategoriesListener::categoryDeleted>::call,
          &TListenerCallback<&CCategoriesListener::categoryChangedParent>::call,
          &TListenerCallback<&CCategoriesListener::categoryChangedType>::call,
          &TListenerCallback<&CCategoriesListener::categoryChangedToRelated>::call,
          &TListenerCallback<&CCategoriesListener::categoryRenamed>::call,
          &TListenerCallback<&CCategoriesListener::categoryTreeReset>::call,
          &TListenerCallback<&CCategoriesListener::recordAssignmentChanged>::call};
}

// CUpdateSourceCategories<T>: the channel of ICategoriesListener of an owner
// class T. Each operation fires its event on every listener with the owner's
// address as source identifier.
template <class T>
class CUpdateSourceCategories : public CUpdateSource {
 public:
  CUpdateSourceCategories() : CUpdateSource(IID_ICategoriesListener) {}

  void notifyCategoryAdded(T* owner, int32 catalog, int32 parentID, int32 categoryID, unsigned type,
                           const CXString& name) {
    fire(&ICategoriesListener::categoryAdded, sourceOf(owner), catalog, parentID, categoryID, type, name);
  }
  void notifyRelatedCategoryAdded(T* owner, int32 catalog, int32 parentID, int32 relatedID, int32 categoryID,
                                  const CXString& name) {
    fire(&ICategoriesListener::relatedCategoryAdded, sourceOf(owner), catalog, parentID, relatedID, categoryID, name);
  }
  void notifyCategoryDeleted(T* owner, int32 catalog, int32 categoryID) {
    fire(&ICategoriesListener::categoryDeleted, sourceOf(owner), catalog, categoryID);
  }
  void notifyCategoryChangedParent(T* owner, int32 catalog, int32 categoryID, int32 parentID) {
    fire(&ICategoriesListener::categoryChangedParent, sourceOf(owner), catalog, categoryID, parentID);
  }
  void notifyCategoryChangedType(T* owner, int32 catalog, int32 categoryID, unsigned type) {
    fire(&ICategoriesListener::categoryChangedType, sourceOf(owner), catalog, categoryID, type);
  }
  void notifyCategoryChangedToRelated(T* owner, int32 catalog, int32 categoryID, int32 relatedID) {
    fire(&ICategoriesListener::categoryChangedToRelated, sourceOf(owner), catalog, categoryID, relatedID);
  }
  void notifyCategoryRenamed(T* owner, int32 catalog, int32 categoryID, const CXString& name) {
    fire(&ICategoriesListener::categoryRenamed, sourceOf(owner), catalog, categoryID, name);
  }
  void notifyCategoryTreeReset(T* owner, int32 catalog) {
    fire(&ICategoriesListener::categoryTreeReset, sourceOf(owner), catalog);
  }
  void notifyRecordAssignmentChanged(T* owner, int32 catalog, const CStdSet<int32>& categoryIDs) {
    fire(&ICategoriesListener::recordAssignmentChanged, sourceOf(owner), catalog, categoryIDs);
  }
};

#endif  // CATEGORIES_LISTENER_H
