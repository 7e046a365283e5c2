// The Java classes of the conversions (jniConversions.h), each looked up
// once per process (CJNIClassCache.h).

#include "CJNIClassCache.h"
#include "jniConversions.h"

namespace {

struct tBasicRow {
  const char* name;
  const char* constructor;
};

// Indexed by tJavaBasicType.
constexpr tBasicRow kBasicRows[kjniBasicTypeCount] = {
    {"java/lang/Boolean", "(Z)V"},     {"[Z", nullptr},
    {"java/lang/Byte", "(B)V"},        {"[B", nullptr},
    {"java/lang/Character", "(C)V"},   {"[C", nullptr},
    {"java/lang/Short", "(S)V"},       {"[S", nullptr},
    {"java/lang/Integer", "(I)V"},     {"[I", nullptr},
    {"java/lang/Long", "(J)V"},        {"[J", nullptr},
    {"java/lang/Float", "(F)V"},       {"[F", nullptr},
    {"java/lang/Double", "(D)V"},      {"[D", nullptr},
    {"java/lang/String", nullptr},     {"[Ljava/lang/String;", nullptr},
    {"[Ljava/lang/Integer;", nullptr},
};

#define BASIC_CACHE(type) CJNIClassCache(kBasicRows[type].name, kBasicRows[type].constructor)
CJNIClassCache g_basicClasses[kjniBasicTypeCount] = {
    BASIC_CACHE(0),  BASIC_CACHE(1),  BASIC_CACHE(2),  BASIC_CACHE(3),  BASIC_CACHE(4),
    BASIC_CACHE(5),  BASIC_CACHE(6),  BASIC_CACHE(7),  BASIC_CACHE(8),  BASIC_CACHE(9),
    BASIC_CACHE(10), BASIC_CACHE(11), BASIC_CACHE(12), BASIC_CACHE(13), BASIC_CACHE(14),
    BASIC_CACHE(15), BASIC_CACHE(16), BASIC_CACHE(17), BASIC_CACHE(18),
};
#undef BASIC_CACHE

constexpr tJNIMember kGUIDMembers[] = {{tJNIMember::kField, "m_data1", "J"},
                                       {tJNIMember::kField, "m_data2", "I"},
                                       {tJNIMember::kField, "m_data3", "I"},
                                       {tJNIMember::kField, "m_data4", "[B"}};
CJNIClassCache g_guidClass("com/orvan/velmora/GUID", "(JIIIIIIIIII)V", kGUIDMembers, 4);

constexpr tJNIMember kJPackMembers[] = {{tJNIMember::kField, "coreData", "[B"}};
CJNIClassCache g_jpackClass("com/orvan/velmora/utils/JPack", "([B)V", kJPackMembers, 1);

CJNIClassCache g_userContextDataClass("com/orvan/velmora/UserContextData", "(Lcom/orvan/velmora/utils/JPack;)V");

constexpr tJNIMember kDateMembers[] = {{tJNIMember::kMethod, "getTime", "()J"}};
CJNIClassCache g_dateClass("java/util/Date", "(J)V", kDateMembers, 1);

template <class Out>
void give(Out* out, const void* value) {
  if (out) *out = static_cast<Out>(const_cast<void*>(value));
}

// Fills `found` from the cache and hands out its class and constructor.
bool handOut(CJNIClassCache& cache, JNIEnv* env, jclass* out, jmethodID* constructor, tJNICachedClass* found) {
  if (!cache.get(env, found)) return false;
  *out = found->type;
  give(constructor, found->constructor);
  return true;
}

}  // namespace

int getJavaClass(JNIEnv* env, tJavaBasicType type, jclass* out) { return getJavaBasicClass(env, type, out, nullptr); }

int getJavaBasicClass(JNIEnv* env, tJavaBasicType type, jclass* out, jmethodID* constructor) {
  if (type < 0 || type >= kjniBasicTypeCount) return 0;
  tJNICachedClass found;
  return handOut(g_basicClasses[type], env, out, constructor, &found) ? 1 : 0;
}

int getJavaGUIDClass(JNIEnv* env, jclass* out, jmethodID* constructor, jfieldID* data1, jfieldID* data2,
                     jfieldID* data3, jfieldID* data4) {
  tJNICachedClass found;
  if (!handOut(g_guidClass, env, out, constructor, &found)) return 0;
  give(data1, found.members[0]);
  give(data2, found.members[1]);
  give(data3, found.members[2]);
  give(data4, found.members[3]);
  return 1;
}

int getJavaJPackClass(JNIEnv* env, jclass* out, jmethodID* constructor, jfieldID* coreData) {
  tJNICachedClass found;
  if (!handOut(g_jpackClass, env, out, constructor, &found)) return 0;
  give(coreData, found.members[0]);
  return 1;
}

int getJavaUserContextDataClass(JNIEnv* env, jclass* out, jmethodID* constructor) {
  tJNICachedClass found;
  return handOut(g_userContextDataClass, env, out, constructor, &found) ? 1 : 0;
}

int getDateClass(JNIEnv* env, jclass* out, jmethodID* constructor, jmethodID* getTime) {
  tJNICachedClass found;
  if (!handOut(g_dateClass, env, out, constructor, &found)) return 0;
  give(getTime, found.members[0]);
  return 1;
}
