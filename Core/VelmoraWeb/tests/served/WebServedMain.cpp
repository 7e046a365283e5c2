// The served web tests' program: the served catalog goes when the tests
// have run.

#include <gtest/gtest.h>

#include "served/ServedWebCatalog.h"

namespace {

class ServedWebCatalogRelease : public ::testing::Environment {
 public:
  void TearDown() override { ServedWebCatalog::release(); }
};

const ::testing::Environment* const g_release = ::testing::AddGlobalTestEnvironment(new ServedWebCatalogRelease);

}  // namespace
