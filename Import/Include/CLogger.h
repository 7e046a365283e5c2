// CLogger: a trace file for debugging. Lines are appended only for the
// categories enabled by the mask given to initialize; each call opens and
// closes the file, so the trace survives a crash. May be shared between
// threads: every call takes the logger's lock.

#ifndef CLOGGER_H
#define CLOGGER_H

#include <string>

#include "CCthSimpleLock.h"
#include "OrvanTypes.h"

class CLogger {
 public:
  CLogger() = default;
  CLogger(const CLogger&) = delete;
  CLogger& operator=(const CLogger&) = delete;

  // Enables the categories of `mask` and creates or empties the file `path`.
  void initialize(unsigned mask, const char* path);
  // When `category` shares a bit with the mask, appends the formatted text
  // (at most 255 bytes; no line end is added).
  void trace(unsigned category, const char* format, ...) __attribute__((format(printf, 3, 4)));
  // When `category` shares a bit with the mask, appends `length` bytes.
  void dump(unsigned category, const char* data, unsigned length);

  // Seconds since 1970 at initialize.
  double startTime() const { return m_startTime; }

 private:
  bool enabled(unsigned category) const { return (category & m_mask) != 0; }
  void append(const char* data, size_t length);

  u32 m_mask = 0;
  std::string m_path;
  double m_startTime = 0;
  CCthSimpleLock m_lock;
};

#endif  // CLOGGER_H
