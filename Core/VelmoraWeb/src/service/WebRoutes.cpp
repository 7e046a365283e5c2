// The calls of the JSON API by address (WebRoutes.h).

#include "service/WebRoutes.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// The longest record ID the address takes: nine digits are an int.
constexpr size_t kLongestID = 9;

// Maps a method and path to the handler of an API call. findWebRoute walks these rows from the top
// and uses matches to compare segment by segment. The three flags of a row are needsSession,
// changes and streams, in that order; only the asset row streams.
const tWebRoute kRoutes[] = {
    {"POST", {"login"}, apiLogin, false, true, false},
    {"POST", {"logout"}, apiLogout, true, true, false},
    {"GET", {"session"}, apiSession, true, false, false},
    {"GET", {"catalogs"}, apiCatalogs, true, false, false},
    {"GET", {"catalogs", "*", "fields"}, apiFields, true, false, false},
    {"GET", {"catalogs", "*", "categories"}, apiCategories, true, false, false},
    {"GET", {"catalogs", "*", "records"}, apiRecords, true, false, false},
    {"GET", {"catalogs", "*", "records", "#"}, apiRecord, true, false, false},
    {"PATCH", {"catalogs", "*", "records", "#"}, apiChangeRecord, true, true, false},
    {"GET", {"catalogs", "*", "records", "#", "thumbnail"}, apiThumbnail, true, false, false},
    {"GET", {"catalogs", "*", "records", "#", "preview"}, apiPreview, true, false, false},
    {"GET", {"catalogs", "*", "records", "#", "asset"}, apiAsset, true, false, true},
};

bool isRecordID(const std::string& segment) {
  return !segment.empty() && segment.size() <= kLongestID &&
         std::all_of(segment.begin(), segment.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

bool matches(const tWebRoute& route, const std::vector<std::string>& path) {
  size_t index = 0;
  // Stops at the null after the last segment, or at the array's end if a pattern fills it.
  for (; index < std::size(route.pattern) && route.pattern[index]; ++index) {
    if (index >= path.size()) return false;
    const char* const segment = route.pattern[index];
    if (std::strcmp(segment, "#") == 0) {
      if (!isRecordID(path[index])) return false;
    } else if (std::strcmp(segment, "*") != 0 && path[index] != segment) {
      return false;
    }
  }
  // Leftover segments mean no match: "catalogs/x" passes the pattern "catalogs" at index 1, but
  // the path has 2 segments.
  return index == path.size();
}

}  // namespace

const tWebRoute* findWebRoute(const std::string& method, const std::vector<std::string>& path, int* status) {
  const std::string asked = method == "HEAD" ? "GET" : method;
  *status = 404;
  for (const tWebRoute& route : kRoutes) {
    if (!matches(route, path)) continue;
    // A row with another method does not end the search, since a later row may share the address:
    // PATCH on a record passes the GET row first. *status is then already 405, so it has meaning
    // only when null is returned.
    if (asked == route.method) return &route;
    *status = 405;
  }
  return nullptr;
}
