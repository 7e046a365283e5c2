// The Java class FieldListEntry over entries of the built-in native module
// whose fields a field support of the case describes: what the Java object
// is made with, its natives, and arrays of entries.

#include <jni.h>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "AssetTestSupport.h"
#include "BridgeTestSupport.h"
#include "CInterfacePtr.h"
#include "CModuleField.h"
#include "CNativeModule.h"
#include "CStdPtrSet.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IFieldSupport.h"
#include "ItemTestSupport.h"
#include "OrvanGUID.h"
#include "TestErrors.h"
#include "jniConversions.h"

namespace {

const _GUID kTitleField = {0x5F2E3D4C, 0x6B7A, 0x4899, {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x00, 0x11}};
const _GUID kTableField = {0x5F2E3D4C, 0x6B7A, 0x4899, {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x00, 0x12}};
const _GUID kColumnField = {0x5F2E3D4C, 0x6B7A, 0x4899, {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x00, 0x13}};
constexpr unsigned kGerman = 3;

// A field support that declares every field alike: names in two
// languages, three enumeration values, its type, interpretation and flags,
// a master category name, and columns only for the table field.
class DeclaredFields : public IFieldSupport,
                       public IFieldSupport2,
                       public IFieldSupport3,
                       public IFieldSupport4,
                       public IFieldSupport5 {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IFieldSupport) *out = static_cast<IFieldSupport*>(this);
    if (iid == IID_IFieldSupport2) *out = static_cast<IFieldSupport2*>(this);
    if (iid == IID_IFieldSupport3) *out = static_cast<IFieldSupport3*>(this);
    if (iid == IID_IFieldSupport4) *out = static_cast<IFieldSupport4*>(this);
    if (iid == IID_IFieldSupport5) *out = static_cast<IFieldSupport5*>(this);
    if (!*out) return kcomNoInterface;
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_count; }
  u32 Release() override { return --m_count; }

  tResultCode countFields(unsigned* count) override {
    *count = 1;
    return kcomSuccess;
  }
  tResultCode getIndFieldID(unsigned, _GUID* field) override {
    *field = kTitleField;
    return kcomSuccess;
  }
  tResultCode getFieldName(_GUID, unsigned language, int* found, unsigned short** name) override {
    const auto it = m_names.find(language);
    *found = it != m_names.end();
    return *found && !CXString(it->second.c_str()).getNewUString(name) ? kcomFailure : kcomSuccess;
  }
  tResultCode getFieldType(_GUID, unsigned* type) override {
    *type = 7;
    return kcomSuccess;
  }
  tResultCode countStringEnumValues(_GUID, unsigned* count) override {
    *count = unsigned(m_values.size());
    return kcomSuccess;
  }
  tResultCode getIndStringEnumValue(_GUID, unsigned language, unsigned index, unsigned* valueID, unsigned short** name,
                                    int* found) override {
    if (index >= m_values.size()) return kcomIndexOutOfRange;
    *valueID = m_values[index].first;
    *found = 1;
    const std::string text = m_values[index].second + (language == kGerman ? " (de)" : "");
    return CXString(text.c_str()).getNewUString(name) ? kcomSuccess : kcomFailure;
  }
  tResultCode getFieldFlags(_GUID, unsigned* flags) override {
    *flags = 0x2D;
    return kcomSuccess;
  }
  tResultCode getDefaultMasterCategoryName(unsigned short** name) override {
    return CXString(masterCategoryName.c_str()).getNewUString(name) ? kcomSuccess : kcomFailure;
  }
  tResultCode getValueInterpretation(_GUID, unsigned* interpretation) override {
    *interpretation = 4;
    return kcomSuccess;
  }
  tResultCode getTableFieldUIDs(const _GUID& field, _GUID* subFields, unsigned* count) override {
    const bool table = field == kTableField;
    if (subFields && table) subFields[0] = kColumnField;
    if (!subFields) *count = table ? 1 : 0;
    return kcomSuccess;
  }
  tResultCode getMultipleLanguagesInformation(const _GUID&, kMultipleLanguagesFieldType*, unsigned*, _GUID*) override {
    return kcomNotImplemented;
  }

  std::string masterCategoryName;

 private:
  std::map<unsigned, std::string> m_names = {{1, "Title"}, {kGerman, "Titel"}};
  std::vector<std::pair<unsigned, std::string>> m_values = {{4, "four"}, {2, "two"}, {9, "nine"}};
  std::atomic<u32> m_count{1};
};

using tWrapEntry = int (*)(JNIEnv*, CFieldListEntry*, jobject*);
using tWrapEntries = int (*)(JNIEnv*, CStdPtrSet<CFieldListEntry*>&, jobjectArray*);

jobject fieldOf(JNIEnv* env, jobject object, const char* name, const char* signature) {
  return env->GetObjectField(object, env->GetFieldID(env->GetObjectClass(object), name, signature));
}

jint intFieldOf(JNIEnv* env, jobject object, const char* name) {
  return env->GetIntField(object, env->GetFieldID(env->GetObjectClass(object), name, "I"));
}

CInterfacePtr<CFieldListEntry> entryOf(CVelmoraSession* session, CNativeModule* module, const _GUID& field,
                                       DeclaredFields* support) {
  CInterfacePtr<CFieldListEntry> entry;
  EXPECT_EQ(1, CFieldListEntry::newObject(session, module, field, support, &entry)) << takeError();
  return entry;
}

using FieldListEntryNatives = JavaBridgeTest;

}  // namespace

// The module's GUID comes second and the field's third; type,
// interpretation and flags are the module's; the master category name
// only for the categories field, and only when it is not empty.
TEST_F(FieldListEntryNatives, AnEntryIsMadeWithWhatItsModuleDeclares) {
  inJavaProcess([this](JNIEnv* env) {
    const tAssetWorld world = assetWorld(env, home());
    ASSERT_TRUE(world.session);
    DeclaredFields support;
    CInterfacePtr<CNativeModule> module;
    ASSERT_EQ(1, CNativeModule::newObject(NULL_GUID, &module)) << takeError();
    _GUID moduleUID{};
    ASSERT_EQ(1, module->getModuleUID(&moduleUID));
    CXString moduleName;
    ASSERT_EQ(1, module->getName(1, &moduleName)) << takeError();
    const auto wrap = bridgeFunction<tWrapEntry>("createJava_FieldListEntry");
    ASSERT_NE(nullptr, wrap);
    const struct {
      const char* what;
      const _GUID* field;
      const char* master;
      const char* expected;
    } cases[] = {
        {"categories with a master name", &g_fidCategories, "Keywords", "Keywords"},
        {"categories without one", &g_fidCategories, "", "<null>"},
        {"another field", &kTitleField, "Keywords", "<null>"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      support.masterCategoryName = c.master;
      jobject java = nullptr;
      ASSERT_EQ(1, wrap(env, entryOf(world.session, module, *c.field, &support), &java)) << takeError();
      ASSERT_NE(nullptr, java);
      EXPECT_EQ(moduleUID, nativeGUID(env, fieldOf(env, java, "moduleUID", "Lcom/orvan/velmora/GUID;")));
      EXPECT_EQ(*c.field, nativeGUID(env, fieldOf(env, java, "fieldUID", "Lcom/orvan/velmora/GUID;")));
      EXPECT_EQ(7, intFieldOf(env, java, "type"));
      EXPECT_EQ(4, intFieldOf(env, java, "interpretation"));
      EXPECT_EQ(0x2D, intFieldOf(env, java, "flags"));
      EXPECT_EQ(moduleName.getUTF8String(), javaString(env, fieldOf(env, java, "moduleName", "Ljava/lang/String;")));
      EXPECT_EQ(c.expected, javaString(env, fieldOf(env, java, "masterCategoryName", "Ljava/lang/String;")));
      callMethod<tVoid>(env, java, "finalizeNative1", "()V");
      EXPECT_EQ("", javaFailure(env));
    }
  });
}

// Names by language, the enumeration values in the module's order, the
// columns of a table field and none of another; arrays of entries.
TEST_F(FieldListEntryNatives, NativesGiveNamesValuesAndColumns) {
  inJavaProcess([this](JNIEnv* env) {
    const tAssetWorld world = assetWorld(env, home());
    ASSERT_TRUE(world.session);
    DeclaredFields support;
    CInterfacePtr<CNativeModule> module;
    ASSERT_EQ(1, CNativeModule::newObject(NULL_GUID, &module)) << takeError();
    const auto wrapAll = bridgeFunction<tWrapEntries>("createJava_FieldListEntry_ArrayFromSet");
    ASSERT_NE(nullptr, wrapAll);
    CStdPtrSet<CFieldListEntry*> entries;
    jobjectArray array = nullptr;
    ASSERT_EQ(1, wrapAll(env, entries, &array)) << takeError();
    ASSERT_NE(nullptr, array);
    EXPECT_EQ(0, env->GetArrayLength(array));

    const CInterfacePtr<CFieldListEntry> title = entryOf(world.session, module, kTitleField, &support);
    const CInterfacePtr<CFieldListEntry> table = entryOf(world.session, module, kTableField, &support);
    ASSERT_EQ(1, entries.add(title));
    ASSERT_EQ(1, entries.add(table));
    ASSERT_EQ(1, wrapAll(env, entries, &array)) << takeError();
    ASSERT_EQ(2, env->GetArrayLength(array));
    for (jsize index = 0; index < 2; ++index) {
      const jobject java = env->GetObjectArrayElement(array, index);
      SCOPED_TRACE(index);
      const bool isTable = nativeGUID(env, fieldOf(env, java, "fieldUID", "Lcom/orvan/velmora/GUID;")) == kTableField;
      EXPECT_EQ("Titel",
                javaString(env, callMethod<jobject>(env, java, "getName1", "(I)Ljava/lang/String;", jint(kGerman))));
      EXPECT_NE("<null>",
                javaString(env, callMethod<jobject>(env, java, "getModuleName1", "(I)Ljava/lang/String;", jint(1))));
      const auto ids = static_cast<jintArray>(callMethod<jobject>(env, java, "getStringEnumIDs1", "(I)[I", jint(1)));
      ASSERT_EQ("", javaFailure(env));
      ASSERT_EQ(3, env->GetArrayLength(ids));
      std::vector<jint> values(3);
      env->GetIntArrayRegion(ids, 0, 3, values.data());
      EXPECT_EQ((std::vector<jint>{4, 2, 9}), values);
      EXPECT_EQ("nine (de)", javaString(env, callMethod<jobject>(env, java, "getStringEnumName1",
                                                                 "(II)Ljava/lang/String;", jint(9), jint(kGerman))));
      const jobject columns = callMethod<jobject>(env, java, "getTableFieldUIDs1", "()[Lcom/orvan/velmora/GUID;");
      ASSERT_EQ("", javaFailure(env));
      if (isTable) {
        ASSERT_NE(nullptr, columns);
        ASSERT_EQ(1, env->GetArrayLength(static_cast<jobjectArray>(columns)));
        EXPECT_EQ(kColumnField, nativeGUID(env, env->GetObjectArrayElement(static_cast<jobjectArray>(columns), 0)));
      } else {
        EXPECT_EQ(nullptr, columns);
      }
      EXPECT_NE(nullptr, callMethod<jobject>(env, java, "getVelmoraSession1", kSessionResult));
      EXPECT_EQ("", javaFailure(env));
      callMethod<tVoid>(env, java, "finalizeNative1", "()V");
      EXPECT_EQ("", javaFailure(env));
      callMethod<jobject>(env, java, "getName1", "(I)Ljava/lang/String;", jint(1));
      EXPECT_EQ(kGeneral, takeException(env).className);
    }
  });
}
