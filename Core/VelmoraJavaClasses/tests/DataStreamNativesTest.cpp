// The natives of InputDataStream and OutputDataStream over the class
// library's session streams: over a memory stream of the components, over a
// file stream and over the tests' stream with operations that fail on
// request. Each Java object is made with its stream's address and one
// reference for it, as the asset natives hand them out.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "BridgeTestSupport.h"
#include "CCatalog.h"
#include "CInterfacePtr.h"
#include "CVelmoraSession.h"
#include "ItemTestSupport.h"
#include "TestErrors.h"
#include "TestStreams.h"
#include "VelmoraClasses/CDataStream.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"

namespace data_stream_natives {
namespace {

using velmoraclasses::CDataStream;

// Class names stand here with slashes, the form JNI looks classes up by, while the exception's
// name below has dots because it is compared with the className that takeException reports.
constexpr char kInputClass[] = "com/orvan/velmora/InputDataStream";
constexpr char kOutputClass[] = "com/orvan/velmora/OutputDataStream";
constexpr char kInvalidArgument[] = "com.orvan.velmora.exceptions.InvalidArgumentException";
// The error number expected whenever a native needs a member that its CDataStream does not have:
// the stream after close1, or a session that was never given.
constexpr int kMissingMember = 54;

// A Java stream of `javaClass` owning one new reference on `stream`.
jobject javaStream(JNIEnv* env, const char* javaClass, CDataStream* stream) {
  // The reference is taken before the Java object exists, so the object never holds an address it
  // does not own a share of. If construction fails, nobody would give that reference back, hence
  // the Release below.
  stream->AddRef();
  const jobject made = newObject(env, javaClass, "(J)V", jlong(reinterpret_cast<std::intptr_t>(stream)));
  if (!made) stream->Release();
  return made;
}

// The session may be null, which most cases use. The check is an EXPECT because gtest's ASSERT
// macros can't be used in a function that returns a value; on failure the caller gets whatever
// newObject left in the pointer.
CInterfacePtr<CDataStream> sessionStream(CVelmoraSession* session, IDataStream* stream) {
  CInterfacePtr<CDataStream> made;
  EXPECT_EQ(1, CDataStream::newObject(session, stream, &made)) << takeError();
  return made;
}

// A memory stream of the components holding `bytes`, at position 0.
CInterfacePtr<IDataStream> memoryStream(const std::string& bytes) {
  CInterfacePtr<IDataStream> stream;
  EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
  if (!bytes.empty()) {
    EXPECT_EQ(kcomSuccess, stream->write(bytes.data(), bytes.size()));
  }
  // Writing leaves the position behind the last byte, so without this step the first read would
  // already meet the end.
  EXPECT_EQ(kcomSuccess, stream->setPos(0));
  return stream;
}

jbyteArray javaBytes(JNIEnv* env, const std::string& bytes) {
  const jbyteArray array = env->NewByteArray(jsize(bytes.size()));
  env->SetByteArrayRegion(array, 0, jsize(bytes.size()), reinterpret_cast<const jbyte*>(bytes.data()));
  return array;
}

// Copies the array's present content, so the string does not change when a later read refills the
// same array.
std::string bytesOf(JNIEnv* env, jbyteArray array) {
  std::string out(size_t(env->GetArrayLength(array)), '\0');
  env->GetByteArrayRegion(array, 0, jsize(out.size()), reinterpret_cast<jbyte*>(out.data()));
  return out;
}

jlong positionOf(JNIEnv* env, jobject stream) { return callMethod<jlong>(env, stream, "getPos1", "()J"); }

// Called by hand so that the Java object's reference is given up at a known point, not whenever
// the garbage collector runs.
void finalizeStream(JNIEnv* env, jobject stream) { callMethod<tVoid>(env, stream, "finalizeNative1", "()V"); }

using DataStreamNatives = JavaBridgeTest;

TEST_F(DataStreamNatives, SingleBytesReadAsUnsignedValuesAndTheEndAsMinusOne) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    // The length is given explicitly because the data starts with a zero byte; built from the bare
    // literal, the string would be empty.
    CInterfacePtr<IDataStream> memory = memoryStream(std::string("\x00\x7F\x80\xFF", 4));
    CInterfacePtr<CDataStream> stream = sessionStream(nullptr, memory);
    const jobject java = javaStream(env, kInputClass, stream);
    ASSERT_NE(nullptr, java);
    // 0x80 must come back as 128 and 0xFF as 255, not sign-extended, since 255 read as -1 would
    // look like the end. The second -1 shows that reading at the end can be repeated.
    for (const jint expected : {0, 127, 128, 255, -1, -1}) {
      EXPECT_EQ(expected, callMethod<jint>(env, java, "read1", "()I"));
      EXPECT_EQ("", takeException(env).className) << expected;
    }
    finalizeStream(env, java);
  });
}

// One read2 on a stream of 10 bytes "0123456789" at position 6, into an
// array of 8 bytes 'x'.
struct BulkReadCase {
  const char* name;
  jint offset;
  jint length;
  // Expected return value: the bytes read, or for an offset beyond the array the negative room
  // that is left.
  jint result;
  const char* array;  // afterwards
  jlong position;     // afterwards
  // Class name of the expected exception, empty when none may be thrown.
  const char* thrown;
};

// The room is the array's 8 bytes minus the offset, and the length is cut to it. Offset 6 with
// length 8 leaves 2, so '6' and '7' arrive and the position moves from 6 to 8. Offset 11 gives 8 -
// 11 = -3, returned without an exception and without touching array or position. Only a negative
// offset or length throws.
const BulkReadCase kBulkReads[] = {
    {"nothing asked", 0, 0, 0, "xxxxxxxx", 6, ""},
    {"what is left", 1, 4, 4, "x6789xxx", 10, ""},
    {"less than is left", 0, 2, 2, "67xxxxxx", 8, ""},
    {"more than the array holds past the offset", 6, 8, 2, "xxxxxx67", 8, ""},
    {"an offset beyond the array", 11, 2, -3, "xxxxxxxx", 6, ""},
    {"an offset at the array's end", 8, 2, 0, "xxxxxxxx", 6, ""},
    // With an exception there is no result (the tests' helper gives 0).
    {"a negative offset", -1, 2, 0, "xxxxxxxx", 6, kInvalidArgument},
    {"a negative length", 0, -2, 0, "xxxxxxxx", 6, kInvalidArgument},
};

TEST_F(DataStreamNatives, BulkReadsFillOnlyTheSliceThatFitsAndRefuseNegativeOnes) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    for (const BulkReadCase& c : kBulkReads) {
      SCOPED_TRACE(c.name);
      // Stream and array are new for each row, because a read moves the one and fills the other.
      CInterfacePtr<IDataStream> memory = memoryStream("0123456789");
      CInterfacePtr<CDataStream> stream = sessionStream(nullptr, memory);
      const jobject java = javaStream(env, kInputClass, stream);
      ASSERT_NE(nullptr, java);
      callMethod<tVoid>(env, java, "setPos1", "(J)V", jlong(6));
      const jbyteArray array = javaBytes(env, "xxxxxxxx");
      EXPECT_EQ(c.result, callMethod<jint>(env, java, "read2", "([BII)I", array, c.offset, c.length));
      // The exception is taken before the array and position are looked at, since most JNI
      // functions may not be called while one is pending.
      EXPECT_EQ(c.thrown, takeException(env).className);
      EXPECT_EQ(c.array, bytesOf(env, array));
      EXPECT_EQ(c.position, positionOf(env, java));
      finalizeStream(env, java);
    }
  });
}

TEST_F(DataStreamNatives, AtTheEndBulkReadsGiveMinusOneWithoutAnException) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    CInterfacePtr<IDataStream> memory = memoryStream("ab");
    CInterfacePtr<CDataStream> stream = sessionStream(nullptr, memory);
    const jobject java = javaStream(env, kInputClass, stream);
    const jbyteArray array = env->NewByteArray(4);
    EXPECT_EQ(2, callMethod<jint>(env, java, "read2", "([BII)I", array, jint(0), jint(4)));
    // At the end even a length of 0 gives -1, whereas in the middle of the stream asking for
    // nothing gives 0.
    for (const jint length : {4, 0}) {
      EXPECT_EQ(-1, callMethod<jint>(env, java, "read2", "([BII)I", array, jint(0), length));
      EXPECT_EQ("", takeException(env).className) << length;
    }
    finalizeStream(env, java);
  });
}

// Positions run 0, 3 after the skip, 2 after moving back by one, 3 after reading '2', then 10. The
// skip of -1 therefore reports 10 - 3 = 7, and a skip at the end reports 0 instead of failing.
TEST_F(DataStreamNatives, SkippingAvailabilityAndPositionsFollowTheNativeStream) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    CInterfacePtr<IDataStream> memory = memoryStream("0123456789");
    CInterfacePtr<CDataStream> stream = sessionStream(nullptr, memory);
    const jobject java = javaStream(env, kInputClass, stream);
    EXPECT_EQ(10, callMethod<jlong>(env, java, "getSize1", "()J"));
    EXPECT_EQ(10, callMethod<jint>(env, java, "available1", "()I"));
    EXPECT_EQ(3, callMethod<jlong>(env, java, "skip1", "(J)J", jlong(3)));
    EXPECT_EQ(7, callMethod<jint>(env, java, "available1", "()I"));
    callMethod<tVoid>(env, java, "movePos1", "(J)V", jlong(-1));
    EXPECT_EQ(2, positionOf(env, java));
    EXPECT_EQ('2', callMethod<jint>(env, java, "read1", "()I"));
    EXPECT_EQ(7, callMethod<jlong>(env, java, "skip1", "(J)J", jlong(-1))) << "a negative count skips to the end";
    EXPECT_EQ(10, positionOf(env, java));
    EXPECT_EQ(0, callMethod<jint>(env, java, "available1", "()I"));
    EXPECT_EQ(0, callMethod<jlong>(env, java, "skip1", "(J)J", jlong(5)));
    callMethod<tVoid>(env, java, "setPos1", "(J)V", jlong(4));
    EXPECT_EQ('4', callMethod<jint>(env, java, "read1", "()I"));
    EXPECT_EQ("", takeException(env).className);
    finalizeStream(env, java);
  });
}

// A native of either class called after close1: (class, name, signature,
// call).
struct ClosedCall {
  const char* javaClass;
  const char* name;
  // Makes the call and drops its result, as only the exception it leaves matters.
  std::function<void(JNIEnv*, jobject)> call;
};

// Binds everything by value, because the call runs after this function has returned. The name and
// signature are kept as pointers, so they have to be string literals or live as long as the list.
template <class Result, class... Arguments>
ClosedCall closedCall(const char* javaClass, const char* name, const char* signature, Arguments... arguments) {
  return {javaClass, name,
          [=](JNIEnv* env, jobject java) { callMethod<Result>(env, java, name, signature, arguments...); }};
}

std::vector<ClosedCall> closedCalls() {
  std::vector<ClosedCall> calls;
  // These natives exist in both classes. The arguments are ones an open stream would take, so the
  // closed stream is the only reason to fail; close1 is in the list because a second close must
  // fail too.
  for (const char* javaClass : {kInputClass, kOutputClass}) {
    calls.push_back(closedCall<jlong>(javaClass, "getSize1", "()J"));
    calls.push_back(closedCall<jlong>(javaClass, "getPos1", "()J"));
    calls.push_back(closedCall<tVoid>(javaClass, "setPos1", "(J)V", jlong(0)));
    calls.push_back(closedCall<tVoid>(javaClass, "movePos1", "(J)V", jlong(0)));
    calls.push_back(closedCall<tVoid>(javaClass, "close1", "()V"));
  }
  calls.push_back(closedCall<jint>(kInputClass, "read1", "()I"));
  // Written out as a lambda because the byte array can only be made with the env of the running
  // call, which is not there while the list is built.
  calls.push_back({kInputClass, "read2", [](JNIEnv* env, jobject java) {
                     callMethod<jint>(env, java, "read2", "([BII)I", env->NewByteArray(2), jint(0), jint(2));
                   }});
  calls.push_back(closedCall<jlong>(kInputClass, "skip1", "(J)J", jlong(1)));
  calls.push_back(closedCall<jint>(kInputClass, "available1", "()I"));
  calls.push_back(closedCall<tVoid>(kOutputClass, "write1", "(I)V", jint(1)));
  calls.push_back({kOutputClass, "write2", [](JNIEnv* env, jobject java) {
                     callMethod<tVoid>(env, java, "write2", "([BII)V", env->NewByteArray(2), jint(0), jint(2));
                   }});
  calls.push_back(closedCall<tVoid>(kOutputClass, "flush1", "()V"));
  return calls;
}

TEST_F(DataStreamNatives, AfterCloseEveryStreamNativeFailsWithTheMissingStreamAndTheSessionStays) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    tRecords records = openRecords(root.path() + "/catalog");
    CInterfacePtr<CVelmoraSession> session;
    ASSERT_TRUE(records.catalog && records.catalog->getVelmoraSession(&session)) << takeError();
    for (const ClosedCall& call : closedCalls()) {
      SCOPED_TRACE(std::string(call.javaClass) + "." + call.name);
      // Each call gets its own stream, since closing uses it up.
      CInterfacePtr<IDataStream> memory = memoryStream("0123");
      CInterfacePtr<CDataStream> stream = sessionStream(session, memory);
      const jobject java = javaStream(env, call.javaClass, stream);
      ASSERT_NE(nullptr, java);
      callMethod<tVoid>(env, java, "close1", "()V");
      // The first close has to succeed, otherwise the error checked below could be its own and not
      // that of the call under test.
      ASSERT_EQ("", takeException(env).className);
      call.call(env, java);
      const tThrown thrown = takeException(env);
      EXPECT_EQ(kMissingMember, thrown.number);
      EXPECT_EQ("VelmoraClasses", thrown.module);
      // close1 drops only the native stream: the session can still be fetched, and finalizing
      // afterwards raises nothing.
      const jobject javaSession =
          callMethod<jobject>(env, java, "getVelmoraSession1", "()Lcom/orvan/velmora/VelmoraSession;");
      EXPECT_NE(nullptr, javaSession);
      EXPECT_EQ("", takeException(env).className);
      finalizeStream(env, java);
      EXPECT_EQ("", takeException(env).className);
    }
  });
}

TEST_F(DataStreamNatives, AStreamWithoutSessionOrNativeStreamFails) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    CInterfacePtr<IDataStream> memory = memoryStream("0123");
    CInterfacePtr<CDataStream> stream = sessionStream(nullptr, memory);
    const jobject java = javaStream(env, kInputClass, stream);
    // The missing session is reported with the same number as a missing stream, and the result is
    // null.
    EXPECT_EQ(nullptr, callMethod<jobject>(env, java, "getVelmoraSession1", "()Lcom/orvan/velmora/VelmoraSession;"));
    EXPECT_EQ(kMissingMember, takeException(env).number);
    finalizeStream(env, java);
    EXPECT_EQ("", takeException(env).className);
    // The first object was finalized just above, the second is made with address 0. Both must
    // behave alike: each call, a further finalizeNative1 included, ends in the general exception
    // instead of using an address.
    for (const jobject finalized : {java, newObject(env, kOutputClass, "(J)V", jlong(0))}) {
      EXPECT_EQ(0, callMethod<jlong>(env, finalized, "getSize1", "()J"));
      EXPECT_EQ(kGeneral, takeException(env).className);
      finalizeStream(env, finalized);
      EXPECT_EQ(kGeneral, takeException(env).className) << "nothing is released twice";
    }
  });
}

TEST_F(DataStreamNatives, AFileReadsThroughWholeAndInSlices) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    std::string content;
    // The first term repeats every 256 bytes, and the second shifts each block of 256 by one:
    // index 0 gives 0, index 256 gives 1793, whose low byte is 1. Neighbouring blocks thus differ,
    // and a slice read from the wrong block shows up.
    for (int index = 0; index < 200000; ++index) content += char(index * 7 + index / 256);
    const std::string path = root.path() + "/data.bin";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is opened for reading.
    std::ofstream(path, std::ios::binary) << content;
    osFileSpec file(path.c_str());
    CInterfacePtr<IDataStream> fileStream;
    ASSERT_EQ(kcomSuccess, createFileStreamInstance(&file, 0, 0, &fileStream));
    CInterfacePtr<CDataStream> stream = sessionStream(nullptr, fileStream);
    const jobject java = javaStream(env, kInputClass, stream);
    EXPECT_EQ(jlong(content.size()), callMethod<jlong>(env, java, "getSize1", "()J"));
    const jbyteArray whole = env->NewByteArray(jsize(content.size()) + 10);
    // Of the 300000 bytes asked for, 200000 fit behind offset 10, exactly the file's size. The
    // comparison below skips the 10 bytes in front.
    EXPECT_EQ(jint(content.size()), callMethod<jint>(env, java, "read2", "([BII)I", whole, jint(10), jint(300000)));
    EXPECT_EQ(content, bytesOf(env, whole).substr(10));
    callMethod<tVoid>(env, java, "setPos1", "(J)V", jlong(0));
    std::string pieces;
    const jbyteArray piece = env->NewByteArray(7001);
    // 28 full pieces of 7001 bytes make 196028, the 29th read brings the last 3972, and the next
    // returns -1 and ends the loop. Only the first `read` bytes are appended, because the array
    // keeps older bytes behind a short piece.
    for (jint read = 0; (read = callMethod<jint>(env, java, "read2", "([BII)I", piece, jint(0), jint(7001))) > 0;)
      pieces += bytesOf(env, piece).substr(0, size_t(read));
    EXPECT_EQ(content, pieces);
    EXPECT_EQ("", takeException(env).className);
    finalizeStream(env, java);
  });
}

TEST_F(DataStreamNatives, WritesStoreTheLowByteAndExactlyTheChosenSlice) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    // Declared before the CDataStream that uses it, so it is destroyed after it.
    MemoryStream memory;
    CInterfacePtr<CDataStream> stream = sessionStream(nullptr, &memory);
    const jobject java = javaStream(env, kOutputClass, stream);
    callMethod<tVoid>(env, java, "write1", "(I)V", jint(0x1FF));
    const jbyteArray array = javaBytes(env, "abcdefgh");
    // With 8 bytes in the array, offset 2 and length 3 write "cde", offset 6 and length 5 are cut
    // to "gh", and offset 9 lies beyond the array and writes nothing, without an exception.
    callMethod<tVoid>(env, java, "write2", "([BII)V", array, jint(2), jint(3));
    callMethod<tVoid>(env, java, "write2", "([BII)V", array, jint(6), jint(5));
    callMethod<tVoid>(env, java, "write2", "([BII)V", array, jint(9), jint(1));
    callMethod<tVoid>(env, java, "write2", "([BII)V", array, jint(0), jint(0));
    EXPECT_EQ("", takeException(env).className);
    // 0x1FF leaves only 0xFF. The literal is split because 'c', 'd' and 'e' are hex digits and
    // would otherwise be taken into the escape.
    EXPECT_EQ(std::string("\xFF") + "cdegh", memory.bytes);
    for (const auto& [offset, length] : {std::pair{-1, 2}, std::pair{0, -1}}) {
      callMethod<tVoid>(env, java, "write2", "([BII)V", array, jint(offset), jint(length));
      EXPECT_EQ(kInvalidArgument, takeException(env).className);
    }
    // The refused calls must not have written part of their slice.
    EXPECT_EQ(std::string("\xFF") + "cdegh", memory.bytes);
    EXPECT_EQ(6, callMethod<jlong>(env, java, "getSize1", "()J"));

    const int calls = memory.calls;
    callMethod<tVoid>(env, java, "flush1", "()V");
    EXPECT_EQ("", takeException(env).className);
    EXPECT_EQ(calls + 1, memory.calls) << "the flush reached the stream";
    memory.failAt = 8;
    callMethod<tVoid>(env, java, "flush1", "()V");
    EXPECT_NE("", takeException(env).className) << "a failing flush is no success";
    finalizeStream(env, java);
  });
}

// Byte `index` of the large copy's source.
jbyte sourceByte(size_t index) { return jbyte((index * 2654435761u) >> 13); }

// The virtual machine of the cases has a small heap, so the source passes
// through one Java array of a mebibyte, refilled for each mebibyte.
TEST_F(DataStreamNatives, AHundredMegabytesCopiedInSlicesEqualTheirSource) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    // Each size is a multiple of the next smaller one, so the loops end exactly at the total: 100
    // refills of 16 slices each.
    constexpr jint kTotal = 100 * 1024 * 1024, kRefill = 1024 * 1024, kSlice = 64 * 1024;
    const jbyteArray source = env->NewByteArray(kRefill);
    CInterfacePtr<IDataStream> memory = memoryStream("");
    CInterfacePtr<CDataStream> stream = sessionStream(nullptr, memory);
    const jobject java = javaStream(env, kOutputClass, stream);
    const jmethodID write2 = env->GetMethodID(env->GetObjectClass(java), "write2", "([BII)V");
    std::vector<jbyte> bytes(kRefill);
    // Both loops stop at a pending exception, since no further call into Java may be made with
    // one; it is then reported by the check after the loops.
    for (jint done = 0; done < kTotal && !env->ExceptionCheck(); done += kRefill) {
      // The pattern follows the position in the whole stream, not in the refill, so a slice stored
      // in the wrong place is noticed.
      for (size_t index = 0; index < bytes.size(); ++index) bytes[index] = sourceByte(size_t(done) + index);
      env->SetByteArrayRegion(source, 0, kRefill, bytes.data());
      for (jint offset = 0; offset < kRefill && !env->ExceptionCheck(); offset += kSlice)
        env->CallVoidMethod(java, write2, source, offset, kSlice);
    }
    EXPECT_EQ("", takeException(env).className);
    // The Java object is finished here, but `memory` keeps its own reference, so the content can
    // be checked directly on the component's stream.
    finalizeStream(env, java);

    u64 size = 0;
    ASSERT_EQ(kcomSuccess, memory->getSize(&size));
    ASSERT_EQ(u64(kTotal), size);
    // The writes left the position at the end, so it goes back before the whole content is read.
    ASSERT_EQ(kcomSuccess, memory->setPos(0));
    std::vector<jbyte> copied(kTotal);
    ASSERT_EQ(kcomSuccess, memory->read(copied.data(), copied.size()));
    // Differences are counted and checked once; an expectation per byte could print a hundred
    // million failures.
    size_t differing = 0;
    for (size_t index = 0; index < copied.size(); ++index) differing += copied[index] != sourceByte(index);
    EXPECT_EQ(0u, differing);
  });
}

}  // namespace
}  // namespace data_stream_natives
