// Error packs of the remote calls: an error object there and back, packs of
// a peer that break off, the receiving side's own text for a server too
// old, and the exclude-list rule of a refusing server.

#include <gtest/gtest.h>

#include <cstring>

#include "ErrorFields.h"
#include "FourCharCode.h"
#include "ModuleIdentity.h"
#include "OrvanComponentsErrors.h"
#include "comsComponentsFactory.h"
#include "transport/ErrorPack.h"
#include "transport/ExcludeList.h"
#include "transport/MessageCodes.h"
#include "transport/TransportTestSupport.h"
#include "uerErrors.h"
#include "updProductInfo.h"

namespace {

// A process that knows its product kind, so that its packs carry 'cPID'.
void setProductKind(u16 kind) {
  tProductInfo info = {};
  std::strncpy(info.productName, "TransportTest", sizeof info.productName - 1);
  info.productKind = kind;
  updSetInfo(&info);
}

// The fields of the error now pending on the thread, which is then reset;
// "none" without one.
std::string takenFields() {
  CInterfacePtr<IOrvanErrorInfo> error;
  if (comFailed(comGetFramework()->GetErrorInfo(&error)) || !error) return "none";
  uerResetError();
  return fieldsOf(error);
}

tPackRef errorPack(std::initializer_list<std::pair<u32, int>> longs,
                   std::initializer_list<std::pair<u32, const char*>> texts = {}) {
  tPackRef pack;
  EXPECT_EQ(0, createRecPackInstance(&pack));
  pack->putLong(kmsgKindKey, int(kmsgErrorReply));
  for (const auto& [key, value] : longs) pack->putLong(key, value);
  for (const auto& [key, text] : texts) pack->putString(key, CXString(text));
  return pack;
}

class ErrorPackReplies : public TransportTest {
 protected:
  void TearDown() override {
    emptyExcludeList();
    TransportTest::TearDown();
  }
};

TEST_F(ErrorPackReplies, AnErrorComesBackWholeWithTheProductThatMadeIt) {
  setProductKind(kupdKindTarnisServer);
  CInterfacePtr<IOrvanErrorInfo> error = newError();
  error->setNumber(2008);
  error->setNativeNumber(2);
  error->setMessage(CXString("Cannot open %s"));
  error->setMessageParam(CXString("the/file"));
  error->setNativeMessage(CXString("No such file"));
  error->setModuleName(CXString("VlDBEngine"));
  error->setFileName(CXString("Place.cpp"));
  error->setLineNumber(42);
  tPackRef pack;
  ASSERT_EQ(1, createErrorInfoPack(error, &pack));
  int value = 0;
  EXPECT_EQ(0, pack->getLong(kmsgKindKey, &value));
  EXPECT_EQ(int(kmsgErrorReply), value);
  EXPECT_EQ(0, pack->getLong("cPID"_4cc, &value));
  EXPECT_EQ(int(kupdKindTarnisServer), value);

  EXPECT_EQ(kcomFailure, setErrorFromPack(pack, CXString("10.0.0.9:9287"), 0));
  EXPECT_EQ(fieldsOf(error), takenFields());
}

// Where this program was built is no business of the peer's: the file an
// error names travels without its folders.
TEST_F(ErrorPackReplies, TheSourceFileTravelsWithoutItsFolders) {
  const struct {
    const char* recorded;
    const char* sent;
  } cases[] = {{"/home/build/velmora/Core/VlDBEngine/src/storage/CPagedFile.cpp", "CPagedFile.cpp"},
               {"../../Core/OrvanComponents/transport/Channel.cpp", "Channel.cpp"},
               {"Place.cpp", "Place.cpp"},
               {"", ""}};
  for (const auto& c : cases) {
    CInterfacePtr<IOrvanErrorInfo> error = newError();
    error->setNumber(2008);
    error->setFileName(CXString(c.recorded));
    tPackRef pack;
    ASSERT_EQ(1, createErrorInfoPack(error, &pack));
    CXString file;
    pack->getString("erFN"_4cc, &file);
    EXPECT_EQ(c.sent, utf8Of(file)) << c.recorded;
  }
  tPackRef unknown;
  ASSERT_EQ(1, createUnknownErrorPack(&unknown));
  CXString file;
  ASSERT_EQ(0, unknown->getString("erFN"_4cc, &file));
  EXPECT_EQ("ErrorPack.cpp", utf8Of(file));
}

TEST_F(ErrorPackReplies, APackThatBreaksOffRaisesWhatWasReadBeforeIt) {
  // Only the kind: an error without number or texts.
  EXPECT_EQ(kcomFailure, setErrorFromPack(errorPack({}), CXString(), 0));
  EXPECT_EQ("- - - - - - - - ", takenFields());
  // A message of the wrong type stops the reading after the number.
  tPackRef mistyped = errorPack({{"erNu"_4cc, 12}}, {{"erMP"_4cc, "kept"}});
  mistyped->putGUID("erMs"_4cc, IID_IUnknown);
  EXPECT_EQ(kcomFailure, setErrorFromPack(mistyped, CXString(), 0));
  EXPECT_EQ("12 - - - kept - - - ", takenFields());
  // A silent thread raises nothing.
  {
    CuerSilentScope silent;
    EXPECT_EQ(kcomFailure, setErrorFromPack(errorPack({{"erNu"_4cc, 12}}), CXString(), 0));
  }
  EXPECT_EQ("none", takenFields());
}

TEST_F(ErrorPackReplies, AnAlreadyCollectedErrorTakesThePlaceOfTheCollectorsPendingOne) {
  // A caller that collects has a pending error of its own when the peer's
  // 8005 comes; otherwise the first error of a thread stays.
  const struct {
    bool collecting;
    int number;
    unsigned pending;
  } cases[] = {
      {true, 8005, 8005},
      {true, 12, 14},
      {false, 8005, 14},
  };
  for (const auto& c : cases) {
    if (c.collecting) {
      ASSERT_EQ(1, uerBeginCollectingErrors());
    }
    uerNoError(kcomsErrCannotCreate);
    EXPECT_EQ(kcomFailure, setErrorFromPack(errorPack({{"erNu"_4cc, c.number}}), CXString(), 0));
    EXPECT_EQ(c.pending, takeErrorDetails().number) << c.collecting << " " << c.number;
    if (c.collecting) uerEndCollectingErrors();
  }
}

TEST_F(ErrorPackReplies, AServerTooOldIsToldInTheReceiversOwnWords) {
  CXString own;
  {
    CuerSilentScope silent;
    own.loadRsrc(getModuleRsrcFile(), kcomsErrServerTooOld, getModuleDefaultLanguage());
  }
  ASSERT_GT(own.length(), 0u);
  const struct {
    const char* file;
    const char* message;
    std::string shown;
  } cases[] = {
      {"Core/OrvanComponents/transport/ConnectionManagerConnecting.cpp", "", utf8Of(own)},
      {"Core/OrvanComponents/transport/ConnectionManagerConnecting.cpp", "Their text", "Their text"},
      {"Core/VlDBEngine/Other.cpp", "", ""},
  };
  for (const auto& c : cases) {
    tPackRef pack = errorPack({{"erNu"_4cc, kcomsErrServerTooOld}}, {{"erFN"_4cc, c.file}, {"erMs"_4cc, c.message}});
    setErrorFromPack(pack, CXString(), 0);
    CInterfacePtr<IOrvanErrorInfo> error;
    ASSERT_EQ(kcomSuccess, comGetFramework()->GetErrorInfo(&error));
    uisString255 text;
    ASSERT_EQ(kcomSuccess, error->getMessage(&text, sizeof text));
    EXPECT_EQ(c.shown, utf8Of(CXString(&text))) << c.file << " " << c.message;
    uerResetError();
  }
}

TEST_F(ErrorPackReplies, ARefusingServerIsExcludedByProductAndVersionCheck) {
  const char* const manager = "Core/OrvanComponents/transport/ConnectionManagerConnecting.cpp";
  const struct {
    int productID;  // 0: no 'cPID'
    int number;
    const char* file;
    int exclude;
    int excluded;
  } cases[] = {
      {0, 86, "Other.cpp", 1, 1},      {2132, 3015, manager, 1, 1}, {2132, 3015, "Other.cpp", 1, 0},
      {2132, 86, manager, 1, 0},       {0, 86, "Other.cpp", 0, 0},
  };
  int port = 9000;
  for (const auto& c : cases) {
    const CXString address(("10.0.0.1:" + std::to_string(++port)).c_str());
    tPackRef pack = errorPack({{"erNu"_4cc, c.number}}, {{"erFN"_4cc, c.file}});
    if (c.productID) pack->putLong("cPID"_4cc, c.productID);
    setErrorFromPack(pack, address, c.exclude);
    uerResetError();
    EXPECT_EQ(c.excluded, checkExcludeList(address, 0)) << c.number << " " << c.file;
  }
}

TEST_F(ErrorPackReplies, AFailureWithoutAnErrorObjectIsTheUnknownError) {
  tPackRef pack;
  ASSERT_EQ(1, createUnknownErrorPack(&pack));
  EXPECT_EQ(kcomFailure, setErrorFromPack(pack, CXString(), 0));
  CInterfacePtr<IOrvanErrorInfo> error;
  ASSERT_EQ(kcomSuccess, comGetFramework()->GetErrorInfo(&error));
  unsigned number = 0, line = 0;
  error->getNumber(&number);
  EXPECT_EQ(unsigned(kcomsErrUnknownRemoteError), number);
  EXPECT_EQ(kcomSuccess, error->getLineNumber(&line));
  uisString255 text;
  ASSERT_EQ(kcomSuccess, error->getMessage(&text, sizeof text));
  EXPECT_GT(CXString(&text).length(), 0u);
  ASSERT_EQ(kcomSuccess, error->getFileName(&text, sizeof text));
  EXPECT_NE(std::string::npos, utf8Of(CXString(&text)).find("ErrorPack.cpp"));
  uerResetError();
}

}  // namespace
