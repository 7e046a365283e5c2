// The collection events to Java (CollectionListenerJava.h).

#include "CollectionListenerJava.h"

#include <jni.h>

#include "CStdSet.h"
#include "CollectionSorting.h"
#include "ItemCollection.h"
#include "jniConversions.h"

namespace {

// The fire methods of the five events, the first five of both classes.
enum tFire : unsigned {
  // The values index the record's fire methods from 0, so kSortingChanged is 4. Inserting or
  // reordering one here without the same change in both classes' records would send events to the
  // wrong method.
  kItemAdded,
  kItemUpdated,
  kItemDeleted,
  kContentChanged,
  kSortingChanged,
};

}  // namespace

int CCollectionListenerJava::collectionItemAdded(long long source, int32 catalog, int32 recordID, int32 position) {
  return fire(kItemAdded, [&](JNIEnv* env, jclass type, jmethodID method) {
    // CallStaticVoidMethod is variadic and converts nothing to the Java parameter types, so each
    // argument is cast to its exact JNI type.
    env->CallStaticVoidMethod(type, method, jlong(source), jint(catalog), jint(recordID), jint(position));
    return true;
  });
}

int CCollectionListenerJava::collectionItemUpdated(long long source, int32 catalog, int32 recordID,
                                                   int32 oldPosition, int32 newPosition, int32 moved,
                                                   const CStdSet<_GUID>& changedFields) {
  return fire(kItemUpdated, [&](JNIEnv* env, jclass type, jmethodID method) {
    // The conversion gets a copy, which leaves the caller's const set untouched.
    CStdSet<_GUID> fields(changedFields);
    jobjectArray javaFields = nullptr;
    // Returning false before the call means that Java misses this update rather than receiving it
    // with a null field array.
    if (!to_jGUIDArray(env, fields, &javaFields)) return false;
    env->CallStaticVoidMethod(type, method, jlong(source), jint(catalog), jint(recordID), jint(oldPosition),
                              jint(newPosition), jboolean(moved != 0), javaFields);
    return true;
  });
}

int CCollectionListenerJava::collectionItemDeleted(long long source, int32 catalog, int32 recordID,
                                                   int32 position) {
  return fire(kItemDeleted, [&](JNIEnv* env, jclass type, jmethodID method) {
    env->CallStaticVoidMethod(type, method, jlong(source), jint(catalog), jint(recordID), jint(position));
    return true;
  });
}

int CCollectionListenerJava::collectionContentChanged(long long source, int32 catalog, int32 count) {
  return fire(kContentChanged, [&](JNIEnv* env, jclass type, jmethodID method) {
    env->CallStaticVoidMethod(type, method, jlong(source), jint(catalog), jint(count));
    return true;
  });
}

int CCollectionListenerJava::collectionSortingChanged(long long source, int32 catalog, int32 sortType,
                                                      int32 sortDirection,
                                                      const CStdVector<tSortFieldDescriptor>& sortFields) {
  return fire(kSortingChanged, [&](JNIEnv* env, jclass type, jmethodID method) {
    jobjectArray fields = nullptr;
    jintArray directions = nullptr;
    // Both arrays must exist before Java is called. They are built from `sortFields` whatever the
    // sort type is.
    if (!jcSortKeysToJava(env, sortFields, &fields, &directions)) return false;
    // Java learns only whether the collection is sorted by fields: each sort type other than
    // kSortedByFields arrives as false.
    env->CallStaticVoidMethod(type, method, jlong(source), jint(catalog), jboolean(sortType == kSortedByFields),
                              jint(sortDirection), fields, directions);
    return true;
  });
}
