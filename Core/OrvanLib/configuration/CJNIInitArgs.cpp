// The JNI creation arguments of a virtual machine (CJNIInitArgs.h).

#include "CJNIInitArgs.h"

#include <algorithm>
#include <new>

#include "CConfiguration.h"

int CJNIInitArgs::build(CConfiguration& configuration) {
  const int count = configuration.countArgs();
  m_options.reset(new (std::nothrow) JavaVMOption[size_t(std::max(count, 1))]);
  if (!m_options) return 0;

  CLinkedListIterator<CXString> args = configuration.getArgsIterator();
  CXString* arg = nullptr;
  for (int i = 0; i < count && args.getNext(&arg); ++i) {
    const char* text = arg->getCharBuf();
    m_options[i].optionString = const_cast<char*>(text ? text : "");
    m_options[i].extraInfo = nullptr;
  }
  m_args.version = std::min(configuration.getJavaVersion(), int(JNI_VERSION_1_4));
  m_args.nOptions = count;
  m_args.options = m_options.get();
  m_args.ignoreUnrecognized = configuration.ignoreUnrecognizedOptions() ? JNI_TRUE : JNI_FALSE;
  return 1;
}
