// Daily and contract records on disk: one comma-separated line each, and the
// care an append takes so that a new day always lands on a line of its own
// where every reader finds it.
#include "marketdata/daily_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "console/console.h"
#include "console/failure.h"
#include "marketdata/last_record_scan.h"

namespace qv {

namespace fs = std::filesystem;

void read_daily_record(Console& con, int number, DailyRecord& rec) {
  con.read_values(number, {&rec.date, &rec.open, &rec.high, &rec.low, &rec.close, &rec.volume,
                           &rec.open_interest});
}

void read_to_last_record(Console& con, int number, DailyRecord& rec) {
  while (!con.at_end(number)) read_daily_record(con, number, rec);
}

void read_last_record_of(Console& con, const char* file, int number, DailyRecord& rec) {
  con.open_file(file, FileMode::Read, number);
  try {
    scan_to_last_record(con, file, rec);
  } catch (...) {
    con.close_file({number});
    throw;
  }
  con.close_file({number});
}

void scan_to_last_record(Console& con, const char* file, DailyRecord& rec) {
  const fs::path path = con.data_path(file);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw ConsoleError(Failure::FileNotFound, file);
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) throw ConsoleError(Failure::FileNotFound, file);

  const ReadAt read_at = [fd, file](std::uint64_t offset, char* buf, std::size_t n) {
    for (;;) {
      const ssize_t got = ::pread(fd, buf, n, static_cast<off_t>(offset));
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) throw ConsoleError(Failure::BadValue, file, std::strerror(errno));
    }
  };
  std::array<float, 7> v{};
  switch (scan_last_record(read_at, v)) {
    case ScanOutcome::Found:
      rec = {v[0], v[1], v[2], v[3], v[4], v[5], v[6]};
      break;
    case ScanOutcome::NoRecord:
      break;
    case ScanOutcome::BadValue:
      throw ConsoleError(Failure::BadValue, file);
    case ScanOutcome::CutShort:
      throw ConsoleError(Failure::ReadPastEnd, file);
  }
}

void write_daily_record(Console& con, int number, const DailyRecord& rec) {
  con.write_record(
      number, {rec.date, rec.open, rec.high, rec.low, rec.close, rec.volume, rec.open_interest});
}

void read_contract_pair(Console& con, const char* file, int number, ContractPair& pair) {
  con.open_file(file, FileMode::Read, number);
  try {
    con.read_values(number, {&pair.high, &pair.low});
  } catch (...) {
    con.close_file({number});
    throw;
  }
  con.close_file({number});
}

void scale_prices(DailyRecord& rec) {
  for (float* p : {&rec.open, &rec.high, &rec.low, &rec.close}) {
    if (*p > 2) *p = *p * 0.01f;
  }
}

namespace {
constexpr char kEofMark = 26;

// What may stand behind an end-of-file mark without being a value.
bool is_filler(char c) { return c == kEofMark || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

struct FileCloser {
  void operator()(std::FILE* fp) const { std::fclose(fp); }
};
}  // namespace

AppendPoint prepare_daily_append(Console& con, const char* file) {
  const fs::path path = con.data_path(file);
  std::unique_ptr<std::FILE, FileCloser> fp(std::fopen(path.c_str(), "rb"));
  AppendPoint at;
  if (!fp) return at;  // the append creates it

  constexpr std::size_t kChunk = 64 * 1024;
  std::unique_ptr<char[]> buf(new char[kChunk]);
  std::uintmax_t offset = 0;
  std::uintmax_t mark_at = 0;
  bool marked = false;
  bool values_behind_mark = false;
  char last = '\n';  // the last byte in front of the mark (or of the end)
  for (std::size_t n; (n = std::fread(buf.get(), 1, kChunk, fp.get())) > 0; offset += n) {
    const char* begin = buf.get();
    const char* end = begin + n;
    const char* rest = begin;
    if (!marked) {
      const void* m = std::memchr(begin, kEofMark, n);
      const char* stop = m ? static_cast<const char*>(m) : end;
      if (stop > begin) last = stop[-1];
      if (!m) continue;
      marked = true;
      mark_at = offset + static_cast<std::uintmax_t>(stop - begin);
      rest = stop;
    }
    for (const char* p = rest; p < end && !values_behind_mark; ++p) {
      values_behind_mark = !is_filler(*p);
    }
  }
  if (std::ferror(fp.get())) throw ConsoleError(Failure::CannotWrite, file, std::strerror(errno));
  fp.reset();

  at.size = marked ? mark_at : offset;
  at.needs_line_end = at.size > 0 && last != '\n' && last != '\r';
  if (marked) {
    if (values_behind_mark) {
      throw ConsoleError(Failure::BadValue, file, "values behind the end-of-file mark");
    }
    std::error_code ec;
    fs::resize_file(path, at.size, ec);
    if (ec) throw ConsoleError(Failure::CannotWrite, file, ec.message());
  }
  return at;
}

void append_daily_record(Console& con, int number, const AppendPoint& at, const DailyRecord& rec) {
  if (at.needs_line_end) con.print_text("", Ending::Newline, Dest::file(number));
  write_daily_record(con, number, rec);
}

void undo_daily_append(Console& con, const char* file, const AppendPoint& at) {
  const fs::path path = con.data_path(file);
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (!ec && size > at.size) fs::resize_file(path, at.size, ec);
}

}  // namespace qv
