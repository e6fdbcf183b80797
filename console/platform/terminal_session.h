// The terminal as a full-screen program takes it and gives it back: one
// home for what QVMAIN's console and qvchart alike do with it. Taking it: a
// look that there is a terminal to take, the locale, ESCDELAY (25 ms unless
// set), keys one at a time without echo (Ctrl-S and Ctrl-Q keys, not flow
// control that freezes the screen), whether colours are wanted (NO_COLOR),
// and the signals. Giving it back: the terminal's own modes and its own
// screen, exactly once, however the program ends.
//
// The signals: Ctrl-C, Ctrl-\, SIGTERM, SIGHUP and every other signal that
// would end the program where it stands (SIGUSR1, SIGUSR2, SIGALRM, the
// timers, the real-time signals ...) ask it to stop, so that it ends the
// clean way (files closed, nothing half-written, the terminal given back);
// a crash gives the terminal back before the program dies of it; SIGPIPE
// and SIGXFSZ end nothing (a print command that dies is "printer not
// ready", a file grown to the size limit fails its write). Ctrl-Z gives the
// terminal back and stops the program; fg takes it again and repaints the
// screen as it was (the terminal library's own stop), a terminal resized
// meanwhile followed as any resize. A resize wakes every wait
// (Woken::Resized).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qv {

class TerminalSession {
 public:
  TerminalSession() = default;
  ~TerminalSession() { stop(); }
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Takes the terminal. False, the terminal untouched and the one-line
  // reason in `why`, when there is none to take: standard input or output
  // is no terminal, TERM is not set or "dumb", or this terminal type is
  // unknown.
  bool start(std::string* why);
  // Gives the terminal back; later calls do nothing. The terminal library
  // gives up the screen (the terminal's own screen back, its own modes),
  // then `leave` writes what the program leaves on that screen while the
  // terminal's description is still at hand.
  void stop(const std::function<void()>& leave = {});
  bool held() const { return held_; }
  // The stop a crash makes before the program dies (the owner's, which
  // calls stop() in turn); without one, stop() alone.
  void on_crash(std::function<void()> crash_stop);

  bool unicode() const { return unicode_; }  // the locale's characters are UTF-8
  // The terminal shows colours and NO_COLOR does not ask for none.
  bool colour() const { return colour_; }

 private:
  bool held_ = false;
  bool unicode_ = true;
  bool colour_ = true;
  void* screen_ = nullptr;  // the terminal library's SCREEN
};

// The console's key codes (console/model/terminal.h) for one read of the
// terminal library, appended to `keys`. `library_key`: `code` is the
// library's own code for a key (an arrow, a function key), not a character.
// A character is its code in the PC set (kForeignKey where the set has none),
// Enter 13, Backspace 8; an arrow or other special key 0 then its scan code.
// Nothing for what is no key: a NUL byte (Ctrl-Space, which would swallow the
// next key as a scan code), a key the console has no code for.
void append_key_codes(bool library_key, unsigned code, std::vector<int>* keys);

}  // namespace qv
