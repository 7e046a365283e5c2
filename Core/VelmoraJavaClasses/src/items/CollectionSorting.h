// The sorting natives that the item collections (ItemCollection.cpp) and
// the multi-catalog collections (MultiItemCollection.cpp) share: both
// class libraries' collections sort alike, and each Java class reaches
// its collection through its own wrapper. getSortDirection1 is not here:
// the two classes answer it differently.

#ifndef VELMORAJC_COLLECTION_SORTING_H
#define VELMORAJC_COLLECTION_SORTING_H

#include <jni.h>

#include "CStdVector.h"
#include "ICollection.h"
#include "ItemCollection.h"
#include "jniConversions.h"

// The sort kind of a collection sorted by fields.
constexpr int32 kSortedByFields = 1;

template <class Collection, class Wrapper>
struct tCollectionSorting {
  static void setSortDirection(JNIEnv* env, jobject self, jint direction) {
    Wrapper::withNativeVoid(env, self,
                            [&](Collection* collection) -> int { return collection->setSortDirection(direction); });
  }

  static void setFreesorted(JNIEnv* env, jobject self) {
    Wrapper::withNativeVoid(env, self, [](Collection* collection) -> int { return collection->setFreesorted(); });
  }

  // The field of a collection sorted by fields, else null.
  static jobject getSorting(JNIEnv* env, jobject self) {
    return Wrapper::template withNative<jobject>(env, self, [&](Collection* collection, jobject* out) -> int {
      int32 kind = 0;
      int32 direction = 0;
      _GUID field{};
      if (!collection->getSorting(&kind, &field, &direction)) return 0;
      return kind != kSortedByFields || to_jGUID(env, field, out);
    });
  }

  // The sort keys' fields of a collection sorted by fields, else null.
  static jobjectArray getMultiSortFieldUIDs(JNIEnv* env, jobject self) {
    return Wrapper::template withNative<jobjectArray>(env, self, [&](Collection* collection, jobjectArray* out) {
      jintArray directions = nullptr;
      const int made = sortKeysToJava(env, collection, out, &directions);
      if (directions) env->DeleteLocalRef(directions);
      return made;
    });
  }

  // The sort keys' directions of a collection sorted by fields, else null.
  static jintArray getMultiSortDirections(JNIEnv* env, jobject self) {
    return Wrapper::template withNative<jintArray>(env, self, [&](Collection* collection, jintArray* out) {
      jobjectArray fields = nullptr;
      const int made = sortKeysToJava(env, collection, &fields, out);
      if (fields) env->DeleteLocalRef(fields);
      return made;
    });
  }

 private:
  // The keys' fields and directions as Java arrays when the collection is
  // sorted by fields; both stay null when it is not.
  static int sortKeysToJava(JNIEnv* env, Collection* collection, jobjectArray* fields, jintArray* directions) {
    CStdVector<tSortFieldDescriptor> keys;
    int32 kind = 0;
    int32 direction = 0;
    if (!collection->getSorting(&kind, &direction, &keys)) return 0;
    return kind != kSortedByFields || jcSortKeysToJava(env, keys, fields, directions);
  }
};

#endif  // VELMORAJC_COLLECTION_SORTING_H
