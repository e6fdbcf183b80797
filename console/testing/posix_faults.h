// For tests: the record files' system calls counted, and made to fail or to
// end the process on cue, the way a full disk, a failing disk or a power cut
// would meet them. A read of a long file makes its calls from two threads
// at once, so each call is counted and judged under a lock, and the calls'
// numbers follow the order they took it in.
#pragma once

#include <signal.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "console/records/posix_calls.h"

namespace qv {

class FaultyCalls : public PosixCalls {
 public:
  std::vector<SysCall> made;  // every call offered, in order
  std::set<int> fail_at;      // numbers (from 1) of the calls that fail
  int error = EIO;            // the errno they fail with
  int kill_at = 0;            // the process is killed at the entry of this call
  // Calls of this kind fail (with `error`): the `kind_from`-th and, up to
  // `kind_count` of them (0: all), those after it.
  bool fail_kind = false;
  SysCall kind = SysCall::Pwrite;
  int kind_from = 1;
  int kind_count = 0;
  // The n-th calls (from 1) of each kind listed that fail (with `error`).
  std::map<SysCall, std::set<int>> fail_nth;

 protected:
  int before(SysCall call) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    made.push_back(call);
    const int n = static_cast<int>(made.size());
    if (n == kill_at) ::raise(SIGKILL);
    if (fail_at.count(n)) return error;
    if (auto it = fail_nth.find(call); it != fail_nth.end()) {
      const auto nth = static_cast<int>(std::count(made.begin(), made.end(), call));
      if (it->second.count(nth)) return error;
    }
    if (fail_kind && call == kind) {
      int seen = 0;
      for (SysCall c : made) seen += c == kind;
      if (seen >= kind_from && (kind_count == 0 || seen < kind_from + kind_count)) return error;
    }
    return 0;
  }

 private:
  std::mutex mutex_;
};

}  // namespace qv
