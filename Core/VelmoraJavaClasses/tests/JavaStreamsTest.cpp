// Java streams read and written from native code: CJDataStream over a
// Java input stream (one whose available() is right, one whose available()
// under-reports and whose read throws on request), and the exported stream
// calls made from fresh native threads.

#include <jni.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "BridgeTestSupport.h"
#include "CInterfacePtr.h"
#include "IDataStream.h"
#include "ItemTestSupport.h"
#include "JDataStream.h"
#include "TestErrors.h"
#include "jniJavaHost.h"

namespace java_streams {
namespace {

constexpr char kScriptedStream[] = "com/orvan/velmora/fixtures/ScriptedInputStream";
constexpr unsigned kJavaThrew = 51003;

std::string numbered(size_t size) {
  std::string bytes(size, '\0');
  for (size_t index = 0; index < size; ++index) bytes[index] = char(index * 13 + index / 251);
  return bytes;
}

jbyteArray javaBytes(JNIEnv* env, const std::string& bytes) {
  const jbyteArray array = env->NewByteArray(jsize(bytes.size()));
  env->SetByteArrayRegion(array, 0, jsize(bytes.size()), reinterpret_cast<const jbyte*>(bytes.data()));
  return array;
}

jobject byteArrayStream(JNIEnv* env, const std::string& bytes) {
  return newObject(env, "java/io/ByteArrayInputStream", "([B)V", javaBytes(env, bytes));
}

// A stream over `bytes` whose available() answers `reported`.
jobject scriptedStream(JNIEnv* env, const std::string& bytes, jint reported) {
  return newObject(env, kScriptedStream, "([BI)V", javaBytes(env, bytes), reported);
}

// A CJDataStream initialised over `stream`, through its IDataStream; null
// when initialisation failed.
CInterfacePtr<IDataStream> overJava(jobject stream) {
  auto* const object = new CJDataStream;
  CInterfacePtr<IDataStream> made;
  if (object->initialize(stream)) {
    EXPECT_EQ(kcomSuccess, object->ExternalQueryInterface(IID_IDataStream, reinterpret_cast<void**>(&made)));
  }
  object->ExternalRelease();
  return made;
}

u64 positionOf(IDataStream* stream) {
  u64 position = 0;
  EXPECT_EQ(kcomSuccess, stream->getPos(&position));
  return position;
}

using JavaStreams = JavaBridgeTest;

TEST_F(JavaStreams, AReadPastTheJavaStreamsEndFailsWithWhatCameDeliveredAndCounted) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    const std::string bytes = numbered(100);
    CInterfacePtr<IDataStream> stream = overJava(byteArrayStream(env, bytes));
    ASSERT_NE(nullptr, stream);
    u64 size = 0;
    EXPECT_EQ(kcomSuccess, stream->getSize(&size));
    EXPECT_EQ(100u, size);
    EXPECT_EQ(kcomSuccess, stream->setPos(0)) << "nothing read yet";
    std::string buffer(150, '#');
    EXPECT_EQ(kcomFailure, stream->read(buffer.data(), buffer.size()));
    EXPECT_EQ(0u, takeError()) << "no error of its own";
    EXPECT_EQ(bytes + std::string(50, '#'), buffer);
    EXPECT_EQ(100u, positionOf(stream));
    EXPECT_EQ(kcomNotImplemented, stream->setPos(0)) << "the stream reads forward only";
    EXPECT_EQ(kcomSuccess, stream->setPos(100));

    CInterfacePtr<IDataStream> again = overJava(byteArrayStream(env, bytes));
    std::string exact(100, '#');
    EXPECT_EQ(kcomSuccess, again->read(exact.data(), exact.size()));
    EXPECT_EQ(bytes, exact);
    EXPECT_EQ(kcomSuccess, again->read(exact.data(), 0)) << "an empty read at the end";
  });
}

TEST_F(JavaStreams, PiecesOfEverySizeArriveInOrder) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    const std::string bytes = numbered(300000);
    CInterfacePtr<IDataStream> stream = overJava(byteArrayStream(env, bytes));
    ASSERT_NE(nullptr, stream);
    std::string read;
    const size_t pieces[] = {1, 7, 65537};
    for (size_t turn = 0;; ++turn) {
      const size_t piece = pieces[turn % std::size(pieces)];
      if (read.size() + piece > bytes.size()) break;
      std::string buffer(piece, '\0');
      ASSERT_EQ(kcomSuccess, stream->read(buffer.data(), piece)) << read.size();
      read += buffer;
    }
    EXPECT_EQ(bytes.substr(0, read.size()), read);
    EXPECT_EQ(read.size(), positionOf(stream));
    EXPECT_GT(read.size(), 200000u);
  });
}

TEST_F(JavaStreams, AnEstimatedSizeStillReadsOnAndAThrowingReadBecomesTheJavaError) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    const std::string bytes = numbered(100);
    const jobject java = scriptedStream(env, bytes, 10);
    CInterfacePtr<IDataStream> stream = overJava(java);
    ASSERT_NE(nullptr, stream);
    u64 size = 0;
    EXPECT_EQ(kcomSuccess, stream->getSize(&size));
    EXPECT_EQ(10u, size) << "what available() said";
    std::string buffer(60, '\0');
    EXPECT_EQ(kcomSuccess, stream->read(buffer.data(), buffer.size()));
    EXPECT_EQ(bytes.substr(0, 60), buffer);

    // The first read fetched all the Java stream had: what is in the
    // transfer array is still delivered after Java begins to throw.
    const jfieldID failReads = env->GetFieldID(env->GetObjectClass(java), "failReads", "Z");
    env->SetBooleanField(java, failReads, JNI_TRUE);
    EXPECT_EQ(kcomSuccess, stream->read(buffer.data(), 40));
    EXPECT_EQ(kcomFailure, stream->read(buffer.data(), 1));
    EXPECT_EQ("the stream broke off", pendingErrorParam());
    EXPECT_EQ(kJavaThrew, takeError());
    EXPECT_EQ(100u, positionOf(stream));
    EXPECT_FALSE(env->ExceptionCheck());

    const jobject fresh = scriptedStream(env, bytes, 100);
    env->SetBooleanField(fresh, failReads, JNI_TRUE);
    CInterfacePtr<IDataStream> failing = overJava(fresh);
    EXPECT_EQ(kcomFailure, failing->read(buffer.data(), 1));
    EXPECT_EQ(kJavaThrew, takeError());
    EXPECT_EQ(0u, positionOf(failing));
  });
}

TEST_F(JavaStreams, WritingResizingAndMovingAreNotProvided) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    CInterfacePtr<IDataStream> stream = overJava(byteArrayStream(env, "abc"));
    ASSERT_NE(nullptr, stream);
    EXPECT_EQ(kcomNotImplemented, stream->setSize(1));
    EXPECT_EQ(kcomNotImplemented, stream->movePos(0));
    EXPECT_EQ(kcomNotImplemented, stream->write("x", 1));
    EXPECT_EQ(kcomNotImplemented, stream->flush());
    EXPECT_EQ(0u, positionOf(stream));
  });
}

// Each keeps a transfer array of 64 KiB while it lives: in the cases' heap
// of 64 MB, ten thousand of them only fit when each one's array goes with
// it, and the checks of the virtual machine see every local reference go.
TEST_F(JavaStreams, TenThousandStreamsLeaveNoReferencesBehind) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    const std::string bytes = numbered(10000);
    std::string read;
    for (int index = 0; index < 10000; ++index) {
      // A global reference, made in a frame of its own: the case's own frame
      // then holds whatever local reference the streams would leave.
      ASSERT_EQ(0, env->PushLocalFrame(4));
      const jobject java = env->NewGlobalRef(byteArrayStream(env, bytes.substr(size_t(index), 1)));
      env->PopLocalFrame(nullptr);
      CInterfacePtr<IDataStream> stream = overJava(java);
      ASSERT_NE(nullptr, stream) << index << ": " << takeError();
      char byte = 0;
      ASSERT_EQ(kcomSuccess, stream->read(&byte, 1)) << index;
      read += byte;
      stream = nullptr;
      env->DeleteGlobalRef(java);
    }
    EXPECT_EQ(bytes, read);
    EXPECT_FALSE(env->ExceptionCheck());
  });
}

// ---- The exported calls on threads of their own

using tRead = bool (*)(jobject, jbyteArray, int*);
using tWrite = bool (*)(jobject, jbyteArray);
using tFlush = bool (*)(jobject);

jobject global(JNIEnv* env, jobject local) { return env->NewGlobalRef(local); }

// Whether the calling thread is attached to the process's virtual machine.
bool attached() {
  JavaVM* vm = nullptr;
  void* env = nullptr;
  return jniGetJavaVM(&vm) && vm && vm->GetEnv(&env, JNI_VERSION_1_8) == JNI_OK;
}

TEST_F(JavaStreams, NativeThreadsReadCountsAndTheEnd) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    const auto read = bridgeFunction<tRead>("JJavaIoInputStream_read");
    ASSERT_NE(nullptr, read);
    const jobject stream = global(env, byteArrayStream(env, "0123456789"));
    const auto buffer = static_cast<jbyteArray>(global(env, env->NewByteArray(4)));
    std::vector<int> counts;
    bool stillAttached = false;
    std::thread([&] {
      EXPECT_FALSE(attached());
      for (int count = 0; count != -1;) {
        EXPECT_TRUE(read(stream, buffer, &count));
        counts.push_back(count);
      }
      stillAttached = attached();
    }).join();
    EXPECT_EQ((std::vector<int>{4, 4, 2, -1}), counts);
    EXPECT_TRUE(stillAttached);
    env->DeleteGlobalRef(stream);
    env->DeleteGlobalRef(buffer);
  });
}

TEST_F(JavaStreams, NativeThreadsWriteAndFlushAndSeeJavasExceptionsAsErrors) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    const auto write = bridgeFunction<tWrite>("JJavaIoOutputStream_write");
    const auto flush = bridgeFunction<tFlush>("JJavaIoOutputStream_flush");
    const auto read = bridgeFunction<tRead>("JJavaIoInputStream_read");
    ASSERT_TRUE(write && flush && read);
    const jobject output = global(env, newObject(env, "java/io/ByteArrayOutputStream", "()V"));
    const jobject failing = global(env, newObject(env, "com/orvan/velmora/fixtures/FailingOutputStream", "()V"));
    const jobject throwing = global(env, scriptedStream(env, "abc", 3));
    env->SetBooleanField(throwing, env->GetFieldID(env->GetObjectClass(throwing), "failReads", "Z"), JNI_TRUE);
    const auto bytes = static_cast<jbyteArray>(global(env, javaBytes(env, "abc")));
    std::thread([&] {
      EXPECT_TRUE(write(output, bytes));
      EXPECT_TRUE(write(output, bytes));
      EXPECT_TRUE(flush(output));
      EXPECT_EQ(0u, takeError());
      EXPECT_FALSE(write(failing, bytes));
      EXPECT_EQ("the disk is full", pendingErrorParam());
      EXPECT_EQ(kJavaThrew, takeError());
      EXPECT_FALSE(flush(failing));
      EXPECT_EQ(kJavaThrew, takeError());
      int count = 7;
      EXPECT_FALSE(read(throwing, bytes, &count));
      EXPECT_EQ("the stream broke off", pendingErrorParam());
      EXPECT_EQ(kJavaThrew, takeError());
      EXPECT_EQ(7, count) << "no count without a read";
      EXPECT_TRUE(attached());
    }).join();
    const jobject written = callMethod<jobject>(env, output, "toByteArray", "()[B");
    ASSERT_NE(nullptr, written);
    EXPECT_EQ(6, env->GetArrayLength(static_cast<jbyteArray>(written)));
    for (const jobject made : {output, failing, throwing, jobject(bytes)}) env->DeleteGlobalRef(made);
  });
}

}  // namespace
}  // namespace java_streams
