// The user information of a connection: its pack form round trip, the
// password's protection and older forms, required keys, and the access
// flags that are not part of the pack. Objects are made by class ID from
// the built module.

#include <gtest/gtest.h>

#include <string>

#include "COrvanCOM.h"
#include "FourCharCode.h"
#include "IObjectPack.h"
#include "IUserContext.h"
#include "IUserInfo.h"
#include "OrvanComponentsErrors.h"
#include "transport/TransportTestSupport.h"

namespace {

// Holds a counted reference; its address is passed as the out pointer of the creating call, so the
// object goes straight into the smart pointer and lives as long as a test keeps it.
typedef CInterfacePtr<IUserInfo> tUserRef;

// The helpers form one path: newUser makes an object, packFace reaches its pack interface, packOf
// writes it out, and rebuilt reads a pack into a second new object. Getters called on that second
// object therefore show what travelled in the pack, not what the first object still remembers.
class UserInfo : public TransportTest {
 protected:
  static tUserRef newUser() {
    tUserRef user;
    EXPECT_EQ(kcomSuccess,
              comGetFramework()->CoCreateInstance(CLSID_CUserInfo, IID_IUserInfo, reinterpret_cast<void**>(&user)));
    return user;
  }

  static CInterfacePtr<IObjectPack> packFace(IUserInfo* user) {
    CInterfacePtr<IObjectPack> face;
    EXPECT_EQ(kcomSuccess, user->QueryInterface(IID_IObjectPack, reinterpret_cast<void**>(&face)));
    return face;
  }

  static tPackRef packOf(IUserInfo* user) {
    tPackRef pack;
    EXPECT_EQ(kcomSuccess, packFace(user)->getPack(&pack));
    return pack;
  }

  // A test of a bad pack passes the failure it expects. The returned object is then of no further
  // use; after success it is the one to question.
  static tUserRef rebuilt(IPack* pack, tResultCode expected = kcomSuccess) {
    tUserRef user = newUser();
    EXPECT_EQ(expected, packFace(user)->initFromPack(pack));
    return user;
  }

  static std::string passwordOf(IUserInfo* user) {
    CXString password;
    user->getPassword(&password);
    return password.getCharBuf();
  }

  // A user with every field of the pack set away from its default.
  static tUserRef filledUser() {
    tUserRef user = newUser();
    user->setName(CXString("Jane Roe"));
    user->setLoginName(CXString("jroe"));
    // The two escaped bytes are one UTF-8 character, so the password is not plain ASCII. The
    // second escape ends by itself, because the s behind it is no hex digit.
    user->setPassword(CXString("s\xc3\xa9same-42"));
    user->setRememberPassword(1);
    user->setAddressString(CXString("10.1.2.3:9287"));
    user->setLoggedIn(1);
    user->setGUID(CXString("{8A6B3A2E-1C0D-4E5F-9A8B-7C6D5E4F3A2B}"));
    user->setIsASM(1);
    CXString argument1("old-secret"), argument2("new-secret");
    // Command 1 is chosen because its two arguments travel in the pack; with command 3 they would
    // be dropped, as CommandsOtherThanOneCarryNoArguments shows.
    user->setCommand(1, &argument1, &argument2);
    user->setDefaultLanguage(7);
    user->setDefaultLocale(CXString("de_CH"));
    return user;
  }
};

TEST_F(UserInfo, ThePackRebuildsAnEqualObjectButItsCreationTime) {
  tUserRef original = filledUser();
  tPackRef pack = packOf(original);
  ASSERT_TRUE(pack);
  tUserRef copy = rebuilt(pack);

  // Takes the getter as a member pointer, so that one loop can ask both objects the same question.
  // The getters listed in one loop must share a signature, or the type of the loop variable cannot
  // be deduced.
  auto text = [](IUserInfo* user, tResultCode (IUserInfo::*get)(CXString*)) {
    CXString value;
    EXPECT_EQ(kcomSuccess, (user->*get)(&value));
    return std::string(value.getCharBuf());
  };
  for (auto get : {&IUserInfo::getName, &IUserInfo::getLoginName, &IUserInfo::getPassword,
                   &IUserInfo::getAddressString, &IUserInfo::getGUID, &IUserInfo::getDefaultLocale}) {
    EXPECT_EQ(text(original, get), text(copy, get));
  }
  EXPECT_EQ("s\xc3\xa9same-42", passwordOf(copy));
  auto number = [](IUserInfo* user, tResultCode (IUserInfo::*get)(int*)) {
    int value = -7;
    EXPECT_EQ(kcomSuccess, (user->*get)(&value));
    return value;
  };
  // filledUser sets neither the time bias nor the start of the week; for these two, whatever the
  // original started with must come back from the copy.
  for (auto get : {&IUserInfo::getRememberPassword, &IUserInfo::getIsASM, &IUserInfo::getLocalTimeBias,
                   &IUserInfo::getStartOfWeek}) {
    EXPECT_EQ(number(original, get), number(copy, get));
  }
  int known = 0, loggedIn = 0;
  copy->getLoggedIn(&known, &loggedIn);
  EXPECT_EQ(1, known);
  EXPECT_EQ(1, loggedIn);
  // The last two start at 9, so a sum of 0 shows that the getter wrote them both.
  unsigned language = 0, version = 0, second = 9, third = 9;
  copy->getDefaultLanguage(&language);
  EXPECT_EQ(7u, language);
  copy->getProductInfo(&version, &second, &third);
  EXPECT_EQ(kuiClientVersionDefault, version);
  EXPECT_EQ(0u, second + third);
  t_UserInfoCmd command = 0;
  CXString argument1, argument2;
  copy->getCommand(&command, &argument1, &argument2);
  EXPECT_EQ(1, command);
  EXPECT_STREQ("old-secret", argument1.getCharBuf());
  EXPECT_STREQ("new-secret", argument2.getCharBuf());

  // The password and the command's secrets never travel readable.
  const std::string bytes = bytesOf(pack);
  // Looks for ASCII text in the raw bytes of the pack. Of the password it takes the part behind
  // the accented character, which would stand there unchanged if the text were stored as it is.
  for (const char* secret : {"same-42", "old-secret", "new-secret"}) {
    EXPECT_EQ(std::string::npos, bytes.find(secret)) << secret;
  }
}

TEST_F(UserInfo, TheCreationTimeIsTheNewObjectsOwn) {
  tUserRef original = newUser();
  unsigned before = 0, after = 0;
  original->getCreationTime(&before);
  tPackRef pack = packOf(original);
  // Starts at 1, so the first answer of 0 must have been written by the call.
  int has = 1;
  for (unsigned key : {"Ctim"_4cc, 9u}) {
    pack->hasKey(key, &has);
    EXPECT_EQ(0, has);
  }
  rebuilt(pack)->getCreationTime(&after);
  // Not a strict comparison: both objects may be made within the same tick of the clock.
  EXPECT_GE(after, before);
}

TEST_F(UserInfo, APasswordOf300CharactersTakesTheLongPath) {
  tUserRef user = newUser();
  std::string password;
  // The letters run through the alphabet and start again (i = 25 gives z, i = 26 gives a), so a
  // piece that is cut off or out of place is likely to show in the comparison.
  for (int i = 0; i < 300; ++i) password += char('a' + i % 26);
  user->setPassword(CXString(password.c_str()));
  EXPECT_EQ(password, passwordOf(rebuilt(packOf(user))));
}

TEST_F(UserInfo, OlderPacksAndTheirPasswords) {
  tUserRef user = filledUser();
  tPackRef pack = packOf(user);
  // The steps of this test change one and the same pack, so their order counts. Without the
  // version item the rebuilt object reports the fixed older version below instead of
  // kuiClientVersionDefault.
  ASSERT_EQ(kcomSuccess, pack->deleteItem("Vers"_4cc));
  unsigned version = 0;
  rebuilt(pack)->getProductInfo(&version, nullptr, nullptr);
  EXPECT_EQ(0x00060601u, version);

  // The plain key 2 counts only without key 6.
  ASSERT_EQ(kcomSuccess, pack->putString(2, CXString("plain")));
  EXPECT_EQ("s\xc3\xa9same-42", passwordOf(rebuilt(pack)));
  // Key 2 was added while key 6 was still there and had no effect. Only with key 6 gone does the
  // reader fall back to the plain text.
  ASSERT_EQ(kcomSuccess, pack->deleteItem(6));
  EXPECT_EQ("plain", passwordOf(rebuilt(pack)));
}

TEST_F(UserInfo, APackWithoutARequiredKeyFails) {
  for (unsigned key : {0u, 1u, 3u, 4u, 5u}) {
    // A fresh pack for each key, since a deleted item stays deleted; otherwise the second round
    // would fail because of the first key.
    tPackRef pack = packOf(filledUser());
    ASSERT_EQ(kcomSuccess, pack->deleteItem(key));
    rebuilt(pack, kcomFailure);
    takeErrorDetails();
  }
  tUserRef user = newUser();
  // Null arguments give the same general failure code as a bad pack; the number in the error
  // details is what tells them apart.
  EXPECT_EQ(kcomFailure, packFace(user)->initFromPack(nullptr));
  EXPECT_EQ(unsigned(kcomsErrInvalidArgument), takeErrorDetails().number);
  EXPECT_EQ(kcomFailure, packFace(user)->getPack(nullptr));
  EXPECT_EQ(unsigned(kcomsErrInvalidArgument), takeErrorDetails().number);
}

TEST_F(UserInfo, ADamagedPasswordFails) {
  tPackRef pack = packOf(filledUser());
  // Seven arbitrary bytes stand where the protected password is read from. The test asks for some
  // error number, not for a particular one.
  unsigned char junk[7] = {1, 2, 3, 4, 5, 6, 7};
  ASSERT_EQ(kcomSuccess, pack->putByteArray(6, junk, sizeof junk));
  rebuilt(pack, kcomFailure);
  EXPECT_NE(0u, takeErrorDetails().number);
}

TEST_F(UserInfo, CommandsOtherThanOneCarryNoArguments) {
  tUserRef user = filledUser();
  CXString argument("kept");
  // Replaces command 1 of filledUser, and passes text for both arguments, so the empty strings
  // read later come from the way through the pack.
  user->setCommand(3, &argument, &argument);
  t_UserInfoCmd command = 0;
  CXString first, second;
  rebuilt(packOf(user))->getCommand(&command, &first, &second);
  EXPECT_EQ(3, command);
  EXPECT_TRUE(first.isEmpty() && second.isEmpty());
}

TEST_F(UserInfo, SettersOfTheLoginStateAndTheCommand) {
  tUserRef user = newUser();
  int known = 9, loggedIn = 9;
  user->getLoggedIn(&known, &loggedIn);
  // Before any setter runs, the state is unknown and the flag is 0. Setting 0 afterwards changes
  // the first value to 1, so "not logged in" differs from "never told".
  EXPECT_EQ(0, known + loggedIn);
  user->setLoggedIn(0);
  user->getLoggedIn(&known, &loggedIn);
  EXPECT_EQ(1, known);
  EXPECT_EQ(0, loggedIn);
  EXPECT_EQ(kcomSuccess, user->getLoggedIn(nullptr, nullptr));

  CXString first("one"), second("two");
  user->setCommand(1, &first, &second);
  // Null arguments change the command number and leave the stored texts alone: after this call the
  // object holds 2 with "one" and "two".
  user->setCommand(2, nullptr, nullptr);
  t_UserInfoCmd command = 0;
  CXString gotFirst, gotSecond;
  user->getCommand(&command, &gotFirst, &gotSecond);
  EXPECT_EQ(2, command);
  EXPECT_STREQ("one", gotFirst.getCharBuf());
  EXPECT_STREQ("two", gotSecond.getCharBuf());
}

TEST_F(UserInfo, OnlyALocalUserMayWriteUntilTheServerGrantsIt) {
  unsigned flags = 0;
  tUserRef user = filledUser();
  user->getProductPermissions(&flags);
  EXPECT_EQ(kuiWriteAccess, flags);
  // The right to write is not carried over: the object made here has it, the one rebuilt from its
  // pack starts with no flags. The variable still holds kuiWriteAccess at this point, so the 0
  // must have been written.
  rebuilt(packOf(user))->getProductPermissions(&flags);
  EXPECT_EQ(0u, flags);
}

TEST_F(UserInfo, WithoutAUserContextOnlyItsOwnInterfacesAnswer) {
  tUserRef user = newUser();
  CInterfacePtr<IUnknown> context;
  // A new object has no user context attached, and asking for that interface must be answered with
  // a failure code.
  EXPECT_TRUE(comFailed(user->QueryInterface(IID_IUserContext, reinterpret_cast<void**>(&context))));
}

}  // namespace
