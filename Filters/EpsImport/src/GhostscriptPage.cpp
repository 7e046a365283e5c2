// The first page of a PostScript file drawn by Ghostscript
// (GhostscriptPage.h).

#include "GhostscriptPage.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "BoundedChildProcess.h"
#include "CByteReader.h"
#include "IPixmap.h"
#include "MemoryPixmaps.h"

namespace {

constexpr double kLetterWidth = 612, kLetterHeight = 792;
constexpr unsigned kRGBBits = 24;
// The room a PPM header takes at most, beyond the picture's bytes.
constexpr u64 kHeaderRoom = 1024;

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

bool isSpace(u8 c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Blanks and "#" comments up to the next token.
void skipSpace(CByteReader* bytes) {
  while (!bytes->atEnd()) {
    const u8 c = bytes->current()[0];
    if (c == '#') {
      while (!bytes->atEnd() && bytes->current()[0] != '\n') bytes->skip(1);
    } else if (isSpace(c)) {
      bytes->skip(1);
    } else {
      return;
    }
  }
}

// A decimal number of at most nine digits; 0 and a failed reader without.
u32 readNumber(CByteReader* bytes) {
  skipSpace(bytes);
  u32 value = 0;
  unsigned digits = 0;
  while (!bytes->atEnd() && bytes->current()[0] >= '0' && bytes->current()[0] <= '9' && digits < 9) {
    value = value * 10 + (bytes->readU8() - '0');
    ++digits;
  }
  if (digits == 0) bytes->fail();
  return value;
}

// The raw PPM picture (P6, 8 bits a sample) at the start of `data`.
bool pictureOf(const std::string& data, IPixmap** out) {
  CByteReader bytes(data.data(), u64(data.size()));
  if (!bytes.startsWith("P6", 2)) return false;
  bytes.skip(2);
  const u32 width = readNumber(&bytes), height = readNumber(&bytes), maximum = readNumber(&bytes);
  if (!bytes.ok() || bytes.atEnd() || !isSpace(bytes.readU8()) || maximum != 255 || width == 0 || height == 0 ||
      width > kGhostscriptMaxSide * 2 || height > kGhostscriptMaxSide * 2) {
    return false;
  }
  const u64 size = u64(width) * height * 3;
  const u8* pixels = bytes.readBytes(size);
  if (!pixels) return false;
  std::vector<u8> rgb(pixels, pixels + size);
  return newMemoryPixmap(kRGBBits, width, height, rgb, out) == kcomSuccess;
}

// The line of Ghostscript's messages that says what went wrong.
std::string complaintOf(const std::string& messages) {
  std::istringstream lines(messages);
  std::string first;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("Error:") != std::string::npos) return line;
    if (first.empty() && line.find_first_not_of(" \t\r") != std::string::npos) first = line;
  }
  return first;
}

// A new empty folder in the system's temporary folder, removed with what
// it holds when the object goes.
class CPrivateFolder {
 public:
  CPrivateFolder() {
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "velmora-gs-XXXXXX").string();
    if (!error && mkdtemp(pattern.data())) m_path = pattern;
  }
  ~CPrivateFolder() {
    std::error_code ignored;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
  }
  CPrivateFolder(const CPrivateFolder&) = delete;
  CPrivateFolder& operator=(const CPrivateFolder&) = delete;

  bool ok() const { return !m_path.empty(); }
  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
};

}  // namespace

tGhostscriptResult ghostscriptFirstPage(const tGhostscriptPage& page, unsigned width, unsigned height, IPixmap** out) {
  *out = nullptr;
  tGhostscriptResult result;
  if (access(kGhostscriptProgram, X_OK) != 0) return result;
  const double pageWidth = page.width > 0 ? page.width : kLetterWidth;
  const double pageHeight = page.height > 0 ? page.height : kLetterHeight;
  const double boxWidth = std::clamp(width, 1u, kGhostscriptMaxSide);
  const double boxHeight = std::clamp(height, 1u, kGhostscriptMaxSide);
  const double scale = std::min(boxWidth / pageWidth, boxHeight / pageHeight);
  std::vector<std::string> arguments = {"gs",
                                        "-q",
                                        "-dSAFER",
                                        "-dBATCH",
                                        "-dNOPAUSE",
                                        "-dNOPROMPT",
                                        "-sstdout=%stderr",
                                        "-sDEVICE=ppmraw",
                                        "-dTextAlphaBits=4",
                                        "-dGraphicsAlphaBits=4",
                                        "-r" + number(72 * scale),
                                        "-dFirstPage=1",
                                        "-dLastPage=1"};
  if (page.encapsulated) {
    arguments.push_back("-dEPSCrop");
  } else {
    arguments.insert(arguments.end(), {"-dFIXEDMEDIA", "-dPSFitPage", "-dDEVICEWIDTHPOINTS=" + number(pageWidth),
                                       "-dDEVICEHEIGHTPOINTS=" + number(pageHeight)});
  }
  arguments.insert(arguments.end(), {"-sOutputFile=-", "-f", page.path});
  tChildLimits limits;
  limits.seconds = page.seconds;
  // A pixel more each way for Ghostscript's rounding of the sides.
  limits.outputBytes = u64(std::ceil(pageWidth * scale) + 2) * u64(std::ceil(pageHeight * scale) + 2) * 3 + kHeaderRoom;
  // -dSAFER lets a program write into the temporary folder: it gets one
  // of its own, removed behind it.
  const CPrivateFolder temporary;
  if (!temporary.ok()) return result;
  const tChildRun run = runBoundedChild(kGhostscriptProgram, arguments,
                                        {"PATH=/usr/bin:/bin", "LANG=C", "TMPDIR=" + temporary.path()}, limits);
  result.messages = run.errors;
  if (!run.started) return result;
  if (run.timedOut || run.outputCut) {
    result.outcome = run.timedOut ? tGhostscriptResult::kTimedOut : tGhostscriptResult::kTooLarge;
    return result;
  }
  // A program that fails behind its first page has drawn that page all
  // the same.
  const bool drawn = !run.output.empty() && pictureOf(run.output, out);
  if (run.status != 0) {
    result.outcome = tGhostscriptResult::kFailed;
    result.complaint = complaintOf(run.errors);
  } else if (!run.output.empty()) {
    result.outcome = drawn ? tGhostscriptResult::kDrawn : tGhostscriptResult::kUnreadable;
  }
  return result;
}
