// COslLogFile: the log file that the system log's events go to, and its
// bound on disk. Once the file has grown to its size, it is renamed
// "<path>.1" (each "<path>.<n>" before it becoming "<path>.<n + 1>", the one
// past the kept count dropped) and a new file is opened at the path, so
// that a flood of events takes at most (kept + 1) times the size.
//
// Not locked: the system log calls it under its own lock.

#ifndef OSL_LOG_FILE_H
#define OSL_LOG_FILE_H

#include <cstdio>
#include <string>


class COslLogFile {
 public:
  COslLogFile() = default;
  ~COslLogFile() = default;
  COslLogFile(const COslLogFile&) = delete;
  COslLogFile& operator=(const COslLogFile&) = delete;

  // The stream written to; null while events go to the system log.
  FILE* stream() const { return m_stream; }
  // Makes `stream` the destination (null: none), without bound until
  // setRotation. A stream it replaces is left open: it may share the new
  // one's descriptor.
  void adopt(FILE* stream);
  // Bounds the current stream, which is the file at `path`: it is rotated
  // once it holds `maxBytes` (0: never), keeping `kept` earlier files, the
  // new one opened as the application's logs are (ofiOpenLogDescriptor,
  // refusals not reported: the system log's lock is held). REQUIRES: a
  // stream.
  void setRotation(const std::string& path, unsigned long long maxBytes, unsigned kept);

  // Writes `line` and a line feed as one write, then rotates when due.
  void writeLine(const std::string& line);

 private:
  // "<path>.<number>".
  std::string numbered(unsigned number) const;
  // Moves the files along and opens the new one; when it cannot be
  // opened, the old stream stays and the next try waits for another size.
  void rotate();

  FILE* m_stream = nullptr;
  std::string m_path;
  unsigned long long m_maxBytes = 0;
  unsigned m_kept = 0;
  unsigned long long m_written = 0;  // the file's size, as far as known
};

#endif  // OSL_LOG_FILE_H
