// The calls of the JSON API by address: the segments after "/api/v1" and
// the method. A pattern's segment "*" takes any segment (a catalog's name,
// which is looked up, never used as a path), "#" a record ID (decimal
// digits, at most nine); every other segment is itself. HEAD takes the
// routes of GET.

#ifndef VELMORA_WEB_WEB_ROUTES_H
#define VELMORA_WEB_WEB_ROUTES_H

#include <string>
#include <vector>

#include "api/WebCall.h"

struct tWebRoute {
  const char* method;
  const char* pattern[5];  // null after its last segment
  tWebCallHandler handler;
  bool needsSession;
  // It changes something: the CSRF token is checked, the body is JSON.
  bool changes;
  // It streams an asset, paced by its client.
  bool streams;
};

// The route of `method` for `path`: it, or null with *status 404 (no call
// at the address) or 405 (no call of the method there).
const tWebRoute* findWebRoute(const std::string& method, const std::vector<std::string>& path, int* status);

#endif  // VELMORA_WEB_WEB_ROUTES_H
