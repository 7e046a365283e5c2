// The memory of a real server under clients that never log in: the server
// of a private copy of the application folder (as the served crash trials
// make it) is sent frames far larger than a connection may send before its
// login, compressed bodies that announce or inflate to a gigabyte, a
// request head without end, many connections each holding part of a
// frame, and 1,000 connections before their logins, from one address and
// from many (which the server's bounds of such connections hold to 16 and
// 256). For each case the program prints what the server's end of the
// connections took, the server's peak and final resident memory (from
// /proc, the peak reset before the case and also sampled every few
// milliseconds during it) and whether the server still answers "/ping"
// afterwards; beside them, the anchor, the idle server's resident memory
// measured in the same run. The exit status is 1 when a case took the
// server to 100 MB or more (a case of connections before a login: past its
// resident memory at the case's start and what the connections that the
// server's bounds let it hold cost, by the cost of one measured in the same
// run), or left it not answering. Each case begins once the server has let
// go of the last one's connections. Only a build without
// the sanitizers gives figures to hold to that bound: their shadow memory
// alone takes the idle server past it.
//
// Then clients that do log in, through the class library as a client
// program does: `logins` logins (100 unless given) each hold `collections`
// collections of every record (500 unless given; the catalog holds 20
// sample photos), twice, letting go of
// everything in between. For each round the program prints the server's
// resident memory and open files idle, while they hold (and the peak), and
// once all have closed; the exit status is 1 when a round leaves the
// server with more open files or 10 MB or more of resident memory than it
// had idle before it, or the second round than the first (the server gives
// what the logins freed back to the system at its idle time).
//
//   build/test/bench/served_memory [connections [logins collections]]
//
// `connections` (200 unless given) is the count of the cases of many
// connections each holding part of a frame.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CCatalog.h"
#include "CInterfacePtr.h"
#include "CItemCollection.h"
#include "CServer.h"
#include "CXString.h"
#include "ClientLibraries.h"
#include "ServedInstallation.h"
#include "TestPaths.h"

namespace {

constexpr double kMiB = 1024.0 * 1024.0;
constexpr double kBoundMB = 100.0;
constexpr unsigned kFrameFlag = 0x80000000u;
constexpr size_t kBlock = 1 << 20;
constexpr size_t kSentEach = size_t(250) << 20;
// The server's bounds of connections before a login (the defaults of
// PreLoginConnectionsPerAddress and PreLoginConnections) and the most
// connections one round of its pump accepts.
constexpr unsigned kPerAddress = 64;
constexpr unsigned kInAll = 256;
constexpr unsigned kAcceptsPerRound = 64;
// The records that the logins' collections find.
constexpr unsigned kSampleRecords = 20;

// ---- The server's memory through /proc

// A field of /proc/<pid>/status in kB ("VmRSS", "VmHWM"); -1 when absent.
long statusKilobytes(pid_t pid, const char* field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  const std::string prefix = std::string(field) + ":";
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(prefix, 0) == 0) return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
  }
  return -1;
}

double megabytes(long kilobytes) { return kilobytes * 1024.0 / 1e6; }

// The descriptors the server has open.
size_t openDescriptors(pid_t pid) {
  size_t count = 0;
  std::error_code failed;
  for (std::filesystem::directory_iterator entry("/proc/" + std::to_string(pid) + "/fd", failed), end;
       !failed && entry != end; entry.increment(failed)) {
    ++count;
  }
  return count;
}

// Waits (at most 30 s) until the server has let go of the connections of
// the case before, so that no case is measured beside the last one's.
void waitForIdleDescriptors(pid_t pid, size_t idle) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (openDescriptors(pid) > idle && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Watches the server's resident memory while a case runs: its peak as the
// kernel keeps it (reset when the watch starts) and as sampled.
class CMemoryWatch {
 public:
  explicit CMemoryWatch(pid_t pid) : m_pid(pid) {
    // "5" resets the peak to what is resident now.
    std::ofstream("/proc/" + std::to_string(pid) + "/clear_refs") << "5";
    m_sampler = std::thread([this] {
      while (!m_stop) {
        m_sampled = std::max(m_sampled.load(), statusKilobytes(m_pid, "VmRSS"));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
  }
  ~CMemoryWatch() { stop(); }
  // The peak in MB since the watch started.
  double stop() {
    m_stop = true;
    if (m_sampler.joinable()) m_sampler.join();
    return megabytes(std::max(m_sampled.load(), statusKilobytes(m_pid, "VmHWM")));
  }

 private:
  const pid_t m_pid;
  std::atomic<bool> m_stop{false};
  std::atomic<long> m_sampled{0};
  std::thread m_sampler;
};

// ---- Clients that never log in

// A connection to the server on loopback, encrypted as the transport's
// clients connect (the certificate unchecked: the client is hostile) or
// in the clear.
class CHostileClient {
 public:
  // From the loopback address `from` when it is not 0 (127.0.0.1 else).
  CHostileClient(unsigned port, bool encrypted, in_addr_t from = 0) {
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {}, source = {};
    address.sin_family = source.sin_family = AF_INET;
    address.sin_port = htons(u_short(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    source.sin_addr.s_addr = from;
    if (m_socket < 0 || (from && ::bind(m_socket, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) ||
        ::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      return;
    }
    if (!encrypted) {
      m_open = true;
      return;
    }
    static SSL_CTX* const context = [] {
      SSL_CTX* made = SSL_CTX_new(TLS_client_method());
      SSL_CTX_set_min_proto_version(made, TLS1_3_VERSION);
      SSL_CTX_set_verify(made, SSL_VERIFY_NONE, nullptr);
      return made;
    }();
    m_tls = SSL_new(context);
    m_open = m_tls && SSL_set_fd(m_tls, m_socket) == 1 && SSL_connect(m_tls) == 1;
  }
  ~CHostileClient() {
    if (m_tls) SSL_free(m_tls);
    if (m_socket >= 0) ::close(m_socket);
  }
  CHostileClient(const CHostileClient&) = delete;
  CHostileClient& operator=(const CHostileClient&) = delete;

  bool open() const { return m_open; }
  size_t sent() const { return m_sent; }
  int descriptor() const { return m_socket; }

  // Sends `bytes`; false once the server has closed the connection.
  bool send(const void* bytes, size_t length) {
    const auto* at = static_cast<const unsigned char*>(bytes);
    while (m_open && length > 0) {
      const int chunk = int(std::min<size_t>(length, kBlock));
      const long wrote = m_tls ? SSL_write(m_tls, at, chunk) : ::send(m_socket, at, size_t(chunk), MSG_NOSIGNAL);
      if (wrote <= 0) {
        m_open = false;
        break;
      }
      at += wrote;
      length -= size_t(wrote);
      m_sent += size_t(wrote);
    }
    return m_open;
  }
  bool sendWord(unsigned word) {
    const unsigned external = htonl(word);
    return send(&external, sizeof external);
  }
  // Sends `total` bytes of `fill`.
  bool sendFill(size_t total, char fill) {
    const std::string block(kBlock, fill);
    for (size_t left = total; left > 0;) {
      const size_t length = std::min(left, block.size());
      if (!send(block.data(), length)) return false;
      left -= length;
    }
    return true;
  }

 private:
  int m_socket = -1;
  SSL* m_tls = nullptr;
  bool m_open = false;
  size_t m_sent = 0;
};

// A zlib stream of `inflated` zero bytes, compressed as far as zlib goes.
std::string zerosDeflated(size_t inflated) {
  z_stream stream = {};
  deflateInit(&stream, 9);
  const std::string zeros(kBlock, '\0');
  std::string out;
  std::vector<unsigned char> room(kBlock);
  for (size_t left = inflated;;) {
    const size_t length = std::min(left, zeros.size());
    left -= length;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    stream.avail_in = uInt(length);
    const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    int result;
    do {
      stream.next_out = room.data();
      stream.avail_out = uInt(room.size());
      result = deflate(&stream, flush);
      out.append(reinterpret_cast<const char*>(room.data()), room.size() - stream.avail_out);
    } while (stream.avail_out == 0);
    if (flush == Z_FINISH && result == Z_STREAM_END) break;
  }
  deflateEnd(&stream);
  return out;
}

// Whether the server answers "/ping" on a new connection within 10 s.
bool answersPing(unsigned port) {
  CHostileClient client(port, false);
  const char request[] = "GET /ping HTTP/1.0\r\n\r\n";
  if (!client.open() || !client.send(request, sizeof request - 1)) return false;
  pollfd readable = {client.descriptor(), POLLIN, 0};
  char reply[5] = {};
  return poll(&readable, 1, 10000) == 1 && recv(client.descriptor(), reply, sizeof reply, MSG_WAITALL) == 5 &&
         std::memcmp(reply, "HTTP/", 5) == 0;
}

// ---- The cases

struct tCase {
  const char* name;
  // Runs the case's clients against the port; their bytes the server took.
  std::function<size_t(unsigned port)> run;
  // For the clients that never log in: how many connections the server's
  // bounds let it hold of them at most (0: the case is held to 100 MB).
  unsigned held = 0;
  // Whether the case's peak, less the idle server, divided by `holders`,
  // is the cost of one held connection, which bounds the cases of `held`.
  bool measuresOneConnection = false;
};

// The loopback address of client `index` when clients come from
// `addresses` addresses of their own (127.1.0.1 on), 0 (127.0.0.1) for one.
in_addr_t sourceOf(unsigned index, unsigned addresses) {
  if (addresses <= 1) return 0;
  const unsigned host = index % addresses;
  return htonl((127u << 24) | (1u << 16) | ((host / 250) << 8) | (host % 250 + 1));
}

// `connections` clients at once, from `addresses` addresses, each running
// `client` over its own connection; the bytes they sent in all. Clients
// that the server drops before their TLS hand-shake ends send nothing.
size_t atOnce(unsigned port, unsigned connections, bool encrypted, const std::function<void(CHostileClient&)>& client,
              unsigned addresses = 1) {
  std::vector<std::thread> threads;
  std::atomic<size_t> sent{0};
  for (unsigned index = 0; index < connections; ++index) {
    threads.emplace_back([&, index] {
      // A connection that the server closed before its hand-shake ended
      // runs its client all the same: its sends fail at once.
      CHostileClient connection(port, encrypted, sourceOf(index, addresses));
      client(connection);
      sent += connection.sent();
    });
  }
  for (std::thread& thread : threads) thread.join();
  return sent;
}

// `count` connections from `addresses` addresses that each hold part of a
// frame (or, unencrypted, one byte of a TLS hand-shake) until all have sent
// theirs.
size_t holding(unsigned port, unsigned count, unsigned addresses, bool encrypted) {
  std::atomic<unsigned> arrived{0};
  return atOnce(
      port, count, encrypted,
      [&](CHostileClient& client) {
        if (encrypted) {
          client.sendWord(64u << 10) && client.sendFill(60u << 10, 'h');
        } else {
          client.send("\x16", 1);
        }
        ++arrived;
        while (arrived < count) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
      },
      addresses);
}

std::vector<tCase> cases(unsigned holders) {
  // Each from an address of its own, so that none pushes out another
  // before the server's bound in all.
  const auto holdingFrames = [holders](unsigned port) { return holding(port, holders, holders, true); };
  return {
      {"4 connections, 250 MiB each of a frame announced as 1 GiB - 1",
       [](unsigned port) {
         return atOnce(port, 4, true,
                       [](CHostileClient& client) { client.sendWord(0x3FFFFFFF) && client.sendFill(kSentEach, 'x'); });
       }},
      {"the same 4 connections in the clear",
       [](unsigned port) {
         return atOnce(port, 4, false,
                       [](CHostileClient& client) { client.sendWord(0x3FFFFFFF) && client.sendFill(kSentEach, 'x'); });
       }},
      {"a 1 MB zlib body announcing 1,023 MiB",
       [](unsigned port) {
         const std::string body = zerosDeflated(size_t(1023) << 20);
         return atOnce(port, 1, true, [&](CHostileClient& client) {
           client.sendWord((1023u << 20) | kFrameFlag) && client.sendWord(unsigned(body.size())) &&
               client.send(body.data(), body.size());
         });
       }},
      {"a zlib body of 1,023 MiB announced as 60 KiB, in chunks of 32 KiB",
       [](unsigned port) {
         const std::string body = zerosDeflated(size_t(1023) << 20);
         return atOnce(port, 1, true, [&](CHostileClient& client) {
           if (!client.sendWord((60u << 10) | kFrameFlag)) return;
           for (size_t at = 0; at < body.size(); at += 32768) {
             const size_t length = std::min<size_t>(32768, body.size() - at);
             const unsigned more = at + length < body.size() ? kFrameFlag : 0;
             if (!client.sendWord(unsigned(length) | more) || !client.send(body.data() + at, length)) return;
           }
         });
       }},
      {"a request head of 250 MiB without its end",
       [](unsigned port) {
         return atOnce(port, 1, false,
                       [](CHostileClient& client) { client.send("GET /", 5) && client.sendFill(kSentEach, 'a'); });
       }},
      {"many connections, each holding 60 KiB of a 64 KiB frame", holdingFrames, 0, true},
      // What the closed connections held is used again, not kept.
      {"as many again, once those have closed", holdingFrames},
      // The bounds of connections before a login: 64 per address, 256 in
      // all, with those a round of the server's pump pushes out beside
      // them until the round ends.
      {"1,000 connections from one address that never end their TLS hand-shake",
       [](unsigned port) { return holding(port, 1000, 1, false); }, kPerAddress + kAcceptsPerRound},
      {"1,000 connections from 1,000 addresses, each holding 60 KiB of a 64 KiB frame",
       [](unsigned port) { return holding(port, 1000, 1000, true); }, kInAll + kAcceptsPerRound},
  };
}

// ---- Clients that log in and hold collections

// The open descriptors of `pid` once they have not changed for a second
// (closed connections are swept at the server's idle time), at most 60 s.
int settledOpenFiles(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int count = int(openDescriptors(pid));
  for (int same = 0; same < 10 && std::chrono::steady_clock::now() < deadline;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int now = int(openDescriptors(pid));
    same = now == count ? same + 1 : 0;
    count = now;
  }
  return count;
}

// One login of the administrator with the served catalog open, and the
// collections it holds.
struct tHoldingLogin {
  CInterfacePtr<CServer> server;
  CInterfacePtr<CCatalog> catalog;
  std::vector<CInterfacePtr<CItemCollection>> held;
};

bool logIn(const CServedInstallation& installation, tHoldingLogin* login) {
  int catalogID = -1;
  return CServer::openConnection(CXString(installation.address().c_str()),
                                 CXString(CServedInstallation::kAdministrator),
                                 CXString(CServedInstallation::kPassword), nullptr, &login->server) &&
         login->server->findCatalogID(CXString(CServedInstallation::kCatalog), &catalogID) &&
         login->server->openCatalog(catalogID, &login->catalog);
}

// The clients' side, in a process of its own (the class library starts
// once per process): every login made, each filled with its collections by
// a few threads, then 'H' on `toParent`; at the byte from `fromParent`
// everything closed and logged out, then 'C'. Its exit status.
int holdingClients(const CServedInstallation& installation, unsigned logins, unsigned each, int fromParent,
                   int toParent) {
  if (!startClientLibraries(installation.root())) return 1;
  std::vector<tHoldingLogin> all(logins);
  for (tHoldingLogin& login : all) {
    if (!logIn(installation, &login)) return 1;
  }
  constexpr unsigned kThreads = 8;
  std::atomic<bool> allMade{true};
  std::vector<std::thread> threads;
  for (unsigned thread = 0; thread < kThreads; ++thread) {
    threads.emplace_back([&, thread] {
      for (size_t index = thread; index < all.size(); index += kThreads) {
        for (unsigned made = 0; made < each; ++made) {
          CInterfacePtr<CItemCollection> collection;
          if (!all[index].catalog->newItemCollection(CXString("AssetRecords"), 1, &collection)) allMade = false;
          all[index].held.push_back(collection);
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  char signal = allMade ? 'H' : 'F';
  if (write(toParent, &signal, 1) != 1 || read(fromParent, &signal, 1) != 1) return 1;
  for (tHoldingLogin& login : all) {
    for (const CInterfacePtr<CItemCollection>& collection : login.held) {
      if (collection) collection->close();
    }
    login.held.clear();
    login.catalog = nullptr;
    login.server->reset();
  }
  all.clear();
  signal = 'C';
  return write(toParent, &signal, 1) == 1 ? 0 : 1;
}

// The resident memory of `pid` in MB once it has not moved by 1 MB for
// three seconds (the server gives freed memory back at its idle time, once
// every two seconds at most), at most 30 s.
double settledResidentMB(pid_t pid) {
  const auto start = std::chrono::steady_clock::now();
  double resident = megabytes(statusKilobytes(pid, "VmRSS"));
  for (auto still = start; std::chrono::steady_clock::now() - still < std::chrono::seconds(3) &&
                           std::chrono::steady_clock::now() - start < std::chrono::seconds(30);) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const double now = megabytes(statusKilobytes(pid, "VmRSS"));
    if (std::abs(now - resident) >= 1.0) {
      still = std::chrono::steady_clock::now();
      resident = now;
    }
  }
  return megabytes(statusKilobytes(pid, "VmRSS"));
}

struct tHoldingFigures {
  double idleMB, heldMB, peakMB, closedMB;
  int idleFiles, heldFiles, closedFiles;
  bool allHeld;
};

// One round of the clients: the server's figures idle, while they hold and
// once they have closed, each once its open files (idle and closed, also
// its resident memory) have settled.
tHoldingFigures holdingRound(const CServedInstallation& installation, unsigned logins, unsigned each) {
  const pid_t server = installation.serverProcess();
  tHoldingFigures figures = {};
  figures.idleFiles = settledOpenFiles(server);
  figures.idleMB = settledResidentMB(server);
  int down[2], up[2];
  if (pipe(down) != 0 || pipe(up) != 0) return figures;
  std::fflush(nullptr);
  const pid_t clients = fork();
  if (clients == 0) {
    close(down[1]);
    close(up[0]);
    _exit(holdingClients(installation, logins, each, down[0], up[1]));
  }
  close(down[0]);
  close(up[1]);
  CMemoryWatch watch(server);
  char signal = 0;
  figures.allHeld = read(up[0], &signal, 1) == 1 && signal == 'H';
  figures.heldMB = megabytes(statusKilobytes(server, "VmRSS"));
  figures.heldFiles = int(openDescriptors(server));
  signal = 'C';
  if (write(down[1], &signal, 1) == 1) static_cast<void>(read(up[0], &signal, 1));
  close(down[1]);
  close(up[0]);
  int status = 0;
  waitpid(clients, &status, 0);
  figures.closedFiles = settledOpenFiles(server);
  figures.peakMB = watch.stop();
  figures.closedMB = settledResidentMB(server);
  figures.allHeld = figures.allHeld && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned holders = argc > 1 ? unsigned(std::strtoul(argv[1], nullptr, 10)) : 200;
  const unsigned logins = argc > 3 ? unsigned(std::strtoul(argv[2], nullptr, 10)) : 100;
  const unsigned collections = argc > 3 ? unsigned(std::strtoul(argv[3], nullptr, 10)) : 500;
  if (holders == 0 || logins == 0 || collections == 0 || argc == 3 || argc > 4) {
    std::fprintf(stderr, "usage: served_memory [connections [logins collections]]\n");
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  CServedInstallation installation;
  std::string problem = installation.make(SERVED_MEMORY_APP_DIR);
  if (problem.empty()) problem = installation.startServer();
  if (!problem.empty()) {
    std::fprintf(stderr, "served_memory: %s\n", problem.c_str());
    return 1;
  }
  const pid_t server = installation.serverProcess();
  const unsigned port = installation.port();
  // The anchor: the idle server, once it has answered a first request.
  answersPing(port);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const double idle = megabytes(statusKilobytes(server, "VmRSS"));
  // A few descriptors beside the idle server's: its log files come and go.
  const size_t idleDescriptors = openDescriptors(server) + 4;
  std::printf("idle server resident %.1f MB\n", idle);
  bool within = true;
  double perConnection = 0;
  for (const tCase& c : cases(holders)) {
    waitForIdleDescriptors(server, idleDescriptors);
    const double start = megabytes(statusKilobytes(server, "VmRSS"));
    CMemoryWatch watch(server);
    const size_t sent = c.run(port);
    const double peak = watch.stop();
    const bool answers = answersPing(port) && installation.serving();
    std::printf("%s\n  clients sent %.1f MiB; server peak %.1f MB (idle + %.1f), resident after %.1f MB, %s\n", c.name,
                sent / kMiB, peak, peak - idle, megabytes(statusKilobytes(server, "VmRSS")),
                answers ? "answers" : "DOES NOT ANSWER");
    if (c.measuresOneConnection) perConnection = (peak - idle) / holders;
    // A case of clients that never log in is held to what the connections
    // the server may hold of them cost, measured in this run, beside what
    // the server held when the case began (memory of earlier cases that it
    // keeps for use again).
    const double bound = c.held ? start + c.held * perConnection : kBoundMB;
    if (c.held) {
      std::printf("  bound: %.1f MB at the start + %u held x %.2f MB = %.1f MB\n", start, c.held, perConnection, bound);
    }
    within = within && answers && peak < bound;
  }
  std::printf("%s\n", within ? "every case stayed within its bound" : "a case broke its bound");

  // Records for the collections to find, as the tool catalogs them.
  const std::string samples = installation.writeSamples("samples", kSampleRecords);
  if (samples.empty() || installation.runProgram("VelmoraTool", installation.toolArguments("-catalog", {samples}))
                                 .out.find("A\t") == std::string::npos) {
    std::fprintf(stderr, "served_memory: the sample records could not be cataloged\n");
    return 1;
  }
  bool flat = true;
  tHoldingFigures first = {};
  for (int round = 1; round <= 2; ++round) {
    const tHoldingFigures figures = holdingRound(installation, logins, collections);
    std::printf(
        "round %d: %u logins holding %u collections each%s\n  server resident %.1f MB idle, %.1f MB holding (peak "
        "%.1f), %.1f MB once all closed; open files %d idle, %d holding, %d once all closed\n",
        round, logins, collections, figures.allHeld ? "" : " (NOT ALL MADE)", figures.idleMB, figures.heldMB,
        figures.peakMB, figures.closedMB, figures.idleFiles, figures.heldFiles, figures.closedFiles);
    if (round == 1) first = figures;
    flat = flat && figures.allHeld && figures.closedFiles <= figures.idleFiles &&
           figures.closedMB < figures.idleMB + 10.0 &&
           (round == 1 || (figures.closedFiles <= first.closedFiles && figures.closedMB < first.closedMB + 10.0));
  }
  std::printf("%s\n", flat ? "the server is back where it was once every login has closed"
                              : "the server kept what closed logins held");
  return within && flat ? 0 : 1;
}
