// Limits the size of files the process writes, for tests of writes that
// fail part-way as on a full disk.

#ifndef ORVANLIB_TESTS_FILE_SIZE_LIMIT_H
#define ORVANLIB_TESTS_FILE_SIZE_LIMIT_H

#include <signal.h>
#include <sys/resource.h>

// Limits the size of files the process writes while it lives; a write
// beyond the limit fails with EFBIG.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    m_previousHandler = signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &m_previous);
    rlimit limit = m_previous;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_previous);
    signal(SIGXFSZ, m_previousHandler);
  }

 private:
  rlimit m_previous;
  sighandler_t m_previousHandler;
};

#endif  // ORVANLIB_TESTS_FILE_SIZE_LIMIT_H
