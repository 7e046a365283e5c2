// The zlib and bzip2 codecs, made by class ID from the built module.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "COrvanCOM.h"
#include "ComponentTestSupport.h"
#include "ICodec.h"
#include "IOrvanErrorInfo.h"
#include "OrvanComponentsTestSupport.h"
#include "TestPaths.h"
#include "TestStrings.h"
#include "uerErrors.h"

namespace {

typedef CInterfacePtr<ICodec> tCodecRef;

tCodecRef newCodec(const _GUID& clsid) {
  tCodecRef codec;
  EXPECT_EQ(0, comGetFramework()->CoCreateInstance(clsid, IID_ICodec, reinterpret_cast<void**>(&codec)));
  return codec;
}

std::string sample(size_t size) {
  std::mt19937 random(7);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = "records and packs "[random() % 18];
  return bytes;
}

unsigned char* bytesOf(std::string& text) { return reinterpret_cast<unsigned char*>(text.data()); }

// One-shot coding: the bytes produced, after checking that all input went.
std::string codeOnce(ICodec* codec, bool encode, std::string input, size_t room) {
  std::string output(room, '\0');
  unsigned consumed = unsigned(input.size());
  unsigned produced = unsigned(room);
  const tResultCode result = encode ? codec->encode(bytesOf(input), &consumed, bytesOf(output), &produced)
                                    : codec->decode(bytesOf(input), &consumed, bytesOf(output), &produced);
  EXPECT_EQ(0, result);
  EXPECT_EQ(input.size(), consumed);
  output.resize(produced);
  return output;
}

// Streamed compression with `final` set throughout, into outputs of
// `room` bytes: the joined output; *steps the consumed count of each step.
std::string encodeInParts(ICodec* codec, std::string input, unsigned room, std::vector<unsigned>* steps) {
  std::string joined;
  for (int guard = 0; guard < 100000; ++guard) {
    std::string output(room, '\0');
    unsigned consumed = unsigned(input.size());
    unsigned produced = room;
    EXPECT_EQ(0, codec->encodePart(bytesOf(input), &consumed, bytesOf(output), &produced, 1));
    joined.append(output, 0, produced);
    steps->push_back(consumed);
    if (consumed != 0) break;
  }
  return joined;
}

// Streamed expansion of `stream` fed in pieces of `piece` bytes into
// outputs of `room` bytes.
std::string decodeInParts(ICodec* codec, std::string stream, size_t piece, unsigned room) {
  std::string joined;
  size_t at = 0;
  int finished = 0;
  CInterfacePtr<ICodec2> state;
  codec->QueryInterface(IID_ICodec2, reinterpret_cast<void**>(&state));
  for (int guard = 0; guard < 100000; ++guard) {
    const size_t count = std::min(piece, stream.size() - at);
    const int final = at + count == stream.size();
    std::string output(room, '\0');
    unsigned consumed = unsigned(count);
    unsigned produced = room;
    EXPECT_EQ(0, codec->decodePart(bytesOf(stream) + at, &consumed, bytesOf(output), &produced, final));
    joined.append(output, 0, produced);
    at += consumed;
    state->hasDecodeFinished(&finished);
    if (finished) break;
  }
  EXPECT_EQ(1, finished);
  return joined;
}

int runProgram(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::string runProgramForOutput(std::vector<std::string> arguments, const std::string& outputFile) {
  EXPECT_EQ(0, runProgram(std::move(arguments)));
  return readFile(outputFile);
}

void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

struct tCodecCase {
  const char* name;
  _GUID clsid;
};

class EachCodec : public OrvanComponentsTest, public ::testing::WithParamInterface<tCodecCase> {};

INSTANTIATE_TEST_SUITE_P(Codecs, EachCodec,
                         ::testing::Values(tCodecCase{"zlib", CLSID_ZLibCodec}, tCodecCase{"bzip2", CLSID_BZip2Codec},
                                           tCodecCase{"xz", CLSID_XZCodec}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(EachCodec, RoundTripsInOneCallAndInParts) {
  tCodecRef codec = newCodec(GetParam().clsid);
  const std::string input = sample(100000);
  unsigned bound = 0;
  ASSERT_EQ(0, codec->getMaxEncodedSize(unsigned(input.size()), &bound));
  const std::string once = codeOnce(codec, true, input, bound);
  EXPECT_LT(once.size(), input.size());
  EXPECT_EQ(input, codeOnce(codec, false, once, input.size()));

  std::vector<unsigned> steps;
  const std::string parts = encodeInParts(codec, input, 1000, &steps);
  EXPECT_EQ(input, decodeInParts(codec, parts, 777, 1000));
  EXPECT_EQ(input, decodeInParts(codec, once, once.size(), 4096));
}

TEST_P(EachCodec, AStreamFedWholeReportsNothingConsumedUntilItsLastStep) {
  tCodecRef codec = newCodec(GetParam().clsid);
  CInterfacePtr<ICodec2> state;
  ASSERT_EQ(0, codec->QueryInterface(IID_ICodec2, reinterpret_cast<void**>(&state)));
  int finished = 0;
  ASSERT_EQ(0, state->hasEncodeFinished(&finished));
  EXPECT_EQ(1, finished);
  std::vector<unsigned> steps;
  encodeInParts(codec, sample(100000), 1000, &steps);
  ASSERT_GT(steps.size(), 1u);
  EXPECT_EQ(100000u, steps.back());
  steps.pop_back();
  EXPECT_EQ(std::vector<unsigned>(steps.size(), 0), steps);
  ASSERT_EQ(0, state->hasEncodeFinished(&finished));
  EXPECT_EQ(1, finished);
}

TEST_P(EachCodec, AStreamThatFailsEndsAndTheNextStreamDecodes) {
  tCodecRef codec = newCodec(GetParam().clsid);
  CInterfacePtr<ICodec2> state;
  ASSERT_EQ(0, codec->QueryInterface(IID_ICodec2, reinterpret_cast<void**>(&state)));
  const std::string input = sample(100000);
  unsigned bound = 0;
  ASSERT_EQ(0, codec->getMaxEncodedSize(unsigned(input.size()), &bound));
  const std::string good = codeOnce(codec, true, input, bound);
  std::string damaged = good;
  damaged.replace(damaged.size() / 2, 16, 16, '\xFF');
  // Fed in pieces, the damaged stream fails at some step; feeding it on
  // afterwards must not run the library on from its failed state.
  int failures = 0;
  for (size_t at = 0; at < damaged.size();) {
    const unsigned count = unsigned(std::min<size_t>(500, damaged.size() - at));
    std::string output(1000, '\0');
    unsigned consumed = count, produced = 1000;
    if (codec->decodePart(bytesOf(damaged) + at, &consumed, bytesOf(output), &produced,
                          at + count == damaged.size()) != 0) {
      ++failures;
      int finished = 0;
      ASSERT_EQ(0, state->hasDecodeFinished(&finished));
      EXPECT_EQ(1, finished);
      consumed = count;
    }
    at += consumed ? consumed : count;
  }
  EXPECT_GE(failures, 1);
  EXPECT_EQ(input, decodeInParts(codec, good, 777, 1000));
}

TEST_P(EachCodec, RefusesUnknownOptionsAndValuesOutsideTheirRange) {
  tCodecRef codec = newCodec(GetParam().clsid);
  const int cases[][2] = {{1, 0}, {1, 10}, {3, 1}, {0, 1}};
  for (const auto& option : cases) {
    EXPECT_EQ(kcomFailure, codec->setOption(option[0], &option[1], 4)) << option[0] << " " << option[1];
    EXPECT_EQ(10u, takeErrorDetails().number);
  }
  const int level = 5;
  EXPECT_EQ(kcomFailure, codec->setOption(1, &level, 2));
  EXPECT_EQ(10u, takeErrorDetails().number);
  EXPECT_EQ(0, codec->setOption(1, &level, 4));
}

TEST(CodecBounds, AreTheLibrariesConservativeOnes) {
  registerOrvanComponents();
  unsigned bound = 0;
  ASSERT_EQ(0, newCodec(CLSID_BZip2Codec)->getMaxEncodedSize(1000, &bound));
  EXPECT_EQ(1014u, bound);
  ASSERT_EQ(0, newCodec(CLSID_ZLibCodec)->getMaxEncodedSize(1000, &bound));
  EXPECT_EQ(deflateBound(nullptr, 1000), bound);
  const int rawOn = 1;
  EXPECT_EQ(kcomFailure, newCodec(CLSID_BZip2Codec)->setOption(2, &rawOn, 4));
  EXPECT_EQ(10u, takeErrorDetails().number);
}

TEST(ZLibCodec, OneShotIntoTooSmallARoomSucceedsWithLessConsumed) {
  registerOrvanComponents();
  tCodecRef codec = newCodec(CLSID_ZLibCodec);
  std::mt19937 random(3);
  std::string input(200000, '\0');
  for (char& byte : input) byte = char(random());
  std::string output(1000, '\0');
  unsigned consumed = unsigned(input.size());
  unsigned produced = unsigned(output.size());
  EXPECT_EQ(0, codec->encode(bytesOf(input), &consumed, bytesOf(output), &produced));
  EXPECT_LT(consumed, input.size());
  EXPECT_EQ(1000u, produced);
}

TEST(ZLibCodec, OutputIsReadByPythonsZlibAndRawDeflateWithWindowBitsMinus15) {
  registerOrvanComponents();
  TestFolder folder;
  const std::string input = sample(50000);
  for (const int raw : {0, 1}) {
    tCodecRef codec = newCodec(CLSID_ZLibCodec);
    ASSERT_EQ(0, codec->setOption(2, &raw, 4));
    const std::string packed = folder.path(raw ? "raw" : "zlib"), expanded = folder.path("out");
    writeFile(packed, codeOnce(codec, true, input, 60000));
    const std::string script =
        "import sys, zlib; data = open(sys.argv[1], 'rb').read(); "
        "open(sys.argv[2], 'wb').write(zlib.decompress(data, " +
        std::string(raw ? "-15" : "15") + "))";
    EXPECT_EQ(input, runProgramForOutput({"python3", "-c", script, packed, expanded}, expanded)) << raw;
    // And back: what Python compresses, the codec expands.
    const std::string script2 = "import sys, zlib; c = zlib.compressobj(6, zlib.DEFLATED, " +
                                std::string(raw ? "-15" : "15") +
                                "); open(sys.argv[2], 'wb').write(c.compress(open(sys.argv[1], 'rb').read()) + "
                                "c.flush())";
    writeFile(expanded, input);
    const std::string fromPython = runProgramForOutput({"python3", "-c", script2, expanded, packed}, packed);
    EXPECT_EQ(input, codeOnce(codec, false, fromPython, input.size())) << raw;
  }
}

TEST(BZip2Codec, OutputIsReadByTheBzip2ProgramAndTheOtherWay) {
  registerOrvanComponents();
  TestFolder folder;
  const std::string input = sample(50000);
  tCodecRef codec = newCodec(CLSID_BZip2Codec);
  const int blockSize = 1;
  ASSERT_EQ(0, codec->setOption(1, &blockSize, 4));
  const std::string packed = folder.path("data.bz2");
  writeFile(packed, codeOnce(codec, true, input, 60000));
  ASSERT_EQ(0, runProgram({"bzip2", "-d", "-k", packed}));
  EXPECT_EQ(input, readFile(folder.path("data")));
  const std::string plain = folder.path("other");
  writeFile(plain, input);
  ASSERT_EQ(0, runProgram({"bzip2", "-k", plain}));
  EXPECT_EQ(input, codeOnce(codec, false, readFile(plain + ".bz2"), input.size()));
}

TEST(XZCodec, OutputIsReadByTheXzProgramAndTheOtherWay) {
  registerOrvanComponents();
  TestFolder folder;
  const std::string input = sample(50000);
  tCodecRef codec = newCodec(CLSID_XZCodec);
  const int preset = 1;
  ASSERT_EQ(0, codec->setOption(1, &preset, 4));
  const std::string packed = folder.path("data.xz");
  writeFile(packed, codeOnce(codec, true, input, 60000));
  ASSERT_EQ(0, runProgram({"xz", "-d", "-k", packed}));
  EXPECT_EQ(input, readFile(folder.path("data")));
  const std::string plain = folder.path("other");
  writeFile(plain, input);
  ASSERT_EQ(0, runProgram({"xz", "-k", plain}));
  EXPECT_EQ(input, codeOnce(codec, false, readFile(plain + ".xz"), input.size()));
}

TEST_P(EachCodec, DamagedStreamsFailWithoutReadingPastThem) {
  tCodecRef codec = newCodec(GetParam().clsid);
  std::string stream = codeOnce(codec, true, sample(5000), 8000);
  for (size_t at = 0; at < stream.size(); at += 7) stream[at] = char(stream[at] ^ 0x5A);
  std::string output(5000, '\0');
  unsigned consumed = unsigned(stream.size());
  unsigned produced = 5000;
  const tResultCode result = codec->decode(bytesOf(stream), &consumed, bytesOf(output), &produced);
  EXPECT_TRUE(comFailed(result) || consumed < stream.size() || produced < 5000);
}

// A process that makes no codec maps none of the libraries; one that makes
// every codec maps each, on its first use.
TEST(CodecLibraries, AreMappedOnlyByAProcessThatUsesACodec) {
  TestFolder folder;
  const std::string output = folder.path("maps");
  const std::string probe = TRANSPORT_MAPS_PROBE;
  const std::string module = ORVANCOMPONENTS_MODULE_PATH;
  auto mapped = [&](const char* what) {
    const std::string script = "\"$0\" \"$1\" \"$2\" > \"$3\"";
    EXPECT_EQ(0, runProgram({"sh", "-c", script, probe, module, what, output}));
    return readFile(output);
  };
  EXPECT_EQ("", mapped("packs"));
  EXPECT_EQ("zlib\nbzip2\nxz\n", mapped("codecs"));
}

}  // namespace

namespace {

// The module's errors have texts of their own, from its resource bundle.
TEST(ModuleErrors, HaveTheTextsOfTheModulesBundle) {
  registerOrvanComponents();
  xStringInit();
  const int level = 0;
  ASSERT_EQ(kcomFailure, newCodec(CLSID_ZLibCodec)->setOption(1, &level, 4));
  CInterfacePtr<IOrvanErrorInfo> error;
  ASSERT_EQ(0, comGetFramework()->GetErrorInfo(&error));
  CXString text;
  ASSERT_EQ(0, error->getErrorMessageString(&text, nullptr));
  EXPECT_EQ("An argument is missing or invalid.", utf8Of(text));
  uerResetError();
  xStringExit();
}

}  // namespace
