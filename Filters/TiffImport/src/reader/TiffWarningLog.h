// A filter's log of what a library says about a file instead of the
// tool's standard error: libtiff's warnings (unknown tags, odd values it
// steps over) appended to "TiffImport.log" in the application's logs
// folder, and in the same way the messages of the libraries of the
// filters that compile the TIFF reader core in, each to its own log. A
// reader collects the warnings of one file and hands them over when it is
// done, so that the log is opened once per file that has any.

#ifndef TIFF_IMPORT_READER_TIFF_WARNING_LOG_H
#define TIFF_IMPORT_READER_TIFF_WARNING_LOG_H

#include <string>
#include <vector>

class CTiffWarnings {
 public:
  // Warnings kept of one file; the rest are counted.
  static constexpr size_t kKeptWarnings = 32;

  // Warnings for the log `logName` of the logs folder.
  explicit CTiffWarnings(std::string logName = "TiffImport.log") : m_logName(std::move(logName)) {}

  // Keeps `text` (libtiff's module and message) unless kKeptWarnings are
  // kept already.
  void add(std::string text);
  bool empty() const { return m_kept.empty(); }
  // Appends the kept warnings, each a line naming `source`, and a line
  // with the number of those not kept, to the log; then forgets them. A
  // log that cannot be opened (no logs folder) loses them.
  void flush(const std::string& source);

 private:
  std::string m_logName;
  std::vector<std::string> m_kept;
  size_t m_dropped = 0;
};

#endif  // TIFF_IMPORT_READER_TIFF_WARNING_LOG_H
