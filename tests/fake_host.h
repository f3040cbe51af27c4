// A host for the modules below the runtime, driven by the test: keys typed, silence asked
// for and the end of the program are set by hand; pauses are counted (and pass no time);
// lines shown are kept. on_pause runs at every pause, so a key can arrive mid-wait.
#pragma once
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

namespace testhost {

struct FakeHost : plat::Host {
  std::deque<uint8_t> keys;
  bool silence = false;
  bool ended = false;
  std::vector<int> pauses;
  std::vector<std::string> lines;
  int waits_for_enter = 0;
  int polls = 0;  // key_waiting() calls
  std::function<void(FakeHost&)> on_pause;
  std::function<void(FakeHost&)> on_poll;

  void pause(int ms) override {
    pauses.push_back(ms);
    if (on_pause) on_pause(*this);
  }
  bool key_waiting() override {
    ++polls;
    if (on_poll) on_poll(*this);
    return !keys.empty();
  }
  uint8_t read_key() override {
    if (keys.empty() || ended) return 13;
    const uint8_t k = keys.front();
    keys.pop_front();
    silence = false;
    return k;
  }
  bool silence_requested() const override { return silence; }
  bool closed() const override { return ended; }
  void show_line(std::string_view text) override { lines.emplace_back(text); }
  void show_and_wait(std::string_view text) override {
    lines.emplace_back(text);
    ++waits_for_enter;
  }
  int paused_ms() const {
    int total = 0;
    for (int ms : pauses) total += ms;
    return total;
  }
};

// The speech front as the menu and the download hear it: what they ask is written down.
struct RecordingVoice : plat::Voice {
  std::vector<std::string> said;
  FakeHost* keys_from = nullptr;  // read_key_spoken takes its key there

  void beep() override { said.push_back("beep"); }
  void click() override { said.push_back("click"); }
  void speak(std::string_view text) override { said.emplace_back(text); }
  void say(std::string_view text) override { said.push_back("say " + std::string(text)); }
  void stop() override { said.push_back("stop"); }
  uint8_t read_key_spoken() override {
    const uint8_t k = keys_from ? keys_from->read_key() : 13;
    said.push_back("key " + std::to_string(k));
    return k;
  }
};

}  // namespace testhost
