// The worker's process flag of a user interface and its error line.

#include <cstdio>
#include <string>

#include "CCatalogerClient.h"
#include "COrvanCOM.h"
#include "IOrvanErrorInfo.h"
#include "updProductInfo.h"

int setShowUI(int show) {
  updSetThreadHasUI(show);
  tProductInfo* info = nullptr;
  int isSet = 0;
  updGetInfo(&info, &isSet);
  if (!isSet || !info) return 0;
  const int previous = info->hasUI;
  tProductInfo changed = *info;
  changed.hasUI = show ? 1 : 0;
  updSetInfo(&changed);
  return previous;
}

int getErrorMessage(const CXString& name, char* buffer, unsigned size) {
  const std::string utf8Name = name.getUTF8String();
  if (utf8Name.empty() && !name.isEmpty()) return 0;
  CXString message;
  COrvanCOM* framework = comGetFramework();
  CInterfacePtr<IOrvanErrorInfo> error;
  if (framework && !comFailed(framework->GetErrorInfo(&error)) && error) {
    error->getErrorMessageString(&message, nullptr);
    framework->SetErrorInfo(error);
  }
  // Stored messages end their lines with CRs, others with LFs: the tool's
  // line must stay one line either way.
  std::string text = message.getUTF8String();
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  snprintf(buffer, size, "E\t%s\t%s", utf8Name.c_str(), text.c_str());
  return 1;
}
