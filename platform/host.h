// host: the user's side as the modules below the runtime reach it. The console's waits, keys
// and screen lines come through Host, the speech front's voice through Voice; the runtime
// builds both once and hands them down, so the wave player, the engines, the network and
// automation never reach the console or the speech front themselves.
#pragma once
#include <cstdint>
#include <string_view>

namespace plat {

class Host {
 public:
  virtual ~Host() = default;
  // Waits ms milliseconds while keys and window events keep flowing; 0 only takes them in.
  virtual void pause(int ms) = 0;
  // A key the user typed waits to be read (what arrived meanwhile is taken in first).
  virtual bool key_waiting() = 0;
  // The next key, waiting for one; Enter (13) once the program is ending.
  virtual uint8_t read_key() = 0;
  // The user asked for silence since the program last took a key or began a statement.
  virtual bool silence_requested() const = 0;
  // The program is ending (window closed, stop key, quit signal): every wait gives up.
  virtual bool closed() const = 0;
  // A line written on the screen, not spoken.
  virtual void show_line(std::string_view text) = 0;
  // The text written, then a line read from the user up to Enter: a report that must be seen.
  virtual void show_and_wait(std::string_view text) = 0;
};

// Whether sound and speech must stop now: a key waits, silence was asked for, or the program
// is ending. Every wait of the voice asks this and nothing else; without a host nothing stops.
bool must_stop(Host* host);

// The speech front as the menu and the download use it.
class Voice {
 public:
  virtual ~Voice() = default;
  virtual void beep() = 0;
  virtual void click() = 0;
  virtual void speak(std::string_view text) = 0;  // spoken only
  virtual void say(std::string_view text) = 0;    // written as a line and spoken
  virtual void stop() = 0;
  // A key read from the console, the speech stopped and the key spoken.
  virtual uint8_t read_key_spoken() = 0;
};

}  // namespace plat
