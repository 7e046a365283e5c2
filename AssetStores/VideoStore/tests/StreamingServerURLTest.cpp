// Streaming addresses: the slashes around the path, and names and paths
// with characters that a URI must not carry as they are.

#include <gtest/gtest.h>

#include "CXString.h"
#include "StreamingServerURL.h"

namespace {

class StreamingServerURL : public ::testing::Test {
 protected:
  void SetUp() override { xStringInit(); }
  void TearDown() override { xStringExit(); }
};

TEST_F(StreamingServerURL, SlashesAndEncodingOfPathAndName) {
  const char* const kShot = "?start=00:00:10.0&end=00:00:20.0&duration=00:00:10.0";
  const struct {
    const char* path;
    const char* name;
    const char* query;
    const char* url;
  } cases[] = {
      {"clips", "Holiday", kShot,
       "rtsp://media.example:554/clips/Holiday?start=00:00:10.0&end=00:00:20.0&duration=00:00:10.0"},
      {"/clips/", "Holiday", "", "rtsp://media.example:554/clips/Holiday"},
      {"/clips", "Holiday", "", "rtsp://media.example:554/clips/Holiday"},
      {"clips/", "Holiday", "", "rtsp://media.example:554/clips/Holiday"},
      {"", "Holiday", "", "rtsp://media.example:554/Holiday"},
      {"/", "Holiday", "", "rtsp://media.example:554/Holiday"},
      // A "#" would cut the address, a "/" in the name would make a folder.
      {"clips", "My Holiday #2.mpg", "", "rtsp://media.example:554/clips/My%20Holiday%20%232.mpg"},
      {"clips", "a/b?c%d", "", "rtsp://media.example:554/clips/a%2Fb%3Fc%25d"},
      {"summer 2026/beach", "Strand-Ü_~.mov", "", "rtsp://media.example:554/summer%202026/beach/Strand-%C3%9C_~.mov"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.url, streamingServerURL(CXString("media.example"), 554, CXString(c.path), CXString(c.name),
                                        CXString(c.query))
                         .getUTF8String())
        << c.path << " " << c.name;
  }
}

}  // namespace
