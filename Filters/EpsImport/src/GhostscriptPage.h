// The first page of a PostScript file drawn by Debian's Ghostscript, for
// the files that carry no picture of their own. Ghostscript runs as a
// bounded child process (BoundedChildProcess.h), never in this process:
// a PostScript program is a program, and one that loops, grows without
// end or breaks the interpreter ends only its own process. It runs with
// -dSAFER (no file access beyond the file it draws, its output and a
// temporary folder of its own, removed behind it), with no environment
// but PATH, LANG and that folder as TMPDIR (so that GS_OPTIONS and the
// like change nothing), for at most kGhostscriptSeconds, in at most 1 GiB,
// and writes one raw PPM picture to its standard output (its messages go
// to its standard error), which is read only as far as the picture asked
// for needs.

#ifndef EPS_GHOSTSCRIPT_PAGE_H
#define EPS_GHOSTSCRIPT_PAGE_H

#include <string>

#include "IUnknown.h"
#include "OrvanTypes.h"

class IPixmap;

// Where Debian's ghostscript package installs the interpreter.
inline constexpr char kGhostscriptProgram[] = "/usr/bin/gs";
inline constexpr unsigned kGhostscriptSeconds = 20;
// The longest side of a picture drawn, in pixels.
inline constexpr unsigned kGhostscriptMaxSide = 4096;

struct tGhostscriptPage {
  // The file's path.
  std::string path;
  // An Encapsulated PostScript file, drawn cropped to its bounding box;
  // another file is drawn on a page of the bounding box's size, its own
  // pages fitted into it.
  bool encapsulated = false;
  // The bounding box's size in points; 0 when unknown (then a Letter
  // page, 612 x 792 points).
  double width = 0;
  double height = 0;
  // The seconds Ghostscript may take.
  unsigned seconds = kGhostscriptSeconds;
};

struct tGhostscriptResult {
  enum tOutcome {
    kDrawn,
    // Nothing drawn, and nothing wrong: Ghostscript is not installed, or
    // the file has no page (a procedure set, an encoding).
    kNoPage,
    // Ghostscript failed on the file (`complaint` says why; the first
    // page may have been drawn before), ran past its time, drew more than
    // a page, or drew no picture that reads.
    kFailed,
    kTimedOut,
    kTooLarge,
    kUnreadable,
  };
  tOutcome outcome = kNoPage;
  // The line of Ghostscript's messages that says what went wrong.
  std::string complaint;
  // What Ghostscript wrote to its standard error.
  std::string messages;
};

// The first page of `page` fitted into `width` x `height` pixels (each at
// most kGhostscriptMaxSide), keeping its proportions, in a new 24-bit
// pixmap with one reference in *out when it was drawn (also by a program
// that failed behind it).
tGhostscriptResult ghostscriptFirstPage(const tGhostscriptPage& page, unsigned width, unsigned height, IPixmap** out);

#endif  // EPS_GHOSTSCRIPT_PAGE_H
