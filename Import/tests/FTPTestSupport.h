// What the FTP tests share: memory handles holding a server's bytes.

#ifndef IMPORT_TESTS_FTP_TEST_SUPPORT_H
#define IMPORT_TESTS_FTP_TEST_SUPPORT_H

#include <cstring>
#include <string>

#include "CommHdlOwner.h"
#include "ommMemory.h"

// A handle holding exactly the bytes of `text`.
inline unsigned char** newHandleOf(const std::string& text) {
  unsigned char** handle = nullptr;
  if (!ommNewHdl(unsigned(text.size()), 0, &handle)) return nullptr;
  if (!text.empty()) std::memcpy(*handle, text.data(), text.size());
  return handle;
}

#endif  // IMPORT_TESTS_FTP_TEST_SUPPORT_H
