// What the catalog-reference fuzzer and its seeds share: the one catalog
// file the fuzzer keeps open while it runs, at a fixed place so that the
// seeds can name it. One run of the fuzzer at a time uses it.

#ifndef VELMORA_FUZZ_CATALOG_REFERENCE_FIXTURE_H
#define VELMORA_FUZZ_CATALOG_REFERENCE_FIXTURE_H

#include <filesystem>

#include "FuzzFolder.h"

inline std::filesystem::path catalogReferenceFolder() { return fuzzTempFolder() / "velmora-catalog-reference-fuzzer"; }

inline std::filesystem::path catalogReferenceFixture() { return catalogReferenceFolder() / "Fixture.vkf"; }

#endif  // VELMORA_FUZZ_CATALOG_REFERENCE_FIXTURE_H
