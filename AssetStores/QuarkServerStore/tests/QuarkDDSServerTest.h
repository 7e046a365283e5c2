// What the tests that talk to a scripted document server share: a thread
// that shows no errors and starts and ends with none pending, answers with
// a body of a given length, memory streams in and out, and the pending
// error read whole.

#ifndef QUARK_SERVER_STORE_TESTS_QUARK_DDS_SERVER_TEST_H
#define QUARK_SERVER_STORE_TESTS_QUARK_DDS_SERVER_TEST_H

#include <gtest/gtest.h>

#include <string>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "IDataStream.h"
#include "IOrvanErrorInfo.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"
#include "uisString.h"

class QuarkDDSServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_show = uerSetShow(kuerShowNever);
    uerResetError();
  }
  void TearDown() override {
    uerResetError();
    uerSetShow(m_show);
  }
  static std::string reply(const std::string& statusLine, const std::string& body) {
    return statusLine + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  }
  static std::string ok(const std::string& body) { return reply("HTTP/1.0 200 OK", body); }
  static CInterfacePtr<IDataStream> memoryStream(const std::string& bytes = "") {
    CInterfacePtr<IDataStream> stream;
    EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
    if (!bytes.empty()) {
      EXPECT_EQ(kcomSuccess, stream->write(bytes.data(), bytes.size()));
    }
    return stream;
  }
  static std::string contents(IDataStream* stream) {
    u64 size = 0;
    EXPECT_EQ(kcomSuccess, stream->getSize(&size));
    std::string bytes(size, '\0');
    EXPECT_EQ(kcomSuccess, stream->setPos(0));
    if (size) {
      EXPECT_EQ(kcomSuccess, stream->read(bytes.data(), size));
    }
    return bytes;
  }
  // The pending error, taken, as "<number> <native number> <parameter>"
  // ("-" for a field it lacks); "" when none is pending.
  static std::string takeErrorFields() {
    CInterfacePtr<IOrvanErrorInfo> error;
    if (comGetFramework()->GetErrorInfo(&error) != kcomSuccess || !error) return "";
    unsigned number = 0, native = 0;
    uisString255 param = {};
    const bool hasNumber = error->getNumber(&number) == kcomSuccess;
    const bool hasNative = error->getNativeNumber(&native) == kcomSuccess;
    const bool hasParam = error->getMessageParam(&param, sizeof param) == kcomSuccess;
    return (hasNumber ? std::to_string(number) : "-") + " " + (hasNative ? std::to_string(native) : "-") + " " +
           (hasParam ? CXString(&param).getUTF8String() : "-");
  }

 private:
  int m_show = 0;
};

#endif  // QUARK_SERVER_STORE_TESTS_QUARK_DDS_SERVER_TEST_H
