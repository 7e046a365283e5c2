// The calls of the JSON API by address and method.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "service/WebRoutes.h"

namespace {

// Looks up a table of method and path pairs with findWebRoute, then checks the flags of two
// routes. A row with a handler must yield a route to that very function; a row without one must
// yield a null route and its status. That status is 405 where the path is known but not for this
// method, as with GET on login, and 404 where the path itself is refused. HEAD finds the same
// handler as GET.
TEST(WebRoutes, AddressesAndMethodsFindTheirCallsAndNothingElse) {
  const struct {
    const char* method;
    std::vector<std::string> path;
    tWebCallHandler handler;  // null: refused with `status`
    // Zero in the rows that find a call, where it is not compared.
    int status;
  } cases[] = {
      {"POST", {"login"}, apiLogin, 0},
      {"GET", {"login"}, nullptr, 405},
      {"GET", {"catalogs"}, apiCatalogs, 0},
      {"HEAD", {"catalogs"}, apiCatalogs, 0},
      {"GET", {"catalogs", "Sample", "records"}, apiRecords, 0},
      {"GET", {"catalogs", "Sample", "records", "12"}, apiRecord, 0},
      {"PATCH", {"catalogs", "Sample", "records", "12"}, apiChangeRecord, 0},
      {"DELETE", {"catalogs", "Sample", "records", "12"}, nullptr, 405},
      {"GET", {"catalogs", "Sample", "records", "12", "asset"}, apiAsset, 0},
      {"GET", {"catalogs", "Sample", "records", "12", "thumbnail"}, apiThumbnail, 0},
      // A record ID is decimal digits, and an int.
      {"GET", {"catalogs", "Sample", "records", "-1"}, nullptr, 404},
      {"GET", {"catalogs", "Sample", "records", "1e3"}, nullptr, 404},
      {"GET", {"catalogs", "Sample", "records", "1234567890"}, nullptr, 404},
      {"GET", {"catalogs", "Sample", "records", "12", "elsewhere"}, nullptr, 404},
      {"GET", {"catalogs", "Sample"}, nullptr, 404},
      {"GET", {}, nullptr, 404},
  };
  for (const auto& c : cases) {
    int status = 0;
    const tWebRoute* route = findWebRoute(c.method, c.path, &status);
    // Labels a failure by method and first segment; front() on the empty path would be undefined.
    const std::string name = std::string(c.method) + " /" + (c.path.empty() ? "" : c.path.front());
    if (c.handler) {
      // Ends the test on null, since the next line dereferences route.
      ASSERT_TRUE(route) << name;
      EXPECT_EQ(c.handler, route->handler) << name;
    } else {
      EXPECT_FALSE(route) << name;
      EXPECT_EQ(c.status, status) << name;
    }
  }
  int status = 0;
  const tWebRoute* asset = findWebRoute("GET", {"catalogs", "S", "records", "1", "asset"}, &status);
  ASSERT_TRUE(asset);
  EXPECT_TRUE(asset->streams);
  const tWebRoute* login = findWebRoute("POST", {"login"}, &status);
  ASSERT_TRUE(login);
  EXPECT_FALSE(login->needsSession);
  EXPECT_TRUE(login->changes);
}

}  // namespace
