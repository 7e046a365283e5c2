// CJDataStream (JDataStream.h): the Java stream read in blocks of the
// transfer array, each call into Java inside a local reference frame of its
// own on the calling thread, attached on demand.

#include "JDataStream.h"

#include <jni.h>

#include <algorithm>
#include <cstring>

#include "IDataStream.h"
#include "JavaFrame.h"
#include "jniJavaHost.h"
#include "jniNativeCall.h"

namespace {

constexpr jsize kTransferSize = 65536;

}  // namespace

CJDataStream::CJDataStream() = default;

CJDataStream::~CJDataStream() {
  JNIEnv* env = nullptr;
  if (m_transfer && jniAttachCurrentThread(&env) && env) jniDeleteGlobalRef(env, m_transfer);
}

bool CJDataStream::initialize(jobject stream) {
  JNIEnv* env = nullptr;
  if (!stream || !jcEnterJava(&env)) return false;
  m_stream = stream;
  const jclass type = env->GetObjectClass(stream);
  const jmethodID available = env->GetMethodID(type, "available", "()I");
  const jint size = available ? env->CallIntMethod(stream, available) : 0;
  m_read = env->ExceptionCheck() ? nullptr : env->GetMethodID(type, "read", "([B)I");
  const jbyteArray transfer = m_read ? env->NewByteArray(kTransferSize) : nullptr;
  jobject global = nullptr;
  const bool made = transfer && jniNewGlobalRef(env, transfer, &global);
  m_transfer = static_cast<jbyteArray>(global);
  m_size = size > 0 ? u64(size) : 0;
  m_transferOffset = m_transferCount = 0;
  return jcLeaveJava(env) && made;
}

tResultCode CJDataStream::getSize(u64* size) {
  *size = m_size;
  return kcomSuccess;
}

tResultCode CJDataStream::setSize(u64) { return kcomNotImplemented; }

tResultCode CJDataStream::getPos(u64* position) {
  *position = m_position;
  return kcomSuccess;
}

tResultCode CJDataStream::setPos(u64 position) { return position == m_position ? kcomSuccess : kcomNotImplemented; }

tResultCode CJDataStream::movePos(int64) { return kcomNotImplemented; }

tResultCode CJDataStream::read(void* buffer, u64 count) {
  JNIEnv* env = nullptr;
  if (!m_read || !m_transfer || !jcEnterJava(&env)) return kcomFailure;
  const bool delivered = deliver(env, static_cast<unsigned char*>(buffer), count);
  return jcLeaveJava(env) && delivered ? kcomSuccess : kcomFailure;
}

bool CJDataStream::deliver(JNIEnv* env, unsigned char* buffer, u64 count) {
  while (count) {
    if (!m_transferCount) {
      const jint fetched = env->CallIntMethod(m_stream, m_read, m_transfer);
      if (env->ExceptionCheck() || fetched < 1) return false;
      m_transferCount = u32(std::min(fetched, kTransferSize));
      m_transferOffset = 0;
    }
    const u32 piece = u32(std::min<u64>(count, m_transferCount));
    jbyte* const bytes = env->GetByteArrayElements(m_transfer, nullptr);
    if (!bytes) return false;
    std::memcpy(buffer, bytes + m_transferOffset, piece);
    env->ReleaseByteArrayElements(m_transfer, bytes, JNI_ABORT);
    buffer += piece;
    count -= piece;
    m_position += piece;
    m_transferOffset += piece;
    m_transferCount -= piece;
  }
  return true;
}

tResultCode CJDataStream::write(const void*, u64) { return kcomNotImplemented; }

tResultCode CJDataStream::flush() { return kcomNotImplemented; }
