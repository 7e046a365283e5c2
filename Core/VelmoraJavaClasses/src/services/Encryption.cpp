// The natives of com/orvan/velmora/utils/Encryption (Encryption.h). A text
// crosses as its UTF-16 code units in big-endian order; the clear units
// live only in buffers that are wiped when they go. Relies on the base
// library's text protection (uscTextProtection.h), preferences (CPrefs.h)
// and memory handles (ommMemory.h), and on the caller check
// (JavaRuntime.h).

#include "Encryption.h"

#include <jni.h>
#include <string.h>

#include <iterator>
#include <string>
#include <vector>

#include "CJNIClassRegistration.h"
#include "CPrefs.h"
#include "CStdSet.h"
#include "CXString.h"
#include "CommHdlOwner.h"
#include "HandleBytes.h"
#include "JavaFrame.h"
#include "JavaRuntime.h"
#include "jniConversions.h"
#include "ommMemory.h"
#include "ummHandles.h"
#include "uscTextProtection.h"

namespace {

// The most text a protected text gives back: 1020 bytes, 510 code units.
constexpr int kMaxClearBytes = 1020;

constexpr char kEncryptionClass[] = "com.orvan.velmora.utils.Encryption";

// Overwrites clear text where the compiler may not leave it out.
void wipe(void* bytes, size_t size) {
  if (size > 0) explicit_bzero(bytes, size);
}

// Bytes that held clear text, wiped when they go.
class CSecretBytes {
 public:
  explicit CSecretBytes(size_t size) : m_bytes(size) {}
  ~CSecretBytes() { wipe(m_bytes.data(), m_bytes.size()); }
  CSecretBytes(const CSecretBytes&) = delete;
  CSecretBytes& operator=(const CSecretBytes&) = delete;

  unsigned char* data() { return m_bytes.data(); }
  size_t size() const { return m_bytes.size(); }

 private:
  std::vector<unsigned char> m_bytes;
};

// The dotted class names of a list separated by commas or white space.
CStdSet<CXString> classNamesOf(const std::string& list) {
  CStdSet<CXString> names;
  constexpr char kSeparators[] = ", \t\r\n";
  for (size_t start = list.find_first_not_of(kSeparators); start != std::string::npos;) {
    const size_t end = list.find_first_of(kSeparators, start);
    names.add(CXString(list.substr(start, end - start).c_str()));
    start = end == std::string::npos ? end : list.find_first_not_of(kSeparators, end);
  }
  return names;
}

// Whether the Java class that called the native may read texts back.
int callerMayDecrypt(JNIEnv* env) {
  const CXString setting = CPrefs().getPrefString(kjcDecryptCallersKey, CXString(""), 1);
  const CStdSet<CXString> allowed = classNamesOf(setting.getUTF8String());
  CStdSet<CXString> skipped;
  skipped.add(CXString(kEncryptionClass));
  return allowed.size() > 0 && JJavaLangThread_isCallingClass(env, &allowed, &skipped);
}

// The text's code units in big-endian order; a null text gives none.
int bigEndianUnitsOf(JNIEnv* env, jstring text, CSecretBytes* bytes, jsize length) {
  if (!text) return 1;
  std::vector<jchar> units(static_cast<size_t>(length));
  env->GetStringRegion(text, 0, length, units.data());
  for (jsize i = 0; i < length; ++i) {
    bytes->data()[2 * i] = static_cast<unsigned char>(units[size_t(i)] >> 8);
    bytes->data()[2 * i + 1] = static_cast<unsigned char>(units[size_t(i)]);
  }
  wipe(units.data(), units.size() * sizeof(jchar));
  return env->ExceptionCheck() ? 0 : 1;
}

jbyteArray JNICALL JNI_Encryption_encrypt1(JNIEnv* env, jclass, jint variant, jstring text) {
  return jcNativeCall<jbyteArray>(env, [&](jbyteArray* out) {
    const jsize length = text ? env->GetStringLength(text) : 0;
    CSecretBytes clear(2 * size_t(length));
    CommHdlOwner scrambled;
    return bigEndianUnitsOf(env, text, &clear, length) && ommNewHdl(0, 0, scrambled.out()) &&
                   uscEncryptText(variant, clear.data(), int(clear.size()), scrambled.get()) &&
                   jcByteArrayOfHandle(env, scrambled.get(), out)
               ? 1
               : 0;
  });
}

// A Java string of big-endian code units.
int stringOfBigEndian(JNIEnv* env, const unsigned char* bytes, int count, jstring* out) {
  std::vector<jchar> units(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) units[size_t(i)] = jchar(bytes[2 * i] << 8 | bytes[2 * i + 1]);
  *out = env->NewString(units.data(), count);
  wipe(units.data(), units.size() * sizeof(jchar));
  return *out ? 1 : 0;
}

// A new handle of the Java bytes.
int handleOf(JNIEnv* env, jbyteArray bytes, CommHdlOwner* out) {
  std::vector<unsigned char> copy(size_t(env->GetArrayLength(bytes)));
  env->GetByteArrayRegion(bytes, 0, jsize(copy.size()), reinterpret_cast<jbyte*>(copy.data()));
  return !env->ExceptionCheck() && ummNewHdlFromPtr(copy.data(), u32(copy.size()), out->out());
}

jstring JNICALL JNI_Encryption_decrypt1(JNIEnv* env, jclass, jint variant, jbyteArray bytes) {
  return jcNativeCall<jstring>(env, [&](jstring* out) {
    if (!bytes || !callerMayDecrypt(env)) return 0;
    CommHdlOwner in;
    if (!handleOf(env, bytes, &in)) return 0;
    CSecretBytes clear(kMaxClearBytes);
    int size = kMaxClearBytes;
    if (!uscDecryptText(variant, in.get(), reinterpret_cast<char*>(clear.data()), &size)) return 0;
    return stringOfBigEndian(env, clear.data(), size / 2, out);
  });
}

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("encrypt1", "(ILjava/lang/String;)[B", JNI_Encryption_encrypt1),
    jcNative("decrypt1", "(I[B)Ljava/lang/String;", JNI_Encryption_decrypt1),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/utils/Encryption", nullptr, nullptr,
                                             g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)),
                                             nullptr, 0);

}  // namespace
