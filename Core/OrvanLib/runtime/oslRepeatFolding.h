// COslRepeatFolding: the repeats of one line of the system log folded into
// a count, so that a flood of one message writes a few lines, not millions.
//
// A line is a severity and a text; texts that differ only in their numbers
// (every run of digits counts as one digit) are repeats of each other, since
// a message repeated from one place in a loop often carries a counter or an
// ID. Once a line has been written `limit` times within one second, its
// further repeats are only counted until they pause for a second: the count
// becomes a line of its own, the text last written followed by " (repeated
// N times in the last S s)", when they pause, every minute while they go
// on, and when flushed. A limit of 0 folds nothing.
//
// Not locked: the system log calls it under its own lock.

#ifndef OSL_REPEAT_FOLDING_H
#define OSL_REPEAT_FOLDING_H

#include <map>
#include <string>
#include <vector>

class COslRepeatFolding {
 public:
  struct tLine {
    unsigned severity;
    std::string text;
  };

  // Lines kept track of at most; past it new kinds of line are written
  // unfolded until older ones go quiet.
  static constexpr size_t kTrackedLines = 256;

  // The writes of one line allowed per second; 0 folds nothing.
  void setLimit(unsigned perSecond);

  // Whether `line` is to be written at `now` (seconds of a steady clock).
  // The counts of repeats that fall due are appended to *due, the line's
  // own before the line when it is written again.
  bool admit(const tLine& line, double now, std::vector<tLine>* due);
  // Appends the count of every line with repeats not yet written; every
  // line is written again from then on.
  void flush(std::vector<tLine>* due);

 private:
  struct tEntry {
    unsigned severity = 0;
    std::string lastText;  // the text last written
    double windowStart = 0;
    unsigned inWindow = 0;
    bool folding = false;            // counting its repeats, not writing them
    unsigned long long repeats = 0;  // counted, not written yet
    double firstRepeat = 0;
    double lastRepeat = 0;
  };

  // The count line of `entry`, which then has no repeats pending.
  static tLine countLine(tEntry* entry);
  // Appends the counts of lines whose repeats paused, which are written
  // again from then on, and forgets lines quiet for a while.
  void sweep(double now, std::vector<tLine>* due);

  unsigned m_limit = 0;
  std::map<std::string, tEntry> m_entries;  // by the line's kind
};

#endif  // OSL_REPEAT_FOLDING_H
