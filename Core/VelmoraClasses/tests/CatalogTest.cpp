// The class library's catalog (CCatalog.h) before the catalogs can be
// opened: the set of open catalogs is empty.

#include <gtest/gtest.h>

#include "CCatalog.h"

namespace {

TEST(CatalogTest, NoCatalogIsOpenForAnyPairOfFlags) {
  for (const int local : {0, 1}) {
    for (const int remote : {0, 1}) {
      CStdPtrSet<CCatalog*> catalogs;
      EXPECT_EQ(1, CCatalog::getAllOpenCatalogs(local, remote, &catalogs));
      EXPECT_TRUE(catalogs.isEmpty());
    }
  }
}

}  // namespace
