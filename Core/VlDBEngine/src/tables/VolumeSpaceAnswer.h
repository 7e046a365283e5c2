// CVolumeSpaceAnswer: the free space of a catalog's volume as last asked,
// kept so that the check before each record written asks the volume at
// most once a second or once per 4 MiB that the catalog file grows. An
// answer serves only while it still shows room: less what the file has
// grown since, it must cover the bytes needed, so that a write that would
// overrun the volume is always weighed against a fresh answer.

#ifndef VLDBENGINE_TABLES_VOLUME_SPACE_ANSWER_H
#define VLDBENGINE_TABLES_VOLUME_SPACE_ANSWER_H

class CVolumeSpaceAnswer {
 public:
  // Whether the answer kept shows room for `needed` bytes when the file
  // has `fileSize` bytes at the time `now` (seconds).
  bool covers(unsigned long long needed, unsigned long long fileSize, double now) const;
  // Keeps the volume's answer of `freeBytes`, given at `fileSize` and `now`.
  void remember(unsigned long long freeBytes, unsigned long long fileSize, double now);

 private:
  bool m_known = false;
  unsigned long long m_free = 0;
  unsigned long long m_fileSize = 0;
  double m_askedAt = 0;
};

#endif  // VLDBENGINE_TABLES_VOLUME_SPACE_ANSWER_H
