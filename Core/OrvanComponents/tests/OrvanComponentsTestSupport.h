// What the tests of OrvanComponents share: the built module registered with
// the test program's component registry, pack objects made through it, and
// the details of the error a call left behind.
//
// The test program runs with the component framework started and the test
// error classes registered (Core/OrvanLib/tests/ComponentTestSupport.h).

#ifndef ORVANCOMPONENTS_TESTS_SUPPORT_H
#define ORVANCOMPONENTS_TESTS_SUPPORT_H

#include <gtest/gtest.h>

#include <string>

#include "CInterfacePtr.h"
#include "IPack.h"
#include "osFileSpec.h"

class IDataStream;

typedef CInterfacePtr<IPack> tPackRef;

// The built module, lib/Components/OrvanComponents.so of the application
// folder.
osFileSpec orvanComponentsPath();

// Registers the built module with the registry (again a no-op).
void registerOrvanComponents();

// The base of tests that use the module.
class OrvanComponentsTest : public ::testing::Test {
 protected:
  void SetUp() override { registerOrvanComponents(); }
};

// A new pack object without contents, made by its class ID.
tPackRef newPack();
// The pack's contents as bytes (empty without contents).
std::string bytesOf(IPack* pack);
// Makes `size` bytes the pack's contents as they are, damaged or not
// (readFromBuffer takes only whole packs).
void loadUnchecked(IPack* pack, const void* bytes, unsigned size);

// The stream's size and position (99 after a failed expectation).
u64 sizeOf(IDataStream* stream);
u64 positionOf(IDataStream* stream);

// The bytes of a file (empty when it cannot be read).
std::string readFile(const std::string& path);

// Runs PackExchangeReader (PackExchangeReader.cpp), the second process of
// the exchange tests, on a pack file: its exit status, -1 when it did not
// run or end.
int runPackExchangeReader(const char* what, const std::string& packFile, const std::string& outputFile);

// The error pending on this thread, which is then reset: its number (0 when
// none), native number (-1 when it has none), message parameter and module
// name.
struct tTakenError {
  unsigned number = 0;
  long long native = -1;
  std::string param;
  std::string module;
};
tTakenError takeErrorDetails();

#endif  // ORVANCOMPONENTS_TESTS_SUPPORT_H
