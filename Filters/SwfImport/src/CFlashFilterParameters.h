// The Flash filter's settings: how long the movie plays before its frame
// is taken, and the fixed preview size, stored as one record pack in the
// filter's options: 'Flgs' (long: 0x01 fixed size, 0x10 first frame),
// 'Wdth' and 'Hght' (long, pixels), 'Fram' (double, seconds).

#ifndef SWF_IMPORT_C_FLASH_FILTER_PARAMETERS_H
#define SWF_IMPORT_C_FLASH_FILTER_PARAMETERS_H

#include "OrvanTypes.h"

class CFlashFilterParameters {
 public:
  static constexpr double kDefaultFrameTime = 0.5;
  static constexpr u32 kDefaultWidth = 800;
  static constexpr u32 kDefaultHeight = 600;

  CFlashFilterParameters() = default;
  CFlashFilterParameters(const CFlashFilterParameters&) = default;
  virtual ~CFlashFilterParameters() = default;

  virtual CFlashFilterParameters& operator=(const CFlashFilterParameters& other);
  virtual void reset();
  // The defaults, then each item present; false at the first that cannot
  // be read (what was read before stays) or for no pack.
  virtual bool bInitFromPack(unsigned char** pack);
  // Every item; false at the first that cannot be written or for no pack.
  virtual bool bSaveToPack(unsigned char** pack) const;
  bool equals(const CFlashFilterParameters& other) const;

  // The time to play: none when the first frame is asked for.
  double playTime() const { return firstFrame ? 0 : frameTime; }

  double frameTime = kDefaultFrameTime;  // seconds
  u32 width = kDefaultWidth;
  u32 height = kDefaultHeight;
  bool fixedSize = false;
  bool firstFrame = false;
};

#endif  // SWF_IMPORT_C_FLASH_FILTER_PARAMETERS_H
