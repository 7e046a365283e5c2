// Loading librsvg and cairo on first use (librsvgLibrary.h), through the
// loader of libraryOnFirstUse.h.

#include "librsvgLibrary.h"

namespace {

int loadCalls(tLibrsvgCalls* calls, CXString* message) {
  const char* const kind = "picture";
  const struct {
    const char *glib, *gobject, *cairo, *rsvg;
  } names = {"libglib-2.0.so.0", "libgobject-2.0.so.0", "libcairo.so.2", "librsvg-2.so.2"};
  struct {
    void *glib, *gobject, *cairo, *rsvg;
  } libraries = {};
  // In the order of their dependencies.
  if (!(libraries.glib = libraryOpen(kind, names.glib, message)) ||
      !(libraries.gobject = libraryOpen(kind, names.gobject, message)) ||
      !(libraries.cairo = libraryOpen(kind, names.cairo, message)) ||
      !(libraries.rsvg = libraryOpen(kind, names.rsvg, message))) {
    return 0;
  }
  LIBRSVG_CALLS(LIBRARY_RESOLVE_CALL)
  return 1;
}

}  // namespace

const tLibrsvgCalls* librsvgCalls(CXString* message) {
  static CLibraryCalls<tLibrsvgCalls> calls(loadCalls, "The picture libraries could not be loaded");
  return calls.get(message);
}
