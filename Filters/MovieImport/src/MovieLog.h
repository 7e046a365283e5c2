// CMovieLog: the error messages FFmpeg gives while one read of a movie runs
// on the calling thread. FFmpeg's demultiplexers and decoders mend or pass
// over much of the damage they meet, and say so only in their log; a read
// takes those messages as the words of its read problems.
//
// FFmpeg's log is one per process: the filter's callback is installed when
// the filter loads FFmpeg (MovieLibraries.h) and drops every message but
// the errors of threads that capture, as the silenced log would. The
// filter's module then stays loaded for the rest of the process (the
// callback must never outlive it); FFmpeg itself does too.

#ifndef MOVIE_LOG_H
#define MOVIE_LOG_H

#include <cstdarg>
#include <string>
#include <vector>

class CMovieLog {
 public:
  // At most this many messages are kept, each cut to kMaxLength bytes.
  static constexpr size_t kMaxMessages = 4;
  static constexpr size_t kMaxLength = 200;

  // Captures the calling thread's messages until it is destroyed, in place
  // of any capture made before on the thread, which takes them again
  // afterwards. REQUIRES: destroyed on the thread that made it.
  CMovieLog();
  ~CMovieLog();
  CMovieLog(const CMovieLog&) = delete;
  CMovieLog& operator=(const CMovieLog&) = delete;

  // The messages kept and not yet taken, oldest first; they are taken.
  std::vector<std::string> take();

  // FFmpeg's log callback (av_log_set_callback).
  static void callback(void* context, int level, const char* format, va_list arguments);

 private:
  void keep(const char* format, va_list arguments);

  CMovieLog* m_previous;
  std::vector<std::string> m_messages;
};

#endif  // MOVIE_LOG_H
