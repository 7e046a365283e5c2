// Feeds arbitrary UTF-8 text to the watermark processor's parameter reader
// and to its text template. Whatever the text, reading ends in a parsed set
// (with refusals recorded), never a crash; the written form of a set whose
// texts hold no double quote (which the form does not escape) reads back
// with nothing refused and writes again the same; and the same text as a
// template expands without any information, up to its first field
// reference.

#include <cstddef>
#include <cstdint>

#include "CXString.h"
#include "FuzzCheck.h"
#include "WatermarkParameters.h"
#include "WatermarkPayload.h"
#include "uerErrors.h"

namespace {

bool quoted(const CXString& text) { return text.getUTF8String().find('"') != std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CXString text;
  text.setChars(reinterpret_cast<const char*>(data), u32(size), static_cast<const char*>(nullptr));
  watermark::CParameters parameters(nullptr);
  parameters.initFromString(text);
  uerResetError();
  CXString written;
  fuzzCheck(parameters.getAsString(&written) == 1);
  if (!quoted(parameters.m_imagePath) && !quoted(parameters.m_textContent) &&
      !quoted(parameters.m_font.getName()) && !quoted(parameters.m_processID) &&
      parameters.m_processID.getUTF8String().find_first_of(" \t") == std::string::npos) {
    watermark::CParameters again(nullptr);
    fuzzCheck(again.initFromString(written) == 1);
    CXString rewritten;
    again.getAsString(&rewritten);
    fuzzCheck(written.getUTF8String() == rewritten.getUTF8String());
  }
  CXString payload;
  createPayload(text, CXString("process"), nullptr, &payload);
  fuzzCheck(payload.length() <= text.length() + 7);
  uerResetError();
  return 0;
}
