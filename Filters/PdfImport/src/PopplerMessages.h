// CPopplerMessages: what poppler says about the document the calling
// thread reads, for as long as an object of this class lives on it.
//
// Poppler has one error callback for the whole process, set with its
// global parameters (hearPoppler), which every document poppler opens
// needs: a function that hands each message to the collection of the
// thread it runs on (poppler reports on the thread that does the work)
// and drops the messages of a thread without one, so that poppler never
// writes to standard error. A
// collection made while another lives on the same thread takes the
// messages until it goes; the earlier one gets them again then.

#ifndef PDF_IMPORT_POPPLER_MESSAGES_H
#define PDF_IMPORT_POPPLER_MESSAGES_H

#include <poppler/Error.h>

#include <string>
#include <vector>

class CXString;

// The log file of the PDF filter's library messages.
inline constexpr char kPdfImportLog[] = "PdfImport.log";

class CPopplerMessages {
 public:
  // The messages kept; the rest are only counted.
  static constexpr size_t kKept = 16;

  CPopplerMessages();
  ~CPopplerMessages();
  CPopplerMessages(const CPopplerMessages&) = delete;
  CPopplerMessages& operator=(const CPopplerMessages&) = delete;

  // The first kKept messages since the start or the last take, in order,
  // as poppler words them ("error (1234): Illegal character").
  const std::vector<std::string>& messages() const { return m_messages; }
  // All of them, those not kept included.
  size_t count() const { return m_count; }
  // Appends the messages so far to the filter's log in the logs folder
  // (kPdfImportLog, LibraryMessageLog.h), each naming the file `subject`,
  // and starts the collection anew.
  void logAndClear(const CXString& subject);

  // A message in the words of a read problem: poppler's "error: "
  // dropped and the position it names put behind ("Illegal character
  // (position 1234)": a byte of the file, or of the stream being read).
  static std::string described(const std::string& message);

  // Makes poppler's global parameters, kept for the process's life, and
  // sets poppler's error callback to the one of this class. Called before
  // a document is opened; calling it again changes nothing.
  static void hearPoppler();

 private:
  static void hear(ErrorCategory category, Goffset position, const char* message);

  std::vector<std::string> m_messages;
  size_t m_count = 0;
  CPopplerMessages* m_outer;
};

#endif  // PDF_IMPORT_POPPLER_MESSAGES_H
