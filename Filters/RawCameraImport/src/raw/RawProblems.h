// CRawProblems: what LibRaw says about one file while the filter reads
// it. LibRaw's own handlers write to standard error ("Unexpected end of
// file", "data corrupted at ...", "Out of memory in ..."), as libjpeg's
// do for the JPEG data inside a raw; the filter installs handlers that
// tell this object instead. Each message goes to the filter's log,
// "RawCameraImport.log" in the logs folder (TiffWarningLog.h), naming the
// file; damage to the file and memory that ran out also become the text
// of a read problem of the record.
//
// One object serves one reading of one file, on one thread.

#ifndef RAW_CAMERA_IMPORT_RAW_RAW_PROBLEMS_H
#define RAW_CAMERA_IMPORT_RAW_RAW_PROBLEMS_H

#include <string>

#include "OrvanTypes.h"
#include "reader/TiffWarningLog.h"

class CRawProblems {
 public:
  // Problems of the file named `source` in the log.
  explicit CRawProblems(std::string source);
  CRawProblems(const CRawProblems&) = delete;
  CRawProblems& operator=(const CRawProblems&) = delete;
  // Writes the log lines.
  ~CRawProblems();

  // LibRaw's data handler: the data ran out (`offset` negative) or are
  // corrupt at `offset`.
  void dataError(int offset);
  // LibRaw's memory handler: an allocation for `where` failed.
  void memoryError(const char* where);
  // A library's warning, which says nothing of the file's worth.
  void warning(const std::string& text);
  // A library's error that ends the step under way (a JPEG stream that
  // does not decode).
  void error(const std::string& text);

  // Whether anything said the file is damaged or could not be read whole.
  bool damaged() const { return !m_damage.empty(); }
  // What went wrong, for a read problem: the first damage met.
  const std::string& damage() const { return m_damage; }

 private:
  void noteDamage(std::string text);

  std::string m_source;
  CTiffWarnings m_log;
  std::string m_damage;
};

#endif  // RAW_CAMERA_IMPORT_RAW_RAW_PROBLEMS_H
