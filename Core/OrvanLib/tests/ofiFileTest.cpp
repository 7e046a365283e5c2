#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "CXString.h"
#include "ChildProcess.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "ofiFiles.h"
#include "oslSystemLog.h"
#include "runtime/ofiInternal.h"

namespace {

class FileLayer : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.ok());
    uerResetError();
  }

  // Opens `path` for `mode`; -1 when that fails.
  static int openFile(const std::string& path, int mode) {
    int fd = -1;
    return ofiOpenFile(CXString(path.c_str()), mode, &fd) ? fd : -1;
  }

  TestFolder folder;
};

TEST(FileErrors, SystemCodesMapToTheLayersErrors) {
  const struct {
    int code;
    int number;
  } cases[] = {
      {ENOENT, 2008}, {EIO, 2000},     {ENXIO, 2001},        {EBADF, 2001},  {EFAULT, 2001},
      {EINVAL, 2001}, {ELOOP, 2001},   {ENAMETOOLONG, 2001}, {EACCES, 2006}, {EEXIST, 2011},
      {EISDIR, 2011}, {ENOTDIR, 2004}, {ENFILE, 2014},       {EMFILE, 2014}, {ETXTBSY, 2010},
      {ENOSPC, 2018}, {EROFS, 2012},   {EPERM, 1234},        {0, 1234},
  };
  for (const auto& c : cases) EXPECT_EQ(c.number, ofiErrorForSystemCode(c.code, 1234)) << c.code;
}

TEST(FileErrors, AFailureIsRaisedAndClearsTheSystemCode) {
  uerResetError();
  errno = ENOSPC;
  EXPECT_EQ(0, noFileErr(0, 2000, "/some/path"));
  EXPECT_EQ("/some/path", pendingErrorParam());
  EXPECT_EQ(2018u, takeError());
  EXPECT_EQ(0, errno);

  errno = ENOSPC;
  EXPECT_EQ(1, noFileErr(1, 2000, nullptr));  // success passes through untouched
  EXPECT_EQ(0u, takeError());
  EXPECT_EQ(ENOSPC, errno);
}

TEST_F(FileLayer, DescriptorsAreHighAndModesAreChecked) {
  const std::string file = folder.writeFile("a.txt", "abcd");
  for (int mode : {kofiRead, kofiWrite, kofiReadWrite, kofiOwnReadWrite}) {
    const int fd = openFile(file, mode);
    EXPECT_GE(fd, 256) << mode;
    // No descriptor of the file layer reaches a program that the process starts.
    EXPECT_NE(0, fcntl(fd, F_GETFD) & FD_CLOEXEC) << mode;
    EXPECT_EQ(1, ofiClose(fd));
  }
  int fd = -1;
  EXPECT_EQ(0, ofiOpenFile(CXString(file.c_str()), 4, &fd));
  EXPECT_EQ(2001u, takeError());
  EXPECT_EQ(-1, openFile(folder.path("missing"), kofiRead));
  EXPECT_EQ(2008u, takeError());
}

TEST_F(FileLayer, WritingNeedsAWriteBit) {
  const std::string file = folder.writeFile("locked.txt", "abcd", 0444);
  for (int mode : {kofiWrite, kofiReadWrite}) {
    EXPECT_EQ(-1, openFile(file, mode)) << mode;
    EXPECT_EQ(file, pendingErrorParam());
    EXPECT_EQ(2006u, takeError()) << mode;
  }
  const int fd = openFile(file, kofiRead);
  EXPECT_GE(fd, 256);
  ofiClose(fd);

  // One write bit for anybody is enough to try.
  const int groupWritable = openFile(folder.writeFile("group.txt", "x", 0464), kofiWrite);
  EXPECT_GE(groupWritable, 256);
  ofiClose(groupWritable);
}

TEST_F(FileLayer, AFolderEntryIsSyncedOnlyWhereTheFolderExists) {
  EXPECT_EQ(1, ofiSyncFolderOf(CXString(folder.writeFile("new.redo", "").c_str())));
  EXPECT_EQ(0, ofiSyncFolderOf(CXString(folder.path("missing/new.redo").c_str())));
  EXPECT_EQ(2008u, takeError());
}

TEST_F(FileLayer, ANameStoredDecomposedIsFoundByItsComposedForm) {
  const std::string decomposed = "Cafe\xCC\x81.txt";  // e + combining acute accent
  const std::string composed = "Caf\xC3\xA9.txt";
  folder.writeFile(decomposed, "nfd");
  const int fd = openFile(folder.path(composed), kofiRead);
  ASSERT_GE(fd, 256);
  char bytes[3];
  EXPECT_EQ(1, ofiRead(fd, 3, bytes));
  EXPECT_EQ("nfd", std::string(bytes, 3));
  ofiClose(fd);

  // A composed name on disk is used as given.
  folder.writeFile("N\xC3\xA9.txt", "nfc");
  EXPECT_TRUE(ofiExistsFile(CXString(folder.path("N\xC3\xA9.txt").c_str())));
}

TEST_F(FileLayer, ReadsAndWritesWholeCountsOnly) {
  const std::string file = folder.writeFile("four.bin", "wxyz");
  int fd = openFile(file, kofiReadWrite);
  ASSERT_GE(fd, 256);
  char buffer[10] = {};
  EXPECT_EQ(0, ofiRead(fd, 10, buffer));
  EXPECT_EQ(2016u, takeError());

  EXPECT_EQ(1, ofiSetPos(fd, 2));
  EXPECT_EQ(1, ofiWrite(fd, 5, "12345"));
  int pos = -1;
  EXPECT_EQ(1, ofiGetPos(fd, &pos));
  EXPECT_EQ(7, pos);
  unsigned size = 0;
  EXPECT_EQ(1, ofiGetEOF(fd, &size));
  EXPECT_EQ(7u, size);
  EXPECT_EQ(1, ofiGetPos(fd, &pos));
  EXPECT_EQ(7, pos);  // the size is read without moving

  EXPECT_EQ(1, ofiReduceFile(&fd, 3));
  EXPECT_EQ(1, ofiClose(fd));
  EXPECT_EQ("wx1", TestFolder::read(file));
}

TEST_F(FileLayer, EnlargingAddsZerosAndKeepsThePosition) {
  const std::string file = folder.writeFile("grow.bin", "ab");
  const int fd = openFile(file, kofiReadWrite);
  ASSERT_GE(fd, 256);
  ASSERT_EQ(1, ofiSetPos(fd, 1));
  EXPECT_EQ(1, ofiEnlargeFile(fd, 10000));
  int pos = -1;
  EXPECT_EQ(1, ofiGetPos(fd, &pos));
  EXPECT_EQ(1, pos);
  EXPECT_EQ(0, ofiEnlargeFile(fd, 5));
  EXPECT_EQ(2001u, takeError());
  ofiClose(fd);
  EXPECT_EQ(std::string("ab") + std::string(9998, '\0'), TestFolder::read(file));
}

TEST_F(FileLayer, LinesEndAtLineFeedCarriageReturnOrBoth) {
  const int fd = openFile(folder.writeFile("lines.txt", "ab\rcd\r\nef\ngh"), kofiRead);
  ASSERT_GE(fd, 256);
  char line[16];
  for (const char* expected : {"ab\n", "cd\n", "ef\n", "gh"}) {
    EXPECT_EQ(1, ofiGetString(fd, sizeof line, line));
    EXPECT_STREQ(expected, line);
  }
  EXPECT_EQ(0, ofiGetString(fd, sizeof line, line));
  EXPECT_STREQ("", line);
  ofiClose(fd);
}

TEST_F(FileLayer, ALongLineIsCutToTheBuffer) {
  const int fd = openFile(folder.writeFile("long.txt", "abcdef\n"), kofiRead);
  ASSERT_GE(fd, 256);
  char line[4];
  EXPECT_EQ(1, ofiGetString(fd, sizeof line, line));
  EXPECT_STREQ("abc", line);
  EXPECT_EQ(1, ofiGetString(fd, sizeof line, line));
  EXPECT_STREQ("def", line);
  ofiClose(fd);
}

TEST_F(FileLayer, AFileIsOpenWhenOpenedHereOrLockedThroughAnotherDescriptor) {
  const std::string file = folder.writeFile("shared.bin", "x");
  char isOpen = -1;
  EXPECT_EQ(1, ofiPathIsOpen(file.c_str(), &isOpen));
  EXPECT_EQ(0, isOpen);

  const int fd = openFile(file, kofiRead);
  EXPECT_EQ(1, ofiPathIsOpen(file.c_str(), &isOpen));
  EXPECT_EQ(1, isOpen);
  ofiClose(fd);
  EXPECT_EQ(1, ofiPathIsOpen(file.c_str(), &isOpen));
  EXPECT_EQ(0, isOpen);

  // Another open of the file, with its own lock, as another program holds it.
  const int other = open(file.c_str(), O_RDWR);
  struct flock whole = {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  ASSERT_EQ(0, fcntl(other, F_OFD_SETLK, &whole));
  errno = EDOM;
  EXPECT_EQ(1, ofiPathIsOpen(file.c_str(), &isOpen));
  EXPECT_EQ(1, isOpen);
  EXPECT_EQ(EDOM, errno);  // the system error code is kept
  close(other);

  EXPECT_EQ(0, ofiPathIsOpen(folder.path("missing").c_str(), &isOpen));
  EXPECT_EQ(2008u, takeError());
}

// A file on read-only media, or one the user may only read, can still be
// told open or not: the lock test needs no write access.
TEST_F(FileLayer, AFileThisProcessMayOnlyReadIsToldOpenOrNot) {
  const std::string file = folder.writeFile("archive.bin", "x", 0444);
  ASSERT_EQ(0, chmod(folder.root().c_str(), 0755));
  inChildProcess([&] {
    // Root may write any file: the check runs as an ordinary user.
    if (geteuid() == 0) {
      ASSERT_EQ(0, setgid(65534));
      ASSERT_EQ(0, setuid(65534));
    }
    ASSERT_NE(0, access(file.c_str(), W_OK));
    char isOpen = -1;
    EXPECT_EQ(1, ofiPathIsOpen(file.c_str(), &isOpen)) << takeError();
    EXPECT_EQ(0, isOpen);

    // A reader's lock, as another program holds it.
    const int other = open(file.c_str(), O_RDONLY);
    struct flock whole = {};
    whole.l_type = F_RDLCK;
    whole.l_whence = SEEK_SET;
    ASSERT_EQ(0, fcntl(other, F_OFD_SETLK, &whole));
    EXPECT_EQ(1, ofiPathIsOpen(file.c_str(), &isOpen)) << takeError();
    EXPECT_EQ(1, isOpen);
    close(other);
  });
}

// A file that the process keeps for itself (a journal, a temporary file) is
// opened only as what the process made: never through a symbolic link, and
// never a folder, a pipe or another user's file, whose bytes stay as they
// were.
TEST_F(FileLayer, AnOwnFileOpensOnlyAsARegularFileOfThisUserNeverThroughALink) {
  const std::string unrelated = folder.writeFile("unrelated.txt", "keep");
  folder.writeFile("own.redo", "mine");
  ASSERT_EQ(0, symlink(unrelated.c_str(), folder.path("linked.redo").c_str()));
  ASSERT_EQ(0, symlink(folder.path("missing").c_str(), folder.path("dangling.redo").c_str()));
  folder.makeFolder("folder.redo");
  ASSERT_EQ(0, mkfifo(folder.path("pipe.redo").c_str(), 0600));
  const struct {
    const char* name;
    unsigned error;  // 0: opens
  } cases[] = {
      {"own.redo", 0},       {"linked.redo", 2007}, {"dangling.redo", 2007},
      {"folder.redo", 2007}, {"pipe.redo", 2007},   {"missing.redo", 2008},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int fd = openFile(folder.path(c.name), kofiOwnReadWrite);
    EXPECT_EQ(c.error, takeError());
    if (c.error != 0) {
      EXPECT_EQ(-1, fd);
      continue;
    }
    ASSERT_GE(fd, 256);
    EXPECT_EQ(1, ofiWrite(fd, 4, "ours"));
    ofiClose(fd);
  }
  EXPECT_EQ("keep", TestFolder::read(unrelated));
  EXPECT_EQ("ours", TestFolder::read(folder.path("own.redo")));
}

// A file that another user made, which this user could write: the super-
// user's world-writable file, seen by an ordinary user.
TEST_F(FileLayer, AnotherUsersFileIsNeverOpenedAsThisProcesssOwn) {
  if (geteuid() != 0) GTEST_SKIP() << "only the super-user can leave a file of another user";
  const std::string file = folder.writeFile("theirs.redo", "theirs", 0666);
  ASSERT_EQ(0, chmod(folder.root().c_str(), 0755));
  inChildProcess([&] {
    ASSERT_EQ(0, setgid(65534));
    ASSERT_EQ(0, setuid(65534));
    EXPECT_EQ(-1, openFile(file, kofiOwnReadWrite));
    EXPECT_EQ(2007u, takeError());
    const int fd = openFile(file, kofiReadWrite);  // as an ordinary file it opens
    EXPECT_GE(fd, 256);
    ofiClose(fd);
  });
  EXPECT_EQ("theirs", TestFolder::read(file));
}

// A file that the process keeps for itself beside another is replaced only
// where it is its own: a link there, a folder or another user's file is
// left alone, and so is what a link names.
TEST_F(FileLayer, AnOwnFileIsReplacedNeverThroughALinkNorOverAnotherUsersFile) {
  const std::string unrelated = folder.writeFile("unrelated.txt", "keep");
  folder.writeFile("own.vkm", "old");
  folder.writeFile("foreign.vkm", "theirs");
  const bool root = geteuid() == 0;
  ASSERT_TRUE(!root || chown(folder.path("foreign.vkm").c_str(), 4321, 8765) == 0);
  ASSERT_EQ(0, symlink(unrelated.c_str(), folder.path("linked.vkm").c_str()));
  folder.makeFolder("folder.vkm");
  const struct {
    const char* name;
    unsigned error;  // 0: replaced
  } cases[] = {
      {"own.vkm", 0},
      {"new.vkm", 0},
      {"linked.vkm", 2007},
      {"folder.vkm", 2007},
      {"foreign.vkm", root ? 2007u : 0u},  // only the super-user can leave another user's file
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.path(c.name);
    EXPECT_EQ(c.error ? 0 : 1, ofiReplaceOwnFile(CXString(path.c_str()), "new", 3));
    EXPECT_EQ(c.error, takeError());
    if (c.error == 0) {
      EXPECT_EQ("new", TestFolder::read(path));
    }
  }
  EXPECT_EQ("keep", TestFolder::read(unrelated));
  EXPECT_TRUE(std::filesystem::is_symlink(folder.path("linked.vkm")));
  if (root) {
    EXPECT_EQ("theirs", TestFolder::read(folder.path("foreign.vkm")));
  }
}

TEST_F(FileLayer, AWriterLocksOutOtherOpensOfTheSameFile) {
  const std::string file = folder.writeFile("locked.bin", "x");
  const int fd = openFile(file, kofiReadWrite);
  ASSERT_GE(fd, 256);
  const int other = open(file.c_str(), O_RDWR);
  struct flock whole = {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  EXPECT_EQ(-1, fcntl(other, F_OFD_SETLK, &whole));
  close(other);
  ofiClose(fd);
}

TEST_F(FileLayer, AReplacedFileKeepsItsAccessAndANewFileIsPrivate) {
  const bool root = geteuid() == 0;
  const struct {
    const char* name;
    bool exists;
    mode_t mode;
    bool otherOwner;  // the replaced file belongs to another user and group
    bool keepAccess;
    mode_t expectedMode;
  } cases[] = {
      {"new", false, 0, false, true, 0600},          {"readable", true, 0644, false, true, 0644},
      {"executable", true, 0750, false, true, 0750}, {"foreign", true, 0640, true, true, 0640},
      {"private", true, 0644, false, false, 0600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.otherOwner && !root) continue;  // only the super-user can make another's file
    const std::string path = folder.path(c.name);
    if (c.exists) {
      folder.writeFile(c.name, "old", c.mode);
      ASSERT_TRUE(!c.otherOwner || chown(path.c_str(), 4321, 8765) == 0);
    }
    tofiReplaceOptions options;
    options.keepAccess = c.keepAccess;
    ASSERT_EQ(1, ofiReplaceFileWith(CXString(path.c_str()), "new", 3, options));
    EXPECT_EQ("new", TestFolder::read(path));
    struct stat info;
    ASSERT_EQ(0, stat(path.c_str(), &info));
    EXPECT_EQ(c.expectedMode, info.st_mode & 07777);
    EXPECT_EQ(c.otherOwner ? 4321u : geteuid(), info.st_uid);
    EXPECT_EQ(c.otherOwner ? 8765u : getegid(), info.st_gid);
  }
}

// A log names users, paths and queries: a new one is the owner's alone,
// whatever the file-creation mask, and a link put in its place is refused,
// reported on the standard error and in the system log, and what it names
// stays as it was.
TEST_F(FileLayer, ALogFileIsPrivateAndNeverWrittenThroughALink) {
  const mode_t savedMask = umask(0);
  const std::string log = folder.path("new.log");
  FILE* file = ofiOpenLogFile(log.c_str(), 0);
  umask(savedMask);
  ASSERT_NE(nullptr, file);
  fputs("first\n", file);
  fclose(file);
  struct stat info;
  ASSERT_EQ(0, stat(log.c_str(), &info));
  EXPECT_EQ(mode_t(0600), info.st_mode & 07777);

  ASSERT_NE(nullptr, file = ofiOpenLogFile(log.c_str(), 0));
  fputs("second\n", file);
  fclose(file);
  EXPECT_EQ("first\nsecond\n", TestFolder::read(log));
  ASSERT_NE(nullptr, file = ofiOpenLogFile(log.c_str(), 1));
  fclose(file);
  EXPECT_EQ("", TestFolder::read(log));

  const std::string target = folder.writeFile("target.txt", "keep");
  const std::string linked = folder.path("linked.log");
  ASSERT_EQ(0, symlink(target.c_str(), linked.c_str()));
  const std::string events = folder.path("events.txt");
  const int eventsFd = open(events.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(eventsFd, 0);
  ASSERT_EQ(1, oslLogToFileDes(unsigned(eventsFd)));
  testing::internal::CaptureStderr();
  for (const int truncate : {0, 1}) {
    EXPECT_EQ(nullptr, ofiOpenLogFile(linked.c_str(), truncate));
    EXPECT_EQ(ELOOP, errno);
  }
  const std::string told = testing::internal::GetCapturedStderr();
  oslLogToFileDes(0xFFFF);  // not a descriptor: back to the system log
  close(eventsFd);
  EXPECT_EQ(0u, takeError());
  EXPECT_EQ("keep", TestFolder::read(target));
  const std::string refusal = "A symbolic link stands in the place of the log file " + linked + "; it is not written\n";
  EXPECT_EQ("Warning: " + refusal + "Warning: " + refusal, TestFolder::read(events));
  EXPECT_EQ(refusal + refusal, told);
}

// What stands in a log's place must be a private regular file of this
// user under one name: anything else (a file others may read, a second
// name of another file, a named pipe, another user's file) is refused at
// once, reported on the standard error and in the system log, and keeps
// what it holds, even when the log was to be emptied.
TEST_F(FileLayer, ALogFileOpensOnlyAsAPrivateRegularFileOfThisUser) {
  const bool root = geteuid() == 0;
  // Each case makes what stands at the log's path; the file whose bytes
  // must stay is that path, or the other name of a second one.
  struct tPlaced {
    std::string path;
    std::string kept;
  };
  const struct {
    const char* what;
    bool needsRoot;
    std::function<tPlaced(TestFolder&)> place;
  } cases[] = {
      {"readable by others", false, [](TestFolder& at) {
         const std::string path = at.writeFile("open.log", "kept", 0644);
         return tPlaced{path, path};
       }},
      {"a second name", false, [](TestFolder& at) {
         const std::string target = at.writeFile("conf.xml", "kept", 0600);
         const std::string path = at.path("second.log");
         EXPECT_EQ(0, link(target.c_str(), path.c_str()));
         return tPlaced{path, target};
       }},
      {"a named pipe", false, [](TestFolder& at) {
         const std::string path = at.path("pipe.log");
         EXPECT_EQ(0, mkfifo(path.c_str(), 0600));
         return tPlaced{path, ""};
       }},
      {"another user's", true, [](TestFolder& at) {
         const std::string path = at.writeFile("theirs.log", "kept", 0600);
         EXPECT_EQ(0, chown(path.c_str(), 4321, 8765));
         return tPlaced{path, path};
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsRoot && !root) continue;  // only the super-user can make another's file
    const tPlaced placed = c.place(folder);
    for (const int truncate : {0, 1}) {
      testing::internal::CaptureStderr();
      errno = 0;
      EXPECT_EQ(-1, ofiOpenLogDescriptor(placed.path.c_str(), truncate, 1));
      EXPECT_EQ(EPERM, errno);
      EXPECT_EQ("The log file " + placed.path + " is no private regular file of this user; it is not written\n",
                testing::internal::GetCapturedStderr());
    }
    if (!placed.kept.empty()) {
      EXPECT_EQ("kept", TestFolder::read(placed.kept));
    }
  }
  // Quietly refused when told so, as by a log that reports its own failures.
  testing::internal::CaptureStderr();
  EXPECT_EQ(-1, ofiOpenLogDescriptor(folder.path("open.log").c_str(), 0, 0));
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
  EXPECT_EQ(0u, takeError());
}

TEST(LowDescriptors, SparesAreBelow256AndGivenBackOneAtATime) {
  ofiBindLowDescriptors();
  ASSERT_EQ(1, ofiLockLowDescriptors());
  int released = 0;
  while (ofiRelease1LowDescriptor()) ++released;
  EXPECT_EQ(8, released);
  EXPECT_EQ(1, ofiBindLowDescriptors());  // refilled
  EXPECT_EQ(0, ofiBindLowDescriptors());  // nothing left to fill
  EXPECT_EQ(1, ofiUnlockLowDescriptors());
}

}  // namespace
