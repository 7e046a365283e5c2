// What libraries write to std::cerr while a thread reads a file, heard
// instead of shown. Some libraries (the XMP toolkit) tell what they step
// over in a file by writing to std::cerr, naming no file: in a cataloging
// run such lines mix with the tool's own output and say nothing a user can
// act on. A reader that can tell which file it reads opens a hearing
// around the library's calls and reports what it heard with the file.
//
// While a hearing lives, what its own thread writes to std::cerr goes to
// the hearing; what other threads write reaches standard error as before.
// The first hearing of the process routes std::cerr through the base
// library for good (the base library stays loaded until the process
// ends), so that plug-ins that load and unload never leave std::cerr
// pointing into their code.

#ifndef CSTANDARD_ERROR_HEARING_H
#define CSTANDARD_ERROR_HEARING_H

#include <string>
#include <string_view>
#include <vector>

class CStandardErrorHearing {
 public:
  // Opens a hearing on the calling thread; one it opened before is
  // silent until this one ends.
  CStandardErrorHearing();
  // REQUIRES: called on the thread that opened the hearing, hearings of a
  // thread ending in the reverse order of their opening.
  ~CStandardErrorHearing();
  CStandardErrorHearing(const CStandardErrorHearing&) = delete;
  CStandardErrorHearing& operator=(const CStandardErrorHearing&) = delete;

  // The texts heard, in order: each insertion the library made (one
  // `operator<<` of a string) is a text, characters put one at a time
  // join the text before them, and a line break ends a text. Blank texts
  // are left out.
  std::vector<std::string> texts() const;

  // Takes `written` as the thread's next insertion; for the route of
  // std::cerr.
  void hearInsertion(std::string_view written);
  // Takes one character put on its own; for the route of std::cerr.
  void hearCharacter(char written);

 private:
  void endText();

  std::vector<std::string> m_texts;
  std::string m_open;  // the text not yet ended
  CStandardErrorHearing* const m_outer;
};

#endif  // CSTANDARD_ERROR_HEARING_H
