#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "console/ZnCrt.h"
#include "console/braille_line.h"
#include "platform/text.h"

namespace zn {
namespace {

uint8_t initial_attribute(const ConsoleSettings& s) {
  return static_cast<uint8_t>(((s.background & 15) << 4) | (s.text & 15));
}

// Codes of the special keys: without Ctrl, with Ctrl (Key order).
struct SpecialCode {
  uint8_t plain, ctrl;
};
constexpr SpecialCode kSpecial[] = {
    {kKeyF1, kKeyCtrlF1}, {kKeyF2, 95}, {kKeyF3, 96}, {kKeyF4, kKeyCtrlF4}, {kKeyF5, kKeyCtrlF5},
    {kKeyF6, 99}, {kKeyF7, 100}, {kKeyF8, kKeyCtrlF8}, {kKeyF9, kKeyCtrlF9}, {kKeyF10, 103},
    {kKeyF11, kKeyCtrlF11}, {kKeyF12, kKeyCtrlF12},
    {kKeyInsert, kKeyCtrlInsert}, {kKeyDelete, kKeyDelete}, {kKeyHome, kKeyCtrlHome},
    {kKeyEnd, kKeyCtrlEnd}, {kKeyPageUp, kKeyCtrlPageUp}, {kKeyPageDown, kKeyCtrlPageDown},
    {kKeyUp, kKeyCtrlUp}, {kKeyDown, kKeyCtrlDown}, {kKeyLeft, kKeyCtrlLeft}, {kKeyRight, kKeyCtrlRight},
    {kKeyShiftTab, kKeyShiftTab},
};
static_assert(std::size(kSpecial) == static_cast<size_t>(Key::Break));

// Alt+letter codes, A..Z.
constexpr uint8_t kAltLetter[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

}  // namespace

Console::Console() {
  chars_.fill(' ');
  attrs_.fill(attr_);
}

Console::~Console() = default;

void Console::set_backend(std::unique_ptr<ConsoleBackend> backend) {
  backend_ = std::move(backend);
  // A console the user sees can be ended by a quit signal from the start, in every wait.
  if (backend_ && !quit_signals_) quit_signals_.emplace();
}

void Console::ensure_window() {
  if (created_) return;
  settings_ = profile_path_.empty() ? ConsoleSettings{} : load_console_settings(profile_path_);
  attr_ = initial_attribute(settings_);
  chars_.fill(' ');
  attrs_.fill(attr_);
  col_ = row_ = 0;
  created_ = true;
  ++version_;
  if (backend_) backend_->open(*this);
  set_braille_mode(settings_.braille_mode);
}

void Console::set_braille_line(std::unique_ptr<BrailleLine> line) {
  braille_line_ = std::move(line);
  if (braille_line_) braille_line_->refresh(*this);
}

void Console::set_review_point(std::optional<std::pair<int, int>> col_row) {
  review_point_ = col_row;
  if (braille_line_) braille_line_->refresh(*this);
}

void Console::present() {
  if (braille_line_) braille_line_->refresh(*this);
  if (backend_) backend_->present(*this);
}

void Console::next_line() {
  if (row_ < kRows - 1) {
    ++row_;
  } else {
    scroll_up();
  }
}

void Console::scroll_up() {
  std::memmove(chars_.data(), chars_.data() + kCols, kCols * (kRows - 1));
  std::memmove(attrs_.data(), attrs_.data() + kCols, kCols * (kRows - 1));
  std::memset(chars_.data() + kCols * (kRows - 1), ' ', kCols);
  std::memset(attrs_.data() + kCols * (kRows - 1), attr_, kCols);
  ++scrolls_;
}

void Console::put_char(uint8_t ch) {
  switch (ch) {
    case 7:
      if (backend_) backend_->bell();
      return;
    case 8:
      if (col_ > 0) {
        --col_;
        chars_[row_ * kCols + col_] = ' ';
        attrs_[row_ * kCols + col_] = attr_;
      }
      return;
    case 10:
      next_line();
      col_ = 0;
      return;
    case 13:
      col_ = 0;
      return;
    default:
      break;
  }
  if (ch < 32) return;  // tab and the other controls leave no trace
  if (col_ >= kCols) {
    col_ = 0;
    next_line();
  }
  chars_[row_ * kCols + col_] = ch;
  attrs_[row_ * kCols + col_] = attr_;
  ++col_;
}

void Console::write(std::string_view bytes) {
  ensure_window();
  if (bytes.empty()) return;
  for (char c : bytes) put_char(static_cast<uint8_t>(c));
  ++version_;
  if (backend_) backend_->copy_output(bytes);
  present();
}

void Console::clear_screen() {
  ensure_window();
  chars_.fill(' ');
  attrs_.fill(attr_);
  col_ = row_ = 0;
  ++version_;
  present();
}

void Console::clear_to_end_of_line() {
  ensure_window();
  for (int c = col_; c < kCols; ++c) {
    chars_[row_ * kCols + c] = ' ';
    attrs_[row_ * kCols + c] = attr_;
  }
  ++version_;
  present();
}

void Console::go_to(int col, int row) {
  ensure_window();
  col_ = std::clamp(col, 1, kCols) - 1;
  row_ = std::clamp(row, 1, kRows) - 1;
  ++version_;
  present();
}

void Console::set_text_colour(int n) {
  ensure_window();
  if (!settings_.colours_fixed) attr_ = static_cast<uint8_t>((attr_ & 0xF0) | (n & 15));
}

void Console::set_background(int n) {
  ensure_window();
  if (!settings_.colours_fixed) attr_ = static_cast<uint8_t>((attr_ & 0x0F) | ((n & 15) << 4));
}

void Console::set_title(std::string_view title) {
  title_ = std::string(title.substr(0, kTitleCapacity));
  ++version_;
  if (backend_) backend_->title_changed(*this);
}

void Console::hide() {
  hidden_ = true;
  ++version_;
  if (backend_) backend_->visibility_changed(*this);
}

void Console::restore() {
  hidden_ = false;
  ++version_;
  if (backend_) backend_->visibility_changed(*this);
}

// --- keys ----------------------------------------------------------------------

bool Console::push_key(uint8_t byte) { return push_key(byte, {}); }

bool Console::push_key(uint8_t byte, Mods mods) {
  if (key_count_ >= kKeyBufferSize) return false;
  keys_[key_count_] = byte;
  key_mods_[key_count_] = mods;
  key_kind_[key_count_] = 0;
  ++key_count_;
  ++typed_keys_;
  return true;
}

void Console::pop_front() {
  if (key_kind_[0] == 0) --typed_keys_;
  --key_count_;
  std::memmove(keys_.data(), keys_.data() + 1, static_cast<size_t>(key_count_));
  std::memmove(key_kind_.data(), key_kind_.data() + 1, static_cast<size_t>(key_count_));
  std::move(key_mods_.begin() + 1, key_mods_.begin() + 1 + key_count_, key_mods_.begin());
}

void Console::silence_key() {
  silence_ = true;
  silence_fresh_ = true;
}

void Console::command_key(ConsoleCommand command) {
  if (command == ConsoleCommand::silence) return silence_key();
  // Whatever speaks now falls silent; the command itself waits its turn among the keys.
  silence_key();
  if (key_count_ >= kKeyBufferSize) return;
  keys_[key_count_] = 0;
  key_mods_[key_count_] = {};
  key_kind_[key_count_] = static_cast<uint8_t>(1 + static_cast<int>(command));
  ++key_count_;
}

void Console::interrupt_key() {
  if (!break_checking_) return;
  if (ctrl_c_copies_) {
    const auto now = std::chrono::steady_clock::now();
    if (!last_ctrl_c_ || now - *last_ctrl_c_ > std::chrono::seconds(1)) {
      last_ctrl_c_ = now;
      push_key(3, Mods{.ctrl = true});
      return;
    }
  }
  quit(255);
}

bool Console::set_ctrl_c_copies(bool on) {
  const bool was = ctrl_c_copies_;
  ctrl_c_copies_ = on;
  if (!on) last_ctrl_c_.reset();
  return was;
}

void Console::serve(ConsoleCommand command) {
  const auto bit = static_cast<uint8_t>(1u << static_cast<int>(command));
  if (!on_command_ || (serving_ & bit) || closed_) return;
  serving_ |= bit;
  silence_ = false;  // the command's own speech is heard
  on_command_(command);
  serving_ &= static_cast<uint8_t>(~bit);
}

bool Console::serve_front_commands() {
  bool served = false;
  while (key_count_ > 0 && key_kind_[0] != 0 && !closed_) {
    const auto command = static_cast<ConsoleCommand>(key_kind_[0] - 1);
    pop_front();
    serve(command);
    served = true;
  }
  return served;
}

void Console::deliver_silence() {
  if (!silence_fresh_) return;
  silence_fresh_ = false;
  if (on_command_ && !closed_) on_command_(ConsoleCommand::silence);
}

bool Console::take_quit_signal() {
  if (!quit_signals_ || !plat::take_quit_signal()) return false;
  quit(255);
  return true;
}

void Console::key_char(uint8_t ch, bool ctrl) { key_typed(ch, Mods{.ctrl = ctrl}); }

void Console::key_typed(uint8_t ch, Mods mods) {
  // Blanks and letters are chord keys then; their cells come from key_release.
  const bool letter = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
  if (chords_typed() && (ch == ' ' || letter)) return;
  if (ch == 8) ch = mods.ctrl ? 127 : 8;
  else if (ch == 13) ch = mods.ctrl ? 10 : 13;
  push_key(ch, mods);
}

void Console::key_down(Key key, Mods mods) {
  if (key == Key::Break) {
    if (break_checking_) quit(255);
    return;
  }
  // Alt alone reaches the key table only with Left and Right; the rest belongs to the
  // window system. Ctrl+Alt+F11 and F12 switch the braille keyboard and store nothing;
  // Ctrl+Shift+F11 and F12 do the same where Ctrl+Alt+F keys change the virtual terminal.
  if (mods.alt && !mods.ctrl && key != Key::Left && key != Key::Right) return;
  const bool braille_switch = mods.ctrl && (mods.alt || mods.shift);
  if (braille_switch && key == Key::F12) {
    set_braille_mode(0);
    return;
  }
  if (braille_switch && key == Key::F11) {
    set_braille_mode(static_cast<int>(braille_.mode) + 1);
    return;
  }
  if (key_count_ > kKeyBufferSize - 2) return;
  const SpecialCode code = kSpecial[static_cast<int>(key)];
  uint8_t c = mods.ctrl ? code.ctrl : code.plain;
  if (key == Key::Insert && !mods.ctrl && mods.shift) c = 254;
  push_key(0, mods);
  push_key(c, mods);
}

void Console::key_alt(uint8_t ch) {
  uint8_t code;
  if (ch == '0') code = kKeyAlt0;
  else if (ch >= '1' && ch <= '9') code = static_cast<uint8_t>(kKeyAlt1 + (ch - '1'));
  else if (ch >= 'a' && ch <= 'z') code = kAltLetter[ch - 'a'];
  else if (ch >= 'A' && ch <= 'Z') code = kAltLetter[ch - 'A'];
  else return;
  // Both bytes or neither: half a key would read as another one.
  if (key_count_ > kKeyBufferSize - 2) return;
  const Mods mods{.shift = ch >= 'A' && ch <= 'Z', .alt = true};
  push_key(0, mods);
  push_key(code, mods);
}

bool Console::pump_backend(int timeout_ms) {
  // A key event that waits (the braille mode tones) runs inside the backend's pump; the
  // key decoder is not re-entrant, so its input stays queued until the event is done.
  if (!backend_ || pumping_) {
    if (timeout_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
    return false;
  }
  if (take_quit_signal()) return true;
  pumping_ = true;
  if (on_wait_) {
    on_wait_();
    // The other sources get their turn at least this often; every caller waits in a loop.
    constexpr int kWaitSliceMs = 20;
    if (timeout_ms < 0 || timeout_ms > kWaitSliceMs) timeout_ms = kWaitSliceMs;
  }
  bool more = true;
  if (braille_line_ && braille_line_->alive()) {
    // The display's keys come on a socket of their own: wait in short slices and take
    // them between, so a panning key answers within a slice.
    constexpr int kSliceMs = 40;
    using clock = std::chrono::steady_clock;
    const auto end = clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
    for (;;) {
      int slice = kSliceMs;
      if (timeout_ms >= 0) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - clock::now()).count();
        slice = static_cast<int>(std::clamp<long long>(left, 0, kSliceMs));
      }
      const int keys_before = key_count_;
      more = backend_->pump(*this, slice);
      braille_line_->take_input(*this);
      if (!more || key_count_ != keys_before || closed_ || silence_fresh_ || plat::quit_signal_pending()) break;
      if (timeout_ms >= 0 && clock::now() >= end) break;
      if (!braille_line_->alive()) {
        // The daemon went away: the rest of the wait is the backend's alone.
        if (timeout_ms < 0) more = backend_->pump(*this, -1);
        break;
      }
    }
  } else {
    more = backend_->pump(*this, timeout_ms);
  }
  pumping_ = false;
  if (take_quit_signal()) return true;
  deliver_silence();
  return more;
}

bool Console::wait_for_input(int timeout_ms) {
  if (closed_) return false;
  return pump_backend(timeout_ms);
}

bool Console::key_pressed() {
  ensure_window();
  if (!closed_) pump_backend(0);
  return typed_keys_ > 0;
}

void Console::take_in() {
  if (closed_) return;
  if (!created_) {
    take_quit_signal();
    return;
  }
  pump_backend(0);
}

uint8_t Console::read_key() {
  ensure_window();
  for (;;) {
    while (key_count_ == 0) {
      if (closed_) return 13;
      reading_ = true;
      present();
      const bool more = wait_for_input(-1);
      reading_ = false;
      if (!more && key_count_ == 0 && !closed_) quit(0);
    }
    if (closed_) return 13;
    if (serve_front_commands()) continue;
    const uint8_t k = keys_[0];
    last_read_mods_ = key_mods_[0];
    pop_front();
    // A key taken ends the silence asked for before it: what it leads to is heard.
    silence_ = false;
    return k;
  }
}

std::string Console::read_line(int capacity) {
  ensure_window();
  std::string line;
  for (;;) {
    const uint8_t k = read_key();
    if (k == 13 || closed_) break;
    if (k == 8) {
      if (!line.empty()) {
        write("\b");
        line.pop_back();
      }
    } else if (k >= 32 && static_cast<int>(line.size()) < capacity - 2) {
      const char c = static_cast<char>(k);
      line += c;
      write(std::string_view(&c, 1));
    }
  }
  write("\r\n");
  return line;
}

void Console::pause_for_user(int ms) {
  using clock = std::chrono::steady_clock;
  const auto end = clock::now() + std::chrono::milliseconds(std::max(ms, 0));
  for (;;) {
    serve_front_commands();
    if (closed_) return;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - clock::now()).count();
    if (left <= 0) return;
    // In slices, so a command typed meanwhile is carried out while the pause lasts.
    pause(static_cast<int>(std::min<long long>(left, 50)));
  }
}

void Console::show_line(std::string_view text) {
  write(text);
  write_line_end();
}

void Console::show_and_wait(std::string_view text) {
  write(text);
  read_line();
}

void Console::pause(int ms) {
  using clock = std::chrono::steady_clock;
  const auto end = clock::now() + std::chrono::milliseconds(std::max(ms, 0));
  for (;;) {
    if (closed_) return;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - clock::now()).count();
    if (left <= 0) {
      // Whatever arrived meanwhile is still taken in.
      pump_backend(0);
      return;
    }
    if (!wait_for_input(static_cast<int>(left)) && !closed_) {
      // No input can come: just let the time pass.
      const auto rest = end - clock::now();
      if (rest > clock::duration::zero()) std::this_thread::sleep_for(rest);
      return;
    }
  }
}

void Console::focus_changed(bool focused) {
  if (focused_ == focused) return;
  focused_ = focused;
  ++version_;
  present();
}

// --- clipboard -------------------------------------------------------------------

void Console::put_clipboard(std::string_view text) {
  if (!backend_) return;
  text = text.substr(0, text.find('\0'));
  backend_->set_clipboard(plat::cp1252_to_utf8(text));
}

std::optional<std::string> Console::clipboard_text(size_t capacity) {
  if (capacity == 0 || !backend_) return std::nullopt;
  std::optional<std::string> utf8 = backend_->clipboard();
  if (!utf8) return std::nullopt;
  // Each character is at most 4 bytes: the wanted ones lie in this prefix, so a huge
  // clipboard is not converted whole.
  if (utf8->size() / 4 >= capacity) utf8->resize(capacity * 4);
  std::string text = plat::utf8_to_cp1252(*utf8);
  text = text.substr(0, text.find('\0'));
  if (text.size() > capacity - 1) text.resize(capacity - 1);
  return text;
}

// --- overlay bitmap ----------------------------------------------------------------

bool Console::load_overlay(const std::string& host_path) {
  std::optional<Bitmap> image = read_bmp_file(host_path);
  if (!image) return false;
  overlay_ = Overlay{std::move(*image)};
  ++overlay_serial_;
  ++version_;
  return true;
}

void Console::remove_overlay() {
  if (!overlay_) return;
  overlay_.reset();
  ++overlay_serial_;
  ++version_;
  present();
  if (!closed_) pump_backend(0);
}

void Console::draw_overlay_at(int x, int y) {
  if (!overlay_) return;
  overlay_->x = x;
  overlay_->y = y;
  ++version_;
  present();
}

void Console::set_overlay_scale(double scale) {
  if (!overlay_ || !(scale > 0.0 && scale <= 64.0)) return;
  overlay_->scale = scale;
  ++version_;
  present();
}

Mods Console::modifiers() const {
  if (backend_ && backend_->has_live_modifiers()) return backend_->modifiers();
  return last_read_mods_;
}

// --- ending ------------------------------------------------------------------

void Console::quit(int exit_code) {
  // The first way out is the one taken; a later one (a quit signal during the clean-up, the
  // window closed while a script was being stopped) changes nothing.
  if (closed_) return;
  closed_ = true;
  discard_keys();
  // While the ended program's window waits to be closed: closing it is that end, any
  // other way out keeps its code for when finish() is done.
  if (finishing_) {
    if (exit_code != 0) pending_exit_ = exit_code;
    return;
  }
  if (on_quit_) {
    on_quit_(exit_code);
    return;
  }
  finish();
  std::exit(exit_code);
}

void Console::finish() {
  if (finishing_ || finished_) return;
  finished_ = true;
  set_title("Programa terminado");
  break_checking_ = false;
  if (!screen_file_.empty()) {
    std::ofstream out(screen_file_, std::ios::binary | std::ios::trunc);
    const std::string text = screen_text();
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  // The window is left readable; keys typed at it now have nobody to read them.
  if (backend_ && created_ && !closed_ && backend_->holds_at_end()) {
    finishing_ = true;
    present();
    // The last lines can still be heard again or reviewed; other keys have no reader.
    while (!closed_ && pump_backend(-1)) {
      while (key_count_ > 0 && !closed_) {
        if (!serve_front_commands()) pop_front();
      }
    }
    finishing_ = false;
  }
  if (backend_) backend_->close();
  quit_signals_.reset();
  if (pending_exit_ != 0) {
    const int code = pending_exit_;
    pending_exit_ = 0;
    if (on_quit_) on_quit_(code);
    else std::exit(code);
  }
}

bool Console::cell_visible(int col0, int row0) const {
  const uint8_t a = attr_at(col0, row0);
  const Rgb fg = palette_colour(settings_.colour_map[a & 15]);
  const Rgb bg = palette_colour(settings_.colour_map[a >> 4]);
  return fg.r != bg.r || fg.g != bg.g || fg.b != bg.b;
}

std::string Console::screen_text() const {
  std::string rows[kRows];
  int last = -1;
  for (int r = 0; r < kRows; ++r) {
    // What is shown: text in the colour of its background (a password) reads as blanks.
    std::string row(reinterpret_cast<const char*>(chars_.data()) + r * kCols, kCols);
    for (int c = 0; c < kCols; ++c) {
      if (!cell_visible(c, r)) row[c] = ' ';
    }
    const size_t end = row.find_last_not_of(' ');
    if (end == std::string_view::npos) continue;
    rows[r] = plat::cp1252_to_utf8(std::string_view(row).substr(0, end + 1));
    last = r;
  }
  std::string out;
  for (int r = 0; r <= last; ++r) {
    out += rows[r];
    out += '\n';
  }
  return out;
}

}  // namespace zn
