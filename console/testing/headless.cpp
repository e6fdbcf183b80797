// The headless console used by every screen test.
#include "console/testing/headless.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "console/records/case_blind.h"
#include "console/records/failure.h"

namespace qv {

namespace fs = std::filesystem;

int ScriptedTerminal::get_key() {
  // Runs before the script is looked at, so the hook can still add the key that is about to be
  // taken.
  if (before_key) before_key();
  while (!keys.empty() && keys.front() == kTypedLater) keys.pop_front();
  if (keys.empty()) {
    // Must come before the throw: unwinding the flow closes its scoped files, and the hook notes
    // which ones are open.
    if (when_keys_run_out) when_keys_run_out();
    throw ScriptExhausted();
  }
  const int k = keys.front();
  keys.pop_front();
  return k;
}

// With a, b, mark, c in the script, `dropped` grows by 2 and only c is left, as the mark goes with
// the keys before it.
void ScriptedTerminal::drop_typed_keys() {
  const auto mark = std::find(keys.begin(), keys.end(), kTypedLater);
  if (mark == keys.end()) return;
  dropped += static_cast<int>(mark - keys.begin());
  keys.erase(keys.begin(), mark + 1);
}

void RecordingPrinter::write_line(const std::string& line) {
  // Thrown before anything is recorded, so a refused line neither enters `lines` nor opens a
  // printout.
  if (!ready) throw ConsoleError(Failure::PrinterNotReady, "LPT1");
  if (on_line) on_line(line);
  lines.push_back(line);
  open_ = true;
}

void RecordingPrinter::end_printout() {
  if (open_) ++printouts;
  open_ = false;
}

LaunchResult RecordingLauncher::run(const std::string& command_line, Terminal&, const Screen&, int,
                                    int) {
  // Recorded first, so names that are then not found are listed too. `on_run` is passed over for
  // those, but does run for failing and silent ones.
  commands.push_back(command_line);
  for (const std::string& m : missing) {
    if (same_ignoring_case(m, command_line)) return LaunchResult::NotFound;
  }
  if (on_run) on_run(command_line);
  for (const std::string& f : failing) {
    if (same_ignoring_case(f, command_line)) return LaunchResult::Failed;
  }
  for (const std::string& q : silent) {
    if (same_ignoring_case(q, command_line)) return LaunchResult::RanSilently;
  }
  return LaunchResult::Ran;
}

std::deque<int> to_keys(std::string_view script) {
  std::deque<int> keys;
  // Going through unsigned char keeps bytes above 127 positive; byte 255 could otherwise become -1
  // and pass for kTypedLater.
  for (char c : script) keys.push_back(static_cast<unsigned char>(c));
  return keys;
}

Headless::Headless(std::string_view keys) {
  // mkdtemp writes the folder's final name over the X's, so it needs a string it can change.
  std::string pattern = (fs::temp_directory_path() / "quovant-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a test folder");
  dir_ = pattern;
  terminal.keys = to_keys(keys);
  console_ = std::make_unique<Console>(Platform{terminal, printer, launcher, dir_});
  terminal.when_keys_run_out = [this] {
    open_when_keys_ran_out_ = console_->files().open_numbers();
  };
}

bool Headless::open_when_keys_ran_out(int number) const {
  return std::find(open_when_keys_ran_out_.begin(), open_when_keys_ran_out_.end(), number) !=
         open_when_keys_ran_out_.end();
}

Headless::~Headless() {
  // The console goes first, while its data folder still exists.
  console_.reset();
  std::error_code ec;
  // A test may have taken rights away from the folder, which would keep its files from being
  // removed. Errors go to `ec`, so these calls do not throw file system errors out of the
  // destructor.
  fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(dir_, ec);
}

void Headless::type(std::string_view keys) {
  for (int k : to_keys(keys)) terminal.keys.push_back(k);
}

bool Headless::run(const std::function<void()>& flow) {
  try {
    flow();
    return true;
  } catch (const ScriptExhausted&) {
    return false;
  }
}

std::string Headless::text() const {
  std::string all;
  for (int r = 1; r <= kRows; ++r) {
    all += trimmed(r);
    all += '\n';
  }
  return all;
}

void Headless::write_file(std::string_view name, std::string_view bytes) const {
  // Binary mode keeps line ends and end-of-file marks exactly as the test gives them.
  std::ofstream out(dir_ / std::string(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Headless::read_file(std::string_view name) const {
  return read_file_bytes(dir_ / std::string(name));
}

bool Headless::file_exists(std::string_view name) const {
  return fs::exists(dir_ / std::string(name));
}

}  // namespace qv
