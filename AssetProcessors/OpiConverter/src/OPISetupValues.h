// COPISetupValues: the OPI processor's settings, each kept in the host's
// options under an option GUID of its own. Only the HELIOS and CC values
// steer the processor; silent access and the high-resolution default are
// kept so that a round trip through the options loses nothing.

#ifndef OPI_SETUP_VALUES_H
#define OPI_SETUP_VALUES_H

#include <compare>
#include <string>

#include "OrvanTypes.h"

class IOptions;

struct COPISetupValues {
  int silentAccess = 1;
  int hiResDefault = 1;
  // Look for HELIOS layout files and references.
  int heliosAware = 1;
  // The name suffix of HELIOS layout files.
  std::string layoutExtension = ".lay";
  // Of a HELIOS pair only the layout file is cataloged (else only the
  // high-resolution file).
  int layoutsOnly = 0;
  // For OPI system 4: read the high-resolution file's metadata, and assign
  // the category `ccCategory`.
  int ccAware = 1;
  int ccAddCategory = 1;
  std::string ccCategory;

  auto operator<=>(const COPISetupValues&) const = default;

  // Reads every setting: a value the options hold is taken; one they lack
  // takes its default (the CC category `defaultCategory`), which is
  // written into the options; one they hold but cannot give takes the
  // default and is left as it is. Null options give the defaults.
  void loadSettings(IOptions* options, const std::string& defaultCategory);
  // Reads, as loadSettings does, only the two settings that tell whether
  // a file is an OPI file (HELIOS awareness, the layout extension).
  void loadFileTestSettings(IOptions* options);
};

#endif  // OPI_SETUP_VALUES_H
