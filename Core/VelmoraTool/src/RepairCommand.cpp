// -repair (ToolCommands.h).

#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "CCatalog.h"
#include "CInterfacePtr.h"
#include "CLocalCatalogs.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "CmdLineProgress.h"
#include "IOrvanErrorInfo.h"
#include "ToolCommands.h"
#include "uerErrors.h"
#include "uisString.h"

namespace {

constexpr int kCatalogReadOnly = 2007;

struct tCatalogRelease {
  void operator()(CCatalog* catalog) const { catalog->Release(); }
};

std::string textOf(IOrvanErrorInfo* info, tResultCode (IOrvanErrorInfo::*get)(uisString255*, unsigned)) {
  uisString255 text = {};
  if (comFailed((info->*get)(&text, sizeof text))) return "";
  return CXString(&text).getUTF8String();
}

// The rebuild of one catalog file; false with the thread's error recorded.
bool repairCatalog(const char* path) {
  CLocalCatalogs* catalogs = CLocalCatalogs::getInstance();
  CCatalog* opened = nullptr;
  if (!catalogs || !catalogs->open(CXString(path), 1, &opened)) return false;
  const std::unique_ptr<CCatalog, tCatalogRelease> catalog(opened);
  CCmdLineProgress* progress = new (std::nothrow) CCmdLineProgress;
  if (!progress) return uerNoError(1000);
  CInterfacePtr<IProgress> shown;
  progress->ExternalQueryInterface(IID_IProgress, reinterpret_cast<void**>(&shown));
  progress->ExternalRelease();
  int readOnly = 0;
  if (!catalog->getCatalogInfo(&readOnly, nullptr, nullptr, nullptr, nullptr, nullptr)) return false;
  if (readOnly) {
    CXString parameter(path);
    return uerNoErrorParam(kCatalogReadOnly, &parameter);
  }
  return catalog->rebuild(shown, 0);
}

// The line of a file that failed, from the thread's error.
void reportRepairError(const char* path) {
  CInterfacePtr<IOrvanErrorInfo> error;
  if (comFailed(comGetFramework()->GetErrorInfo(&error)) || !error) return;
  CXString message;
  // The message names the file already: it is the error's parameter.
  error->getErrorMessageString(&message, nullptr);
  unsigned line = 0;
  if (comFailed(error->getLineNumber(&line))) line = 0;
  std::fprintf(stderr, "Error repairing \"%s\": %s encountered in module \"%s\" file \"%s\" (%d)\n", path,
               message.getUTF8String().c_str(), textOf(error, &IOrvanErrorInfo::getModuleName).c_str(),
               textOf(error, &IOrvanErrorInfo::getFileName).c_str(), int(line));
  std::fflush(stderr);
}

}  // namespace

int repairCatalogs(const CListOf<char*>& positional) {
  int allRepaired = 1;
  for (u32 i = 0; i < positional.count; ++i) {
    uerResetError();
    if (!repairCatalog(positional.elements[i])) {
      reportRepairError(positional.elements[i]);
      allRepaired = 0;
    }
  }
  return allRepaired;
}
