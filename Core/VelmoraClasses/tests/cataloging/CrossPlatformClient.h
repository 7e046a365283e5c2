// The process made the cross-platform client, in which the cataloger takes
// the assets and records a filter reports a document refers to for any
// catalog (elsewhere only for remote catalogs). Called once the catalog's
// scope has recorded its own product.

#ifndef VELMORA_CLASSES_TESTS_CROSS_PLATFORM_CLIENT_H
#define VELMORA_CLASSES_TESTS_CROSS_PLATFORM_CLIENT_H

#include <gtest/gtest.h>

#include <cstring>

#include "updProductInfo.h"

inline void becomeCrossPlatformClient() {
  tProductInfo product = {};
  std::strcpy(product.productName, "Pellar");
  product.productKind = kupdKindPellarClient;
  product.isAnyClient = 1;
  ASSERT_EQ(1, updSetInfo(&product));
}

#endif  // VELMORA_CLASSES_TESTS_CROSS_PLATFORM_CLIENT_H
