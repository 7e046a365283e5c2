// The user authentication of a test server object that checks nobody:
// every operation fails. A sink served to asset-store managers derives
// from it where the transport is told not to authenticate their sessions,
// so that it is asked nothing, and the sink answers QueryInterface.

#ifndef ORVANCOMPONENTS_TESTS_REFUSING_AUTHENTICATION_H
#define ORVANCOMPONENTS_TESTS_REFUSING_AUTHENTICATION_H

#include "IUserAuthentication.h"

class tRefusingAuthentication : public IUserAuthentication {
 public:
  tResultCode authenticateUser(const CXString&, const CXString&, int*) override { return kcomFailure; }
  tResultCode changePassword(const CXString&, const CXString&, const CXString&) override { return kcomFailure; }
  tResultCode fillUserInfo(const CXString&, IUserInfo*, int*) override { return kcomFailure; }
  tResultCode getUserContextData(const CXString&, IPack**) override { return kcomFailure; }
  tResultCode userHasCatalogPermission(const CXString&, const CXString&, const CXString&, int*) override {
    return kcomFailure;
  }
  tResultCode userHasCatalogPermissionOnAnyCatalog(const CXString&, const CXString&, int*) override {
    return kcomFailure;
  }
  tResultCode userHasServerPermission(const CXString&, const CXString&, int*) override { return kcomFailure; }
};

#endif  // ORVANCOMPONENTS_TESTS_REFUSING_AUTHENTICATION_H
