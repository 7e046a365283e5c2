// CMovieFileAsset: a movie file on disk as the Windows Media filter's tests
// hand it to the filter: the movie tests' stand-in for a local file, which
// the movie services open by its path, that also hands out the file as its
// data stream for the filter's own header reading. A shot inside it is the
// movie tests' stand-in shot over it (FakeMovieAsset::shot).

#ifndef ASF_IMPORT_TESTS_MOVIE_FILE_ASSET_H
#define ASF_IMPORT_TESTS_MOVIE_FILE_ASSET_H

#include <string>

#include "MovieTestSupport.h"
#include "TestFileAsset.h"

class CMovieFileAsset final : public FakeMovieAsset {
 public:
  explicit CMovieFileAsset(const std::string& file) : m_file(file) { path = file; }

  int hasDataStream() override { return 1; }
  tResultCode getDataStream(int mode, IDataStream** stream) override { return m_file.getDataStream(mode, stream); }

 private:
  CTestFileAsset m_file;
};

#endif  // ASF_IMPORT_TESTS_MOVIE_FILE_ASSET_H
