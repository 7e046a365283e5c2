// The services that the library's start and stop run (OrvanLib.h), as two
// lists that tests may replace with stand-ins of their own. The stop order
// is not the exact reverse of the start: files stop before the language and
// locale service, and the stop also ends services that start on their own
// (the time service, the locale descriptors).

#ifndef ORVAN_LIB_SERVICES_H
#define ORVAN_LIB_SERVICES_H

#include <cstddef>
#include <span>

struct tOrvanLibStart {
  const char* name;
  // Starts the service; `appPath` is OrvanLib_init's. Whether it started.
  int (*start)(const char* appPath);
};

struct tOrvanLibStop {
  const char* name;
  // Stops the service, also one that never started.
  void (*stop)();
};

struct tOrvanLibServices {
  std::span<const tOrvanLibStart> starts;
  std::span<const tOrvanLibStop> stops;
};

// The library's own services, in the order in which they start and stop.
const tOrvanLibServices& orvanLibServices();
// Makes the start and stop run `services` (kept by the caller) in place of
// the library's own; null restores those.
void orvanLibUseServices(const tOrvanLibServices* services);

// The library's own path for `appPath`, composed in `out` (`size` bytes):
// the folder of `appPath` (all of it when it has no "/") followed by
// "/../lib/libOrvanLib.so", resolved when realpath succeeds and the result
// fits. 0, with `out` empty when `size` is positive, when the composed path
// does not fit or `appPath` is null.
int orvanLibComposeLibraryPath(const char* appPath, char* out, size_t size);

#endif  // ORVAN_LIB_SERVICES_H
