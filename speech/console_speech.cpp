// The speech front's console half: writing and speaking, the line kept for the repeat key,
// reading a key and speaking it, the beep that drops typed-ahead keys, the fatal start
// report, and the front as the console's carrier of its own keys.
#include <algorithm>

#include "console/ZnCrt.h"
#include "speech/review.h"
#include "speech/znsapi.h"

namespace speech {
namespace {

// A repeat says at most this much of a line (a value may be 64 MiB).
constexpr size_t kLastLineMax = 4096;

class FrontVoice final : public plat::Voice {
 public:
  explicit FrontVoice(Speech& s) : s_(s) {}
  void beep() override { play_beep(s_); }
  void click() override { play_click(s_); }
  void speak(std::string_view text) override { speak_text(s_, text); }
  void say(std::string_view text) override { write_line_and_speak(s_, text); }
  void stop() override { stop_speech(s_); }
  uint8_t read_key_spoken() override { return speech::read_key_spoken(s_); }

 private:
  Speech& s_;
};

}  // namespace

void attach_console(Speech& s, zn::Console& console) {
  s.console = &console;
  s.host = &console;
  s.front_voice = std::make_unique<FrontVoice>(s);
  console.set_command_handler([&s](zn::ConsoleCommand c) {
    switch (c) {
      case zn::ConsoleCommand::silence:
        log_event(s, "silence", "");
        stop_speech(s);
        break;
      case zn::ConsoleCommand::repeat: repeat_last_line(s); break;
      case zn::ConsoleCommand::review: screen_review(s); break;
    }
  });
}

void note_spoken_output(Speech& s, std::string_view text) {
  // Written at the start of a row it begins a line; else it goes on with the line kept.
  if (!s.console || s.console->cursor_col() == 1) s.last_line.clear();
  const size_t room = kLastLineMax - std::min(kLastLineMax, s.last_line.size());
  s.last_line.append(text.substr(0, room));
}

void repeat_last_line(Speech& s) {
  stop_speech(s);
  if (s.last_line.find_first_not_of(' ') == std::string::npos) {
    play_beep(s);
    return;
  }
  speak_text(s, s.last_line);
  wait_speech(s);
}

void write_and_speak(Speech& s, std::string_view text) {
  note_spoken_output(s, text);
  if (s.console) s.console->write(text);
  speak_text(s, text);
}

void write_line_and_speak(Speech& s, std::string_view text) {
  write_and_speak(s, text);
  if (s.console) s.console->write_line_end();
}

void write_number_and_speak(Speech& s, long long n) { write_and_speak(s, std::to_string(n)); }

void play_beep(Speech& s) {
  log_event(s, "beep", "");
  wait_engine_silence(s);
  if (s.console) s.console->discard_keys();
  static constexpr uint8_t kSteps[8] = {128, 112, 96, 80, 64, 80, 96, 112};
  std::vector<uint8_t> image(kWaveHeader + 512);
  build_wave_header(image.data(), 512, 11025, 1, 8);
  for (size_t i = 0; i < 512; ++i) image[kWaveHeader + i] = kSteps[i % 8];
  image.back() = 128;
  play_wave_image(player(s), image.data(), image.size());
  wait_speech(s);
}

uint8_t read_key_spoken(Speech& s) {
  uint8_t k = s.console->read_key();
  stop_speech(s);
  speak_char(s, k);
  return k;
}

int speech_init(Speech& s, int level, std::string_view script_sound_dir) {
  const int code = start_speech(s, level, script_sound_dir);
  if (code == 0 || !s.console) return code;
  // Without its voice the program cannot speak: said on screen, then the end.
  s.console->show_line("Erro de inicializa\xE7\xE3o: " + std::to_string(code));
  s.console->show_line("Banco de dados de voz: " + s.settings.database);
  s.console->read_line();
  s.console->quit(0);
  return code;
}

}  // namespace speech
