// The class library's item validation answered by the item's Java object:
// CItem::validate finds the bridge's JItem_validate by name, which calls
// the Item's validate, which asks the validator the API was given: the
// fixture fixtures/Validation, answering what the case put into its
// answer (or thrown); the bridge reads one message per field from the
// answer.

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "BridgeTestSupport.h"
#include "CGUIDUtils.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CStdMap.h"
#include "CStdSet.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "ItemTestSupport.h"
#include "TestErrors.h"

namespace {

constexpr char kValidation[] = "com/orvan/velmora/fixtures/Validation";
constexpr char kNotesGUID[] = "{8A5DB1B6-0A47-4C4B-93A5-4F1D2A3B4C5D}";
constexpr char kOtherGUID[] = "{0A5DB1B6-0A47-4C4B-93A5-4F1D2A3B4C5D}";

_GUID guidOf(const char* text) {
  _GUID id;
  EXPECT_EQ(1, CGUIDUtils::convertStringToGUID(CXString(text), &id));
  return id;
}

void setStatic(JNIEnv* env, const char* field, const char* signature, jobject value) {
  const jclass type = env->FindClass(kValidation);
  env->SetStaticObjectField(type, env->GetStaticFieldID(type, field, signature), value);
  env->DeleteLocalRef(type);
}

// Validation.answer: the texts (a null pointer is a null element), or a null
// answer without `texts`.
void answerWith(JNIEnv* env, const std::optional<std::vector<const char*>>& texts) {
  jobjectArray answer = nullptr;
  if (texts) {
    answer = env->NewObjectArray(jsize(texts->size()), env->FindClass("java/lang/String"), nullptr);
    for (size_t i = 0; i < texts->size(); ++i)
      if ((*texts)[i]) env->SetObjectArrayElement(answer, jsize(i), env->NewStringUTF((*texts)[i]));
  }
  setStatic(env, "answer", "[Ljava/lang/String;", answer);
}

using tMessages = std::vector<std::pair<const char*, const char*>>;

// Whether the map holds exactly the expected messages.
void expectMessages(const tMessages& expected, const CStdMap<_GUID, CXString>& messages) {
  EXPECT_EQ(expected.size(), messages.size());
  for (const auto& [field, text] : expected) {
    CXString message;
    EXPECT_EQ(1, messages.get(guidOf(field), &message)) << field;
    EXPECT_EQ(text, message.getUTF8String()) << field;
  }
}

using ItemValidation = JavaBridgeTest;

}  // namespace

// Each answer is read into the map; the result says whether the whole
// answer was read.
TEST_F(ItemValidation, AnswersBecomeOneMessagePerField) {
  inJavaProcess([this](JNIEnv* env) {
    tOneRecord record = oneRecord(env, root.path());
    ASSERT_NE(nullptr, record.java);
    const struct {
      const char* name;
      std::optional<std::vector<const char*>> answer;
      int result;
      tMessages messages;
    } cases[] = {
        {"nothing wrong", std::vector<const char*>{}, 1, {}},
        {"a GUID alone", std::vector<const char*>{kNotesGUID}, 1, {{kNotesGUID, ""}}},
        {"a message",
         std::vector<const char*>{"{8A5DB1B6-0A47-4C4B-93A5-4F1D2A3B4C5D}too long"},
         1,
         {{kNotesGUID, "too long"}}},
        {"two for one field, the last sorted kept",
         std::vector<const char*>{"{8A5DB1B6-0A47-4C4B-93A5-4F1D2A3B4C5D}b", "{8A5DB1B6-0A47-4C4B-93A5-4F1D2A3B4C5D}a",
                                  "{0A5DB1B6-0A47-4C4B-93A5-4F1D2A3B4C5D}x"},
         1,
         {{kOtherGUID, "x"}, {kNotesGUID, "b"}}},
        {"shorter than a GUID", std::vector<const char*>{"{8A5DB1B6-0A47-4C4B}"}, 0, {}},
        {"no GUID at the head", std::vector<const char*>{"[8A5DB1B6-0A47-4C4B-93A5-4F1D2A3B4C5D]text"}, 0, {}},
        {"a null element", std::vector<const char*>{kNotesGUID, nullptr}, 0, {}},
        {"a null answer", std::nullopt, 0, {}},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      answerWith(env, c.answer);
      CStdMap<_GUID, CXString> messages;
      ASSERT_EQ(1, messages.put(g_fidNotes, CXString("stale")));
      EXPECT_EQ(c.result, record.item->validate(CStdSet<_GUID>(), &messages));
      EXPECT_EQ(0u, takeError()) << "only a Java exception is recorded";
      if (c.result) expectMessages(c.messages, messages);
      EXPECT_EQ("", takeException(env).className);
    }
  });
}

// The fields reach Java as a GUID array, none as null; the Java item is a
// RecordItem over the native item that owns its own reference.
TEST_F(ItemValidation, TheJavaItemGetsTheFieldsAndOwnsAReference) {
  inJavaProcess([this](JNIEnv* env) {
    tOneRecord record = oneRecord(env, root.path());
    ASSERT_NE(nullptr, record.java);
    answerWith(env, std::vector<const char*>{});
    const jclass type = env->FindClass(kValidation);
    const auto lastFields = [&] {
      return env->GetStaticObjectField(type, env->GetStaticFieldID(type, "lastFields", "[Lcom/orvan/velmora/GUID;"));
    };
    CStdMap<_GUID, CXString> messages;
    ASSERT_EQ(1, record.item->validate(CStdSet<_GUID>(), &messages)) << takeError();
    EXPECT_EQ(nullptr, lastFields());
    CStdSet<_GUID> fields;
    ASSERT_EQ(1, fields.add(g_fidNotes) && fields.add(g_fidRecordName));
    ASSERT_EQ(1, record.item->validate(fields, &messages)) << takeError();
    const jobject given = lastFields();
    ASSERT_NE(nullptr, given);
    EXPECT_EQ(2, env->GetArrayLength(static_cast<jarray>(given)));

    const jobject made =
        env->GetStaticObjectField(type, env->GetStaticFieldID(type, "lastValidated", "Lcom/orvan/velmora/Item;"));
    ASSERT_NE(nullptr, made);
    EXPECT_EQ("com.orvan.velmora.RecordItem", className(env, made));
    int id = 0;
    ASSERT_EQ(1, record.item->getID(nullptr, &id));
    // The case's own references go; the Java item still reaches its item.
    record.item = nullptr;
    record.catalog = tRecords();
    EXPECT_EQ(id, callMethod<jint>(env, made, "getID1", "()I"));
    callMethod<tVoid>(env, made, "finalizeNative1", "()V");
    EXPECT_EQ("", takeException(env).className);
    EXPECT_EQ(0, longField(env, made, "m_native"));
  });
}

// A Java exception fails the validation as error 51003 with its message.
TEST_F(ItemValidation, AThrownExceptionIsRecordedWithItsMessage) {
  inJavaProcess([this](JNIEnv* env) {
    tOneRecord record = oneRecord(env, root.path());
    ASSERT_NE(nullptr, record.java);
    setStatic(env, "thrown", "Ljava/lang/String;", env->NewStringUTF("validator broke"));
    CStdMap<_GUID, CXString> messages;
    EXPECT_EQ(0, record.item->validate(CStdSet<_GUID>(), &messages));
    EXPECT_NE(std::string::npos, pendingErrorParam().find("validator broke")) << pendingErrorParam();
    EXPECT_EQ(51003u, takeError());
    EXPECT_EQ("", takeException(env).className) << "the exception is cleared";
  });
}

// Native threads of their own are attached for the call and each gets the
// answer.
TEST_F(ItemValidation, NativeThreadsAreAttachedAndAnswered) {
  inJavaProcess([this](JNIEnv* env) {
    tOneRecord record = oneRecord(env, root.path());
    ASSERT_NE(nullptr, record.java);
    answerWith(env, std::vector<const char*>{"{8A5DB1B6-0A47-4C4B-93A5-4F1D2A3B4C5D}from Java"});
    constexpr int kThreads = 8;
    std::atomic<int> answered{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
      threads.emplace_back([&] {
        CStdMap<_GUID, CXString> messages;
        CXString message;
        if (record.item->validate(CStdSet<_GUID>(), &messages) && messages.get(guidOf(kNotesGUID), &message) &&
            message.getUTF8String() == "from Java")
          ++answered;
      });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(kThreads, answered.load());
    EXPECT_EQ(kThreads, staticIntField(env, kValidation, "validationCount"));
  });
}
