// The tests' use of the built module (OrvanComponentsTestSupport.h).

#include "OrvanComponentsTestSupport.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "COrvanCOM.h"
#include "CXString.h"
#include "IDataStream.h"
#include "IOrvanErrorInfo.h"
#include "TestPaths.h"
#include "TestStrings.h"
#include "comRegistry.h"
#include "uerErrors.h"
#include "uisString.h"

// Helpers behind the shared test header: they register the built module, make packs by class ID
// through the framework, move raw bytes in and out of them, run the reader process and collect the
// pending error. Registration has to come before newPack, which the fixture's SetUp sees to.
extern char** environ;

osFileSpec orvanComponentsPath() { return osFileSpec(ORVANCOMPONENTS_MODULE_PATH); }

void registerOrvanComponents() {
  const osFileSpec path = orvanComponentsPath();
  // ASSERT_EQ needs a function returning void, and a failure leaves only this function, not its
  // caller.
  ASSERT_EQ(1, comregRegisterModule(&path));
}

tPackRef newPack() {
  tPackRef pack;
  EXPECT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_CPack, IID_IPack, reinterpret_cast<void**>(&pack)));
  return pack;
}

std::string bytesOf(IPack* pack) {
  unsigned size = 0;
  // The call without a buffer only asks for the size; the second one then fills a string of
  // exactly that length.
  pack->copyToBuffer(nullptr, &size);
  std::string bytes(size, '\0');
  EXPECT_EQ(kcomSuccess, pack->copyToBuffer(reinterpret_cast<unsigned char*>(bytes.data()), &size));
  return bytes;
}

void loadUnchecked(IPack* pack, const void* bytes, unsigned size) {
  unsigned char* contents = nullptr;
  ASSERT_EQ(kcomSuccess, pack->allocPtr(size, &contents));
  std::memcpy(contents, bytes, size);
  // Ends the direct access begun by allocPtr, so it must follow the copy.
  pack->releasePtr();
}

u64 sizeOf(IDataStream* stream) {
  u64 size = 99;
  EXPECT_EQ(kcomSuccess, stream->getSize(&size));
  return size;
}

u64 positionOf(IDataStream* stream) {
  u64 position = 99;
  EXPECT_EQ(kcomSuccess, stream->getPos(&position));
  return position;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int runPackExchangeReader(const char* what, const std::string& packFile, const std::string& outputFile) {
  const std::string reader = PACK_EXCHANGE_READER, module = ORVANCOMPONENTS_MODULE_PATH;
  char* const argv[] = {
      const_cast<char*>(reader.c_str()),   const_cast<char*>(module.c_str()),     const_cast<char*>(what),
      const_cast<char*>(packFile.c_str()), const_cast<char*>(outputFile.c_str()), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, reader.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  // A child ended by a signal has no exit status and gives -1, which cannot be mistaken for a real
  // status of 0 to 255.
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

tTakenError takeErrorDetails() {
  tTakenError taken;
  CInterfacePtr<IOrvanErrorInfo> error;
  // A successful call may still bring no error object, so both cases return the defaults.
  if (comFailed(comGetFramework()->GetErrorInfo(&error)) || !error) return taken;
  error->getNumber(&taken.number);
  unsigned native = 0;
  // Read through a local, so a failed call leaves -1 in place.
  if (!comFailed(error->getNativeNumber(&native))) taken.native = native;
  uisString255 text;
  if (!comFailed(error->getMessageParam(&text, sizeof text))) taken.param = utf8Of(CXString(&text));
  if (!comFailed(error->getModuleName(&text, sizeof text))) taken.module = utf8Of(CXString(&text));
  // Without the reset, a later test would find this error and take it for its own.
  uerResetError();
  return taken;
}
