// The session's data stream (VelmoraClasses/CDataStream.h): every stream
// operation reaches the stream and a failing one is reported as failure;
// after close they fail with 54 while the session stays available.

#include "VelmoraClasses/CDataStream.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ChildProcess.h"
#include "session/SessionTestSupport.h"
#include "TestErrors.h"
#include "TestStreams.h"

namespace {

using velmoraclasses::CDataStream;

// The error that an operation leaves when the member it needs was dropped by close or reset.
constexpr unsigned kMissingMember = 54;

// One operation: the slot of MemoryStream::failAt that fails it.
struct Operation {
  const char* name;
  // Two slots serve two operations each: movePos fails through slot 4 like setPos, and a read of
  // nothing through slot 6 like a real read. The zero-length read must therefore still reach the
  // stream, or its failing round would return 1.
  int failSlot;
  std::function<int(CDataStream*)> call;
};

const Operation kOperations[] = {
    {"getSize", 1, [](CDataStream* s) { u64 size = 0; return s->getSize(&size); }},
    {"setSize", 2, [](CDataStream* s) { return s->setSize(4); }},
    {"getPos", 3, [](CDataStream* s) { u64 at = 0; return s->getPos(&at); }},
    {"setPos", 4, [](CDataStream* s) { return s->setPos(1); }},
    {"movePos", 4, [](CDataStream* s) { return s->movePos(1); }},
    {"read", 6, [](CDataStream* s) { char byte = 0; return s->read(&byte, 1); }},
    {"read nothing", 6, [](CDataStream* s) { char byte = 0; return s->read(&byte, 0); }},
    {"write", 7, [](CDataStream* s) { return s->write("x", 1); }},
    {"flush", 8, [](CDataStream* s) { return s->flush(); }},
};

TEST(CDataStream, ForwardsEveryOperationAndReportsFailingResults) {
  for (const Operation& operation : kOperations) {
    SCOPED_TRACE(operation.name);
    // A fresh stream per operation keeps the changes of one, such as the new size from setSize(4),
    // out of the next.
    MemoryStream stream;
    stream.bytes = "abc";
    CInterfacePtr<CDataStream> wrapped;
    ASSERT_EQ(1, CDataStream::newObject(nullptr, &stream, &wrapped));
    EXPECT_EQ(1, operation.call(wrapped));
    // Armed only after the good call, so the same wrapper shows both results. The stream's failure
    // comes back as a plain 0 with no error recorded.
    stream.failAt = operation.failSlot;
    EXPECT_EQ(0, operation.call(wrapped));
    EXPECT_EQ(0u, takeError());
  }
}

TEST(CDataStream, WritesAndReadsReachTheStream) {
  MemoryStream stream;
  CInterfacePtr<CDataStream> wrapped;
  ASSERT_EQ(1, CDataStream::newObject(nullptr, &stream, &wrapped));
  ASSERT_EQ(1, wrapped->write("hello", 5));
  // The write leaves the position behind the text, so it is set back first. Reading 3 bytes from
  // position 1 of "hello" gives "ell".
  ASSERT_EQ(1, wrapped->setPos(1));
  char read[4] = {};
  ASSERT_EQ(1, wrapped->read(read, 3));
  EXPECT_EQ("ell", std::string(read, 3));
  u64 size = 0;
  ASSERT_EQ(1, wrapped->getSize(&size));
  EXPECT_EQ(5u, size);
  EXPECT_EQ("hello", stream.bytes);
}

TEST(CDataStream, AfterCloseOperationsFailWith54AndTheSessionStays) {
  inChildProcess([] {
    StartedLibrary library;
    RecordingUserInfo userInfo;
    ServerDouble server;
    CInterfacePtr<CVelmoraSession> session = remoteSession(&userInfo, &server);
    ASSERT_TRUE(session);
    MemoryStream stream;
    CInterfacePtr<CDataStream> wrapped;
    ASSERT_EQ(1, CDataStream::newObject(session, &stream, &wrapped));
    ASSERT_EQ(1, wrapped->close());
    // Drops whatever the setup and close left, so that the first 54 below belongs to the first
    // operation.
    takeError();
    for (const Operation& operation : kOperations) {
      EXPECT_EQ(0, operation.call(wrapped)) << operation.name;
      EXPECT_EQ(kMissingMember, takeError()) << operation.name;
    }
    CInterfacePtr<IDataStream> none;
    EXPECT_EQ(0, wrapped->getIDataStream(&none));
    EXPECT_EQ(kMissingMember, takeError());
    CInterfacePtr<CVelmoraSession> kept;
    ASSERT_EQ(1, wrapped->getVelmoraSession(&kept));
    EXPECT_EQ(static_cast<CVelmoraSession*>(session), static_cast<CVelmoraSession*>(kept));
    // Unlike close, reset gives up the session too, so the call that succeeded just above now
    // fails with 54.
    wrapped->reset();
    EXPECT_EQ(0, wrapped->getVelmoraSession(&kept));
    EXPECT_EQ(kMissingMember, takeError());
  });
}

}  // namespace
