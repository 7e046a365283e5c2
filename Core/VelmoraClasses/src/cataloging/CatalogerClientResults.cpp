// How the worker's producing commands report what they made: one
// kProgressing frame of the text to the parent, or the tool's "V" line;
// and what goes again when the report fails.

#include <cstdio>
#include <string>

#include "CAsset.h"
#include "CAssetCollection.h"
#include "CCatalogerClient.h"
#include "CInterfacePtr.h"
#include "cataloging/ProducedAssets.h"
#include "uerErrors.h"
#include "updProductInfo.h"

namespace {

constexpr unsigned kErrorLineSize = 1024;

}  // namespace

// When this is true, both discardUnreported overloads leave the assets in place; the tool discards
// them even where the product counts as a client.
bool keepsUnreportedAssets() { return updProductIsClient() && !updProductIsVelmoraTool(); }

void discardUnreported(CAsset* asset) {
  if (!asset || keepsUnreportedAssets()) return;
  const CuerSilentScope silent;
  asset->deleteAsset();
}

// A failed delete does not stop the walk, but a failed next() does, and the assets after it stay.
void discardUnreported(CAssetCollection* assets) {
  if (!assets || keepsUnreportedAssets()) return;
  const CuerSilentScope silent;
  CInterfacePtr<CAssetCollection::CIterator> walk;
  if (!assets->iterator(&walk)) return;
  while (walk->hasNext()) {
    CInterfacePtr<CAsset> asset;
    if (!walk->next(&asset)) return;
    asset->deleteAsset();
  }
}

// The buffer starts empty, so a message that getErrorMessage leaves unwritten prints as a blank
// line.
void CCatalogerClient::printFailure(const CXString& name) {
  if (m_workerMode) return;
  char line[kErrorLineSize] = "";
  getErrorMessage(name, line, sizeof line);
  puts(line);
  fflush(stdout);
}

// Empty UTF-8 from a text that is not empty counts as a failed conversion, while an empty text is
// still reported. The frame's size includes the terminating zero: "abc" goes as 4 bytes.
int CCatalogerClient::reportResult(const CXString& name, const CXString& text) {
  const std::string utf8 = text.getUTF8String();
  if (utf8.empty() && !text.isEmpty()) return 0;
  if (m_workerMode) return m_channel.sendCmd(kProgressing, u32(utf8.size() + 1), utf8.c_str(), 0);
  printf("V\t%s\t%s\n", name.getUTF8String().c_str(), utf8.c_str());
  fflush(stdout);
  return 1;
}

// `produced` is read only when `succeeded` is set, and must not be null then. A command that
// failed itself discards nothing and only prints its error.
int CCatalogerClient::reportProduced(int succeeded, const CXString& name, CAsset* produced) {
  CXString text;
  const int reported = succeeded && produced->getAsPathOrXMLAssetReference(&text) && reportResult(name, text);
  if (succeeded && !reported) discardUnreported(produced);
  if (!reported) printFailure(name);
  return reported;
}
