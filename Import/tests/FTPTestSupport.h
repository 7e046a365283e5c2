// What the FTP tests share: memory handles holding a server's bytes.

#ifndef IMPORT_TESTS_FTP_TEST_SUPPORT_H
#define IMPORT_TESTS_FTP_TEST_SUPPORT_H

#include <string>

#include "CommHdlOwner.h"
#include "ummHandles.h"

// A handle holding exactly the bytes of `text`.
inline unsigned char** newHandleOf(const std::string& text) {
  unsigned char** handle = nullptr;
  ummNewHdlFromPtr(text.data(), unsigned(text.size()), &handle);
  return handle;
}

#endif  // IMPORT_TESTS_FTP_TEST_SUPPORT_H
