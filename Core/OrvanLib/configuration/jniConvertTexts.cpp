// Texts, XML texts and string arrays between CXString and Java
// (jniConversions.h). Relies on ICU for the composition of text from Java.

#include <unicode/normalizer2.h>

#include "CStdSet.h"
#include "CStdVector.h"
#include "CXString.h"
#include "jniConversions.h"
#include "jniObjectArrays.h"
#include "uerErrors.h"

namespace {

constexpr unsigned short kCR = 0x0D;
constexpr unsigned short kLF = 0x0A;

// Java texts arrive composed to NFC like other text input, but keep their
// line feeds: only what goes to Java has its line ends changed. A
// normaliser that fails is error 2 and the units are taken unchanged, as
// the text type does.
void setComposed(const jchar* units, jsize length, CXString* out) {
  const icu::UnicodeString source(false, reinterpret_cast<const char16_t*>(units), length);
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  icu::UnicodeString composed;
  if (U_SUCCESS(status)) composed = nfc->normalize(source, status);
  if (U_FAILURE(status)) {
    uerNoError(2);
    composed = source;
  }
  out->setUChars(reinterpret_cast<const unsigned short*>(composed.getBuffer()), u32(composed.length()), 0);
}

// Replaces the first `from` by `to` when it lies after the first character
// and before the first ">": the encoding of an XML declaration.
void swapDeclaredEncoding(CXString* text, const char* from, const char* to) {
  const int32 at = text->indexOf(CXString(from));
  const int32 end = text->indexOf('>');
  if (at <= 0 || end < 0 || at >= end) return;
  const u32 fromLength = CXString(from).length();
  *text = text->substring(0, u32(at)) + to + text->substring(u32(at) + fromLength, text->length());
}

// A Java string of a copy of the text whose declared encoding `from`
// became `to`.
int declaredJString(JNIEnv* env, const CXString& text, const char* from, const char* to, jstring* out) {
  CXString copy(text);
  swapDeclaredEncoding(&copy, from, to);
  return to_jstring(env, copy, out);
}

// An element of a String array; a null element fails.
int stringElement(JNIEnv* env, jobject element, CXString* out) {
  return element && to_CXString(env, static_cast<jstring>(element), out);
}

}  // namespace

int to_CXString(JNIEnv* env, jstring text, CXString* out) {
  if (!text) return 1;
  const jsize length = env->GetStringLength(text);
  const jchar* units = env->GetStringChars(text, nullptr);
  if (!units) return 0;
  setComposed(units, length, out);
  env->ReleaseStringChars(text, units);
  return 1;
}

int to_jstring(JNIEnv* env, const CXString& text, jstring* out) {
  u32 length = 0;
  const unsigned short* const units = text.getUCharPtrReadOnly(&length);
  icu::UnicodeString forJava;
  if (units) forJava.setTo(reinterpret_cast<const char16_t*>(units), int32_t(length));
  forJava.findAndReplace(icu::UnicodeString(char16_t(kCR)), icu::UnicodeString(char16_t(kLF)));
  *out = env->NewString(reinterpret_cast<const jchar*>(forJava.getBuffer()), forJava.length());
  return *out ? 1 : 0;
}

int to_xml_CXString(JNIEnv* env, const jstring* text, CXString* out) {
  // A null string leaves the text as it is, encoding included.
  if (!text || !*text) return 1;
  if (!to_CXString(env, *text, out)) return 0;
  swapDeclaredEncoding(out, "UTF-8", "UTF-16");
  return 1;
}

int to_utf8_xml_CXString(JNIEnv* env, jstring text, CXString* out) {
  if (!text || !to_CXString(env, text, out)) return 0;
  swapDeclaredEncoding(out, "UTF-16", "UTF-8");
  return 1;
}

int to_xml_jstring(JNIEnv* env, const CXString& text, jstring* out) {
  return declaredJString(env, text, "UTF-16", "UTF-8", out);
}

int to_utf16_xml_jstring(JNIEnv* env, const CXString& text, jstring* out) {
  return declaredJString(env, text, "UTF-8", "UTF-16", out);
}

int newJavaStringArray(JNIEnv* env, unsigned int count, jobjectArray* out) {
  jclass type = nullptr;
  return getJavaClass(env, kjniString, &type) && jniNewObjectArray(env, count, type, out);
}

int to_jstringArrayFromVector(JNIEnv* env, CStdVector<CXString>& texts, jobjectArray* out) {
  return jniToObjectArray(env, texts, newJavaStringArray, to_jstring, out);
}

int to_jstringArrayFromSet(JNIEnv* env, CStdSet<CXString>& texts, jobjectArray* out) {
  return jniToObjectArray(env, texts, newJavaStringArray, to_jstring, out);
}

int to_CXStringSetFromArray(JNIEnv* env, jobjectArray texts, CStdSet<CXString>* out) {
  out->clear();
  if (!texts) return 1;
  return jniAddEachElement(env, texts, out, stringElement);
}
