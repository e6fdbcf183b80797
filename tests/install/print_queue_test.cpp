// Printing to a real print queue: a CUPS daemon of the test's own (its own
// configuration and spool in a scratch folder, listening on a socket there,
// running its jobs as user lp) with a raw queue to a network printer on a
// local port, which this test plays. A support and resistance sheet printed
// with QV_PRINTER='|lp -d QUEUE' must reach the printer as one job whose
// lines are the sheet's printed copy. Where the daemon cannot be started
// the test fails and says why; it never passes without printing.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

#include "console/model/console.h"
#include "console/platform/posix.h"
#include "console/testing/headless.h"
#include "levels/support_resistance.h"
#include "marketdata/records.h"
#include "tests/install/shell.h"

namespace qv::install {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The network printer: takes connections on 127.0.0.1 and keeps the bytes
// of each connection, one job each.
class PortPrinter {
 public:
  PortPrinter() {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (listen_fd_ < 0 ||
        ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listen_fd_, 4) != 0 ||
        ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
      return;
    }
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~PortPrinter() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listen_fd_ >= 0) ::close(listen_fd_);
  }
  int port() const { return port_; }
  // Waits until `n` jobs have been received in full.
  std::vector<std::string> jobs(std::size_t n, std::chrono::seconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (jobs_.size() >= n || std::chrono::steady_clock::now() > end) return jobs_;
      }
      std::this_thread::sleep_for(50ms);
    }
  }

 private:
  void serve() {
    while (!stop_) {
      pollfd p{listen_fd_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      const int c = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      std::string job;
      char buf[4096];
      for (;;) {
        pollfd q{c, POLLIN, 0};
        if (::poll(&q, 1, 100) == 0) {
          if (stop_) break;
          continue;
        }
        const ssize_t n = ::read(c, buf, sizeof buf);
        if (n <= 0) break;
        job.append(buf, static_cast<std::size_t>(n));
      }
      ::close(c);
      std::lock_guard<std::mutex> lock(mutex_);
      jobs_.push_back(job);
    }
  }

  int listen_fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::string> jobs_;
};

fs::path find_program(const char* name) {
  for (const char* dir : {"/usr/sbin", "/usr/bin", "/sbin", "/bin", "/usr/local/sbin"}) {
    const fs::path p = fs::path(dir) / name;
    if (::access(p.c_str(), X_OK) == 0) return p;
  }
  return {};
}

// A CUPS daemon in a scratch folder of its own, with one raw queue.
class CupsQueue {
 public:
  static constexpr const char* kQueue = "QVSHEETS";

  ~CupsQueue() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int st = 0;
      ::waitpid(pid_, &st, 0);
    }
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }

  // False, with the reason in `why`, when the daemon or the queue cannot be
  // had.
  bool start(int printer_port, std::string* why) {
    const fs::path cupsd = find_program("cupsd");
    const fs::path lpadmin = find_program("lpadmin");
    if (cupsd.empty() || lpadmin.empty() || find_program("lp").empty()) {
      *why = "cupsd, lpadmin or lp is not installed (scripts/deps.sh installs cups)";
      return false;
    }
    dir_ = scratch_folder("quovant-cups");
    ::chmod(dir_.c_str(), 0755);  // the jobs run as lp
    for (const char* sub : {"spool", "tmp", "cache", "state", "log", "ppd"}) {
      fs::create_directories(dir_ / sub);
    }
    socket_ = dir_ / "cups.sock";
    const std::string d = dir_.string();
    std::ofstream(dir_ / "cups-files.conf")
        << "User lp\nGroup lp\nSystemGroup root\n"
        << "ServerRoot " << d << "\nRequestRoot " << d << "/spool\nTempDir " << d << "/tmp\n"
        << "CacheDir " << d << "/cache\nStateDir " << d << "/state\n"
        << "AccessLog " << d << "/log/access_log\nErrorLog " << d << "/log/error_log\n"
        << "PageLog " << d << "/log/page_log\nSandboxing relaxed\nFileDevice No\n";
    std::ofstream(dir_ / "cupsd.conf")
        << "Listen " << socket_.string() << "\nLogLevel warn\nWebInterface No\nBrowsing No\n"
        << "DefaultAuthType None\n"
        << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
        << "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    pid_ = ::fork();
    if (pid_ == 0) {
      const std::string log = d + "/log/cupsd.out";
      std::FILE* out = std::freopen(log.c_str(), "w", stdout);
      if (out) ::dup2(::fileno(out), 2);
      ::execl(cupsd.c_str(), "cupsd", "-f", "-c", (d + "/cupsd.conf").c_str(), "-s",
              (d + "/cups-files.conf").c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    if (pid_ < 0) {
      *why = "cannot fork for cupsd";
      return false;
    }
    ::setenv("CUPS_SERVER", socket_.c_str(), 1);
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!fs::exists(socket_) || sh("lpstat -r").out.find("not running") != std::string::npos ||
           sh("lpstat -r").status != 0) {
      int st = 0;
      if (::waitpid(pid_, &st, WNOHANG) == pid_) {
        pid_ = -1;
        *why = "cupsd ended at once: " + read_file_bytes(dir_ / "log" / "cupsd.out") +
               read_file_bytes(dir_ / "log" / "error_log");
        return false;
      }
      if (std::chrono::steady_clock::now() > end) {
        *why = "cupsd did not answer on " + socket_.string();
        return false;
      }
      std::this_thread::sleep_for(100ms);
    }
    const Ran add = sh(quoted(lpadmin) + " -p " + kQueue +
                       " -E -v socket://127.0.0.1:" + std::to_string(printer_port) + " -m raw");
    if (add.status != 0) {
      *why = "lpadmin failed: " + add.err;
      return false;
    }
    return true;
  }

  std::string error_log() const { return read_file_bytes(dir_ / "log" / "error_log"); }

 private:
  fs::path dir_;
  fs::path socket_;
  pid_t pid_ = -1;
};

const char kDMark[] =
    "910611,.6500,.6700,.6400,.6600,20000,60000\r\n"
    "910612,.6560,.6600,.6500,.6550,24561,67890\r\n";
// D MARK's sheet with a forward of 20, copied to the printer, a key; twice.
const char kTwoCopies[] = "1\r20\rP 1\r20\rP ";

TEST(PrintQueue, EachPrintoutIsOneJobHoldingTheSheetsPrintedCopy) {
  PortPrinter printer;
  ASSERT_GT(printer.port(), 0) << "cannot listen on 127.0.0.1";
  CupsQueue queue;
  std::string why;
  ASSERT_TRUE(queue.start(printer.port(), &why)) << "no CUPS daemon for the test: " << why;

  // The printed copy as the console hands it to any printer.
  Headless copy(kTwoCopies);
  copy.write_file("DM.ASC", kDMark);
  SharedRecords state;
  copy.run([&] { run_support_resistance(copy.console(), state); });
  ASSERT_EQ(copy.printer.printouts, 2);
  const std::vector<std::string> lines(copy.printer.lines.begin(),
                                       copy.printer.lines.begin() + copy.printer.lines.size() / 2);
  ASSERT_EQ(lines.size(), 16u);

  // The same keys with the printer stream the programs use, set as a user
  // sets QV_PRINTER.
  Headless real(kTwoCopies);
  real.write_file("DM.ASC", kDMark);
  PosixPrinter lp(std::string("|lp -d ") + CupsQueue::kQueue, real.dir());
  Console con(Platform{real.terminal, lp, real.launcher, real.dir()});
  SharedRecords real_state;
  try {
    run_support_resistance(con, real_state);
  } catch (const ScriptExhausted&) {
  }
  // Both end on the same screen: the print command said nothing to it.
  for (int r = 1; r <= kRows; ++r) EXPECT_EQ(con.screen().row_text(r), copy.row(r)) << r;

  const std::vector<std::string> jobs = printer.jobs(2, 60s);
  ASSERT_EQ(jobs.size(), 2u) << "the printer received " << jobs.size()
                             << " jobs; the daemon's log:\n"
                             << queue.error_log();
  for (const std::string& job : jobs) {
    std::vector<std::string> received;
    std::size_t at = 0;
    while (at < job.size()) {
      const std::size_t end = job.find("\r\n", at);
      ASSERT_NE(end, std::string::npos) << "a line without CR LF: " << job.substr(at);
      received.push_back(job.substr(at, end - at));
      at = end + 2;
    }
    EXPECT_EQ(received, lines);
  }
}

}  // namespace
}  // namespace qv::install
