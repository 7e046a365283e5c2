// CQuickTimeComponents: what the platform movie layer can open, gathered
// once per module under a module-wide lock (created when the module loads,
// destroyed when it unloads). The movie layer here (FFmpeg's libraries)
// reads MPEG-2 and AVI files itself, so both answers are yes.

#ifndef VIDEO_STORE_QUICKTIME_COMPONENTS_H
#define VIDEO_STORE_QUICKTIME_COMPONENTS_H

class CQuickTimeComponents {
 public:
  // 1 when the movie layer opens MPEG-2 (AVI) files; 0 only when the lock
  // cannot be taken.
  static int qtSupportsMPEG2();
  static int qtSupportsAVI();
};

#endif  // VIDEO_STORE_QUICKTIME_COMPONENTS_H
