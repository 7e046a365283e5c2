// The natives of GUID, Encryption, PlatformUtils and LanguageManager,
// called from Java after a start in the case's application folder; the
// quick-search conversion over real catalog files the engine makes there.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "BridgeTestSupport.h"
#include "CCatalog.h"
#include "CGUIDUtils.h"
#include "CInterfacePtr.h"
#include "CItemCollection.h"
#include "CLocalCatalogs.h"
#include "CLocaleDescriptor.h"
#include "CMultiItemCollection.h"
#include "CPrefs.h"
#include "CStdSet.h"
#include "CXString.h"
#include "Encryption.h"
#include "FieldIdentifiers.h"
#include "QueryUtils.h"
#include "TestErrors.h"
#include "guidToString.h"
#include "jniConversions.h"
#include "jniJavaHost.h"
#include "platform/imaging/CPlatformMovie.h"

namespace {

constexpr char kGUIDClass[] = "com/orvan/velmora/GUID";
constexpr char kPlatformClass[] = "com/orvan/velmora/utils/PlatformUtils";
constexpr char kLanguageClass[] = "com/orvan/velmora/utils/LanguageManager";

std::string textOf(const CXString& text) { return text.getUTF8String(); }

std::set<unsigned> installedLanguages() {
  CStdSet<unsigned> installed;
  EXPECT_EQ(1, CLocaleDescriptor::getInstalledLanguageIDs(&installed));
  std::set<unsigned> languages;
  CStdSet<unsigned>::CIterator it;
  it.initialize(installed);
  for (unsigned language = 0; it.next(&language);) languages.insert(language);
  return languages;
}

std::string guidText(const _GUID& guid) {
  CXString text;
  guidToString(guid, &text, 0);
  return textOf(text);
}

// The Java GUID as the base library reads it.
std::string javaGUIDText(JNIEnv* env, jobject guid) {
  _GUID value{};
  return to_GUID(env, guid, &value) ? guidText(value) : "<not a GUID>";
}

using UtilityNatives = JavaBridgeTest;

TEST_F(UtilityNatives, EveryNewGUIDIsAnotherAndAGUIDWithoutItsLastPartThrows) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    std::set<std::string> seen;
    const jobject guid = newObject(env, kGUIDClass, "()V");
    for (int i = 0; i < 1000; ++i) {
      callMethod<tVoid>(env, guid, "initNative1", "()V");
      ASSERT_EQ("", takeException(env).className);
      seen.insert(javaGUIDText(env, guid));
    }
    EXPECT_EQ(1000u, seen.size());

    env->SetObjectField(guid, env->GetFieldID(env->GetObjectClass(guid), "m_data4", "[B"), nullptr);
    callMethod<tVoid>(env, guid, "initNative1", "()V");
    EXPECT_EQ(kGeneral, takeException(env).className);
  });
}

TEST_F(UtilityNatives, ALanguageFieldGUIDIsTheClassLibrarysAndStable) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    const jobject field = newObject(env, kGUIDClass, "()V");
    callMethod<tVoid>(env, field, "initNative1", "()V");
    _GUID fieldID{};
    ASSERT_EQ(1, to_GUID(env, field, &fieldID));
    for (const jint language : {0, 3, 1031}) {
      _GUID expected{};
      ASSERT_EQ(1, CGUIDUtils::createLanguageFieldUID(fieldID, unsigned(language), &expected));
      for (int call = 0; call < 2; ++call) {
        const jobject variant =
            callMethod<jobject>(env, field, "createLanguageFieldGUID1", "(I)Lcom/orvan/velmora/GUID;", language);
        EXPECT_EQ("", takeException(env).className);
        EXPECT_EQ(guidText(expected), javaGUIDText(env, variant)) << language << " call " << call;
      }
    }
  });
}

// A Java string of `units`.
jstring javaText(JNIEnv* env, const std::vector<jchar>& units) {
  return env->NewString(units.data(), jsize(units.size()));
}

std::vector<jchar> unitsOf(JNIEnv* env, jobject text) {
  if (!text) return {};
  const auto string = static_cast<jstring>(text);
  std::vector<jchar> units(size_t(env->GetStringLength(string)));
  env->GetStringRegion(string, 0, jsize(units.size()), units.data());
  return units;
}

// Protected by anyone, read back by the allowed class, for every variant;
// 510 code units are the most that comes back.
TEST_F(UtilityNatives, ProtectedTextsComeBackUpToTheirRoom) {
  const std::vector<jchar> nonBMP = {'a', 0xD83D, 0xDE00, 0x00E9, 'z'};
  const std::vector<jchar> longest(510, jchar(0x263A));
  const std::vector<jchar> tooLong(511, jchar('x'));
  inJavaProcess([&](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    setProduct("BridgeEncryption");
    ASSERT_EQ(1, CPrefs().setPrefString(kjcDecryptCallersKey, CXString("com.orvan.velmora.fixtures.AllowedCaller"), 1));
    const auto scramble = [&](jint variant, jstring text) {
      return static_cast<jbyteArray>(
          callStatic<jobject>(env, kEncryptionClass, "encrypt1", "(ILjava/lang/String;)[B", variant, text));
    };
    const auto readBack = [&](jint variant, jbyteArray bytes) {
      return callStatic<jobject>(env, "com/orvan/velmora/fixtures/AllowedCaller", "decryptDirectly",
                                 "(I[B)Ljava/lang/String;", variant, bytes);
    };
    for (const jint variant : {0, 1, -1, 0x4F72766E, 0x7FFFFFFF}) {
      for (const std::vector<jchar>* text : {&nonBMP, &longest, static_cast<const std::vector<jchar>*>(nullptr)}) {
        const std::vector<jchar> units = text ? *text : std::vector<jchar>();
        const jbyteArray bytes = scramble(variant, javaText(env, units));
        ASSERT_NE(nullptr, bytes) << variant;
        EXPECT_EQ("", takeException(env).className);
        const jobject back = readBack(variant, bytes);
        EXPECT_EQ("", takeException(env).className) << variant << " " << units.size();
        EXPECT_EQ(units, unitsOf(env, back)) << variant << " " << units.size();
      }
    }
    const jbyteArray bytes = scramble(3, javaText(env, tooLong));
    ASSERT_NE(nullptr, bytes);
    EXPECT_EQ(nullptr, readBack(3, bytes));
    const tThrown thrown = takeException(env);
    EXPECT_NE("", thrown.className);
    EXPECT_EQ(1003, thrown.number);
  });
}

TEST_F(UtilityNatives, ThePlatformsFixedAnswers) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    for (const char* method : {"getFontFamilyNames1", "getPrinterProfileNames1"}) {
      const jobject names = callStatic<jobject>(env, kPlatformClass, method, "()[Ljava/lang/String;");
      ASSERT_NE(nullptr, names) << method;
      EXPECT_EQ(0, env->GetArrayLength(static_cast<jobjectArray>(names))) << method;
    }
    EXPECT_EQ("Helvetica", javaString(env, callStatic<jobject>(env, kPlatformClass, "getDefaultSystemFontName1",
                                                               "()Ljava/lang/String;")));
    EXPECT_EQ(9, callStatic<jint>(env, kPlatformClass, "getDefaultSystemFontSize1", "()I"));
    EXPECT_EQ(72, callStatic<jint>(env, kPlatformClass, "getVerticalScreenResolution1", "()I"));
    EXPECT_FALSE(callStatic<jboolean>(env, kPlatformClass, "supportsColorMatching1", "()Z"));
    EXPECT_TRUE(callStatic<jboolean>(env, kPlatformClass, "isQuickTimeAvailable1", "()Z"));
    // On a thread other than the main thread the movie layer is entered for
    // real; the native leaves it again.
    const u32 inside = CPlatformMovie::threadsInside();
    EXPECT_TRUE(callStatic<jboolean>(env, "com/orvan/velmora/fixtures/OwnThread", "isQuickTimeAvailable", "()Z"));
    EXPECT_EQ(inside, CPlatformMovie::threadsInside());
    const jstring text = env->NewStringUTF("/srv/assets");
    EXPECT_EQ(nullptr, callStatic<jobject>(env, kPlatformClass, "showAudioSettingsDialog1",
                                           "(Lcom/orvan/velmora/utils/JPack;)Lcom/orvan/velmora/utils/JPack;",
                                           static_cast<jobject>(nullptr)));
    EXPECT_EQ(nullptr, callStatic<jobject>(env, kPlatformClass, "showRemoteFileDialog1",
                                           "(Ljava/lang/String;ILjava/lang/String;Ljava/lang/String;Ljava/lang/"
                                           "String;Ljava/lang/String;)Ljava/lang/String;",
                                           text, jint(0), text, text, text, text));
    EXPECT_EQ(nullptr, callStatic<jobject>(env, kPlatformClass, "getPOSIXPath1",
                                           "(Ljava/lang/String;)Ljava/lang/String;", text));
    EXPECT_EQ("", takeException(env).className);

    CInterfacePtr<CLocaleDescriptor> descriptor;
    ASSERT_EQ(1, CLocaleDescriptor::newObject(&descriptor));
    CXString locale;
    ASSERT_EQ(1, descriptor->getLocale(&locale));
    EXPECT_EQ(textOf(locale),
              javaString(env, callStatic<jobject>(env, kPlatformClass, "getFormatLocale1", "()Ljava/lang/String;")));
    EXPECT_EQ("", takeException(env).className);
  });
}

// A multi-catalog collection of the records of two catalog files, in Java
// as the bridge wraps it.
struct tTwoCatalogs {
  CInterfacePtr<CMultiRecordItemCollection> multi;
  jobject java = nullptr;
};

tTwoCatalogs twoCatalogs(JNIEnv* env, const std::string& folder) {
  tTwoCatalogs made;
  CLocalCatalogs* const local = CLocalCatalogs::getInstance();
  EXPECT_EQ(1, local->createMultiRecordItemCollection(&made.multi)) << takeError();
  for (const char* name : {"/First.vkf", "/Second.vkf"}) {
    CInterfacePtr<CCatalog> catalog;
    EXPECT_EQ(1, local->create(CXString((folder + name).c_str()), &catalog)) << takeError();
    CInterfacePtr<CItemCollection> records;
    EXPECT_EQ(1, catalog->newItemCollection(CXString("AssetRecords"), 0, &records)) << takeError();
    EXPECT_EQ(1, made.multi->addItemCollection(records)) << takeError();
  }
  using tWrap = int (*)(JNIEnv*, CMultiItemCollection*, jobject*);
  const auto wrap = reinterpret_cast<tWrap>(jniFindVelmoraJCFunction("createJava_MultiItemCollection"));
  EXPECT_NE(nullptr, wrap);
  if (wrap) {
    EXPECT_EQ(1, wrap(env, made.multi, &made.java));
  }
  return made;
}

TEST_F(UtilityNatives, QuickSearchesConvertAsTheClassLibraryConvertsThem) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    const tTwoCatalogs catalogs = twoCatalogs(env, root.path());
    ASSERT_NE(nullptr, catalogs.java);
    CXString nameField;
    ASSERT_EQ(1, guidToString(g_fidRecordName, &nameField, 0));
    CStdSet<CXString> fields;
    fields.add(nameField);
    for (const char* words : {"beach", "red car", "\"sunset over\" sea"}) {
      CXString expected;
      ASSERT_EQ(1, quConvertQuickSearch(CXString(words), catalogs.multi, &expected)) << takeError();
      const jobject query =
          callStatic<jobject>(env, kPlatformClass, "convertQuickSearchToComplexQuery1",
                              "(Ljava/lang/String;Lcom/orvan/velmora/MultiItemCollection;)Ljava/lang/String;",
                              env->NewStringUTF(words), catalogs.java);
      EXPECT_EQ("", takeException(env).className) << words;
      EXPECT_EQ(textOf(expected), javaString(env, query)) << words;

      CXString expectedForFields;
      ASSERT_EQ(1, quConvertQuickSearchForFieldList(CXString(words), &fields, catalogs.multi, 0, &expectedForFields))
          << takeError();
      jobjectArray names = nullptr;
      ASSERT_EQ(1, newJavaStringArray(env, 1, &names));
      jstring name = nullptr;
      ASSERT_EQ(1, to_jstring(env, nameField, &name));
      env->SetObjectArrayElement(names, 0, name);
      const jobject forFields = callStatic<jobject>(
          env, kPlatformClass, "convertQuickSearchToComplexQuery2",
          "(Ljava/lang/String;[Ljava/lang/String;Lcom/orvan/velmora/MultiItemCollection;)Ljava/lang/String;",
          env->NewStringUTF(words), names, catalogs.java);
      EXPECT_EQ("", takeException(env).className) << words;
      EXPECT_EQ(textOf(expectedForFields), javaString(env, forFields)) << words;
    }
    EXPECT_EQ(nullptr,
              callStatic<jobject>(env, kPlatformClass, "convertQuickSearchToComplexQuery1",
                                  "(Ljava/lang/String;Lcom/orvan/velmora/MultiItemCollection;)Ljava/lang/String;",
                                  env->NewStringUTF("beach"), static_cast<jobject>(nullptr)));
    EXPECT_EQ(kGeneral, takeException(env).className) << "no collection";
  });
}

TEST_F(UtilityNatives, TheInstalledLanguagesAndTheirDescriptors) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    const std::set<unsigned> expected = installedLanguages();
    ASSERT_GT(expected.size(), 1u);
    const auto ids =
        static_cast<jintArray>(callStatic<jobject>(env, kLanguageClass, "getAvailableLanguageIDs1", "()[I"));
    ASSERT_NE(nullptr, ids);
    std::vector<jint> values(size_t(env->GetArrayLength(ids)));
    env->GetIntArrayRegion(ids, 0, jsize(values.size()), values.data());
    EXPECT_EQ(expected, std::set<unsigned>(values.begin(), values.end()));

    for (const unsigned language : expected) {
      CInterfacePtr<CLocaleDescriptor> descriptor;
      ASSERT_EQ(1, CLocaleDescriptor::newObject(language, &descriptor));
      CXString locale;
      CXString name;
      int fullySupported = 0;
      ASSERT_EQ(1, descriptor->getLocale(&locale));
      ASSERT_EQ(1, descriptor->getDisplayName(&name));
      ASSERT_EQ(1, CLocaleDescriptor::isFullySupported(language, &fullySupported));
      const jobject java =
          callStatic<jobject>(env, kLanguageClass, "getLocaleDescriptorLanguageID1",
                              "(I)Lcom/orvan/velmora/utils/LanguageManager$LanguageDescriptor;", jint(language));
      ASSERT_NE(nullptr, java) << language;
      const jclass type = env->GetObjectClass(java);
      EXPECT_EQ(jint(language), env->GetIntField(java, env->GetFieldID(type, "languageID", "I")));
      EXPECT_EQ(textOf(locale),
                javaString(env, env->GetObjectField(java, env->GetFieldID(type, "locale", "Ljava/lang/String;"))));
      EXPECT_EQ(textOf(name),
                javaString(env, env->GetObjectField(java, env->GetFieldID(type, "displayName", "Ljava/lang/String;"))));
      EXPECT_EQ(bool(fullySupported), bool(env->GetBooleanField(java, env->GetFieldID(type, "fullySupported", "Z"))));
    }
    EXPECT_EQ("", takeException(env).className);
  });
}

// The names of a locale's language and country, in each installed language.
TEST_F(UtilityNatives, ALocaleNamesItsLanguageAndOnlyACountryItHas) {
  struct tCase {
    const char* locale;
    size_t names;
  };
  const tCase cases[] = {{"de_CH", 2}, {"de", 1}, {"fr_CA", 2}};
  inJavaProcess([&](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    for (const unsigned language : installedLanguages()) {
      CInterfacePtr<CLocaleDescriptor> inLanguage;
      ASSERT_EQ(1, CLocaleDescriptor::newObject(language, &inLanguage));
      for (const tCase& c : cases) {
        CInterfacePtr<CLocaleDescriptor> described;
        ASSERT_EQ(1, CLocaleDescriptor::newObject(CXString(c.locale), &described));
        CXString languageName;
        CXString countryName;
        ASSERT_EQ(1, described->getDisplayLanguage(inLanguage, &languageName));
        ASSERT_EQ(1, described->getDisplayCountry(inLanguage, &countryName));
        std::vector<std::string> expected = {textOf(languageName)};
        if (c.names == 2) expected.push_back(textOf(countryName));
        const auto names = static_cast<jobjectArray>(callStatic<jobject>(
            env, kLanguageClass, "getLocaleDisplayLanguageCountry1", "(ILjava/lang/String;)[Ljava/lang/String;",
            jint(language), env->NewStringUTF(c.locale)));
        EXPECT_EQ("", takeException(env).className);
        ASSERT_NE(nullptr, names);
        std::vector<std::string> got;
        for (jsize i = 0; i < env->GetArrayLength(names); ++i)
          got.push_back(javaString(env, env->GetObjectArrayElement(names, i)));
        EXPECT_EQ(expected, got) << c.locale << " in " << language;
        EXPECT_FALSE(expected.front().empty());
      }
    }
  });
}

}  // namespace
