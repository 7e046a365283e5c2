// The test's FTP server (FakeFTPServer.h): one thread, blocking sockets
// with time limits, replies from the in-memory folder tree.

#include "FakeFTPServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>

namespace {

constexpr int kSecondsOfSilence = 10;

int listenOnLoopback(unsigned short* port) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in bound = {};
  bound.sin_family = AF_INET;
  bound.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof bound;
  ::bind(listener, reinterpret_cast<sockaddr*>(&bound), length);
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&bound), &length);
  ::listen(listener, 4);
  *port = ntohs(bound.sin_port);
  return listener;
}

void limitWaits(int socket) {
  timeval limit = {kSecondsOfSilence, 0};
  ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

// False once the peer no longer takes bytes.
bool sendAll(int socket, const std::string& bytes) {
  for (size_t sent = 0; sent < bytes.size();) {
    const ssize_t now = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (now <= 0) return false;
    sent += size_t(now);
  }
  return true;
}

std::string receiveAll(int socket) {
  std::string bytes;
  char piece[65536];
  for (ssize_t got; (got = ::recv(socket, piece, sizeof piece, 0)) > 0;) bytes.append(piece, size_t(got));
  return bytes;
}

// One line up to "\n", without "\r\n"; false at the end of the stream.
bool receiveLine(int socket, std::string* line) {
  line->clear();
  char byte = 0;
  while (::recv(socket, &byte, 1, 0) == 1) {
    if (byte == '\n') {
      if (!line->empty() && line->back() == '\r') line->pop_back();
      return true;
    }
    line->push_back(byte);
  }
  return false;
}

std::string absolute(const std::string& cwd, const std::string& path) {
  if (path.empty()) return cwd;
  if (path[0] == '/') return path;
  return cwd + (cwd.back() == '/' ? "" : "/") + path;
}

std::string withoutSlash(std::string path) {
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

FakeFTPServer::FakeFTPServer() {
  m_listener = listenOnLoopback(&m_port);
  m_thread = std::thread([this] { serve(); });
}

FakeFTPServer::~FakeFTPServer() {
  ::shutdown(m_listener, SHUT_RDWR);
  m_thread.join();
  // Each connection ends when its client closes or falls silent.
  for (std::thread& connection : m_connections) connection.join();
  ::close(m_listener);
}

std::string FakeFTPServer::url(const std::string& login, const std::string& path) const {
  return "ftp://" + login + (login.empty() ? "" : "@") + "127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<std::string> FakeFTPServer::commands() const {
  const std::lock_guard<std::mutex> lock(m_lock);
  return m_commands;
}

std::map<std::string, std::string> FakeFTPServer::storedFiles() const {
  const std::lock_guard<std::mutex> lock(m_lock);
  return files;
}

void FakeFTPServer::clearCommands() {
  const std::lock_guard<std::mutex> lock(m_lock);
  m_commands.clear();
}

void FakeFTPServer::waitForClosedConnections(int count) {
  std::unique_lock<std::mutex> lock(m_lock);
  m_changed.wait(lock, [&] { return m_closed >= count; });
}

void FakeFTPServer::serve() {
  for (;;) {
    const int control = ::accept(m_listener, nullptr, nullptr);
    if (control < 0) return;
    m_connections.emplace_back([this, control] { serveConnection(control); });
  }
}

void FakeFTPServer::serveConnection(int control) {
  limitWaits(control);
  // The Telnet bytes of an abort, sent as urgent data, stay in the line.
  int inline_ = 1;
  ::setsockopt(control, SOL_SOCKET, SO_OOBINLINE, &inline_, sizeof inline_);
  tConnection connection;
  connection.control = control;
  std::string greet;
  {
    const std::lock_guard<std::mutex> lock(m_lock);
    m_commands.push_back("CONNECT");
    connection.cwd = home;
    greet = greeting;
  }
  sendAll(control, greet);
  std::string line;
  while (receiveLine(control, &line)) {
    {
      const std::lock_guard<std::mutex> lock(m_lock);
      m_commands.push_back(line);
    }
    sendAll(control, replyTo(connection, line));
    if (line == "QUIT") break;
  }
  if (connection.dataListener >= 0) ::close(connection.dataListener);
  ::close(control);
  const std::lock_guard<std::mutex> lock(m_lock);
  ++m_closed;
  m_changed.notify_all();
}

std::string FakeFTPServer::listingOf(const std::string& path) {
  const std::string folder = withoutSlash(path);
  if (files.count(folder)) {
    return "-rw-r--r-- 1 owner group " + std::to_string(files[folder].size()) + " Jan 5 2009 " +
           folder.substr(folder.rfind('/') + 1) + "\r\n";
  }
  if (!folders.count(folder)) return "";
  const std::string prefix = folder == "/" ? "/" : folder + "/";
  std::string listing;
  for (const auto& [name, bytes] : files) {
    if (name.compare(0, prefix.size(), prefix) == 0 && name.find('/', prefix.size()) == std::string::npos)
      listing += "-rw-r--r-- 1 owner group " + std::to_string(bytes.size()) + " Jan 5 2009 " +
                 name.substr(prefix.size()) + "\r\n";
  }
  for (const std::string& name : folders) {
    if (name != folder && name.compare(0, prefix.size(), prefix) == 0 &&
        name.find('/', prefix.size()) == std::string::npos)
      listing += "drwxr-xr-x 2 owner group 4096 Jan 5 2009 " + name.substr(prefix.size()) + "\r\n";
  }
  return listing;
}

std::string FakeFTPServer::replyTo(tConnection& connection, const std::string& line) {
  const size_t blank = line.find(' ');
  const std::string word = line.substr(0, blank);
  const std::string argument = blank == std::string::npos ? "" : line.substr(blank + 1);
  std::unique_lock<std::mutex> lock(m_lock);
  if (replies.count(word)) return replies[word];
  if (word == "USER") {
    connection.user = argument;
    if (!users.count(argument)) return "530 Unknown user\r\n";
    return users[argument].empty() ? "230 Logged in\r\n" : "331 Password please\r\n";
  }
  if (word == "PASS") return users.count(connection.user) && users[connection.user] == argument ? "230 Logged in\r\n" : "530 No\r\n";
  if (word == "TYPE") return "200 Type set\r\n";
  if (word == "MODE") return "200 Mode set\r\n";
  if (word == "SYST") return system;
  if (word == "PWD") return "257 \"" + connection.cwd + "\" is the current directory\r\n";
  if (word == "CWD") {
    const std::string target = withoutSlash(absolute(connection.cwd, argument));
    if (!folders.count(target)) return "550 No such folder\r\n";
    connection.cwd = target;
    return "250 OK\r\n";
  }
  if (word == "PASV") {
    // A listener of its own for each PASV, as servers have: a connection
    // left from a refused transfer is never taken for the next one.
    if (connection.dataListener >= 0) ::close(connection.dataListener);
    connection.dataListener = listenOnLoopback(&connection.dataPort);
    char reply[96];
    std::snprintf(reply, sizeof reply, "227 Entering Passive Mode (%s,%u,%u)\r\n", passiveHost.c_str(),
                  unsigned(connection.dataPort / 256), unsigned(connection.dataPort % 256));
    return reply;
  }
  if (word == "DELE") {
    return files.erase(absolute(connection.cwd, argument)) ? "250 Deleted\r\n" : "550 No such file\r\n";
  }
  if (word == "RNFR") {
    connection.renameFrom = absolute(connection.cwd, argument);
    return files.count(connection.renameFrom) ? "350 Go on\r\n" : "550 No such file\r\n";
  }
  if (word == "RNTO") {
    if (!files.count(connection.renameFrom)) return "503 RNFR first\r\n";
    files[absolute(connection.cwd, argument)] = files[connection.renameFrom];
    files.erase(connection.renameFrom);
    return "250 Renamed\r\n";
  }
  if (word == "QUIT") return "221 Bye\r\n";
  if (word == "LIST" && listTakesNoPath && !argument.empty()) return "501 No arguments\r\n";
  if (word == "LIST" || word == "RETR" || word == "STOR") {
    const std::string path = absolute(connection.cwd, argument);
    std::string out;
    tRepeatedListing repeated;
    if (word == "LIST" && repeatedListings.count(argument)) {
      repeated = repeatedListings[argument];
    } else if (word == "LIST") {
      out = listings.count(argument) ? listings[argument] : listingOf(path);
    } else if (word == "RETR") {
      if (!files.count(path)) return "550 No such file\r\n";
      out = files[path];
    }
    lock.unlock();
    sendAll(connection.control, "150 Opening data connection\r\n");
    const int data = connection.dataListener >= 0 ? ::accept(connection.dataListener, nullptr, nullptr) : -1;
    if (data < 0) return "425 No data connection\r\n";
    limitWaits(data);
    if (word == "STOR") {
      const std::string received = receiveAll(data);
      lock.lock();
      files[path] = received;
      lock.unlock();
    } else {
      sendAll(data, out);
      for (size_t sent = 0; sent < repeated.count && sendAll(data, repeated.piece); ++sent) {
      }
    }
    ::close(data);
    return "226 Transfer complete\r\n";
  }
  return "502 Not implemented\r\n";
}
