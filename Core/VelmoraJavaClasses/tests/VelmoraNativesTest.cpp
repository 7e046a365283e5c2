// The natives of Velmora and Configuration, called from Java after a start
// in the case's application folder.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "BridgeTestSupport.h"
#include "CPrefs.h"
#include "CVelmora.h"
#include "CXString.h"
#include "QueryUtils.h"
#include "jniJavaHost.h"
#include "uiuLanguage.h"

namespace {

constexpr char kInvalidArgument[] = "com.orvan.velmora.exceptions.InvalidArgumentException";

using VelmoraNatives = JavaBridgeTest;

TEST_F(VelmoraNatives, TheLanguageIsTheModulesDefault) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    EXPECT_EQ(jint(uiuGetModuleDefaultLanguage()), callStatic<jint>(env, kVelmoraClass, "getLanguageID", "()I"));
    EXPECT_EQ("", takeException(env).className);
  });
}

TEST_F(VelmoraNatives, TokensAreTheClassLibrarysTextsAndOthersThrow) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    for (int token = 0; token < 20; ++token) {
      CXString expected;
      ASSERT_EQ(1, CVelmora::findToken(token, &expected));
      const jobject text = callStatic<jobject>(env, kVelmoraClass, "findToken", "(I)Ljava/lang/String;", jint(token));
      EXPECT_EQ("", takeException(env).className) << token;
      EXPECT_EQ(expected.getUTF8String(), javaString(env, text)) << token;
      EXPECT_FALSE(expected.getUTF8String().empty()) << token;
    }
    for (int token : {20, -1}) {
      const jobject text = callStatic<jobject>(env, kVelmoraClass, "findToken", "(I)Ljava/lang/String;", jint(token));
      const tThrown thrown = takeException(env);
      EXPECT_EQ(kGeneral, thrown.className) << token;
      EXPECT_EQ(0, thrown.number) << token;
      EXPECT_EQ(nullptr, text);
    }
  });
}

TEST_F(VelmoraNatives, ATokenWordGivesItsCodeAndAnyOtherTextMinusOne) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    CXString andWord;
    ASSERT_EQ(1, CVelmora::findToken(17, &andWord));
    unsigned code = 0;
    ASSERT_EQ(1, quGetTokenNumCodeFromString(andWord, &code));
    struct tCase {
      std::string text;
      jint code;
    };
    const tCase cases[] = {{andWord.getUTF8String(), jint(code)}, {"nonsense", -1}, {"", -1}};
    for (const tCase& c : cases) {
      const jstring text = env->NewStringUTF(c.text.c_str());
      EXPECT_EQ(c.code, callStatic<jint>(env, kVelmoraClass, "getTokenID1", "(Ljava/lang/String;)I", text)) << c.text;
      EXPECT_EQ("", takeException(env).className) << c.text;
    }
  });
}

TEST_F(VelmoraNatives, TheWorkerPoolsBoundsAreChecked) {
  struct tCase {
    const char* method;
    jint value;
    const char* thrown;  // "" for none
  };
  const tCase cases[] = {
      {"setMaxTools", 0, ""},
      {"setMaxTools", 1000, ""},
      {"setMaxTools", 1001, kInvalidArgument},
      {"setMaxTools", -1, kInvalidArgument},
      {"setToolTimeout", 999, kInvalidArgument},
      {"setToolTimeout", 1000, ""},
      {"setToolTimeout", 86400000, ""},
      {"setToolTimeout", 86400001, kInvalidArgument},
  };
  inJavaProcess([&](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    for (const tCase& c : cases) {
      callStaticVoid(env, kVelmoraClass, c.method, "(I)V", c.value);
      const tThrown thrown = takeException(env);
      EXPECT_EQ(c.thrown, thrown.className) << c.method << " " << c.value;
      if (*c.thrown) {
        EXPECT_EQ(28, thrown.number) << c.method << " " << c.value;
        EXPECT_EQ("VelmoraClasses", thrown.module) << c.method << " " << c.value;
      }
    }
  });
}

TEST_F(VelmoraNatives, SettingsComeFromTheRegistryWithTheKnownDefaults) {
  enum tStored { kNothing, kText, kInteger };
  struct tCase {
    const char* name;
    tStored stored;
    const char* key;   // where the value is stored
    const char* text;  // the stored text, or the expected text ("<null>": null)
    int integer;       // the stored integer, or the expected integer
    bool boolean;
  };
  const tCase cases[] = {
      // A known setting, stored under its key.
      {"ChangeToDirectory", kText, "{FC769209-43FB-459e-B315-7E7B0C27CBF7}", "/srv/assets", 0, false},
      {"Threads", kInteger, "{6CF23021-1C90-4a04-835E-1F91126FFD9D}", "<null>", 9, true},
      // Known and not stored: the table's defaults.
      {"Administrator", kNothing, nullptr, "velmora", 0, false},
      {"MaxVelmoraTools", kNothing, nullptr, "<null>", 50, true},
      // Unknown and not stored: no value at all.
      {"no.such.setting", kNothing, nullptr, "<null>", -1, false},
      // Unknown, stored under its own name.
      {"com.example.own", kInteger, "com.example.own", "<null>", 7, true},
      {"com.example.text", kText, "com.example.text", "own text", -1, false},
  };
  inJavaProcess([&](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    setProduct("BridgeSettings");
    CPrefs prefs;
    for (const tCase& c : cases) {
      if (c.stored == kText) {
        ASSERT_EQ(1, prefs.setPrefString(c.key, CXString(c.text))) << c.name;
      } else if (c.stored == kInteger) {
        ASSERT_EQ(1, prefs.setPrefInteger(c.key, u32(c.integer))) << c.name;
      }
    }
    for (const tCase& c : cases) {
      const jstring name = env->NewStringUTF(c.name);
      const jobject text = callStatic<jobject>(env, kConfigurationClass, "getStringValue1",
                                               "(Ljava/lang/String;)Ljava/lang/String;", name);
      EXPECT_EQ("", takeException(env).className) << c.name;
      EXPECT_EQ(c.text, javaString(env, text)) << c.name;
      EXPECT_EQ(c.integer,
                callStatic<jint>(env, kConfigurationClass, "getIntegerValue1", "(Ljava/lang/String;)I", name))
          << c.name;
      EXPECT_EQ(c.boolean,
                bool(callStatic<jboolean>(env, kConfigurationClass, "getBooleanValue1", "(Ljava/lang/String;)Z", name)))
          << c.name;
      EXPECT_EQ("", takeException(env).className) << c.name;
    }
  });
}

// The schedule of Java garbage collections is the base library's: with no
// interval a requested collection never falls due; with one second it does
// once the second has passed; a threshold requests one by itself.
TEST_F(VelmoraNatives, GarbageCollectionSettingsReachTheHostsSchedule) {
  constexpr char kProbe[] = "com/orvan/velmora/fixtures/GCProbe";
  inJavaProcess([&](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    const auto collectedWithin = [&](double seconds) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
      do {
        jniRunGC(0);
        if (callStatic<jboolean>(env, kProbe, "collected", "()Z")) return true;
      } while (std::chrono::steady_clock::now() < deadline);
      return false;
    };
    callStaticVoid(env, kVelmoraClass, "setAutomaticGarbageCollection", "(I)V", jint(0));
    callStaticVoid(env, kVelmoraClass, "setAutomaticGarbageCollectionInterval1", "(I)V", jint(0));
    callStaticVoid(env, kVelmoraClass, "requestGarbageCollection1", "()V");
    callStaticVoid(env, kProbe, "arm", "()V");
    EXPECT_FALSE(collectedWithin(0)) << "never by time";

    callStaticVoid(env, kVelmoraClass, "setAutomaticGarbageCollectionInterval1", "(I)V", jint(1));
    EXPECT_TRUE(collectedWithin(30)) << "requested, and the second has passed";

    callStaticVoid(env, kVelmoraClass, "setAutomaticGarbageCollection", "(I)V", jint(1));
    callStaticVoid(env, kProbe, "arm", "()V");
    const jclass object = env->FindClass("java/lang/Object");
    const jmethodID constructor = env->GetMethodID(object, "<init>", "()V");
    jobject made = nullptr;
    for (int i = 0; i < 2; ++i) ASSERT_EQ(1, newJavaObject(&made, env, object, constructor));
    EXPECT_TRUE(collectedWithin(30)) << "more objects than the threshold";
    EXPECT_EQ("", takeException(env).className);
  });
}

}  // namespace
