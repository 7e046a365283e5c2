// What the FTP tests share: memory handles holding a server's bytes, and
// sessions that show no progress display.

#ifndef IMPORT_TESTS_FTP_TEST_SUPPORT_H
#define IMPORT_TESTS_FTP_TEST_SUPPORT_H

#include <string>

#include "CommHdlOwner.h"
#include "IProgress.h"
#include "ummHandles.h"

// A handle holding exactly the bytes of `text`.
inline unsigned char** newHandleOf(const std::string& text) {
  unsigned char** handle = nullptr;
  ummNewHdlFromPtr(text.data(), unsigned(text.size()), &handle);
  return handle;
}

inline tResultCode noProgressDisplay(IProgress**) { return kcomFailure; }

#endif  // IMPORT_TESTS_FTP_TEST_SUPPORT_H
