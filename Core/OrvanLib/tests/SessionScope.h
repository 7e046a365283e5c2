// The calling thread's current session for the length of a scope, made
// around the user information given (which the test keeps alive).

#ifndef ORVANLIB_TESTS_SESSION_SCOPE_H
#define ORVANLIB_TESTS_SESSION_SCOPE_H

#include <gtest/gtest.h>

#include "ISessionContext.h"
#include "IUserInfo.h"
#include "scSessionContext.h"

class SessionScope {
 public:
  explicit SessionScope(IUserInfo* user) {
    void* made = nullptr;
    EXPECT_EQ(1, scCreateSessionContext(user, &made));
    auto* const context = static_cast<ISessionContext*>(made);
    scSetCurrentSessionContext(context);
    if (context) context->Release();
  }
  ~SessionScope() { scSetCurrentSessionContext(nullptr); }
  SessionScope(const SessionScope&) = delete;
  SessionScope& operator=(const SessionScope&) = delete;
};

#endif  // ORVANLIB_TESTS_SESSION_SCOPE_H
