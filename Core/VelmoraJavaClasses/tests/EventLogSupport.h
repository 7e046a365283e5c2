// The event logs of the fixtures that listen to the API's events which the
// class library fires from its notification threads (fixtures/EventLog.java):
// a case waits for the line it expects, bounded only so that a failing run
// ends.

#ifndef VELMORAJC_TESTS_EVENT_LOG_SUPPORT_H
#define VELMORAJC_TESTS_EVENT_LOG_SUPPORT_H

#include <jni.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The static "events" log of the fixture `className`.
jobject eventLogOf(JNIEnv* env, const char* className);
// Whether the line arrived (or had arrived) before the bound; a failure
// shows the lines that did.
::testing::AssertionResult awaitLogged(JNIEnv* env, jobject log, const std::string& line);
// Whether a line beginning with `prefix` arrived before the bound.
::testing::AssertionResult awaitLoggedPrefix(JNIEnv* env, jobject log, const std::string& prefix);
// The lines so far, which the log forgets.
std::vector<std::string> takeLogged(JNIEnv* env, jobject log);
// Makes the listener of the fire method `method` throw (null: none does).
void throwInFire(JNIEnv* env, jobject log, const char* method);

#endif  // VELMORAJC_TESTS_EVENT_LOG_SUPPORT_H
