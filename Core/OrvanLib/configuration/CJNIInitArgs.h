// The JNI creation arguments of a virtual machine, built from a Java VM
// configuration (CConfiguration.h): the JNI version asked for is the smaller
// of the configured one and 1.4; each configuration argument, in order,
// becomes one option whose text is the argument's UTF-8 text; unknown
// options are ignored when the configuration says so. Not exported.

#ifndef CJNI_INIT_ARGS_H
#define CJNI_INIT_ARGS_H

#include <jni.h>

#include <memory>

class CConfiguration;

class CJNIInitArgs {
 public:
  CJNIInitArgs() = default;
  CJNIInitArgs(const CJNIInitArgs&) = delete;
  CJNIInitArgs& operator=(const CJNIInitArgs&) = delete;

  // Fills the arguments. 0 when the option array cannot be allocated.
  // The option texts belong to `configuration`, which must stay unchanged
  // while the arguments are used.
  int build(CConfiguration& configuration);
  JavaVMInitArgs* get() { return &m_args; }

 private:
  std::unique_ptr<JavaVMOption[]> m_options;
  JavaVMInitArgs m_args{};
};

#endif  // CJNI_INIT_ARGS_H
