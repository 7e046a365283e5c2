// CEPSSetupValues: the EPS filter's settings, each kept as an integer
// option of the filter's options object. Only the document-text values
// steer reading; the preview resolution and the Quartz preference are
// kept so that a round trip through the options loses nothing.

#ifndef EPS_SETUP_VALUES_H
#define EPS_SETUP_VALUES_H

#include <compare>

#include "OrvanTypes.h"

class IOptions;

struct CEPSSetupValues {
  u32 previewResolution = 0;
  u32 addText = 0;
  u32 readAllText = 0;
  u32 maxTextLength = 16000;
  u32 preferQuartz = 0;

  bool equals(const CEPSSetupValues& other) const { return *this == other; }
  auto operator<=>(const CEPSSetupValues&) const = default;

  // Reads each value the options hold; a value they lack takes its
  // default, which is written into the options. Null options give the
  // defaults.
  void load(IOptions* options);
  // Writes all five values.
  void save(IOptions* options) const;
};

#endif  // EPS_SETUP_VALUES_H
