// Collection events to Java, for the two classes whose static fire methods
// receive them (ItemCollection and MultiItemCollection): both give their
// first five fire methods to the events of a collection's items, content
// and sorting, in the listener's event order.

#ifndef VELMORAJC_COLLECTION_LISTENER_JAVA_H
#define VELMORAJC_COLLECTION_LISTENER_JAVA_H

#include <jni.h>

#include "CStdVector.h"
#include "CollectionListener.h"
#include "JavaFrame.h"

// Forwards each event to its fire method of `registration` on the event's
// thread. The adapter ignores the result, so a Java failure loses that
// event for Java only.
class CCollectionListenerJava : public CCollectionListener {
 public:
  explicit CCollectionListenerJava(const CJNIClassRegistration& registration) : m_registration(registration) {}

  int collectionItemAdded(long long source, int32 catalog, int32 recordID, int32 position) override;
  int collectionItemUpdated(long long source, int32 catalog, int32 recordID, int32 oldPosition, int32 newPosition,
                            int32 moved, const CStdSet<_GUID>& changedFields) override;
  int collectionItemDeleted(long long source, int32 catalog, int32 recordID, int32 position) override;
  int collectionContentChanged(long long source, int32 catalog, int32 count) override;
  int collectionSortingChanged(long long source, int32 catalog, int32 sortType, int32 sortDirection,
                               const CStdVector<tSortFieldDescriptor>& sortFields) override;

 protected:
  // Calls fire method `index` through `call(env, type, method)`, which
  // makes the arguments and calls only when they could all be made.
  template <class Call>
  int fire(unsigned index, Call call) {
    return jcCallJavaIfMade(m_registration, index, call);
  }

 private:
  const CJNIClassRegistration& m_registration;
};

#endif  // VELMORAJC_COLLECTION_LISTENER_JAVA_H
