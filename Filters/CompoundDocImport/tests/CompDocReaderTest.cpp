// The compound-document reader over assets of compound files: the FlashPix,
// message and Visio readers it hands out, initialised on its root storage, and
// the files and states for which it hands none out and leaves its output.

#include "CompDocReader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CompoundDocFixture.h"
#include "FlashPixFiles.h"
#include "FlashPixReader.h"
#include "MSOutlookMsgReader.h"
#include "MSVisioReader.h"
#include "MessageBuilder.h"
#include "VisioDrawingBuilder.h"

namespace {

// The reader `get` hands out from a compound-document reader on `asset`, or
// null, after checking that a refusal leaves the output as it was.
template <typename Reader>
std::unique_ptr<Reader> handedOut(CDocumentAsset& asset, int (CCompDocReader::*get)(Reader**)) {
  // This document reader ends with the function while the reader it handed out goes on in the
  // caller, so the cases also show that a handed-out reader works without it. The asset belongs to
  // the caller and outlives both.
  CCompDocReader document;
  EXPECT_EQ(1, document.initialize(&asset));
  Reader kept;
  // The output starts at a real object rather than null, so a refusal that writes anything, even
  // null, is told apart from one that leaves it alone.
  Reader* reader = &kept;
  if ((document.*get)(&reader) != 1) {
    EXPECT_EQ(&kept, reader);
    return nullptr;
  }
  // A reader handed out belongs to the caller, which deletes it through this pointer.
  return std::unique_ptr<Reader>(reader);
}

TEST(CompoundDocReader, HandsOutAFlashPixReaderForAFileItCanRead) {
  // The same image object is in every row, so only the Global Info and its maximum image index
  // decide. With an index of 1 the reader is given; with 0, or without the stream, it is refused
  // although the image is there.
  const CompoundNode object = fpxImageObject(u"Data Object Store 000001", 30, 20);
  const struct {
    const char* name;
    std::vector<CompoundNode> children;
    bool given;
  } rows[] = {
      {"an image of 30 x 20", {fpxMaxImageIndex(1), object}, true},
      {"no Global Info", {object}, false},
      {"a maximum image index of 0", {fpxMaxImageIndex(0), object}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CDocumentAsset asset(compoundFile(row.children, kFlashPixClass), "fpx");
    const std::unique_ptr<CFlashPixReader> reader = handedOut(asset, &CCompDocReader::getFlashPixReader);
    ASSERT_EQ(row.given, reader != nullptr);
    // A refused row has nothing more to ask, since handedOut has already checked its output.
    if (!reader) continue;
    unsigned width = 0, height = 0;
    ASSERT_TRUE(reader->getImageSize(&width, &height, nullptr));
    EXPECT_EQ(30u, width);
    EXPECT_EQ(20u, height);
  }
}

TEST(CompoundDocReader, HandsOutAMessageReaderForAnEMailMessage) {
  const struct {
    const char* name;
    std::u16string messageClass;
    bool given;
  } rows[] = {
      {"a note", u"IPM.Note", true},
      {"a contact", u"IPM.Contact", false},
      {"no class", u"", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Every row carries the same subject (property 0x0037), so the message class alone makes the
    // difference between a reader and a refusal.
    CDocumentAsset asset(messageFile(row.messageClass, {unicodeProperty(0x0037, u"Handed out")}), "msg");
    const std::unique_ptr<CMSOutlookMsgReader> reader = handedOut(asset, &CCompDocReader::getOutlookMsgReader);
    ASSERT_EQ(row.given, reader != nullptr);
    if (!reader) continue;
    CXString subject;
    ASSERT_EQ(1, reader->getSubject(&subject));
    EXPECT_EQ("Handed out", subject.getUTF8String());
  }
}

TEST(CompoundDocReader, HandsOutAVisioReaderForADrawing) {
  // Both rows store the same drawing bytes and differ only in the name of the stream that holds
  // them.
  const VisioSampleDrawing sample = sampleVisioDrawings().front();
  const struct {
    const char* name;
    std::u16string stream;
    bool given;
  } rows[] = {
      {"a drawing", u"VisioDocument", true},
      {"no drawing stream", u"Other", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CDocumentAsset asset(compoundFile({compoundStream(row.stream, sample.document)}), "vsd");
    CCompDocReader document;
    ASSERT_EQ(1, document.initialize(&asset));
    CMSVisioReader* reader = nullptr;
    ASSERT_EQ(row.given ? 1 : 0, document.getVisioReader(&reader));
    if (!reader) continue;
    // Declared after the document reader, so the Visio reader is deleted before it.
    const std::unique_ptr<CMSVisioReader> owned(reader);
    CXString text;
    ASSERT_TRUE(reader->getDocumentText(0, &text));
    EXPECT_EQ(sample.text, text.getUTF8String());
  }
}

// Covers two states without a root storage: never initialised, and initialised with bytes that are
// no compound file. The pointers are checked once more at the end, so a write by any of the
// refused calls shows.
TEST(CompoundDocReader, HandsOutNoReaderBeforeItIsInitialised) {
  CCompDocReader document;
  CFlashPixReader* flashPix = nullptr;
  CMSOutlookMsgReader* message = nullptr;
  CMSVisioReader* visio = nullptr;
  EXPECT_EQ(0, document.getVisioReader(&visio));
  EXPECT_EQ(nullptr, visio);
  EXPECT_EQ(0, document.getFlashPixReader(&flashPix));
  EXPECT_EQ(0, document.getOutlookMsgReader(&message));
  // The name extension of a message does not help: the content decides whether initialize
  // succeeds.
  CDocumentAsset asset("not a compound file", "msg");
  EXPECT_EQ(0, document.initialize(&asset));
  EXPECT_EQ(0, document.getOutlookMsgReader(&message));
  EXPECT_EQ(nullptr, flashPix);
  EXPECT_EQ(nullptr, message);
}

}  // namespace
