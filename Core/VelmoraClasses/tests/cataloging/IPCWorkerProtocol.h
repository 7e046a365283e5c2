// What the tests of the worker processes and their worker program
// (IPCWorkerProgram.cpp) say to each other over a worker channel: one
// command byte from the test, then messages both ways, each a 32-bit length
// in host order and that many bytes, or frames of the framed channel.

#ifndef IPC_WORKER_PROTOCOL_H
#define IPC_WORKER_PROTOCOL_H

#include <string>

#include "CMemoryChannel.h"
#include "OrvanTypes.h"

// The worker's answers to each command.
enum tWorkerCommand : char {
  // Reads a message and sends it back.
  kWorkerEcho = 'e',
  // Ends with status 0.
  kWorkerExit = 'x',
  // Sleeps for ever, reading nothing.
  kWorkerStall = 's',
  // Kills itself.
  kWorkerDie = 'k',
  // Sends the descriptors it had open at its start ("0,1,2").
  kWorkerDescriptors = 'd',
  // Sends its working folder.
  kWorkerFolder = 'w',
  // Reads "unset" or nothing (unset: removes the library search path
  // first), makes two CIPCProcess objects of its own and sends the search
  // path before and after them, on two lines ("<unset>" when unset).
  kWorkerSearchPath = 'p',
  // Reads "<semaphore key> <segment key>" (decimal): opens the segment with
  // 4096 bytes, appends " and worker" to the text at its start and writes
  // 'W' into its last byte, then opens the semaphore, takes and releases it
  // and closes it; sends "ok" or what failed.
  kWorkerSharedObjects = 'm',
  // Reads frames (CCatalogerChannel) and sends each back as it came, until
  // a kTerminate frame, which it does not answer; then takes commands
  // again.
  kWorkerFrames = 'f',
};

// Started with this environment variable set, the worker speaks frames
// from its start, as a worker of the pool does, and answers them as the
// variable's value says: "<liveness>" or "<liveness>; <replies>".
//
// The liveness part answers kIsAlive:
// - "alive <bytes>": kIsAlive with kAlive and the 8-byte memory size;
// - "short": kIsAlive with kAlive and a payload of 4 bytes;
// - "slow <ms>": kIsAlive with kAlive and the size 0, after a pause of <ms>;
// - "silent": reads every frame and answers none;
// - "unconnected": never connects.
// kTerminate ends it with status 0.
//
// The replies, separated by blanks, answer every other frame, one after
// the other:
// - "ack": the acknowledgement of the request;
// - "frame:<command>": a frame without payload;
// - "text:<command>:<text>": a frame with the text and its NUL;
// - "file:<command>:<path>": a frame with the file's bytes as payload;
// - "command": kProgressing with the request's command number as text;
// - "stall": sleeps for ever; "die": kills itself.
// With "unasked" as their first word the replies go out once, as soon as
// the worker has connected, and no frame is answered with them; there is
// then no request to acknowledge.
inline constexpr char kWorkerScriptVariable[] = "VELMORA_TEST_WORKER_SCRIPT";

inline constexpr unsigned kWorkerMessageTimeoutMs = 20000;

inline int sendMessage(CMemoryChannel& channel, const std::string& text) {
  const u32 length = u32(text.size());
  return channel.write(&length, sizeof length, kWorkerMessageTimeoutMs) &&
         channel.write(text.data(), length, kWorkerMessageTimeoutMs);
}

inline int receiveMessage(CMemoryChannel& channel, std::string* text) {
  u32 length = 0;
  if (!channel.read(&length, sizeof length, kWorkerMessageTimeoutMs) || length > (1u << 20)) return 0;
  text->assign(length, '\0');
  return channel.read(text->data(), length, kWorkerMessageTimeoutMs);
}

#endif  // IPC_WORKER_PROTOCOL_H
