// What the GIF, BMP, PCX, Scitex CT and PDF writers share: a stream that fails
// one of the first writes, or a pixmap whose rows cannot be read, ends each
// with 0 and an error recorded, never a success with a cut file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BMPWriter.h"
#include "GIFWriter.h"
#include "PCXWriter.h"
#include "PDFWriter.h"
#include "Parameters.h"
#include "PixelRecastTestSupport.h"
#include "PixmapAccess.h"
#include "SCTWriter.h"
#include "TestErrors.h"

namespace {

typedef int (*tWriter)(IPixmap*, const CParameters&, IDataStream*);

const struct {
  const char* name;
  tWriter write;
  const char* parameters;
} kWriters[] = {{"GIF", writePixmapToGIF, ""},
                {"BMP", writePixmapToBMP, ""},
                {"PCX", writePixmapToPCX, "Compression=RLE"},
                {"PCX raw", writePixmapToPCX, ""},
                {"SCT", writePixmapToSCT, ""},
                {"PDF",
                 [](IPixmap* pixmap, const CParameters& parameters, IDataStream* stream) {
                   return writePixmapToPDF(pixmap, kColorSpaceRGB, 0, parameters, nullptr, stream);
                 },
                 ""}};

TEST(WriterOutput, AStreamThatFailsEndsEachWriterWithAnError) {
  const tPixmapRef pixmap = memoryPixmap(24, 64, 64, gradientPixels(3, 64, 64));
  for (const auto& writer : kWriters) {
    for (unsigned failing = 1; failing <= 5; ++failing) {
      SCOPED_TRACE(std::string(writer.name) + " write " + std::to_string(failing));
      CFailingStream stream(failing);
      uerResetError();
      EXPECT_EQ(0, writer.write(pixmap, parametersOf(writer.parameters), &stream));
      EXPECT_NE(0u, takeError());
    }
  }
}

TEST(WriterOutput, APixmapWhoseRowsFailEndsEachWriterWithAnError) {
  CBrokenPixmap unreadable(24);
  for (const auto& writer : kWriters) {
    SCOPED_TRACE(writer.name);
    const tStreamRef stream = memoryStream();
    uerResetError();
    EXPECT_EQ(0, writer.write(&unreadable, parametersOf(writer.parameters), stream));
    EXPECT_NE(0u, takeError());
  }
}

}  // namespace
