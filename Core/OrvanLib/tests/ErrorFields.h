// Error objects in tests: new ones, and their fields as one text.

#ifndef ORVANLIB_TESTS_ERROR_FIELDS_H
#define ORVANLIB_TESTS_ERROR_FIELDS_H

#include <gtest/gtest.h>

#include <string>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "IOrvanErrorInfo.h"
#include "TestStrings.h"
#include "uisString.h"

// A new error object of the framework, without fields.
inline CInterfacePtr<IOrvanErrorInfo> newError() {
  CInterfacePtr<IOrvanErrorInfo> error;
  EXPECT_EQ(kcomSuccess, comGetFramework()->CreateErrorInfo(&error));
  return error;
}

// The error's number, native number, line, message, parameter, native
// message, module and file, each followed by a blank; "-" for those it does
// not have.
inline std::string fieldsOf(IOrvanErrorInfo* error) {
  std::string fields;
  for (auto getter :
       {&IOrvanErrorInfo::getNumber, &IOrvanErrorInfo::getNativeNumber, &IOrvanErrorInfo::getLineNumber}) {
    unsigned number = 0;
    fields += (error->*getter)(&number) == kcomSuccess ? std::to_string(number) + " " : "- ";
  }
  for (auto getter :
       {&IOrvanErrorInfo::getMessage, &IOrvanErrorInfo::getMessageParam, &IOrvanErrorInfo::getNativeMessage,
        &IOrvanErrorInfo::getModuleName, &IOrvanErrorInfo::getFileName}) {
    uisString255 text;
    fields += (error->*getter)(&text, sizeof text) == kcomSuccess ? utf8Of(CXString(&text)) + " " : "- ";
  }
  return fields;
}

#endif  // ORVANLIB_TESTS_ERROR_FIELDS_H
