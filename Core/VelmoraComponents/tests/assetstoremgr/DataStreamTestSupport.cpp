// The remote data streams' test kit (DataStreamTestSupport.h).

#include "DataStreamTestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "COrvanCOM.h"
#include "CPrefs.h"
#include "IFileRef.h"
#include "IOrvanErrorInfo.h"
#include "IPack.h"
#include "IUserInfo.h"
#include "MD5.h"
#include "TestErrors.h"
#include "assetstoremgr/DataStreamClient.h"
#include "assetstoremgr/DataStreamRemote.h"
#include "assetstoremgr/DataStreamServer.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"
#include "transport/Target.h"
#include "transport/UserInfo.h"

namespace {

constexpr unsigned kOpenTimeoutMs = 10000;
constexpr u32 kNameKey = "Name"_4cc;
constexpr u32 kWriteKey = "Writ"_4cc;

// Each block operation has a plain and a compressed code; the quirks treat the two alike, so a
// test's hold or failure works with either compression setting.
bool isBlockRead(unsigned code) { return code == kdsReadCode || code == kdsCompressedReadCode; }
bool isBlockWrite(unsigned code) { return code == kdsWriteCode || code == kdsCompressedWriteCode; }

}  // namespace

// ---- tRecordingCaller

tResultCode tRecordingCaller::QueryInterface(const _GUID& iid, void** out) {
  if (iid != IID_IUnknown && iid != IID_ITarget) return kcomNoInterface;
  *out = static_cast<ITarget*>(this);
  // The count starts at 0, so a new object belongs to nobody until an interface pointer or a query
  // takes the first reference.
  AddRef();
  return kcomSuccess;
}

u32 tRecordingCaller::Release() {
  // The decremented value is kept in a local because the object may be gone by the time it is
  // returned.
  const u32 left = --m_references;
  if (!left) delete this;
  return left;
}

tResultCode tRecordingCaller::sendAndWait(unsigned code, IPack* data, IMessageSink* sink, IPack** reply,
                                          ITarget** target, unsigned timeout) {
  // Sends that wait for a reply pass through unrecorded; codes() lists just what went through
  // sendAndForget.
  return m_caller->sendAndWait(code, data, sink, reply, target, timeout);
}

tResultCode tRecordingCaller::sendAndWait_longTask(unsigned code, IPack* data, IMessageSink* sink, IPack** reply,
                                                   ITarget** target, unsigned timeout) {
  return m_caller->sendAndWait_longTask(code, data, sink, reply, target, timeout);
}

tResultCode tRecordingCaller::sendAndForget(unsigned code, IPack* data, IMessageSink* sink) {
  {
    // The code is noted before the message leaves, so a test that reacts to the message already
    // finds it in codes(). The lock ends before forwarding, so a slow send does not block codes().
    std::lock_guard<std::mutex> guard(m_lock);
    m_codes.push_back(code);
  }
  return m_caller->sendAndForget(code, data, sink);
}

tResultCode tRecordingCaller::getConnectionManager(IConnectionManager** manager) {
  return m_caller->getConnectionManager(manager);
}

std::vector<unsigned> tRecordingCaller::codes() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_codes;
}

// ---- tStreamRecorder

tStreamRecorder::tStreamRecorder(IMessageSink* sink, ITarget* caller) : m_sink(sink), m_caller(caller) {}

tResultCode tStreamRecorder::QueryInterface(const _GUID& iid, void** out) {
  if (iid != IID_IUnknown && iid != IID_IMessageSink) return kcomNoInterface;
  *out = static_cast<IMessageSink*>(this);
  AddRef();
  return kcomSuccess;
}

u32 tStreamRecorder::Release() {
  const u32 left = --m_references;
  if (!left) delete this;
  return left;
}

// Notes the request, then takes one of four ways: hold it, answer it short, answer it with an
// error, or pass it to the sink. A hold wins over the other quirks, and for reads shortReads wins
// over failReads.
tResultCode tStreamRecorder::handleMessage(IUserInfo* user, unsigned code, IPack* data, ITarget* callback,
                                           IPack** reply, IUnknown** object) {
  tStreamRequest request = {code, 0, 0};
  if (data) {
    CuerSilentScope silent;
    int length = 0;
    dsGetOffset(data, kdsPositionKey, &request.position);
    if (succeeded(data->getLong(kdsSizeKey, &length))) request.length = u32(length);
  }
  // Below 0 means no failure, 0 an error answer without details, and a higher number an answer
  // that carries that error.
  int failWith = -1;
  bool answerShort = false;
  {
    // The quirks are read in the same locked step that records the request, so setQuirks from the
    // test's thread cannot change them halfway. Answering and forwarding happen after the lock is
    // released.
    std::lock_guard<std::mutex> guard(m_lock);
    m_requests.push_back(request);
    // holdRead runs under m_lock, which is not recursive, so a test's predicate must not call back
    // into this recorder.
    const bool hold = (isBlockRead(code) && m_quirks.holdRead && m_quirks.holdRead(request.position)) ||
                      (isBlockWrite(code) && m_quirks.holdWrites);
    if (hold) {
      // Just the code and a reference to the pack are kept; the user, callback and reply pointers
      // belong to this call and cannot be used later.
      m_held.emplace_back(code, data);
      return kcomSuccess;
    }
    if ((isBlockRead(code) && m_quirks.failReads) || (isBlockWrite(code) && m_quirks.failWrites))
      failWith = m_quirks.errorNumber;
    answerShort = isBlockRead(code) && m_quirks.shortReads;
  }
  if (answerShort) {
    // The local flag of the same name hides the method, hence the explicit this.
    this->answerShort(data);
    return kcomSuccess;
  }
  if (failWith < 0) return m_sink->handleMessage(user, code, data, callback, reply, object);
  fail(code, data, failWith);
  return kcomSuccess;
}

void tStreamRecorder::fail(unsigned code, IPack* request, int errorNumber) {
  CInterfacePtr<IPack> answer;
  if (comFailed(createRecPackInstance(&answer))) return;
  answer->putBool(kdsErrorKey, 1);
  if (errorNumber) {
    // The error pack is built from what the framework reports after this call, so the fetch has to
    // follow it. If the fetch or the packing fails, the answer still goes out with the error flag
    // alone.
    uerNoError(errorNumber);
    CInterfacePtr<IOrvanErrorInfo> error;
    CInterfacePtr<IPack> errorPack;
    if (!comFailed(comGetFramework()->GetErrorInfo(&error)) && uerCreatePackFromError(error, &errorPack))
      answer->putPack(kdsErrorPackKey, errorPack);
  }
  // Position and size are copied from the request so that the answer names the block it refuses; a
  // request without a size yields 0.
  int length = 0;
  u64 position = 0;
  dsGetOffset(request, kdsPositionKey, &position);
  request->getLong(kdsSizeKey, &length);
  dsPutOffset(answer, kdsPositionKey, position);
  answer->putLong(kdsSizeKey, length);
  // A compressed read is answered under the plain read code, while both write codes are answered
  // under their own. The answer goes through the recording caller, so it shows up in codes().
  m_caller->sendAndForget(code == kdsCompressedReadCode ? kdsReadCode : code, answer, nullptr);
}

void tStreamRecorder::answerShort(IPack* request) {
  CInterfacePtr<IPack> answer;
  u64 position = 0;
  int length = 0;
  // A length below 1 gets no answer, since one byte less would be negative and turn into a huge
  // size_t. A request for 4096 bytes gets 4095, and a request for 1 gets an empty array.
  if (comFailed(createRecPackInstance(&answer)) || !dsGetOffset(request, kdsPositionKey, &position) ||
      comFailed(request->getLong(kdsSizeKey, &length)) || length < 1)
    return;
  std::string bytes(size_t(length - 1), 'x');
  dsPutOffset(answer, kdsPositionKey, position);
  answer->putLong(kdsSizeKey, length - 1);
  answer->putByteArray(kdsDataKey, reinterpret_cast<unsigned char*>(bytes.data()), unsigned(bytes.size()));
  // The filler bytes are not compressed, so the plain read code is right even when the request was
  // a compressed read.
  m_caller->sendAndForget(kdsReadCode, answer, nullptr);
}

tResultCode tStreamRecorder::setConnectionMgrServices(IConnectionMgrServices* services, int targetID) {
  return m_sink->setConnectionMgrServices(services, targetID);
}

void tStreamRecorder::setQuirks(const tStreamQuirks& quirks) {
  std::lock_guard<std::mutex> guard(m_lock);
  // The new quirks apply to requests that arrive from now on; those already held stay held until
  // release().
  m_quirks = quirks;
}

void tStreamRecorder::release(bool reversed) {
  std::vector<std::pair<unsigned, CInterfacePtr<IPack>>> held;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // Taking the whole list at once lets the sink run without the lock. Requests held while this
    // pass runs land in the emptied list and wait for the next release().
    held.swap(m_held);
  }
  if (reversed) std::reverse(held.begin(), held.end());
  // Goes straight to the sink, past the quirks and the record, so a released request is neither
  // held again nor counted twice. The sink has to answer through the caller it was made with, as
  // no callback is passed.
  for (auto& [code, data] : held) m_sink->handleMessage(nullptr, code, data, nullptr, nullptr, nullptr);
}

size_t tStreamRecorder::held() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_held.size();
}

std::vector<tStreamRequest> tStreamRecorder::requests() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_requests;
}

size_t tStreamRecorder::count(unsigned code) {
  std::lock_guard<std::mutex> guard(m_lock);
  // Codes are matched exactly, so compressed and plain block requests must be counted separately.
  return size_t(std::count_if(m_requests.begin(), m_requests.end(),
                              [code](const tStreamRequest& request) { return request.code == code; }));
}

// ---- tStreamServerObject

tResultCode tStreamServerObject::QueryInterface(const _GUID& iid, void** out) {
  // No reference is taken: the object is a member of the fixture, and its AddRef and Release
  // return constants and never delete it.
  if (iid != IID_IUnknown && iid != IID_IMessageSink) return kcomNoInterface;
  *out = static_cast<IMessageSink*>(this);
  return kcomSuccess;
}

tResultCode tStreamServerObject::handleMessage(IUserInfo*, unsigned code, IPack* data, ITarget* callback,
                                               IPack** reply, IUnknown** object) {
  CXString name;
  int write = 0;
  // A callback is required because it is the way the published sink sends its answers to the
  // client.
  if (code != "OStr"_4cc || !data || comFailed(data->getString(kNameKey, &name)) ||
      comFailed(data->getBool(kWriteKey, &write)) || !callback)
    return kcomFailure;
  CInterfacePtr<IFileRef> file;
  CInterfacePtr<IDataStream> stream;
  const CXString path((folder + "/" + name.getUTF8String()).c_str());
  if (comFailed(createFileRefInstance(&file)) || comFailed(file->setNativePath(&path)) ||
      comFailed(file->openFile(write ? kFileAccessReadWrite : kFileAccessRead, &stream)))
    return kcomFailure;
  CInterfacePtr<ITarget> recordedCaller;
  caller = new tRecordingCaller(callback);
  // This takes the first reference to the new caller. The list then keeps it alive, so the raw
  // `caller` pointer stays usable by tests until TearDown clears the list.
  recordedCaller = caller;
  callers.push_back(recordedCaller);
  CInterfacePtr<IUnknown> sink;
  CInterfacePtr<IMessageSink> messages;
  CPrefs().setPrefBool(kprefRemoteStreamCompressionKey, serverCompression);
  const int made = CDataStreamServer::newObject(stream, recordedCaller, reply, &sink);
  // The client's value is put back before the result is checked, so a failed newObject does not
  // leave the server's setting in force.
  CPrefs().setPrefBool(kprefRemoteStreamCompressionKey, clientCompression);
  if (!made || !interfaceOf(sink, IID_IMessageSink, &messages)) return kcomFailure;
  recorder = new tStreamRecorder(messages, recordedCaller);
  // The list's reference keeps `recorder` valid for the test after the client has let its sink go.
  // The AddRef that follows is a second one, for whoever receives *object.
  handedOut.emplace_back(recorder);
  recorder->AddRef();
  *object = static_cast<IMessageSink*>(recorder);
  return kcomSuccess;
}

// ---- The fixture

void DataStreamWireTest::SetUp() {
  ConnectionManagerTest::SetUp();
  // The folder exists before any server starts, so a forked server process and the test work on
  // the same files.
  object.folder = folder.path("files");
  std::filesystem::create_directories(object.folder);
}

void DataStreamWireTest::TearDown() {
  // The client's target goes first, while the managers it depends on still run; the channels and
  // recorded objects are let go after both have shut down.
  serverObject = nullptr;
  for (tManagerRef* manager : {&client, &server}) {
    // A test may end before it has made either manager, so an empty reference is skipped.
    if (manager->manager) (*manager)->shutDown(2000);
  }
  client = tManagerRef();
  server = tManagerRef();
  clientChannel = nullptr;
  serverChannel = nullptr;
  m_accepted.clear();
  object.handedOut.clear();
  object.callers.clear();
  ConnectionManagerTest::TearDown();
}

void DataStreamWireTest::connect(bool threadedClient) {
  // The order is fixed: the client needs the listening port to dial, publishing needs the accepted
  // connection, and binding needs the ID that publishing yields.
  startServer();
  dial(threadedClient);
  int id = 0;
  publishObject(&id);
  bindObject(id);
}

void DataStreamWireTest::withServerProcess(const std::function<void()>& clientSide) {
  int toClient[2], toServer[2];
  ASSERT_EQ(0, pipe(toClient));
  ASSERT_EQ(0, pipe(toServer));
  // Output still buffered at the fork would otherwise be written by both processes.
  fflush(nullptr);
  // Each process makes its own manager after the fork, because just the calling thread carries on
  // in the child.
  const pid_t serving = fork();
  ASSERT_NE(-1, serving);
  if (serving == 0) {
    // The server's process: its port, then its object's target ID, then
    // it serves until the client is done.
    close(toClient[0]);
    // With its own copy of the write end closed, the child's read returns 0 if the test's process
    // dies, instead of blocking for good.
    close(toServer[1]);
    startServer();
    int id = 0;
    const u16 port = serverPort;
    char done = 0;
    // The port is sent before publishing: the client cannot connect without it, and publishObject
    // needs that connection.
    const bool told = write(toClient[1], &port, sizeof port) == sizeof port;
    if (told) publishObject(&id);
    if (!told || write(toClient[1], &id, sizeof id) != sizeof id || read(toServer[0], &done, 1) != 1) _exit(2);
    server->shutDown(2000);
    fflush(nullptr);
    // _exit skips the exit handlers and destructors copied from the parent, hence the flush by
    // hand. Assertions that failed in the child reach the parent through status 1; status 2 means
    // the exchange over the pipes broke off.
    _exit(HasFailure() ? 1 : 0);
  }
  close(toClient[1]);
  close(toServer[0]);
  u16 port = 0;
  int id = 0;
  ASSERT_EQ(ssize_t(sizeof port), read(toClient[0], &port, sizeof port));
  // The server's manager was made in the child, so its port has to be set here for dial() to use.
  serverPort = port;
  dial(true);
  // Read after dialling, since the child sends the ID once it has served the object on this
  // connection.
  ASSERT_EQ(ssize_t(sizeof id), read(toClient[0], &id, sizeof id));
  bindObject(id);
  // A fatal assertion inside clientSide leaves just that function, so the child is still told to
  // stop and is waited for.
  clientSide();
  // Released before the byte that ends the child, so that the server is still there when the
  // target goes.
  serverObject = nullptr;
  ASSERT_EQ(1, write(toServer[1], "x", 1));
  int status = 0;
  ASSERT_EQ(serving, waitpid(serving, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  close(toClient[0]);
  close(toServer[1]);
}

void DataStreamWireTest::startServer() { server = serverManager(true); }

void DataStreamWireTest::dial(bool threadedClient) {
  // Kept for dropConnection, which must do the idle work itself when the client has no threads.
  m_threadedClient = threadedClient;
  client = clientManager(threadedClient);
  ASSERT_TRUE(initialisedProtocol());
  const std::string address = "127.0.0.1:" + std::to_string(serverPort);
  ASSERT_EQ(0, protocol->connectToAddress(newAddress(address.c_str()), &clientChannel));
  ASSERT_EQ(1, client->appendChannel(clientChannel));
}

void DataStreamWireTest::publishObject(int* id) {
  serverChannel = untakenStreamChannel(server.manager, &m_accepted);
  ASSERT_TRUE(serverChannel);
  CInterfacePtr<IUserInfo> user;
  ASSERT_EQ(0, comGetFramework()->CoCreateInstance(CLSID_CUserInfo, IID_IUserInfo, reinterpret_cast<void**>(&user)));
  user->setLoginName(CXString("ann"));
  user->setLoggedIn(administrator);
  CInterfacePtr<ISessionContext> context;
  ASSERT_EQ(1, server->createSessionContext(user, &context));
  ASSERT_EQ(1, server->addTarget(serverChannel, servedObject(), context, 0, id));
}

void DataStreamWireTest::bindObject(int id) {
  ASSERT_EQ(1, newTarget(id, clientChannel, nullptr, client.manager, &serverObject));
}

CInterfacePtr<IDataStream> DataStreamWireTest::open(const std::string& name, int write) {
  CInterfacePtr<IPack> request;
  CInterfacePtr<IDataStream> stream;
  EXPECT_EQ(0, createRecPackInstance(&request));
  request->putString(kNameKey, CXString(name.c_str()));
  request->putBool(kWriteKey, write);
  // EXPECT is used because ASSERT cannot return from a function with a result. A refused open
  // therefore also marks the test as failed. The write flag is passed twice, in the request for
  // the server's file access and here for the client's stream.
  EXPECT_EQ(1, CDataStreamClient::newObject("OStr"_4cc, serverObject, request, write, &stream)) << takeError();
  return stream;
}

std::string DataStreamWireTest::writeFile(const std::string& name, const std::string& bytes) {
  const std::string path = object.folder + "/" + name;
  // The temporary stream closes at the end of the statement, so the file is complete when the path
  // is returned.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::string DataStreamWireTest::fileBytes(const std::string& name) {
  std::ifstream in(object.folder + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  // A missing file gives an empty string, the same as an empty one.
  bytes << in.rdbuf();
  return bytes.str();
}

bool DataStreamWireTest::dropConnection(IDataStream* stream) {
  // The client's transport tells the targets of a removed channel that
  // their peer has gone at its next sweep, by the test's clock.
  client->removeChannel(clientChannel);
  CDataStreamClient* const dropped = CDataStreamClient::objectOf(stream);
  return eventually([&] {
    // Each try moves the test's clock on by 1.1 s, so the sweep comes due without a real wait. The
    // caller must keep `stream` alive, since `dropped` holds no reference.
    advance(1.1);
    if (!m_threadedClient) {
      int moreWork = 0;
      client->doIdle(&moreWork);
    }
    return !dropped->transfers().hasTarget;
  });
}

void DataStreamWireTest::setBlockSizes(u32 read, u32 write) {
  // The preferences count the overhead in, so it is added here: setBlockSizes(1000, 500) gives
  // 1000 data bytes per read and 500 per write.
  setPreference(kprefRemoteReadBlockSizeKey, read + kdsBlockOverhead);
  setPreference(kprefRemoteWriteBlockSizeKey, write + kdsBlockOverhead);
}

void DataStreamWireTest::setCompression(int client, int server) {
  object.clientCompression = client;
  // The server's value is just stored here and takes effect when the next open is handled, so call
  // this before open().
  object.serverCompression = server;
  setPreference(kprefRemoteStreamCompressionKey, client);
}

std::string patternBytes(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  // As 251 is prime, blocks of common sizes do not line up with the pattern: with blocks of 256,
  // the second starts with 256 % 251 = 5 where the first started with 0. A block size that is a
  // multiple of 251 would repeat.
  for (size_t i = 0; i < size; ++i) bytes[i] = char((i + seed) % 251);
  return bytes;
}

std::string md5Of(const std::string& bytes) {
  // Room for 32 hex digits and the terminating zero.
  char text[33] = {};
  MD5String(text, bytes.data(), int(bytes.size()));
  return text;
}

std::string readAll(IDataStream* stream, size_t piece) {
  u64 size = 0;
  if (comFailed(stream->getSize(&size)) || comFailed(stream->setPos(0))) return std::string();
  std::string bytes(size_t(size), '\0');
  for (size_t done = 0; done < bytes.size();) {
    // The last piece is cut to what is left, so 10 bytes in pieces of 4 are read as 4, 4 and 2.
    // `piece` must be above 0 or the loop would not advance.
    const size_t count = std::min(piece, bytes.size() - done);
    // A failed read returns the bytes of the pieces before it, so a comparison with the expected
    // content shows how far the stream got.
    if (comFailed(stream->read(bytes.data() + done, count))) return bytes.substr(0, done);
    done += count;
  }
  return bytes;
}
