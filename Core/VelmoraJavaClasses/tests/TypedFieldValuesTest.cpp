// The natives of the typed field values (categories, data size, label,
// length, rating, string enumeration, user UID) over a real local catalog
// whose string-enumeration field for thumbnail rotations takes several
// values, and a user's name through the project's server. What Java gets is
// compared with the class library's own answers; values go back into items
// through the item setters and are read again after save1.

#include <jni.h>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "AssetTestSupport.h"
#include "BridgeTestSupport.h"
#include "CCatalog.h"
#include "CCategoriesFieldValue.h"
#include "CCategoryItemCollection.h"
#include "CDataSizeFieldValue.h"
#include "CFieldDefinition.h"
#include "CFieldValue.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CLabelFieldValue.h"
#include "CLayout.h"
#include "CLengthInInchFieldValue.h"
#include "CLocaleDescriptor.h"
#include "CObjectHeap.h"
#include "CRatingFieldValue.h"
#include "CStdSet.h"
#include "CStdVector.h"
#include "CStringEnumFieldValue.h"
#include "CUserUIDFieldValue.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IDatabaseClient.h"
#include "IPack.h"
#include "ITable.h"
#include "ItemTestSupport.h"
#include "ServedBridgeTest.h"
#include "TestErrors.h"
#include "catalogs/EngineTables.h"
#include "comsComponentsFactory.h"

namespace {

constexpr char kTypedValuePackage[] = "com/orvan/velmora/fieldvalue/";
constexpr char kFieldDefinitionOfGUID[] = "(Lcom/orvan/velmora/GUID;)Lcom/orvan/velmora/FieldDefinition;";
constexpr char kInitForField[] = "(Lcom/orvan/velmora/FieldDefinition;)V";
constexpr char kNoArgumentText[] = "()Ljava/lang/String;";
constexpr char kLocaleText[] = "(Ljava/lang/String;)Ljava/lang/String;";
constexpr char kTextArgument[] = "(Ljava/lang/String;)V";
constexpr char kLocaleAndText[] = "(Ljava/lang/String;Ljava/lang/String;)V";

// Makes the string-enumeration field take several values (interpretation
// 7), through the engine table of the local catalog, which tells the
// layout; the field's other options stay.
void allowSeveralTypedValues(CCatalog* catalog, const _GUID& field) {
  CInterfacePtr<IDatabaseClient> client;
  ASSERT_EQ(1, catalog->checkConsistency(nullptr, &client)) << takeError();
  const CInterfacePtr<ITable> table = engineTable(client);
  ASSERT_TRUE(table);
  CInterfacePtr<IFieldProperties> properties;
  ASSERT_EQ(kcomSuccess, table->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)));
  unsigned id = 0;
  unsigned flags = 0;
  int found = 0;
  CXString name;
  tFieldType type;
  ASSERT_EQ(kcomSuccess, properties->getByGlobalID(field, &id, &name, &type, &flags, &found)) << takeError();
  ASSERT_TRUE(found);
  CInterfacePtr<IPack> options;
  ASSERT_EQ(kcomSuccess, properties->getFieldAdditionalProperties(id, &options)) << takeError();
  if (!options) {
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&options));
  }
  ASSERT_EQ(kcomSuccess, options->putLong("fVlI"_4cc, int(kValueInterpretationMultipleValues)));
  ASSERT_EQ(kcomSuccess, properties->setFieldAdditionalProperties(id, options)) << takeError();
}

// The case's started bridge, a catalog whose thumbnail rotations take
// several values, one saved record with its Java item, and the Java
// layout of the records.
struct tTypedCatalog {
  tRecords catalog;
  CInterfacePtr<CRecordItem> item;
  jobject java = nullptr;
  jobject layout = nullptr;
};

tTypedCatalog typedCatalog(JNIEnv* env, const std::string& folder) {
  startBridge(env, folder.c_str());
  tTypedCatalog made;
  made.catalog = openRecords(folder + "/Typed.vkf");
  if (!made.catalog.records) return made;
  allowSeveralTypedValues(made.catalog.catalog, g_fidThumbnailRotation);
  made.item = made.catalog.saved("typed");
  if (!made.item) return made;
  made.java = javaItem(env, made.item);
  using tWrap = int (*)(JNIEnv*, CRecordItemCollection*, jobject*);
  jobject records = nullptr;
  EXPECT_EQ(1, bridgeFunction<tWrap>("createJava_RecordItemCollection")(env, made.catalog.records, &records));
  made.layout = callMethod<jobject>(env, records, "getLayout1", "()Lcom/orvan/velmora/Layout;");
  EXPECT_EQ("", takeException(env).className);
  return made;
}

jobject javaFieldDefinition(JNIEnv* env, const tTypedCatalog& typed, const _GUID& field) {
  const jobject definition =
      callMethod<jobject>(env, typed.layout, "getFieldDefinition1", kFieldDefinitionOfGUID, javaGUID(env, field));
  EXPECT_EQ("", takeException(env).className);
  return definition;
}

CInterfacePtr<CFieldDefinition> nativeFieldDefinition(const tTypedCatalog& typed, const _GUID& field) {
  CInterfacePtr<CLayout> layout;
  CInterfacePtr<CFieldDefinition> definition;
  EXPECT_EQ(1, typed.catalog.records->getLayout(&layout)) << takeError();
  if (layout) {
    EXPECT_EQ(1, layout->getFieldDefinition(field, &definition)) << takeError();
  }
  return definition;
}

// A Java value object of the class that Java code made, without native
// value.
jobject blankTypedValue(JNIEnv* env, const char* name) {
  return newObject(env, (kTypedValuePackage + std::string(name)).c_str(), "()V");
}

// An empty value of `name` made by its initNative1 for the Java field
// definition.
jobject typedValueForField(JNIEnv* env, const char* name, jobject definition) {
  const jobject value = blankTypedValue(env, name);
  callMethod<tVoid>(env, value, "initNative1", kInitForField, definition);
  const tThrown thrown = takeException(env);
  EXPECT_EQ("", thrown.className) << thrown.number << " " << thrown.message;
  EXPECT_NE(0, longField(env, value, "m_native")) << name;
  return value;
}

// The thrown exception's class after a call, and no exception pending.
std::string thrownBy(JNIEnv* env) { return takeException(env).className; }

std::string typedText(JNIEnv* env, jobject value, const char* method = "getDisplayString1") {
  const std::string text = javaString(env, callMethod<jobject>(env, value, method, kNoArgumentText));
  EXPECT_EQ("", thrownBy(env)) << method;
  return text;
}

jboolean typedHasValue(JNIEnv* env, jobject value) {
  const jboolean has = callMethod<jboolean>(env, value, "hasValue1", "()Z");
  EXPECT_EQ("", thrownBy(env));
  return has;
}

std::string nativeText(const std::function<int(CXString*)>& show) {
  CXString text;
  EXPECT_EQ(1, show(&text)) << takeError();
  return text.getUTF8String();
}

// getDisplayString2 without a locale (null) and with one shows what the
// class library shows in that locale.
void expectTypedLocalTexts(JNIEnv* env, jobject value, CFieldValue* native) {
  for (const char* locale : {"", "de_DE"}) {
    CInterfacePtr<CLocaleDescriptor> descriptor;
    ASSERT_EQ(1, CLocaleDescriptor::newObject(CXString(locale), &descriptor)) << takeError();
    const std::string expected = nativeText([&](CXString* text) { return native->getDisplayString(descriptor, text); });
    const jobject given = *locale ? javaText(env, locale) : nullptr;
    EXPECT_EQ(expected, javaString(env, callMethod<jobject>(env, value, "getDisplayString2", kLocaleText, given)))
        << locale;
    EXPECT_EQ("", thrownBy(env));
  }
}

// Saves the Java item and reads it anew as a Java item.
jobject savedAndReread(JNIEnv* env, tTypedCatalog& typed) {
  callMethod<tVoid>(env, typed.java, "save1", "()V");
  const tThrown saving = takeException(env);
  EXPECT_EQ("", saving.className) << saving.number << " " << saving.module << " " << saving.message;
  CInterfacePtr<CRecordItem> again = typed.catalog.reread(typed.item);
  return again ? javaItem(env, again) : nullptr;
}

// The getter "get<kind>Value1" of a Java item for a field.
jobject itemTypedValue(JNIEnv* env, jobject item, const char* kind, const _GUID& field) {
  const std::string method = std::string("get") + kind + "Value1";
  const std::string signature = std::string("(Lcom/orvan/velmora/GUID;)L") + kTypedValuePackage + kind + "FieldValue;";
  const jobject value = callMethod<jobject>(env, item, method.c_str(), signature.c_str(), javaGUID(env, field));
  EXPECT_EQ("", thrownBy(env)) << method;
  return value;
}

void setItemTypedValue(JNIEnv* env, jobject item, const char* kind, const _GUID& field, jobject value) {
  const std::string method = std::string("set") + kind + "Value1";
  const std::string signature = std::string("(Lcom/orvan/velmora/GUID;L") + kTypedValuePackage + kind + "FieldValue;)V";
  callMethod<tVoid>(env, item, method.c_str(), signature.c_str(), javaGUID(env, field), value);
  EXPECT_EQ("", thrownBy(env)) << method;
}

// One value set back into the item: its kind ("Label" for the label
// setter), field and Java value.
struct tSetBack {
  const char* kind;
  const _GUID* field;
  jobject value;
};

// Sets the values back through the item's setters, saves the item, and
// gives the values of the same fields of the item read anew (none when it
// cannot be read).
std::vector<jobject> savedTypedValues(JNIEnv* env, tTypedCatalog& typed, const std::vector<tSetBack>& values) {
  for (const tSetBack& set : values) setItemTypedValue(env, typed.java, set.kind, *set.field, set.value);
  const jobject again = savedAndReread(env, typed);
  std::vector<jobject> stored;
  for (const tSetBack& set : values) {
    stored.push_back(again ? itemTypedValue(env, again, set.kind, *set.field) : nullptr);
    EXPECT_NE(nullptr, stored.back()) << set.kind;
  }
  return stored;
}

// A call on a Java object of any result type with arguments that are
// harmless in themselves: zeros, an int array of one 1, an empty text.
void callPlainly(JNIEnv* env, jobject object, const std::string& name, const std::string& signature) {
  std::vector<jvalue> arguments;
  for (size_t at = 1; signature[at] != ')'; ++at) {
    jvalue argument{};
    if (signature[at] == '[') {
      argument.l = javaInts(env, {1});
      ++at;
    } else if (signature[at] == 'L') {
      argument.l = javaText(env, "");
      at = signature.find(';', at);
    }
    arguments.push_back(argument);
  }
  const jmethodID method = env->GetMethodID(env->GetObjectClass(object), name.c_str(), signature.c_str());
  ASSERT_NE(nullptr, method) << name;
  switch (signature[signature.find(')') + 1]) {
    case 'V':
      env->CallVoidMethodA(object, method, arguments.data());
      break;
    case 'Z':
      env->CallBooleanMethodA(object, method, arguments.data());
      break;
    case 'I':
      env->CallIntMethodA(object, method, arguments.data());
      break;
    case 'J':
      env->CallLongMethodA(object, method, arguments.data());
      break;
    case 'D':
      env->CallDoubleMethodA(object, method, arguments.data());
      break;
    default:
      env->CallObjectMethodA(object, method, arguments.data());
      break;
  }
}

// The same in a frame of its own, so that its arguments and result go with
// it.
void callWithPlainArguments(JNIEnv* env, jobject object, const std::string& name, const std::string& signature) {
  inCallFrame<tVoid>(env, [&] {
    callPlainly(env, object, name, signature);
    return tVoid{};
  });
}

// The natives of a class that act on the value, as (name, signature).
struct tTypedNatives {
  const char* className;
  std::vector<std::pair<const char*, const char*>> natives;
};

std::vector<tTypedNatives> typedNativeTable() {
  const std::vector<std::pair<const char*, const char*>> shared = {
      {"hasValue1", "()Z"},
      {"clearValue1", "()V"},
      {"getDisplayString1", kNoArgumentText},
      {"setFromDisplayString1", kTextArgument},
      {"setFromDisplayString2", kLocaleAndText},
      {"finalizeNative1", "()V"},
  };
  const auto with = [&](std::vector<std::pair<const char*, const char*>> own) {
    own.insert(own.end(), shared.begin(), shared.end());
    return own;
  };
  return {
      {"CategoriesFieldValue", with({{"getDisplayString2", kLocaleText},
                                     {"getIDs1", "()[I"},
                                     {"getSortedIDs1", "()[I"},
                                     {"setIDs1", "([I)V"},
                                     {"addIDs1", "([I)V"},
                                     {"removeIDs1", "([I)V"},
                                     {"addID1", "(I)V"},
                                     {"removeID1", "(I)V"}})},
      {"DataSizeFieldValue", with({{"getDisplayString2", "(Ljava/lang/String;Z)Ljava/lang/String;"},
                                   {"getCoreValue1", "()J"},
                                   {"setCoreValue1", "(J)V"}})},
      {"LabelFieldValue", with({{"getDisplayString2", kLocaleText},
                                {"getColor1", "()I"},
                                {"setColor1", "(I)V"},
                                {"getID1", "()I"},
                                {"setID1", "(I)V"}})},
      {"LengthInInchFieldValue", with({{"getDisplayString2", kLocaleText},
                                       {"getDisplayString3", "(Ljava/lang/String;I)Ljava/lang/String;"},
                                       {"getCoreValue1", "()D"},
                                       {"setCoreValue1", "(D)V"}})},
      {"RatingFieldValue", with({{"getDisplayString2", kLocaleText},
                                 {"getCoreValue1", "()I"},
                                 {"getRating1", "()I"},
                                 {"setRating1", "(I)V"}})},
      {"StringEnumFieldValue", with({{"getDisplayString2", kLocaleText},
                                     {"supportsMultipleValues1", "()Z"},
                                     {"getID1", "()I"},
                                     {"setID1", "(I)V"},
                                     {"getIDs1", "()[I"},
                                     {"setIDs1", "([I)V"}})},
      {"UserUIDFieldValue",
       with({{"getDisplayString2", kLocaleText}, {"getUserUID1", kNoArgumentText}, {"setUserUID1", kTextArgument}})},
  };
}

// The category tree: Zeta and Alpha below the root (made in that order,
// so that ID order and name order differ), Beta below Alpha, and Mirror,
// related to Beta.
struct tTypedTree {
  tTypedCatalog typed;
  CInterfacePtr<CCategoryItemCollection> categories;
  int zeta = 0, alpha = 0, beta = 0, mirror = 0;
};

int typedCategoryID(CItem* category) {
  int id = 0;
  EXPECT_EQ(1, category->getID(nullptr, &id));
  return id;
}

tTypedTree typedTree(JNIEnv* env, const std::string& folder) {
  tTypedTree made;
  made.typed = typedCatalog(env, folder);
  if (!made.typed.java) return made;
  EXPECT_EQ(1, made.typed.catalog.catalog->newCategoryItemCollection(&made.categories)) << takeError();
  if (!made.categories) return made;
  CInterfacePtr<CCategoryItem> root, zeta, alpha, beta, mirror;
  EXPECT_EQ(1, made.categories->getCategoryTreeCatalogRootCategory(&root)) << takeError();
  if (!root) return made;
  EXPECT_EQ(1, root->createCategoryItem(CXString("Zeta"), &zeta)) << takeError();
  EXPECT_EQ(1, root->createCategoryItem(CXString("Alpha"), &alpha)) << takeError();
  if (alpha) {
    EXPECT_EQ(1, alpha->createCategoryItem(CXString("Beta"), &beta)) << takeError();
  }
  if (beta) {
    EXPECT_EQ(1, root->createRelatedCategoryItem(beta, CXString("Mirror"), &mirror)) << takeError();
  }
  if (!zeta || !alpha || !beta || !mirror) return made;
  made.zeta = typedCategoryID(zeta);
  made.alpha = typedCategoryID(alpha);
  made.beta = typedCategoryID(beta);
  made.mirror = typedCategoryID(mirror);
  return made;
}

std::vector<int> typedIDs(JNIEnv* env, jobject value, const char* method = "getIDs1") {
  const std::vector<int> ids = intArray(env, callMethod<jobject>(env, value, method, "()[I"));
  EXPECT_EQ("", thrownBy(env)) << method;
  return ids;
}

void withTypedIDs(JNIEnv* env, jobject value, const char* method, const std::vector<int>& ids) {
  callMethod<tVoid>(env, value, method, "([I)V", javaInts(env, ids));
}

using TypedFieldValues = JavaBridgeTest;

}  // namespace

// Every native but initNative1 (and the user name lookup, which needs no
// value) fails with the general exception on an object that Java code made
// without a native value, also those that would refuse their arguments.
TEST_F(TypedFieldValues, AnObjectWithoutNativeValueThrowsOnEveryNative) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    for (const tTypedNatives& kind : typedNativeTable()) {
      const jobject blank = blankTypedValue(env, kind.className);
      ASSERT_NE(nullptr, blank) << kind.className;
      for (const auto& [name, signature] : kind.natives) {
        callWithPlainArguments(env, blank, name, signature);
        EXPECT_EQ(kGeneral, thrownBy(env)) << kind.className << "." << name;
      }
      EXPECT_EQ(0, longField(env, blank, "m_native"));
    }
  });
}

// IDs go in as sets (duplicates collapse) and come out ascending, or in
// name order; a related category's ID acts on its original; null arrays
// and unknown IDs are invalid arguments. The changed value, set back into
// the record, is its categories after saving.
TEST_F(TypedFieldValues, CategoriesAreEditedAsSetsOfOriginalCategories) {
  inJavaProcess([this](JNIEnv* env) {
    tTypedTree tree = typedTree(env, root.path());
    ASSERT_NE(0, tree.mirror);
    const jobject value = callMethod<jobject>(env, tree.typed.java, "getCategoriesValue1",
                                              "()Lcom/orvan/velmora/fieldvalue/CategoriesFieldValue;");
    ASSERT_EQ("", thrownBy(env));
    ASSERT_NE(nullptr, value);
    EXPECT_EQ(JNI_FALSE, typedHasValue(env, value));

    withTypedIDs(env, value, "setIDs1", {tree.alpha, tree.zeta, tree.alpha});
    EXPECT_EQ("", thrownBy(env));
    EXPECT_EQ((std::vector<int>{tree.zeta, tree.alpha}), typedIDs(env, value));
    EXPECT_EQ((std::vector<int>{tree.alpha, tree.zeta}), typedIDs(env, value, "getSortedIDs1"));
    auto* const native = nativeOf<CCategoriesFieldValue>(env, value);
    CStdVector<int> sorted;
    ASSERT_EQ(1, native->getSortedIDs(&sorted)) << takeError();
    EXPECT_EQ(fromVector(sorted), typedIDs(env, value, "getSortedIDs1"));
    EXPECT_EQ(nativeText([&](CXString* text) { return native->getDisplayString(text); }), typedText(env, value));
    expectTypedLocalTexts(env, value, native);

    callMethod<tVoid>(env, value, "addID1", "(I)V", jint(tree.mirror));
    EXPECT_EQ("", thrownBy(env));
    EXPECT_EQ((std::vector<int>{tree.zeta, tree.alpha, tree.beta}), typedIDs(env, value));
    callMethod<tVoid>(env, value, "removeID1", "(I)V", jint(tree.mirror));
    EXPECT_EQ("", thrownBy(env));
    EXPECT_EQ((std::vector<int>{tree.zeta, tree.alpha}), typedIDs(env, value));
    withTypedIDs(env, value, "addIDs1", {tree.mirror, tree.beta});
    EXPECT_EQ("", thrownBy(env));
    EXPECT_EQ((std::vector<int>{tree.zeta, tree.alpha, tree.beta}), typedIDs(env, value));
    withTypedIDs(env, value, "removeIDs1", {tree.zeta, tree.mirror});
    EXPECT_EQ("", thrownBy(env));
    EXPECT_EQ((std::vector<int>{tree.alpha}), typedIDs(env, value));

    for (const char* method : {"setIDs1", "addIDs1", "removeIDs1"}) {
      callMethod<tVoid>(env, value, method, "([I)V", jobject(nullptr));
      EXPECT_EQ(kInvalidArgumentException, thrownBy(env)) << method;
    }
    callMethod<tVoid>(env, value, "addID1", "(I)V", jint(99999));
    EXPECT_EQ(kInvalidArgumentException, thrownBy(env));
    withTypedIDs(env, value, "setIDs1", {tree.zeta, 99999});
    EXPECT_EQ(kInvalidArgumentException, thrownBy(env));
    EXPECT_EQ(std::vector<int>{}, typedIDs(env, value)) << "a failed replacement leaves the value empty";
    callMethod<tVoid>(env, value, "setFromDisplayString1", kTextArgument, javaText(env, "Alpha"));
    EXPECT_EQ(kGeneral, thrownBy(env)) << "categories are not parsed from text";

    withTypedIDs(env, value, "setIDs1", {tree.beta, tree.zeta});
    callMethod<tVoid>(env, tree.typed.java, "setCategoriesValue1",
                      "(Lcom/orvan/velmora/fieldvalue/CategoriesFieldValue;)V", value);
    ASSERT_EQ("", thrownBy(env));
    const jobject again = savedAndReread(env, tree.typed);
    ASSERT_NE(nullptr, again);
    const jobject stored =
        callMethod<jobject>(env, again, "getCategoriesValue1", "()Lcom/orvan/velmora/fieldvalue/CategoriesFieldValue;");
    ASSERT_NE(nullptr, stored);
    EXPECT_EQ((std::vector<int>{tree.zeta, tree.beta}), typedIDs(env, stored));
  });
}

// An empty value made by Java has no count and throws for it; the Java long
// is unsigned; both display styles, with and without a locale, are the
// class library's; text round-trips; a 32-bit field keeps the low 32 bits.
TEST_F(TypedFieldValues, DataSizesAreUnsignedAndShownAsTheClassLibraryShowsThem) {
  inJavaProcess([this](JNIEnv* env) {
    tTypedCatalog typed = typedCatalog(env, root.path());
    ASSERT_NE(nullptr, typed.java);
    const jobject value = blankTypedValue(env, "DataSizeFieldValue");
    callMethod<tVoid>(env, value, "initNative1", "()V");
    ASSERT_EQ("", thrownBy(env));
    EXPECT_EQ(JNI_FALSE, typedHasValue(env, value));
    callMethod<jlong>(env, value, "getCoreValue1", "()J");
    EXPECT_EQ(kGeneral, thrownBy(env));
    // Made again, it lets go of the value it held: no object more.
    const int objects = CObjectHeap::countObjects();
    callMethod<tVoid>(env, value, "initNative1", "()V");
    EXPECT_EQ("", thrownBy(env));
    EXPECT_EQ(objects, CObjectHeap::countObjects());

    callMethod<tVoid>(env, value, "setCoreValue1", "(J)V", jlong(-1));
    EXPECT_EQ("", thrownBy(env));
    EXPECT_EQ(jlong(-1), callMethod<jlong>(env, value, "getCoreValue1", "()J"));
    auto* const native = nativeOf<CDataSizeFieldValue>(env, value);
    unsigned long long bytes = 0;
    ASSERT_EQ(1, native->getCoreValue(nullptr, &bytes));
    EXPECT_EQ(ULLONG_MAX, bytes);

    callMethod<tVoid>(env, value, "setCoreValue1", "(J)V", jlong(123456789));
    for (const char* locale : {"", "de_DE"}) {
      CInterfacePtr<CLocaleDescriptor> descriptor;
      ASSERT_EQ(1, CLocaleDescriptor::newObject(CXString(locale), &descriptor)) << takeError();
      for (const jboolean flag : {JNI_FALSE, JNI_TRUE}) {
        const std::string expected =
            nativeText([&](CXString* text) { return native->getDisplayString(descriptor, flag ? 1 : 0, text); });
        EXPECT_EQ(expected, javaString(env, callMethod<jobject>(env, value, "getDisplayString2",
                                                                "(Ljava/lang/String;Z)Ljava/lang/String;",
                                                                javaText(env, locale), flag)))
            << locale << " " << int(flag);
        EXPECT_EQ("", thrownBy(env));
      }
    }
    const std::string shown = typedText(env, value);
    EXPECT_EQ(nativeText([&](CXString* text) { return native->getDisplayString(text); }), shown);
    callMethod<tVoid>(env, value, "setCoreValue1", "(J)V", jlong(1));
    callMethod<tVoid>(env, value, "setFromDisplayString1", kTextArgument, javaText(env, shown));
    EXPECT_EQ("", thrownBy(env));
    EXPECT_EQ(shown, typedText(env, value));
    callMethod<tVoid>(env, value, "setFromDisplayString2", kLocaleAndText, jobject(nullptr), javaText(env, ""));
    EXPECT_EQ(kInvalidArgumentException, thrownBy(env)) << "the empty text is no size";
    EXPECT_EQ(shown, typedText(env, value));

    // Into the 64-bit and the 32-bit size fields through the item.
    constexpr jlong kBeyond32Bits = (jlong(1) << 32) + 5;
    callMethod<tVoid>(env, value, "setCoreValue1", "(J)V", kBeyond32Bits);
    const std::vector<jobject> stored = savedTypedValues(
        env, typed, {{"DataSize", &g_fidAssetDataSize64Bit, value}, {"DataSize", &g_fidAssetDataSize, value}});
    const jobject wide = stored[0];
    const jobject narrow = stored[1];
    ASSERT_NE(nullptr, wide);
    ASSERT_NE(nullptr, narrow);
    EXPECT_EQ(kBeyond32Bits, callMethod<jlong>(env, wide, "getCoreValue1", "()J"));
    EXPECT_EQ(jlong(5), callMethod<jlong>(env, narrow, "getCoreValue1", "()J")) << "cut to its low 32 bits";
    EXPECT_EQ("", thrownBy(env));
  });
}

// A label value needs its field; ID and colour select the same labels of
// the field's list; unknown ones are invalid arguments and change nothing;
// the display text selects a label too. Set back, the label is saved.
TEST_F(TypedFieldValues, LabelsAreChosenByIDOrColourFromTheFieldsList) {
  inJavaProcess([this](JNIEnv* env) {
    tTypedCatalog typed = typedCatalog(env, root.path());
    ASSERT_NE(nullptr, typed.java);
    const jobject unbound = blankTypedValue(env, "LabelFieldValue");
    callMethod<tVoid>(env, unbound, "initNative1", kInitForField, jobject(nullptr));
    EXPECT_EQ(kGeneral, thrownBy(env));
    EXPECT_EQ(0, longField(env, unbound, "m_native"));

    const jobject value = typedValueForField(env, "LabelFieldValue", javaFieldDefinition(env, typed, g_fidLabel));
    EXPECT_EQ(JNI_FALSE, typedHasValue(env, value));
    const CInterfacePtr<CFieldDefinition> definition = nativeFieldDefinition(typed, g_fidLabel);
    ASSERT_TRUE(definition);
    const auto colourOf = [&](int id) {
      CInterfacePtr<CLabelFieldValue> label;
      unsigned colour = 0;
      EXPECT_EQ(1, CLabelFieldValue::newObject(definition, id, &label));
      EXPECT_EQ(1, label->getColor(&colour)) << takeError();
      return jint(colour);
    };
    callMethod<tVoid>(env, value, "setID1", "(I)V", jint(3));
    EXPECT_EQ("", thrownBy(env));
    EXPECT_EQ(colourOf(3), callMethod<jint>(env, value, "getColor1", "()I"));
    callMethod<tVoid>(env, value, "setColor1", "(I)V", colourOf(5));
    EXPECT_EQ("", thrownBy(env));
    EXPECT_EQ(jint(5), callMethod<jint>(env, value, "getID1", "()I"));

    callMethod<tVoid>(env, value, "setID1", "(I)V", jint(77));
    EXPECT_EQ(kInvalidArgumentException, thrownBy(env));
    callMethod<tVoid>(env, value, "setColor1", "(I)V", jint(0x123456));
    EXPECT_EQ(kInvalidArgumentException, thrownBy(env));
    EXPECT_EQ(jint(5), callMethod<jint>(env, value, "getID1", "()I"));

    auto* const native = nativeOf<CLabelFieldValue>(env, value);
    const std::string shown = typedText(env, value);
    EXPECT_EQ(nativeText([&](CXString* text) { return native->getDisplayString(text); }), shown);
    expectTypedLocalTexts(env, value, native);
    callMethod<tVoid>(env, value, "setID1", "(I)V", jint(2));
    callMethod<tVoid>(env, value, "setFromDisplayString2", kLocaleAndText, javaText(env, "de_DE"),
                      javaText(env, shown));
    EXPECT_EQ("", thrownBy(env));
    EXPECT_EQ(jint(5), callMethod<jint>(env, value, "getID1", "()I"));
    callMethod<tVoid>(env, value, "setFromDisplayString1", kTextArgument, javaText(env, "#ABCDEF"));
    EXPECT_EQ(kInvalidArgumentException, thrownBy(env));

    const jobject stored = savedTypedValues(env, typed, {{"Label", &g_fidLabel, value}})[0];
    ASSERT_NE(nullptr, stored);
    EXPECT_EQ(jint(5), callMethod<jint>(env, stored, "getID1", "()I"));
    EXPECT_EQ("", thrownBy(env));
  });
}

// A length is made with or without a session, but not with a session
// object that has no native one; an empty one throws for its length; the
// unit is taken as its low 8 bits; text round-trips. Set back, it is saved.
TEST_F(TypedFieldValues, LengthsAreShownInTheUnitAskedFor) {
  inJavaProcess([this](JNIEnv* env) {
    tTypedCatalog typed = typedCatalog(env, root.path());
    ASSERT_NE(nullptr, typed.java);
    constexpr char kInitForSession[] = "(Lcom/orvan/velmora/VelmoraSession;)V";
    const jobject session =
        callMethod<jobject>(env, typed.java, "getVelmoraSession1", "()Lcom/orvan/velmora/VelmoraSession;");
    ASSERT_NE(nullptr, session);
    const jobject detachedSession = newObject(env, "com/orvan/velmora/VelmoraSession", "()V");
    const jobject refused = blankTypedValue(env, "LengthInInchFieldValue");
    callMethod<tVoid>(env, refused, "initNative1", kInitForSession, detachedSession);
    EXPECT_EQ(kGeneral, thrownBy(env));
    EXPECT_EQ(0, longField(env, refused, "m_native"));

    jobject withSession = nullptr;
    for (const jobject given : {jobject(nullptr), session}) {
      SCOPED_TRACE(given ? "with a session" : "without a session");
      const jobject value = blankTypedValue(env, "LengthInInchFieldValue");
      callMethod<tVoid>(env, value, "initNative1", kInitForSession, given);
      ASSERT_EQ("", thrownBy(env));
      EXPECT_EQ(JNI_FALSE, typedHasValue(env, value));
      callMethod<jdouble>(env, value, "getCoreValue1", "()D");
      EXPECT_EQ(kGeneral, thrownBy(env));
      callMethod<tVoid>(env, value, "setCoreValue1", "(D)V", jdouble(2.5));
      EXPECT_EQ(jdouble(2.5), callMethod<jdouble>(env, value, "getCoreValue1", "()D"));
      auto* const native = nativeOf<CLengthInInchFieldValue>(env, value);
      const auto inUnit = [&](jint unit) {
        const std::string text =
            javaString(env, callMethod<jobject>(env, value, "getDisplayString3",
                                                "(Ljava/lang/String;I)Ljava/lang/String;", jobject(nullptr), unit));
        EXPECT_EQ("", thrownBy(env)) << unit;
        return text;
      };
      for (const unsigned char unit : {0, 1, 2}) {
        EXPECT_EQ(nativeText([&](CXString* text) { return native->getDisplayString(nullptr, unit, text); }),
                  inUnit(unit));
      }
      EXPECT_EQ(inUnit(0), inUnit(256));
      EXPECT_EQ(inUnit(1), inUnit(257));
      expectTypedLocalTexts(env, value, native);
      const std::string shown = typedText(env, value);
      callMethod<tVoid>(env, value, "setCoreValue1", "(D)V", jdouble(7));
      callMethod<tVoid>(env, value, "setFromDisplayString1", kTextArgument, javaText(env, shown));
      EXPECT_EQ("", thrownBy(env));
      EXPECT_EQ(jdouble(2.5), callMethod<jdouble>(env, value, "getCoreValue1", "()D"));
      callMethod<tVoid>(env, value, "setFromDisplayString1", kTextArgument, javaText(env, "long"));
      EXPECT_NE("", thrownBy(env)) << "a text without a length";
      EXPECT_EQ(jdouble(2.5), callMethod<jdouble>(env, value, "getCoreValue1", "()D"));
      if (given) withSession = value;
    }
    const jobject stored = savedTypedValues(env, typed, {{"LengthInInch", &g_fidHeight, withSession}})[0];
    ASSERT_NE(nullptr, stored);
    EXPECT_EQ(jdouble(2.5), callMethod<jdouble>(env, stored, "getCoreValue1", "()D"));
    EXPECT_EQ("", thrownBy(env));
  });
}

// An empty rating's ID is -1 without an exception; stars map to the
// field's IDs, also from text; a rating the field lacks is an invalid
// argument. Set back, the rating is saved.
TEST_F(TypedFieldValues, RatingsAreStarsStoredAsTheFieldsIDs) {
  inJavaProcess([this](JNIEnv* env) {
    tTypedCatalog typed = typedCatalog(env, root.path());
    ASSERT_NE(nullptr, typed.java);
    const jobject unbound = blankTypedValue(env, "RatingFieldValue");
    callMethod<tVoid>(env, unbound, "initNative1", kInitForField, jobject(nullptr));
    EXPECT_EQ(kGeneral, thrownBy(env));

    const jobject value = typedValueForField(env, "RatingFieldValue", javaFieldDefinition(env, typed, g_fidRating));
    EXPECT_EQ(jint(-1), callMethod<jint>(env, value, "getCoreValue1", "()I"));
    EXPECT_EQ("", thrownBy(env));
    callMethod<tVoid>(env, value, "setRating1", "(I)V", jint(3));
    EXPECT_EQ("", thrownBy(env));
    EXPECT_EQ(jint(3), callMethod<jint>(env, value, "getCoreValue1", "()I")) << "the value named \"3\"";
    EXPECT_EQ(jint(3), callMethod<jint>(env, value, "getRating1", "()I"));
    auto* const native = nativeOf<CRatingFieldValue>(env, value);
    EXPECT_EQ(nativeText([&](CXString* text) { return native->getDisplayString(text); }), typedText(env, value));
    expectTypedLocalTexts(env, value, native);
    callMethod<tVoid>(env, value, "setRating1", "(I)V", jint(9));
    EXPECT_EQ(kInvalidArgumentException, thrownBy(env));
    EXPECT_EQ(jint(3), callMethod<jint>(env, value, "getRating1", "()I"));
    callMethod<tVoid>(env, value, "setFromDisplayString2", kLocaleAndText, javaText(env, "en_US"), javaText(env, "**"));
    EXPECT_EQ("", thrownBy(env));
    EXPECT_EQ(jint(2), callMethod<jint>(env, value, "getRating1", "()I"));
    EXPECT_EQ("**", typedText(env, value));
    callMethod<tVoid>(env, value, "setFromDisplayString1", kTextArgument, javaText(env, "4"));
    EXPECT_EQ("", thrownBy(env)) << "digits name an enumeration ID";
    EXPECT_EQ(jint(4), callMethod<jint>(env, value, "getCoreValue1", "()I"));
    EXPECT_EQ(jint(4), callMethod<jint>(env, value, "getRating1", "()I"));
    callMethod<tVoid>(env, value, "setFromDisplayString1", kTextArgument, javaText(env, "**"));

    const jobject stored = savedTypedValues(env, typed, {{"Rating", &g_fidRating, value}})[0];
    ASSERT_NE(nullptr, stored);
    EXPECT_EQ(jint(2), callMethod<jint>(env, stored, "getRating1", "()I"));
    EXPECT_EQ("", thrownBy(env));
  });
}

// The single-value field takes one ID, the multi-value field several
// (ascending); two on the single one and unknown IDs are invalid
// arguments; names round-trip. Both, set back, are saved.
TEST_F(TypedFieldValues, StringEnumerationsTakeSeveralIDsOnlyWhereTheFieldAllows) {
  inJavaProcess([this](JNIEnv* env) {
    tTypedCatalog typed = typedCatalog(env, root.path());
    ASSERT_NE(nullptr, typed.java);
    const jobject single =
        typedValueForField(env, "StringEnumFieldValue", javaFieldDefinition(env, typed, g_fidColorMode));
    const jobject several =
        typedValueForField(env, "StringEnumFieldValue", javaFieldDefinition(env, typed, g_fidThumbnailRotation));
    EXPECT_EQ(JNI_FALSE, callMethod<jboolean>(env, single, "supportsMultipleValues1", "()Z"));
    EXPECT_EQ(JNI_TRUE, callMethod<jboolean>(env, several, "supportsMultipleValues1", "()Z"));
    EXPECT_EQ("", thrownBy(env));

    withTypedIDs(env, single, "setIDs1", {1, 2});
    EXPECT_EQ(kInvalidArgumentException, thrownBy(env));
    EXPECT_EQ(JNI_FALSE, typedHasValue(env, single));
    callMethod<tVoid>(env, single, "setID1", "(I)V", jint(2));
    EXPECT_EQ("", thrownBy(env));
    EXPECT_EQ(jint(2), callMethod<jint>(env, single, "getID1", "()I"));
    callMethod<tVoid>(env, single, "setID1", "(I)V", jint(40));
    EXPECT_EQ(kInvalidArgumentException, thrownBy(env));
    EXPECT_EQ((std::vector<int>{2}), typedIDs(env, single));

    withTypedIDs(env, several, "setIDs1", {3, 1, 3});
    EXPECT_EQ("", thrownBy(env));
    EXPECT_EQ((std::vector<int>{1, 3}), typedIDs(env, several));
    EXPECT_EQ(jint(1), callMethod<jint>(env, several, "getID1", "()I"));
    callMethod<tVoid>(env, several, "setIDs1", "([I)V", jobject(nullptr));
    EXPECT_EQ(kInvalidArgumentException, thrownBy(env));
    EXPECT_EQ((std::vector<int>{1, 3}), typedIDs(env, several));

    // The several names show joined by ", " but parse only without the
    // blank, which the class library keeps as part of a name.
    const std::pair<jobject, const char*> parsed[] = {{single, "Color"}, {several, "90,270"}};
    for (const auto& [value, text] : parsed) {
      auto* const native = nativeOf<CStringEnumFieldValue>(env, value);
      const std::string shown = typedText(env, value);
      EXPECT_EQ(nativeText([&](CXString* out) { return native->getDisplayString(out); }), shown);
      expectTypedLocalTexts(env, value, native);
      const std::vector<int> before = typedIDs(env, value);
      callMethod<tVoid>(env, value, "clearValue1", "()V");
      EXPECT_EQ(JNI_FALSE, typedHasValue(env, value));
      callMethod<tVoid>(env, value, "setFromDisplayString1", kTextArgument, javaText(env, text));
      EXPECT_EQ("", thrownBy(env)) << text;
      EXPECT_EQ(before, typedIDs(env, value));
      callMethod<tVoid>(env, value, "setFromDisplayString1", kTextArgument, javaText(env, "Nothing such"));
      EXPECT_EQ(kInvalidArgumentException, thrownBy(env));
      EXPECT_EQ(before, typedIDs(env, value));
    }
    callMethod<tVoid>(env, several, "setFromDisplayString1", kTextArgument, javaText(env, "90, 270"));
    EXPECT_EQ(kInvalidArgumentException, thrownBy(env)) << "\" 270\" names no value";
    EXPECT_EQ((std::vector<int>{1, 3}), typedIDs(env, several));

    const std::vector<jobject> stored = savedTypedValues(
        env, typed, {{"StringEnum", &g_fidColorMode, single}, {"StringEnum", &g_fidThumbnailRotation, several}});
    const jobject storedSingle = stored[0];
    const jobject storedSeveral = stored[1];
    ASSERT_NE(nullptr, storedSingle);
    ASSERT_NE(nullptr, storedSeveral);
    EXPECT_EQ((std::vector<int>{2}), typedIDs(env, storedSingle));
    EXPECT_EQ((std::vector<int>{1, 3}), typedIDs(env, storedSeveral));
  });
}

// A UID is read and set as text (null is the empty text, no value); a
// local catalog shows the UID itself and cannot parse one; a user name
// lookup without a server throws, also on an object without native value.
TEST_F(TypedFieldValues, UserUIDsAreTextsShownAsTheUIDInALocalCatalog) {
  inJavaProcess([this](JNIEnv* env) {
    tTypedCatalog typed = typedCatalog(env, root.path());
    ASSERT_NE(nullptr, typed.java);
    ASSERT_EQ(1, typed.item->setStringValue(g_fidNotes, CXString("u-17"))) << takeError();
    const jobject value = itemTypedValue(env, typed.java, "UserUID", g_fidNotes);
    ASSERT_NE(nullptr, value);
    EXPECT_EQ("u-17", typedText(env, value, "getUserUID1"));
    EXPECT_EQ("u-17", typedText(env, value));
    callMethod<tVoid>(env, value, "setUserUID1", kTextArgument, jobject(nullptr));
    EXPECT_EQ("", thrownBy(env));
    EXPECT_EQ(JNI_FALSE, typedHasValue(env, value));
    EXPECT_EQ("", typedText(env, value));
    callMethod<tVoid>(env, value, "setUserUID1", kTextArgument, javaText(env, "u-18"));
    EXPECT_EQ("u-18", typedText(env, value, "getUserUID1"));
    expectTypedLocalTexts(env, value, nativeOf<CUserUIDFieldValue>(env, value));
    callMethod<tVoid>(env, value, "setFromDisplayString1", kTextArgument, javaText(env, "u-19"));
    EXPECT_EQ(kGeneral, thrownBy(env));
    EXPECT_EQ("u-18", typedText(env, value, "getUserUID1"));

    constexpr char kNameSig[] = "(Lcom/orvan/velmora/Server;Ljava/lang/String;)Ljava/lang/String;";
    for (const jobject receiver : {value, blankTypedValue(env, "UserUIDFieldValue")}) {
      callMethod<jobject>(env, receiver, "getDisplayString3", kNameSig, jobject(nullptr), javaText(env, "u-18"));
      EXPECT_EQ(kGeneral, thrownBy(env));
    }
  });
}

// The served installation with the ordinary user, for the name lookups of
// user UIDs.
using TypedUserNames = ServedBridgeTest;

namespace {

// The UID of a user of the users catalog itself, named by login; the
// catalog has no name fields, so the user's name is the login.
constexpr char kClerkUID[] = "U:{98CA1422-0171-4D1D-8B84-8CDDA4AB70AE}:clerk";

}  // namespace

// A user's name comes through the server on an object that has no native
// value; a UID the server does not know shows as itself.
TEST_F(TypedUserNames, AUserUIDShowsAsTheUsersNameThroughTheServer) {
  addUsers();
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    const jobject server = administrator(env);
    ASSERT_NE(nullptr, server);
    const jobject blank = blankTypedValue(env, "UserUIDFieldValue");
    constexpr char kNameSig[] = "(Lcom/orvan/velmora/Server;Ljava/lang/String;)Ljava/lang/String;";
    const std::string name = javaString(
        env, callMethod<jobject>(env, blank, "getDisplayString3", kNameSig, server, javaText(env, kClerkUID)));
    const tThrown thrown = takeException(env);
    EXPECT_EQ("", thrown.className) << thrown.number << " " << thrown.message;
    EXPECT_EQ(kClerk, name);
    EXPECT_EQ("not a user", javaString(env, callMethod<jobject>(env, blank, "getDisplayString3", kNameSig, server,
                                                                javaText(env, "not a user"))));
    EXPECT_EQ("", thrownBy(env));
    EXPECT_EQ(0, longField(env, blank, "m_native"));
  });
}
