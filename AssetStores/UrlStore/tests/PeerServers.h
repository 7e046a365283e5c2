// Debian's apache2 (with mod_dav and mod_dav_fs) and vsftpd, each run by a
// test as an instance of its own: a configuration written into the test's
// folder, a free port on 127.0.0.1, the program started in the foreground
// as a child process, ready once its port takes connections, stopped when
// the object goes. The files they serve lie in the test's folder, where the
// test lays them out and reads what the servers made of them.

#ifndef URL_STORE_TESTS_PEER_SERVERS_H
#define URL_STORE_TESTS_PEER_SERVERS_H

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "TestFolder.h"

class PeerServer {
 public:
  PeerServer(const PeerServer&) = delete;
  PeerServer& operator=(const PeerServer&) = delete;
  ~PeerServer() {
    if (m_child <= 0) return;
    // The server's own processes (one per session) go with it.
    ::kill(-m_child, SIGTERM);
    int status = 0;
    ::waitpid(m_child, &status, 0);
  }

  // Why the server does not run; empty once it does.
  const std::string& problem() const { return m_problem; }
  unsigned short port() const { return m_port; }
  // The path of `relative` below the folder the server serves.
  std::string file(const std::string& relative) const { return m_served + relative; }
  // A folder below the served one (`relative` from "/") that the server's
  // users may write in.
  std::string writableFolder(const std::string& relative) const {
    const std::string made = m_folder.makeFolder(m_servedName + relative);
    ::chmod(made.c_str(), 0777);
    return made;
  }

 protected:
  // Serves the folder `served` of `folder` (made readable and writable by
  // the server's own user), from a port of the system's choosing.
  PeerServer(const TestFolder& folder, const std::string& served) : m_folder(folder), m_servedName(served) {
    // The server's users must reach the folder of the test.
    ::chmod(folder.root().c_str(), 0755);
    m_served = folder.makeFolder(served);
    m_port = freePort();
  }

  // Starts `program` with `arguments`, its output into `log` of the
  // folder, and waits until it takes connections or ends.
  void start(const std::string& program, const std::vector<std::string>& arguments, const std::string& log) {
    if (::access(program.c_str(), X_OK) != 0) {
      m_problem = program + " is not installed (scripts/install-deps installs it)";
      return;
    }
    const std::string logPath = m_folder.path(log);
    m_child = ::fork();
    if (m_child == 0) {
      // A group of its own: what the server signals to its group (vsftpd
      // ends its sessions so) must not reach the test.
      ::setpgid(0, 0);
      const int out = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, 1);
      ::dup2(out, 2);
      std::vector<char*> argv = {const_cast<char*>(program.c_str())};
      for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    // Starting takes a moment; a server that ends or never listens within
    // the bound does not run.
    for (int attempt = 0; attempt < 1000; ++attempt) {
      int status = 0;
      if (::waitpid(m_child, &status, WNOHANG) == m_child) {
        m_child = -1;
        m_problem = program + " ended at its start: " + TestFolder::read(logPath);
        return;
      }
      if (takesConnections()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_problem = program + " does not take connections: " + TestFolder::read(logPath);
  }
 private:
  static unsigned short freePort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in bound = {};
    bound.sin_family = AF_INET;
    bound.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof bound;
    ::bind(probe, reinterpret_cast<sockaddr*>(&bound), length);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&bound), &length);
    ::close(probe);
    return ntohs(bound.sin_port);
  }
  bool takesConnections() const {
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(m_port);
    const bool connected = ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(client);
    return connected;
  }

  const TestFolder& m_folder;
  std::string m_servedName;
  std::string m_served;
  unsigned short m_port = 0;
  pid_t m_child = -1;
  std::string m_problem;
};

// apache2 serving "www/" of the folder with WebDAV, its locks in "locks/".
class WebDAVPeer : public PeerServer {
 public:
  explicit WebDAVPeer(const TestFolder& folder) : PeerServer(folder, "www") {
    ::chmod(file("").c_str(), 0777);
    const std::string locks = folder.makeFolder("locks", 0777);
    ::chmod(locks.c_str(), 0777);
    const std::string modules = "/usr/lib/apache2/modules/";
    std::ofstream(folder.path("httpd.conf"))
        << "ServerName 127.0.0.1\n"
        << "Listen 127.0.0.1:" << port() << "\n"
        << "PidFile " << folder.path("httpd.pid") << "\n"
        << "DefaultRuntimeDir " << folder.root() << "\n"
        << "ErrorLog " << folder.path("httpd-error.log") << "\n"
        << "User www-data\nGroup www-data\n"
        << "LoadModule mpm_prefork_module " << modules << "mod_mpm_prefork.so\n"
        << "LoadModule authz_core_module " << modules << "mod_authz_core.so\n"
        << "LoadModule dav_module " << modules << "mod_dav.so\n"
        << "LoadModule dav_fs_module " << modules << "mod_dav_fs.so\n"
        << "DocumentRoot " << file("") << "\n"
        << "DavLockDB " << locks << "/DavLock\n"
        << "<Directory " << file("") << ">\n  Dav On\n  Require all granted\n</Directory>\n";
    start("/usr/sbin/apache2", {"-f", folder.path("httpd.conf"), "-DFOREGROUND"}, "httpd.log");
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port()) + path; }
};

// vsftpd serving "ftp/" of the folder to anonymous users, who may write in
// its writable folders (the root itself may not be writable).
class AnonymousFTPPeer : public PeerServer {
 public:
  explicit AnonymousFTPPeer(const TestFolder& folder) : PeerServer(folder, "ftp") {
    std::ofstream(folder.path("vsftpd.conf"))
        << "listen=YES\nlisten_address=127.0.0.1\nlisten_port=" << port() << "\n"
        << "background=NO\nanonymous_enable=YES\nno_anon_password=YES\nlocal_enable=NO\n"
        << "anon_root=" << file("") << "\n"
        << "write_enable=YES\nanon_upload_enable=YES\nanon_mkdir_write_enable=YES\nanon_other_write_enable=YES\n"
        << "anon_umask=022\nseccomp_sandbox=NO\nxferlog_enable=NO\npasv_enable=YES\n";
    start("/usr/sbin/vsftpd", {folder.path("vsftpd.conf")}, "vsftpd.log");
  }
  std::string url(const std::string& path) const {
    return "ftp://anonymous@127.0.0.1:" + std::to_string(port()) + path;
  }
};

#endif  // URL_STORE_TESTS_PEER_SERVERS_H
