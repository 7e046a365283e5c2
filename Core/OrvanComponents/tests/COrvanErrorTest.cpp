// The error objects and error lists of the module (IOrvanErrorInfo.h), which
// the base library's error recorder (uerErrors.h) creates for every error
// raised on any thread, and the console output of errors.

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "ErrorFields.h"
#include "IOrvanErrorInfo.h"
#include "OrvanComponentsTestSupport.h"
#include "TestStrings.h"
#include "ommMemory.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "uisString.h"
#include "updProductInfo.h"

namespace {

// Exercises single error objects, lists of them, and the path by which a failure in the base
// library becomes such an object. Error texts are set piece by piece and read back either as
// fields or as one joined message, which is also what showing an error prints. Whether anything is
// printed depends on the process-wide product record, so tests that show errors change it for the
// length of a scope. Raised errors are picked up from the framework on the thread that raised
// them, or gathered into the module's list between a begin and an end call. The list tests also
// count references, to show what a list holds and gives back.
typedef CInterfacePtr<IOrvanErrorInfo> tErrorRef;
typedef CInterfacePtr<IOrvanErrorList> tListRef;

std::string messageOf(IOrvanErrorInfo* error, const CXString* prefix = nullptr) {
  CXString text;
  EXPECT_EQ(kcomSuccess, error->getErrorMessageString(&text, prefix));
  return utf8Of(text);
}

// Records product information saying whether the process has a user
// interface, and restores the record at the end of its scope.
class ProductWithUI {
 public:
  // The whole record is copied before the change, so the other fields stay as they were and the
  // destructor can put back the exact former state. The record is global to the process: two of
  // these must end in the reverse order of their creation.
  explicit ProductWithUI(bool hasUI) {
    tProductInfo* record = nullptr;
    updGetInfo(&record, nullptr);
    saved_ = *record;
    tProductInfo changed = saved_;
    changed.hasUI = hasUI ? 1 : 0;
    updSetInfo(&changed);
  }
  ~ProductWithUI() { updSetInfo(&saved_); }

 private:
  tProductInfo saved_;
};

// What `show` writes to the standard error stream.
template <class Show>
std::string stderrOf(Show show) {
  ::testing::internal::CaptureStderr();
  // Must not itself capture the stream, since googletest allows one capture of standard error at a
  // time. Reading the captured text ends the capture.
  show();
  return ::testing::internal::GetCapturedStderr();
}

class ErrorObject : public OrvanComponentsTest {};

TEST_F(ErrorObject, ANewErrorHasNoFields) {
  const tErrorRef error = newError();
  // One dash stands for each field that was never set.
  EXPECT_EQ("- - - - - - - - ", fieldsOf(error));
  EXPECT_EQ("???", messageOf(error));
}

TEST_F(ErrorObject, TextsAreCutTo256Units) {
  const tErrorRef error = newError();
  const std::u16string units(300, u'x');
  error->setMessage(textOf(units));
  error->setModuleName(textOf(units));
  uisString255 text;
  ASSERT_EQ(kcomSuccess, error->getMessage(&text, sizeof text));
  EXPECT_EQ(256u, text.count);
  // The size is in bytes and covers the whole structure, not just the text: of 20 bytes, 16 hold
  // the 8 units. The text is shortened to fit and the call still succeeds.
  ASSERT_EQ(kcomSuccess, error->getModuleName(&text, 20));
  EXPECT_EQ(8u, text.count);
  // A later set replaces the earlier value.
  error->setMessage(CXString("short"));
  ASSERT_EQ(kcomSuccess, error->getMessage(&text, sizeof text));
  EXPECT_EQ("short", utf8Of(CXString(&text)));
}

TEST_F(ErrorObject, TheMessageStringJoinsMessageParameterAndPrefix) {
  const struct {
    const char* message;  // null: not set
    const char* param;    // null: not set
    const char* prefix;   // null: none given
    const char* text;
  } cases[] = {
      {nullptr, nullptr, nullptr, "???"},
      {nullptr, "P", nullptr, "P: ???"},
      {"A%sB", "P", nullptr, "APB"},
      {"A%sB", nullptr, nullptr, "AB"},
      {"A%sB%sC", "P", nullptr, "APB%sC"},
      {"M", "P", nullptr, "P: M"},
      {"M", nullptr, nullptr, "M"},
      {"M", "", nullptr, "M"},
      {"M", "P", "X", "P: X : M"},
      {"M", nullptr, "X", "X : M"},
      {"M", "P", "", "P: M"},
      {"%s M", "P", "X", "X : P M"},
      {"X%s", "P", "%s", "P : X%s"},
      // A placeholder that came with the parameter is filled once more.
      {"M", "a%sb", nullptr, "aa%sbb: M"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.message ? c.message : "-") + " / " + (c.param ? c.param : "-"));
    const tErrorRef error = newError();
    if (c.message) error->setMessage(CXString(c.message));
    if (c.param) error->setMessageParam(CXString(c.param));
    const CXString prefix(c.prefix ? c.prefix : "");
    // A null prefix and an empty one are passed as different arguments but have to give the same
    // text.
    EXPECT_EQ(c.text, messageOf(error, c.prefix ? &prefix : nullptr));
  }
}

TEST_F(ErrorObject, ShowingWritesOneLineUnlessTheProductHasNoUserInterface) {
  const tErrorRef error = newError();
  error->setMessage(CXString("Cannot open %s"));
  error->setMessageParam(CXString("the/file"));
  error->setNumber(3);
  {
    ProductWithUI ui(true);
    // Starts with the opposite of the expected code, here and below, so an unassigned result would
    // be noticed.
    tResultCode result = kcomFailure;
    EXPECT_EQ("Cannot open the/file\n", stderrOf([&] { result = error->showError(); }));
    EXPECT_EQ(kcomSuccess, result);
  }
  {
    ProductWithUI ui(false);
    tResultCode result = kcomSuccess;
    EXPECT_EQ("", stderrOf([&] { result = error->showError(); }));
    EXPECT_EQ(kcomFailure, result);
  }
  EXPECT_EQ(kcomSuccess, error->ignoreError());
}

TEST_F(ErrorObject, ErrorsRaisedOnAnyThreadCarryWhereTheyWereRaised) {
  // Asks for an impossibly large block, which fails and records an error, then fetches that error
  // on the same thread.
  const auto raiseAndTake = [] {
    unsigned char** block = nullptr;
    EXPECT_EQ(0, ommNewHdl(0xFFFFFFFFu, 0, &block));
    tErrorRef error;
    EXPECT_EQ(kcomSuccess, comGetFramework()->GetErrorInfo(&error));
    return error;
  };
  tErrorRef onMain = raiseAndTake(), onWorker;
  // Joined before the result is read, so the worker has finished writing it. The error object is
  // then used on the main thread after its own thread has ended.
  std::thread([&] { onWorker = raiseAndTake(); }).join();

  for (IOrvanErrorInfo* error : {static_cast<IOrvanErrorInfo*>(onMain), static_cast<IOrvanErrorInfo*>(onWorker)}) {
    ASSERT_NE(nullptr, error);
    unsigned number = 0, line = 0;
    uisString255 text;
    EXPECT_EQ(kcomSuccess, error->getNumber(&number));
    EXPECT_EQ(1000u, number);
    EXPECT_EQ(kcomSuccess, error->getModuleName(&text, sizeof text));
    EXPECT_EQ("OrvanLib", utf8Of(CXString(&text)));
    EXPECT_EQ(kcomSuccess, error->getFileName(&text, sizeof text));
    // Searches within the name, because the recorded file name may include a directory.
    EXPECT_NE(std::string::npos, utf8Of(CXString(&text)).find("ommMemory.cpp"));
    EXPECT_EQ(kcomSuccess, error->getLineNumber(&line));
    EXPECT_GT(line, 0u);
    // The module's error object: its texts end at 256 units.
    error->setMessage(textOf(std::u16string(300, u'y')));
    EXPECT_EQ(kcomSuccess, error->getMessage(&text, sizeof text));
    EXPECT_EQ(256u, text.count);
  }
}

class ErrorList : public OrvanComponentsTest {
 protected:
  static tListRef newList() {
    tListRef list;
    EXPECT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_COrvanErrorList, IID_IOrvanErrorList,
                                                               reinterpret_cast<void**>(&list)));
    return list;
  }
  static unsigned countOf(IOrvanErrorList* list) {
    // A value no test here reaches, so a count that was not written stands out.
    unsigned count = 99;
    EXPECT_EQ(kcomSuccess, list->countErrors(&count));
    return count;
  }
  static unsigned referencesOf(IUnknown* object) {
    // Release returns the count that remains, so the pair reads the count and leaves it unchanged.
    // The tests compare it with an earlier reading, not with a fixed number.
    object->AddRef();
    return object->Release();
  }
};

TEST_F(ErrorList, KeepsEachErrorWithACopyOfItsName) {
  const tListRef list = newList();
  const tErrorRef error = newError();
  const unsigned held = referencesOf(error);
  CXString name("first");
  ASSERT_EQ(kcomSuccess, list->add(const_cast<unsigned short*>(name.getUCharPtrReadOnlyTerminated()), error));
  // Changing the string after adding it proves that the list does not keep a pointer to the
  // caller's text.
  name = "changed";
  EXPECT_EQ(1u, countOf(list));
  EXPECT_EQ(held + 1, referencesOf(error));

  unsigned short* readName = nullptr;
  tErrorRef read;
  ASSERT_EQ(kcomSuccess, list->getIndError(0, &readName, &read));
  EXPECT_EQ(static_cast<IOrvanErrorInfo*>(error), static_cast<IOrvanErrorInfo*>(read));
  EXPECT_EQ("first", utf8Of(CXString(readName)));
  // The returned name belongs to the caller and has to be disposed of after each successful read.
  uStringDispose(readName);
  // The name may be left out by passing null.
  ASSERT_EQ(kcomSuccess, list->getIndError(0, nullptr, &read));
  // The reference obtained by reading counts as well; it is dropped here and below so that the
  // final count shows what the list itself held.
  read = nullptr;

  // With one error in the list, 0 is the last valid index.
  EXPECT_EQ(kcomFailure, list->getIndError(1, &readName, &read));
  EXPECT_EQ(kcomFailure, list->add(nullptr, nullptr));
  EXPECT_EQ(10u, takeErrorDetails().number);
  EXPECT_EQ(1u, countOf(list));

  // A null name is the empty name.
  ASSERT_EQ(kcomSuccess, list->add(nullptr, error));
  ASSERT_EQ(kcomSuccess, list->getIndError(1, &readName, &read));
  EXPECT_EQ("", utf8Of(CXString(readName)));
  uStringDispose(readName);
  read = nullptr;

  EXPECT_EQ(kcomSuccess, list->removeAllErrors());
  EXPECT_EQ(0u, countOf(list));
  // Emptying the list released its references: the count is back to that before the first add,
  // although the error had been added twice.
  EXPECT_EQ(held, referencesOf(error));
}

TEST_F(ErrorList, ShowingAListWritesNothing) {
  const tListRef list = newList();
  list->add(nullptr, newError());
  // A user interface is declared present, so the silence comes from the list and not from the
  // product record, which would silence a single error.
  ProductWithUI ui(true);
  EXPECT_EQ("", stderrOf([&] { EXPECT_EQ(kcomSuccess, list->showErrors()); }));
  EXPECT_EQ(kcomSuccess, list->ignoreErrors());
}

TEST_F(ErrorList, CollectingErrorsFillsTheModulesList) {
  ASSERT_EQ(1, uerBeginCollectingErrors());
  // The order matters: collecting must have begun, and the error must be recorded before it is
  // collected as the last one under the label.
  uerNoError(1000);
  CXString label("label");
  uerCollectLastError(&label);
  tListRef list;
  // Fetched while collecting is still on; the end call follows after the list has been read.
  ASSERT_EQ(1, uerGetCollectedErrors(&list));
  EXPECT_EQ(1u, countOf(list));
  tErrorRef error;
  unsigned short* name = nullptr;
  ASSERT_EQ(kcomSuccess, list->getIndError(0, &name, &error));
  EXPECT_EQ("label", utf8Of(CXString(name)));
  uStringDispose(name);
  EXPECT_EQ(1, uerEndCollectingErrors());
}

}  // namespace
