// Errors that name the file whose header area they concern
// (CHeaderFileAccess.h).

#include "storage/CHeaderFileAccess.h"

#include "CXString.h"
#include "uerErrors.h"

int dbeRaiseForFile(CHeaderFileAccess* file, int number, const std::source_location& where) {
  CXString name("???");
  if (file) file->getName(&name);
  return uerNoError_func(number, 0, 0, &name, where.file_name(), int(where.line()));
}
