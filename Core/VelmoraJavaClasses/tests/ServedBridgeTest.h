// The cases of the Java bridge against the project's own server program
// serving a private installation on a free loopback port (the tool tests'
// served installation). The installation holds "Sample" (shared), "Beta"
// (not shared) and "Gamma" (shared and web-shared). The case's application
// folder gets a configuration of its own, since a client pins the
// certificate of each server it reaches there.

#ifndef VELMORAJC_TESTS_SERVED_BRIDGE_TEST_H
#define VELMORAJC_TESTS_SERVED_BRIDGE_TEST_H

#include <jni.h>

#include <functional>
#include <string>

#include "BridgeTestSupport.h"
#include "ServedInstallation.h"

class CRecordItem;

constexpr char kServerClass[] = "com/orvan/velmora/Server";
// The users of the users catalog beside the administrator (addUsers), and
// the option bit that makes a user change the password at the next login.
constexpr char kClerk[] = "clerk";
constexpr char kLapsed[] = "lapsed";
constexpr char kUserPassword[] = "first pw";
constexpr int kMustChangePassword = 1;

class ServedBridgeTest : public JavaBridgeTest {
 protected:
  // Makes the installation, calls beforeStart and starts the server.
  void SetUp() override;
  // What a fixture adds to the installation before the server first
  // starts.
  virtual void beforeStart() {}

  // Stops the server, adds the ordinary and the lapsed user to the users
  // catalog that its first start made, and starts it again; `more` writes
  // what a case adds to each user's record before it is saved.
  void addUsers(const std::function<void(const char* login, CRecordItem* user)>& more = {});

  // Server.openConnection1 with the texts given (null for a null pointer),
  // at the served address unless `at` names another.
  jobject connect(JNIEnv* env, const char* client, const char* login, const char* password, const std::string& at = "");
  // The administrator's connection; a Java exception fails the case.
  jobject administrator(JNIEnv* env);

  CServedInstallation served;
};

#endif  // VELMORAJC_TESTS_SERVED_BRIDGE_TEST_H
