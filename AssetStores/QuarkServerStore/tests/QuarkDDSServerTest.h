// What the tests that talk to a scripted document server share: a thread
// that shows no errors and starts and ends with none pending, answers with
// a body of a given length, and memory streams in and out.

#ifndef QUARK_SERVER_STORE_TESTS_QUARK_DDS_SERVER_TEST_H
#define QUARK_SERVER_STORE_TESTS_QUARK_DDS_SERVER_TEST_H

#include <gtest/gtest.h>

#include <string>

#include "CInterfacePtr.h"
#include "IDataStream.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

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

 private:
  int m_show = 0;
};

#endif  // QUARK_SERVER_STORE_TESTS_QUARK_DDS_SERVER_TEST_H
