// Feeds bytes through a worker channel as the frames a peer sent, and every
// payload that arrives to every reader of the protocol: the request packs,
// the progress pack, and the error and error-list packs of the closing
// frames. Frames may be cut (the read times out), announce more than the
// bound (the read fails at once without allocating) or carry damaged pack
// images (the readers fail). Whatever the bytes, nothing reads outside
// them and nothing crashes.
//
// The first byte chooses how the rest travels: its low two bits 0 or 1,
// as the payload of one whole frame whose command is the byte's upper six
// bits (most inputs reach the readers); 2, as a frame cut short, which
// announces more bytes than it brings; 3, as the stream itself, frames
// and all.
//
// Both channels are in this process, connected once; packs are objects of
// OrvanComponents, whose built module the fuzzer registers
// (CATALOGER_FRAME_FUZZER_COMPONENTS_MODULE).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "CCatalogerChannel.h"
#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FuzzCheck.h"
#include "IOrvanErrorInfo.h"
#include "IPack.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

// Larger inputs would fill the socket before the reader drains it.
constexpr size_t kMaxInput = 64 << 10;
// A cut frame waits this long for the bytes that never come.
constexpr u32 kReadTimeoutMs = 1;

struct tChannels {
  tChannels() {
    fuzzCheck(comInit() == 1);
    const osFileSpec module(CATALOGER_FRAME_FUZZER_COMPONENTS_MODULE);
    fuzzCheck(comregRegisterModule(&module) == 1);
    uerSetMode(kuerModeSilent);
    fuzzCheck(sender.initialize(static_cast<CIPCProcess*>(nullptr)) == 1);
    fuzzCheck(receiver.initialize(sender.getKey()) == 1);
    std::thread accepting([this] { fuzzCheck(sender.listen(5000) == 1); });
    fuzzCheck(receiver.connect(5000) == 1);
    accepting.join();
  }
  CCatalogerChannel sender;
  CCatalogerChannel receiver;
};

void readRequests(IPack* pack) {
  typedef CCatalogerChannel C;
  CXString a, b, c, d, e, f, g, h, i, j;
  int n1 = 0, n2 = 0, n3 = 0, n4 = 0, n5 = 0;
  u32 u1 = 0, u2 = 0;
  _GUID guid = {};
  CInterfacePtr<IPack> p1, p2, p3, p4;
  CStdSet<int> ids;
  CStdSet<_GUID> fields;
  CStdVector<tItemIdentifier> items;
  C::getFromCatalogOptionPack(pack, &a, &b, &c, &d, &e, &n1, &f, &g, &u1, &h, &p1, &n2, &ids);
  C::getFromUpdateOptionPack(pack, &a, &b, &c, &d, &n1, &ids, &e, &n2, &n3, &f, &g, &h, &p1, &n4, &fields);
  C::getFromCheckInOptionPack(pack, &a, &b, &c, &d, &n1, &n2, &e, &f, &g, &h, &p1, &n3, &n4, &fields);
  C::getFromConvertOptionPack(pack, &a, &b, &c, &d, &n1, &n2, &e, &f, &g, &guid, &h, &i, &p1, &n3, &u1);
  C::getFromConvertOptionPack(pack, &a, &b, &c, &guid, &d, &p1, &n1, &u2);
  C::getFromGetAssetPixmapOptionPack(pack, &a, &b, &guid, &n1, &u1);
  C::getFromDoAssetActionOptionPack(pack, &a, &b, &c, &d, &items, &e, &f, &j, &p1, &n1, &n5);
  C::getFromPerformVJCTriggerActionPack(&a, &b, &c, &d, pack, &p1, &n1, &p2, &guid, &p3, &p4);
  CInterfacePtr<IOrvanErrorInfo> error;
  uerCreateErrorFromPack(pack, &error);
  CInterfacePtr<IOrvanErrorList> errors;
  uerCreateCollectedErrorsFromPack(pack, &errors);
}

void readPayload(unsigned char** payload) {
  tCatalogingProgress progress;
  CCatalogerChannel::getFromProgressPack(payload, &progress);
  CInterfacePtr<IPack> pack;
  fuzzCheck(createPackInstance(&pack) == kcomSuccess);
  const CommHdlLock locked(payload);
  if (!comFailed(pack->readFromBuffer(*payload, ommGetHdlSize(payload)))) readRequests(pack);
}

// The bytes a failed read leaves in the socket: a refused frame's, which
// the reader never took; a cut frame's read took all there were.
size_t leftBehind(const uint8_t* frame, size_t remaining) {
  u32 header[2] = {};
  if (remaining < sizeof header) return 0;
  std::memcpy(header, frame, sizeof header);
  return header[1] > kccMaxFrameLength ? remaining - sizeof header : 0;
}

void drain(CCatalogerChannel& channel, size_t bytes) {
  unsigned char rest[4096];
  while (bytes > 0) {
    const u32 chunk = u32(bytes < sizeof rest ? bytes : sizeof rest);
    fuzzCheck(channel.read(rest, chunk, 1000) == 1);
    bytes -= chunk;
  }
}

}  // namespace

// The stream that input `data` stands for.
std::string streamOf(const uint8_t* data, size_t size) {
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const unsigned mode = data[0] & 3;
  if (mode == 3) return rest;
  const u32 header[2] = {u32(data[0] >> 2), u32(rest.size()) + (mode == 2 ? 1 + (data[0] >> 2) : 0)};
  return std::string(reinterpret_cast<const char*>(header), sizeof header) + rest;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t inputSize) {
  static tChannels channels;
  if (inputSize < 1 || inputSize > kMaxInput) return 0;
  const std::string stream = streamOf(input, inputSize);
  const auto* data = reinterpret_cast<const uint8_t*>(stream.data());
  const size_t size = stream.size();
  fuzzCheck(channels.sender.write(data, unsigned(size), 1000) == 1);
  unsigned char** payload = nullptr;
  fuzzCheck(ommNewHdl(0, 0, &payload) == 1);
  size_t remaining = size;
  while (remaining > 0) {
    u32 command = 0;
    if (!channels.receiver.readCmd(&command, &payload, kReadTimeoutMs)) {
      // The next input starts a stream of its own.
      drain(channels.receiver, leftBehind(data + size - remaining, remaining));
      break;
    }
    remaining -= 8 + size_t(ommGetHdlSize(payload));
    readPayload(payload);
  }
  ommDisposeHdl(payload);
  uerResetError();
  return 0;
}
