#include "COrvanCOM.h"

#include <gtest/gtest.h>

#include <thread>

#include "CInterfacePtr.h"
#include "ComponentTestSupport.h"
#include "FixtureInterfaces.h"
#include "IOrvanErrorInfo.h"
#include "TestErrors.h"
#include "uerErrors.h"

namespace {

typedef CInterfacePtr<IOrvanErrorInfo> tErrorRef;

tErrorRef newError(unsigned number) {
  tErrorRef error;
  EXPECT_EQ(kcomSuccess, comGetFramework()->CreateErrorInfo(&error));
  error->setNumber(number);
  return error;
}

unsigned numberOf(IOrvanErrorInfo* error) {
  unsigned number = 0;
  error->getNumber(&number);
  return number;
}

// Test error objects alive in the process.
unsigned errorObjectsAlive() {
  tErrorRef error = newError(0);
  CInterfacePtr<ITestErrorProbe> probe;
  EXPECT_EQ(kcomSuccess, error->QueryInterface(IID_ITestErrorProbe, reinterpret_cast<void**>(&probe)));
  return probe->objectsAlive() - 1;
}

TEST(COrvanCOM, TheFirstErrorStaysUntilItIsTaken) {
  COrvanCOM* const com = comGetFramework();
  ASSERT_NE(nullptr, com);
  tErrorRef first = newError(11), second = newError(12);
  EXPECT_EQ(kcomSuccess, com->SetErrorInfo(first));
  EXPECT_EQ(kcomFailure, com->SetErrorInfo(second));

  tErrorRef taken;
  EXPECT_EQ(kcomSuccess, com->GetErrorInfo(&taken));
  EXPECT_EQ(11u, numberOf(taken));
  EXPECT_EQ(kcomFailure, com->GetErrorInfo(&taken));
  EXPECT_EQ(nullptr, static_cast<IOrvanErrorInfo*>(taken));
}

TEST(COrvanCOM, ASilentThreadStoresNoError) {
  COrvanCOM* const com = comGetFramework();
  tErrorRef error = newError(11);
  {
    CuerSilentScope silent;
    EXPECT_EQ(kcomSuccess, com->SetErrorInfo(error));
  }
  tErrorRef taken;
  EXPECT_EQ(kcomFailure, com->GetErrorInfo(&taken));
}

TEST(COrvanCOM, AThreadThatEndsReleasesItsPendingError) {
  const unsigned before = errorObjectsAlive();
  std::thread([] { uerNoError(1000); }).join();
  EXPECT_EQ(before, errorObjectsAlive());
}

TEST(COrvanCOM, RunsFromTheFirstInitToTheLastExit) {
  COrvanCOM* const running = comGetFramework();
  EXPECT_EQ(1, comInit());
  EXPECT_EQ(running, comGetFramework());
  comExit();
  EXPECT_EQ(running, comGetFramework());

  comExit();  // the test program's own start
  EXPECT_EQ(nullptr, comGetFramework());
  EXPECT_EQ(0, uerNoError(1000));
  EXPECT_EQ(0u, takeError());  // nothing is recorded without the framework

  EXPECT_EQ(1, comInit());
  EXPECT_NE(nullptr, comGetFramework());
  registerTestErrorClasses();  // the last exit forgot every class
  uerNoError(1000);
  EXPECT_EQ(1000u, takeError());
}

TEST(COrvanCOM, NewGUIDsAreRandomUUIDs) {
  _GUID a{}, b{};
  EXPECT_EQ(kcomSuccess, comGetFramework()->CoCreateGuid(&a));
  EXPECT_EQ(kcomSuccess, comGetFramework()->CoCreateGuid(&b));
  EXPECT_FALSE(a == b);
  EXPECT_EQ(4, a.Data3 >> 12);         // version 4
  EXPECT_EQ(0x80, a.Data4[0] & 0xC0);  // the RFC 4122 variant
}

}  // namespace
