// CInputOutputStream (InputOutputStream.h): the Java streams' methods are
// called through the bridge's calls into java/io (JavaIoStreams.h).

#include "InputOutputStream.h"

#include <jni.h>

#include <algorithm>
#include <limits>
#include <new>

#include "IDataStream.h"
#include "JavaFrame.h"
#include "JavaIoStreams.h"
#include "jniJavaHost.h"
#include "uerErrors.h"

namespace {

constexpr int kOutOfMemory = 1000;
constexpr u64 kLargestArray = u64(std::numeric_limits<jsize>::max());

}  // namespace

CInputOutputStream::CInputOutputStream() = default;

CInputOutputStream::~CInputOutputStream() {
  JNIEnv* env = nullptr;
  if (jniAttachCurrentThread(&env) && env) {
    if (m_output) jniDeleteGlobalRef(env, m_output);
    if (m_input) jniDeleteGlobalRef(env, m_input);
  }
}

int CInputOutputStream::newOutput(JNIEnv* env, jobject output, IDataStream** out) {
  *out = nullptr;
  auto* const made = new (std::nothrow) CInputOutputStream;
  if (!made) return uerNoError(kOutOfMemory);
  return handOut(made, made->keep(env, output, &made->m_output), out);
}

int CInputOutputStream::newInput(JNIEnv* env, jobject input, u64 size, IDataStream** out) {
  *out = nullptr;
  auto* const made = new (std::nothrow) CInputOutputStream;
  if (!made) return uerNoError(kOutOfMemory);
  made->m_size = size;
  return handOut(made, made->keep(env, input, &made->m_input), out);
}

int CInputOutputStream::handOut(CInputOutputStream* made, bool ready, IDataStream** out) {
  const bool asked =
      ready && made->ExternalQueryInterface(IID_IDataStream, reinterpret_cast<void**>(out)) == kcomSuccess;
  made->ExternalRelease();
  if (!asked) *out = nullptr;
  return asked ? 1 : 0;
}

bool CInputOutputStream::keep(JNIEnv* env, jobject stream, jobject* global) {
  return stream && jniNewGlobalRef(env, stream, global) && *global;
}

tResultCode CInputOutputStream::getSize(u64* size) {
  *size = m_size;
  return kcomSuccess;
}

tResultCode CInputOutputStream::setSize(u64) { return m_output ? kcomSuccess : kcomFailure; }

tResultCode CInputOutputStream::getPos(u64* position) {
  *position = m_position;
  return kcomSuccess;
}

tResultCode CInputOutputStream::setPos(u64) { return kcomSuccess; }

tResultCode CInputOutputStream::movePos(int64) { return kcomFailure; }

tResultCode CInputOutputStream::read(void* buffer, u64 count) {
  if (!m_input) return kcomFailure;
  if (!count) return kcomSuccess;
  JNIEnv* env = nullptr;
  if (!jcEnterJava(&env)) return kcomFailure;
  const bool received = receive(env, static_cast<unsigned char*>(buffer), count);
  return jcLeaveJava(env) && received ? kcomSuccess : kcomFailure;
}

// Each round asks for all that is still wanted; a Java stream that claims
// more than the array holds is taken at the array's length.
bool CInputOutputStream::receive(JNIEnv* env, unsigned char* buffer, u64 count) {
  while (count) {
    const jsize wanted = jsize(std::min(count, kLargestArray));
    const jbyteArray transfer = env->NewByteArray(wanted);
    int got = -1;
    const bool called = transfer && JJavaIoInputStream_read(m_input, transfer, &got);
    const jsize taken = called && got > 0 ? std::min(jsize(got), wanted) : 0;
    if (taken) env->GetByteArrayRegion(transfer, 0, taken, reinterpret_cast<jbyte*>(buffer));
    if (transfer) env->DeleteLocalRef(transfer);
    if (!taken) return false;
    buffer += taken;
    count -= u64(taken);
    m_position += u64(taken);
  }
  return true;
}

tResultCode CInputOutputStream::write(const void* buffer, u64 count) {
  JNIEnv* env = nullptr;
  if (!m_output || count > kLargestArray || !jcEnterJava(&env)) return kcomFailure;
  const jbyteArray transfer = env->NewByteArray(jsize(count));
  if (transfer && count) env->SetByteArrayRegion(transfer, 0, jsize(count), static_cast<const jbyte*>(buffer));
  const bool written = transfer && JJavaIoOutputStream_write(m_output, transfer);
  return jcLeaveJava(env) && written ? kcomSuccess : kcomFailure;
}

tResultCode CInputOutputStream::flush() {
  JNIEnv* env = nullptr;
  if (!m_output || !jcEnterJava(&env)) return kcomFailure;
  const bool flushed = JJavaIoOutputStream_flush(m_output);
  return jcLeaveJava(env) && flushed ? kcomSuccess : kcomFailure;
}
