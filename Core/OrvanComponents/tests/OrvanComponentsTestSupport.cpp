// The tests' use of the built module (OrvanComponentsTestSupport.h).

#include "OrvanComponentsTestSupport.h"

#include "COrvanCOM.h"
#include "CXString.h"
#include "IOrvanErrorInfo.h"
#include "TestStrings.h"
#include "comRegistry.h"
#include "uerErrors.h"
#include "uisString.h"

osFileSpec orvanComponentsPath() { return osFileSpec(ORVANCOMPONENTS_MODULE_PATH); }

void registerOrvanComponents() {
  const osFileSpec path = orvanComponentsPath();
  ASSERT_EQ(1, comregRegisterModule(&path));
}

tPackRef newPack() {
  tPackRef pack;
  EXPECT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_CPack, IID_IPack, reinterpret_cast<void**>(&pack)));
  return pack;
}

std::string bytesOf(IPack* pack) {
  unsigned size = 0;
  pack->copyToBuffer(nullptr, &size);
  std::string bytes(size, '\0');
  EXPECT_EQ(kcomSuccess, pack->copyToBuffer(reinterpret_cast<unsigned char*>(bytes.data()), &size));
  return bytes;
}

tTakenError takeErrorDetails() {
  tTakenError taken;
  CInterfacePtr<IOrvanErrorInfo> error;
  if (comFailed(comGetFramework()->GetErrorInfo(&error)) || !error) return taken;
  error->getNumber(&taken.number);
  uisString255 text;
  if (!comFailed(error->getMessageParam(&text, sizeof text))) taken.param = utf8Of(CXString(&text));
  if (!comFailed(error->getModuleName(&text, sizeof text))) taken.module = utf8Of(CXString(&text));
  uerResetError();
  return taken;
}
