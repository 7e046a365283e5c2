// The components the Photoshop tests run on: OrvanComponents registered
// once per process, for its memory streams and sub-streams.

#ifndef PSD_IMPORT_TESTS_PSD_COMPONENTS_H
#define PSD_IMPORT_TESTS_PSD_COMPONENTS_H

#include <gtest/gtest.h>

#include "TestPaths.h"
#include "comRegistry.h"
#include "osFileSpec.h"

inline void registerPsdTestComponents() {
  const osFileSpec path(ORVANCOMPONENTS_MODULE_PATH);
  ASSERT_EQ(1, comregRegisterModule(&path));
}

#endif  // PSD_IMPORT_TESTS_PSD_COMPONENTS_H
