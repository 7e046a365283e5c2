// The native-call bracket and Java exceptions. The choice of exception
// class is a table, checked in the test program's own process; what is
// thrown into Java is checked against a real virtual machine and the
// fixture exception classes, each case in a child process of its own
// (JavaTestSupport.h).

#include <gtest/gtest.h>

#include <string>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "IOrvanErrorInfo.h"
#include "JavaTestSupport.h"
#include "TestErrors.h"
#include "configuration/ResourceFiles.h"
#include "configuration/jniExceptionTable.h"
#include "jniConversions.h"
#include "jniJavaHost.h"
#include "jniNativeCall.h"
#include "uerErrors.h"

namespace {

#define EXCEPTIONS "com/orvan/velmora/exceptions/"

const char* classFor(int number, const char* module, const char* file) {
  const int row = jniFindExceptionRow(number, CXString(module), CXString(file));
  return row < 0 ? kjniGeneralExceptionClass : jniExceptionClassName(row);
}

TEST(JNIExceptionTable, PicksTheFirstRowByNumberModuleAndSourceUnit) {
  struct tCase {
    int number;
    const char* module;
    const char* file;
    const char* className;
  };
  const tCase cases[] = {
      {28, "VelmoraClasses", "/src/CItem.cpp", EXCEPTIONS "InvalidArgumentException"},
      {28, "OrvanLib", "/src/CItem.cpp", kjniGeneralExceptionClass},
      {28, "OrvanLib", "/configuration/jniConvertValues.cpp", EXCEPTIONS "InvalidArgumentException"},
      {28, "velmoraclasses", "/src/CItem.cpp", kjniGeneralExceptionClass},  // modules compare exactly
      {28, "VelmoraJC", "/src/services/DataStreamNatives.h", EXCEPTIONS "InvalidArgumentException"},
      {28, "VelmoraJC", "/src/services/Pack.cpp", kjniGeneralExceptionClass},
      {28, "VelmoraJC", "/src/items/AssetCollection.cpp", EXCEPTIONS "InvalidArgumentException"},
      {28, "VelmoraJC", "/src/items/Asset.cpp", kjniGeneralExceptionClass},
      {28, "VelmoraJC", "/src/items/FieldValueNatives.h", EXCEPTIONS "InvalidArgumentException"},
      {28, "VelmoraJC", "/src/items/LabelFieldValue.cpp", kjniGeneralExceptionClass},
      {33087, "VelmoraClasses", "x.cpp", EXCEPTIONS "InvalidArgumentException"},
      {22, "VelmoraClasses", "x.cpp", EXCEPTIONS "PermissionDeniedException"},
      {52019, "VelmoraClasses", "x.cpp", EXCEPTIONS "PermissionDeniedException"},
      // Any number from the query parser's unit, in any case, with or
      // without a folder or extension; rows 1 to 4 come first.
      {77, "VelmoraClasses", "/src/classes/CQUERYUTILS.cpp", EXCEPTIONS "QueryParserException"},
      {0, "VelmoraClasses", "QueryUtils", EXCEPTIONS "QueryParserException"},
      {22, "VelmoraClasses", "/src/QueryUtils.cpp", EXCEPTIONS "PermissionDeniedException"},
      {77, "VelmoraClasses", "/src/QueryUtils.cpp.bak", kjniGeneralExceptionClass},
      {77, "VelmoraClasses", "/src/QueryUtilsExtra.cpp", kjniGeneralExceptionClass},
      {77, "OrvanLib", "/src/QueryUtils.cpp", kjniGeneralExceptionClass},
      {146, "VelmoraClasses", "", EXCEPTIONS "FieldNotFoundException"},
      {8008, "OrvanLib", "", EXCEPTIONS "ItemNotFoundException"},
      {8008, "VelmoraClasses", "/src/items/CItemCollection.cpp", EXCEPTIONS "ItemNotFoundException"},
      {8008, "VlDBEngine", "", EXCEPTIONS "ItemNotFoundException"},
      {8009, "VlDBEngine", "", kjniGeneralExceptionClass},
      {1010, "VelmoraJC", "/src/items/FieldReadFailure.cpp", EXCEPTIONS "NoValueException"},
      {1011, "VelmoraJC", "/src/items/FieldReadFailure.cpp", EXCEPTIONS "InvalidArgumentException"},
      {1014, "VelmoraJC", "/src/services/ServerLoss.cpp", EXCEPTIONS "ConnectionLostException"},
      {1014, "VelmoraClasses", "", kjniGeneralExceptionClass},
      {2008, "OrvanLib", "/src/CAssetReference.cpp", EXCEPTIONS "UnresolvableAssetReferenceException"},
      {2008, "OrvanLib", "/src/ofiFile.cpp", kjniGeneralExceptionClass},
      {2008, "OrvanLib", "/src.AssetReference/ofiFile", kjniGeneralExceptionClass},
      {93, "VelmoraClasses", "", EXCEPTIONS "UnresolvableAssetReferenceException"},
      {90, "VelmoraClasses", "", EXCEPTIONS "UnresolvableAssetReferenceException"},
      {5, "MacFileStore", "", EXCEPTIONS "UnresolvableAssetReferenceException"},
      {5, "WindowsFileStore", "", EXCEPTIONS "UnresolvableAssetReferenceException"},
      {5, "VaultStore", "", EXCEPTIONS "UnresolvableAssetReferenceException"},
      {5, "PosixFileStore", "", kjniGeneralExceptionClass},
      {3002, "OrvanLib", "", EXCEPTIONS "LoginFailedException"},
      {86, "OrvanComponents", "", EXCEPTIONS "LoginFailedException"},
      {104, "VelmoraComponents", "", EXCEPTIONS "LoginFailedException"},
      {505, "VelmoraComponents", "", EXCEPTIONS "PasswordExpiredException"},
      {505, "OrvanLib", "", kjniGeneralExceptionClass},
      {6, "VelmoraComponents", "", EXCEPTIONS "InvalidArgumentException"},
      {35, "OrvanComponents", "", EXCEPTIONS "ServerNotFoundException"},
      {-1, "OrvanComponents", "", kjniGeneralExceptionClass},  // -1 is no wildcard in an error
  };
  for (const tCase& c : cases)
    EXPECT_STREQ(c.className, classFor(c.number, c.module, c.file)) << c.number << " " << c.module << " " << c.file;
}

// What a thrown fixture exception carries.
struct tThrown {
  std::string className;
  std::u16string displayText, file, module, message, param;
  int number = -1, nativeNumber = -1, line = -1;
};

std::u16string stringField(JNIEnv* env, jobject object, jclass type, const char* name) {
  return javaText(env,
                  static_cast<jstring>(env->GetObjectField(object, env->GetFieldID(type, name, "Ljava/lang/String;"))));
}

int intField(JNIEnv* env, jobject object, jclass type, const char* name) {
  return env->GetIntField(object, env->GetFieldID(type, name, "I"));
}

// Takes the pending Java exception; className "<none>" when there is none.
tThrown takeThrown(JNIEnv* env) {
  tThrown thrown;
  const jthrowable exception = env->ExceptionOccurred();
  if (!exception) {
    thrown.className = "<none>";
    return thrown;
  }
  env->ExceptionClear();
  thrown.className = javaClassName(env, exception);
  const jclass general = env->FindClass(kjniGeneralExceptionClass);
  if (!env->IsInstanceOf(exception, general)) return thrown;
  thrown.displayText = stringField(env, exception, general, "displayText");
  thrown.file = stringField(env, exception, general, "file");
  thrown.module = stringField(env, exception, general, "module");
  thrown.message = stringField(env, exception, general, "errorMessage");
  thrown.param = stringField(env, exception, general, "messageParam");
  thrown.number = intField(env, exception, general, "number");
  thrown.nativeNumber = intField(env, exception, general, "nativeNumber");
  thrown.line = intField(env, exception, general, "line");
  return thrown;
}

// The display text the framework's error objects compose for an error of
// `number` of the base library, with the message of that number.
std::u16string displayTextOf(unsigned number) {
  CInterfacePtr<IOrvanErrorInfo> error;
  EXPECT_EQ(kcomSuccess, comGetFramework()->CreateErrorInfo(&error));
  error->setNumber(number);
  CXString text;
  text.loadRsrc(getBaseLibraryRsrcFile(), number, 0);
  error->setMessage(text);
  error->getErrorMessageString(&text, nullptr);
  u32 length = 0;
  const unsigned short* units = text.getUCharPtrReadOnly(&length);
  return std::u16string(reinterpret_cast<const char16_t*>(units), length);
}

int raise(unsigned number, const char* module, const char* file, unsigned line, const char* param = nullptr) {
  CXString text(param);
  return uerNoModuleErr_func(number, nullptr, 17, 1, param ? &text : nullptr, const_cast<char*>(module), file, line);
}

unsigned collectedCount() {
  CInterfacePtr<IOrvanErrorList> list;
  unsigned count = 0;
  if (uerGetCollectedErrors(&list) && list) list->countErrors(&count);
  return count;
}

using JNINativeCall = JavaHostTest;

TEST_F(JNINativeCall, ASucceedingNativeThrowsNothingAndGetsItsShowValueBack) {
  writeConfig();
  inOwnProcess([] {
    JNIEnv* env = attachedEnv();
    ASSERT_NE(nullptr, env);
    for (int show : {kuerShowAtOnce, kuerShowNever}) {
      uerSetShow(show);
      EXPECT_EQ(uerGetMode(), beginNativeCall());
      EXPECT_EQ(kuerShowNever, uerGetShow());
      EXPECT_EQ(1, uerIsCollectingErrors());
      raise(28, "VelmoraClasses", "a.cpp", 1);
      uerCollectLastError(nullptr);
      EXPECT_EQ(1, endNativeCall(1, env));
      EXPECT_EQ("<none>", takeThrown(env).className);
      EXPECT_EQ(show, uerGetShow());
      EXPECT_EQ(0, uerIsCollectingErrors());
    }

    // Brackets nest: the outermost one restores what the thread had.
    uerSetShow(kuerShowAtOnce);
    beginNativeCall();
    beginNativeCall();
    EXPECT_EQ(1, endNativeCall(1, env));
    EXPECT_EQ(kuerShowNever, uerGetShow());
    EXPECT_EQ(1, endNativeCall(1, env));
    EXPECT_EQ(kuerShowAtOnce, uerGetShow());
  });
}

TEST_F(JNINativeCall, AFailureWithoutAnErrorThrowsTheGeneralClass) {
  writeConfig();
  inOwnProcess([] {
    JNIEnv* env = attachedEnv();
    ASSERT_NE(nullptr, env);
    beginNativeCall();
    EXPECT_EQ(1, endNativeCall(0, env));
    const tThrown thrown = takeThrown(env);
    EXPECT_EQ("com.orvan.velmora.VelmoraException", thrown.className);
    EXPECT_EQ(displayTextOf(kjniMsgNativeCallFailed), thrown.displayText);
    EXPECT_EQ(0, thrown.number);
    EXPECT_EQ(0, thrown.nativeNumber);
    EXPECT_EQ(0, thrown.line);
    EXPECT_EQ(u"", thrown.file);
    EXPECT_EQ(u"", thrown.module);
    EXPECT_EQ(u"", thrown.message);
    EXPECT_EQ(u"", thrown.param);
    EXPECT_EQ(0u, takeError());  // the text's error was taken too
    EXPECT_EQ(kuerShowAtOnce, uerGetShow());
  });
}

TEST_F(JNINativeCall, AFailureThrowsTheThreadsErrorAndLeavesNothingBehind) {
  writeConfig();
  inOwnProcess([] {
    JNIEnv* env = attachedEnv();
    ASSERT_NE(nullptr, env);
    struct tCase {
      unsigned number;
      const char* module;
      const char* file;
      const char* className;
    };
    const tCase cases[] = {
        {28, "VelmoraClasses", "/src/CItem.cpp", "com.orvan.velmora.exceptions.InvalidArgumentException"},
        {28, "OrvanComponents", "/src/CItem.cpp", "com.orvan.velmora.VelmoraException"},
        {9, "VelmoraClasses", "/src/queryutils.cpp", "com.orvan.velmora.exceptions.QueryParserException"},
        {2008, "OrvanLib", "/src/AssetReference.cpp",
         "com.orvan.velmora.exceptions.UnresolvableAssetReferenceException"},
        {2008, "OrvanLib", "/src/ofiFile.cpp", "com.orvan.velmora.VelmoraException"},
        {505, "VelmoraComponents", "b.cpp", "com.orvan.velmora.exceptions.PasswordExpiredException"},
    };
    for (const tCase& c : cases) {
      // Inside an outer collection, so that its list can be looked at
      // after the bracket.
      uerBeginCollectingErrors();
      beginNativeCall();
      raise(c.number, c.module, c.file, 42, "the\rparam");
      EXPECT_EQ(1, endNativeCall(0, env));
      const tThrown thrown = takeThrown(env);
      EXPECT_EQ(c.className, thrown.className) << c.number << " " << c.module;
      EXPECT_EQ(int(c.number), thrown.number);
      EXPECT_EQ(17, thrown.nativeNumber);
      EXPECT_EQ(42, thrown.line);
      EXPECT_EQ(CXString(c.file).length(), thrown.file.size());
      EXPECT_EQ(CXString(c.module).length(), thrown.module.size());
      EXPECT_EQ(u"the\nparam", thrown.param);
      EXPECT_NE(std::u16string::npos, thrown.displayText.find(u"the\nparam"));
      EXPECT_EQ(0u, takeError());
      EXPECT_EQ(0u, collectedCount());
      uerEndCollectingErrors();
    }

    // A collected error is thrown, and the list is emptied.
    uerBeginCollectingErrors();
    beginNativeCall();
    raise(146, "VelmoraClasses", "c.cpp", 3);
    uerCollectLastError(nullptr);
    raise(35, "OrvanComponents", "d.cpp", 4);
    uerCollectLastError(nullptr);
    EXPECT_EQ(2u, collectedCount());
    EXPECT_EQ(1, endNativeCall(0, env));
    EXPECT_EQ("com.orvan.velmora.exceptions.FieldNotFoundException", takeThrown(env).className);
    EXPECT_EQ(0u, takeError());
    EXPECT_EQ(0u, collectedCount());
    uerEndCollectingErrors();

    // A pending Java exception gives way to the thread's error.
    beginNativeCall();
    env->ThrowNew(env->FindClass("java/lang/IllegalStateException"), "left over");
    raise(8008, "OrvanLib", "e.cpp", 5);
    EXPECT_EQ(1, endNativeCall(0, env));
    EXPECT_EQ("com.orvan.velmora.exceptions.ItemNotFoundException", takeThrown(env).className);
  });
}

TEST_F(JNINativeCall, EveryClassOfTheTableLoadsWithItsConstructor) {
  writeConfig();
  inOwnProcess([] {
    JNIEnv* env = attachedEnv();
    ASSERT_NE(nullptr, env);
    for (int row = -1; row < kjniExceptionRowCount; ++row) {
      jclass type = nullptr;
      jmethodID constructor = nullptr;
      EXPECT_EQ(1, jniGetExceptionClass(env, row, &type, &constructor)) << row;
      EXPECT_NE(nullptr, constructor) << row;
      EXPECT_FALSE(env->ExceptionCheck()) << row;
    }
  });
}

TEST_F(JNINativeCall, AJavaExceptionBecomesError51003WithItsText) {
  writeConfig();
  inOwnProcess([] {
    JNIEnv* env = attachedEnv();
    ASSERT_NE(nullptr, env);
    EXPECT_EQ(1, jniConvertJavaExceptionToVelmoraError(env));
    EXPECT_EQ(0u, takeError());

    env->ThrowNew(env->FindClass("java/lang/IllegalStateException"), "caf\xC3\xA9 closed");
    EXPECT_EQ(0, jniConvertJavaExceptionToVelmoraError(env));
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ("caf\xC3\xA9 closed", pendingErrorParam());
    EXPECT_EQ(unsigned(kjniErrJavaCall), takeError());

    // A null message: the text of toString.
    env->ThrowNew(env->FindClass("java/lang/UnsupportedOperationException"), nullptr);
    EXPECT_EQ(0, jniConvertJavaExceptionToVelmoraError(env));
    EXPECT_EQ("java.lang.UnsupportedOperationException", pendingErrorParam());
    EXPECT_EQ(unsigned(kjniErrJavaCall), takeError());

    // An error the thread holds stays.
    raise(1003, "OrvanLib", "f.cpp", 6);
    env->ThrowNew(env->FindClass("java/lang/IllegalStateException"), "later");
    EXPECT_EQ(0, jniConvertJavaExceptionToVelmoraError(env));
    EXPECT_EQ(1003u, takeError());
  });
}

}  // namespace
