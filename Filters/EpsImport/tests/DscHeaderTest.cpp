// The document's own values of a PostScript header as the Document
// Structuring Conventions have them: the first of each in the header,
// "(atend)" values from the trailer (found from the end of the file when
// the parse stops before it), and nothing from embedded fonts, documents
// or the body; and the dates "%%CreationDate:" is written in.

#include <gtest/gtest.h>

#include <string>

#include "DscDate.h"
#include "EpsHeaderBuilder.h"
#include "EpsTestSupport.h"

namespace {

using eps_builder::bodyLines;

constexpr char kDocument[] = "%!PS-Adobe-3.0\n";

TEST(DscHeader, TheHeaderGivesTheDocumentsOwnValues) {
  EpsParse parse(std::string(kDocument) +
                 "%%Title: (Walking in the hills)\n%%Creator: Writer 2.0\n%%CreationDate: (D:20221020000942Z)\n"
                 "%%For: (Ann Example)\n%%Pages: 3\n%%BoundingBox: 0 0 612 792\n"
                 "%%DocumentNeededResources: font Times-Roman Helvetica\n%%+ procset Prolog 1 0\n%%+ font Courier\n"
                 "%%EndComments\n" +
                 bodyLines(3));
  ASSERT_TRUE(parse.ok());
  const epsInfoRec& info = parse.info();
  EXPECT_EQ("Walking in the hills", pascalText(info.title));
  EXPECT_EQ("Writer 2.0", pascalText(info.creator));
  EXPECT_EQ("D:20221020000942Z", pascalText(info.creationDate));
  EXPECT_EQ("Ann Example", pascalText(info.forWhom));
  EXPECT_EQ(3, info.pageCount);
  EXPECT_DOUBLE_EQ(8.5, info.width);
  EXPECT_DOUBLE_EQ(11, info.height);
  EXPECT_EQ((std::vector<std::string>{"Times-Roman", "Helvetica", "Courier"}), namesIn(info.fonts));
}

TEST(DscHeader, ValuesOfEmbeddedPartsAndOfTheBodyAreNotTheDocuments) {
  // gnuplot's manual, as dvips writes it: fonts embedded in the body bring
  // headers of their own.
  const std::string font =
      "%%BeginFont: CMR5\n%!PS-AdobeFont-1.0: CMR5 003.002\n%%Title: CMR5\n"
      "%%Creator: David M. Jones\n%%CreationDate: Aug 1999\n%%Copyright: The fonts' own\n"
      "%%BoundingBox: 0 0 10 10\n%%EndComments\n" +
      bodyLines(3) + "%%EndFont \n";
  const struct {
    const char* name;
    std::string header;
    std::string title, creator, copyright;
    double width;
  } cases[] = {
      {"the first of each in the header",
       "%%Title: First\n%%Title: Second\n%%Creator: First writer\n%%Creator: Second writer\n%%BoundingBox: 0 0 72 "
       "72\n%%Copyright: Ann, 2022\n%%Copyright: Bob\n",
       "First", "First writer", "Ann, 2022", 1},
      {"an empty creator leaves the place", "%%Creator: \n%%Creator: Writer\n%%BoundingBox: 0 0 72 72\n", "", "Writer",
       "", 1},
      {"none in the header", "", "", "", "", 0},
  };
  for (const auto& c : cases) {
    for (const bool scanToEnd : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (scanToEnd ? ", to the end" : ""));
      EpsParse parse(std::string(kDocument) + c.header + "%%EndComments\n%%Title: In the body\n" + font +
                         "%%Creator: In the body\n%%BoundingBox: 0 0 144 144\n" + bodyLines(30) + "%%EOF\n",
                     scanToEnd);
      ASSERT_TRUE(parse.ok());
      EXPECT_EQ(c.title, pascalText(parse.info().title));
      EXPECT_EQ(c.creator, pascalText(parse.info().creator));
      EXPECT_EQ(c.copyright, pascalText(parse.info().copyright));
      EXPECT_DOUBLE_EQ(c.width, parse.info().width);
    }
  }
}

TEST(DscHeader, DeferredValuesComeFromTheTrailer) {
  // An embedded document's trailer comes before the document's own.
  const std::string embedded =
      "%%BeginDocument: inner.eps\n%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: (atend)\n"
      "%%EndComments\n%%Trailer\n%%BoundingBox: 0 0 10 10\n%%Pages: 9\n%%EOF\n"
      "%%EndDocument\n";
  const std::string file = std::string(kDocument) +
                           "%%BoundingBox: (atend)\n%%Pages: (atend)\n%%DocumentFonts: (atend)\n"
                           "%%DocumentNeededResources: (atend)\n%%Title: Deferred\n%%EndComments\n" +
                           embedded + bodyLines(40) +
                           "%%Trailer\n%%BoundingBox: 0 0 144 72\n%%Pages: 2\n"
                           "%%DocumentNeededResources: font Courier\n%%DocumentFonts: Courier\n%%EOF\n";
  for (const bool scanToEnd : {false, true}) {
    SCOPED_TRACE(scanToEnd ? "to the end" : "from the end");
    EpsParse parse(file, scanToEnd);
    ASSERT_TRUE(parse.ok());
    EXPECT_DOUBLE_EQ(2, parse.info().width);
    EXPECT_DOUBLE_EQ(1, parse.info().height);
    EXPECT_EQ(2, parse.info().pageCount);
    EXPECT_EQ("Deferred", pascalText(parse.info().title));
    EXPECT_EQ(std::vector<std::string>{"Courier"}, namesIn(parse.info().fonts)) << "no font named \"atend\"";
  }
  // Without a trailer the deferred values stay unknown.
  EpsParse cut(std::string(kDocument) + "%%BoundingBox: (atend)\n%%Pages: (atend)\n%%EndComments\n" + bodyLines(40));
  ASSERT_TRUE(cut.ok());
  EXPECT_EQ(0, cut.info().width);
  EXPECT_EQ(-1, cut.info().pageCount);
}

TEST(DscDate, TheFormsWritersUseAreRead) {
  const struct {
    const char* text;
    long long seconds;  // -1: not read
  } cases[] = {
      {"Thu Oct 20 00:09:42 2022", 1666224582},  // dvips, C's asctime
      {"Oct 20 00:09:42 2022", 1666224582},      // without the weekday
      {"Thu Oct 20 00:09:42 2022 UTC", 1666224582},
      {"D:20221020000942Z", 1666224582},  // Ghostscript's, PDF's form
      {"D:20221020000942Z00'00'", 1666224582},
      {"D:20221020020942+02'00'", 1666224582},
      {"20221020000942", 1666224582},
      {"2022-10-20T00:09:42+00:00", 1666224582},  // ImageMagick's, ISO 8601
      {"2022-10-19T17:09:42-07:00", 1666224582},
      {"2022-10-20 05:39:42+05:30", 1666224582},
      {"  Thu Oct 20 00:09:42 2022  ", 1666224582},
      {"Thu Okt 20 00:09:42 2022", -1},  // no month of the form
      {"10/20/22", -1},
      {"D:19691231235959Z", -1},  // before 1970
      {"2022-13-01T00:00:00", -1},
      {"D:20221020000942+25'00'", -1},
      {"", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    u32 seconds = 0;
    EXPECT_EQ(c.seconds >= 0, dscDateSeconds(c.text, &seconds));
    if (c.seconds >= 0) {
      EXPECT_EQ(u32(c.seconds), seconds);
    }
  }
}

}  // namespace
