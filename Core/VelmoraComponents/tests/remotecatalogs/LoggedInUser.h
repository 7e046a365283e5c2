// A client's user for the tests of connected clients: logged in, as an
// administrator or not, and telling when it logged in, as the server's
// list of connected clients describes every client.

#ifndef VELMORACOMPONENTS_TESTS_LOGGED_IN_USER_H
#define VELMORACOMPONENTS_TESTS_LOGGED_IN_USER_H

#include "SessionFakes.h"

class tLoggedInUser : public FakeUserInfo {
 public:
  static constexpr unsigned kLoginTime = 1700000000;

  tLoggedInUser(const char* loginName, int administrator) {
    login = loginName;
    loggedInKnown = 1;
    loggedIn = administrator;
  }
  tResultCode getCreationTime(unsigned* seconds) override {
    *seconds = kLoginTime;
    return kcomSuccess;
  }
};

#endif  // VELMORACOMPONENTS_TESTS_LOGGED_IN_USER_H
