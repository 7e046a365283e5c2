// What the tests of the component model share: the test program's
// component framework, the fixture modules and temporary module folders.
//
// The whole test program runs with the framework started and error classes
// registered, because errors are recorded only then: the test error classes
// (fixtures/TestErrorModule.cpp), or, in a program compiled with
// ERROR_CLASSES_MODULE set to a module's path, the classes of that module
// (the real error objects of OrvanComponents).

#ifndef ORVANLIB_TESTS_COMPONENT_TEST_SUPPORT_H
#define ORVANLIB_TESTS_COMPONENT_TEST_SUPPORT_H

#include <string>

#include "TestFolder.h"
#include "osFileSpec.h"

// The path of the fixture module `name` as built ("FixtureAlpha" gives
// .../FixtureAlpha.so).
osFileSpec fixturePath(const char* name);

// Registers the error classes with the registry and loads their module.
// The test error classes need it again after the last comExit.
void registerTestErrorClasses();
// Registers the stand-in for OrvanComponents (fixtures/FakeComponentsModule.cpp)
// as the provider of the components factory.
void registerFakeComponents();
// The stand-in components factory for the length of a scope: registered at
// its start, forgotten and unregistered at its end.
class FakeComponentsScope {
 public:
  FakeComponentsScope() { registerFakeComponents(); }
  ~FakeComponentsScope();
  FakeComponentsScope(const FakeComponentsScope&) = delete;
  FakeComponentsScope& operator=(const FakeComponentsScope&) = delete;
};
// Registers the stand-in DOM (fixtures/FakeDOMModule.cpp) as the DOM
// implementation.
void registerFakeDOM();

#endif  // ORVANLIB_TESTS_COMPONENT_TEST_SUPPORT_H
