// ZnCrt: the 80 x 25 text console: cells, attributes, cursor, key buffer, braille chords,
// line read and the tone generator.
//
// The model knows nothing of how it is drawn. A backend (window, terminal, headless)
// feeds keys into it through the key entry points and draws it from its public state.
#pragma once

// The voice, the network and desktop automation are built with this set: they reach the
// console only through the host (platform/host.h), never through this header.
#ifdef ROTEIRAL_HOST_ONLY
#error "this module reaches the user's side only through platform/host.h"
#endif

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/braille_line.h"
#include "platform/host.h"
#include "platform/signals.h"

namespace zn {

inline constexpr int kCols = 80;
inline constexpr int kRows = 25;
inline constexpr int kKeyBufferSize = 64;
inline constexpr int kLineCapacity = 128;  // a read line holds at most kLineCapacity - 2 characters
inline constexpr int kTitleCapacity = 300;

struct Rgb {
  uint8_t r, g, b;
};
// Colour number (after the colour map) to RGB; a mapped value above 15 is black.
Rgb palette_colour(int mapped);

// Keys a backend reports besides plain characters.
enum class Key {
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Insert, Delete, Home, End, PageUp, PageDown, Up, Down, Left, Right,
  ShiftTab,
  Break,  // Ctrl+Break
};

// The second code of a special key (it follows a 0 in the key buffer), as the line
// editor, screen review and the menu read them.
inline constexpr uint8_t kKeyShiftTab = 15;
inline constexpr uint8_t kKeyF1 = 59;
inline constexpr uint8_t kKeyF2 = 60;
inline constexpr uint8_t kKeyF3 = 61;
inline constexpr uint8_t kKeyF4 = 62;
inline constexpr uint8_t kKeyF5 = 63;
inline constexpr uint8_t kKeyF6 = 64;
inline constexpr uint8_t kKeyF7 = 65;
inline constexpr uint8_t kKeyF8 = 66;
inline constexpr uint8_t kKeyF9 = 67;
inline constexpr uint8_t kKeyF10 = 68;
inline constexpr uint8_t kKeyF11 = 69;
inline constexpr uint8_t kKeyF12 = 70;
inline constexpr uint8_t kKeyHome = 71;
inline constexpr uint8_t kKeyUp = 72;
inline constexpr uint8_t kKeyPageUp = 73;
inline constexpr uint8_t kKeyLeft = 75;
inline constexpr uint8_t kKeyRight = 77;
inline constexpr uint8_t kKeyEnd = 79;
inline constexpr uint8_t kKeyDown = 80;
inline constexpr uint8_t kKeyPageDown = 81;
inline constexpr uint8_t kKeyInsert = 82;
inline constexpr uint8_t kKeyDelete = 83;
inline constexpr uint8_t kKeyCtrlF1 = 94;
inline constexpr uint8_t kKeyCtrlF4 = 97;
inline constexpr uint8_t kKeyCtrlF5 = 98;
inline constexpr uint8_t kKeyCtrlF8 = 101;
inline constexpr uint8_t kKeyCtrlF9 = 102;
inline constexpr uint8_t kKeyCtrlF11 = 104;
inline constexpr uint8_t kKeyCtrlF12 = 105;
inline constexpr uint8_t kKeyCtrlUp = 113;
inline constexpr uint8_t kKeyCtrlDown = 114;
inline constexpr uint8_t kKeyCtrlLeft = 115;
inline constexpr uint8_t kKeyCtrlRight = 116;
inline constexpr uint8_t kKeyCtrlEnd = 117;
inline constexpr uint8_t kKeyCtrlPageDown = 118;
inline constexpr uint8_t kKeyCtrlHome = 119;
inline constexpr uint8_t kKeyAlt1 = 120;  // Alt+1 .. Alt+9 are 120 .. 128
inline constexpr uint8_t kKeyAlt0 = 129;
inline constexpr uint8_t kKeyCtrlPageUp = 132;
inline constexpr uint8_t kKeyShiftInsert = 254;
inline constexpr uint8_t kKeyCtrlInsert = 255;

// What the console's own keys ask of the program; none of them reaches the key buffer as
// a key. Silence stops all sound at once; repeat says the last line again and review
// opens screen review, both where the program next waits for a key.
enum class ConsoleCommand : uint8_t { silence, repeat, review };

struct Mods {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// Braille keyboard: off, plain cells, or cells with the capital and number signs.
enum class BrailleMode : uint8_t { off = 0, plain = 1, signs = 2 };

// Chord bits: F, D, S, J, K, L are dots 1..6, the space bar is 64.
inline constexpr uint8_t kChordSpace = 64;

// The chord in progress and the sign flags of mode 2.
struct BrailleState {
  BrailleMode mode = BrailleMode::off;
  uint8_t dots = 0;  // pressed since the last cell (dot bits and the space bit)
  uint8_t held = 0;  // chord keys down now
  bool capital = false;
  bool caps_lock = false;
  bool number = false;
};

// Chord bit of a key ('A'..'Z' either case, or ' '); 0 for any other key.
uint8_t chord_bit(uint8_t key);
// The Windows-1252 character of a braille cell (dots 1..6 as bits 1..32).
uint8_t braille_cell_char(int dots6);

// The tone generator's wave: 8-bit mono PCM at 11025 Hz, a square wave of hz, as one
// kToneWaveSize-byte RIFF image whose header lengths cover the samples actually made
// (bytes after them are 0). Empty for hz <= 0.
inline constexpr int kToneWaveSize = 11071;
std::string tone_wave(int hz);

// A picture for the overlay: 0x00RRGGBB pixels, top row first.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};
// Larger pictures are refused: a header must not make us allocate what no screen shows.
inline constexpr int kMaxBitmapSide = 8192;
inline constexpr int64_t kMaxBitmapPixels = int64_t{4096} * 4096;
// A BMP with a 40-byte information header: 1, 4, 8, 16, 24 or 32 bits per pixel,
// uncompressed (16 and 32 also with bit masks), bottom-up or top-down. Null for anything
// else, for sizes past the limits and for a file too short for what its header says.
std::optional<Bitmap> read_bmp(std::string_view file_bytes);
std::optional<Bitmap> read_bmp_file(const std::string& host_path);

// The bitmap drawn over the text, with its top-left corner at pixel (x, y) of the window.
struct Overlay {
  Bitmap image;
  int x = 0;
  int y = 0;
  double scale = 1.0;
};

enum class BackendKind { window, terminal, headless };

class Console;

// How a console is shown and where its keys come from.
class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;
  // Called once, by the first operation that needs the window.
  virtual void open(Console&) {}
  // Deliver pending input to the console's key entry points. timeout_ms: 0 polls,
  // a positive value waits at most that long for input, -1 waits until some arrives.
  // Returns false when no input can come any more (the user closed the window).
  virtual bool pump(Console&, int timeout_ms) = 0;
  // Draw what changed in the model.
  virtual void present(const Console&) {}
  // Every byte written to the console, as it is written (the headless copy on stdout).
  virtual void copy_output(std::string_view) {}
  virtual void bell() {}
  virtual void title_changed(const Console&) {}
  virtual void visibility_changed(const Console&) {}
  // Current modifier state, for reads that report it; used only when
  // has_live_modifiers() is true.
  virtual Mods modifiers() const { return {}; }
  // The backend sees the modifier keys themselves (the window). Decoders of a byte stream
  // know only the modifiers each key arrived with, which the console records per key.
  virtual bool has_live_modifiers() const { return false; }
  // The backend calls key_press and key_release. Only then can braille chords be typed,
  // and only then are blanks and letters given to key_char dropped while a braille mode
  // is on (they come as chords); otherwise keys arrive as typed whatever the mode.
  virtual bool has_key_release() const { return false; }
  // The desktop clipboard, as UTF-8. set_clipboard is false and clipboard is null when
  // there is none or it cannot be reached; clipboard is empty when it holds no text.
  virtual bool set_clipboard(const std::string& /*utf8*/) { return false; }
  virtual std::optional<std::string> clipboard() { return std::nullopt; }
  // The window stays on screen after the program ends until the user closes it; finish()
  // then waits in pump() until pump returns false or the console is closed.
  virtual bool holds_at_end() const { return false; }
  virtual void close() {}
};

// Settings read once from the VIDEO and BRAILLE sections of the profile.
struct ConsoleSettings {
  std::array<uint8_t, 16> colour_map{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  bool colours_fixed = false;
  bool scroll_by_copy = false;
  uint8_t background = 0;
  uint8_t text = 15;
  int braille_mode = 0;
  int zoom = 2;
  std::string font = "Lucida Console";
  int char_width = 0;   // 0: derived from the work area
  int char_height = 0;  // 0: derived from the work area
  int weight = 700;
  bool start_maximised = true;
};

// Reads the settings from a profile file on disk (missing file or keys give the defaults).
ConsoleSettings load_console_settings(const std::string& profile_host_path);

// The console is the program's host: its waits, keys and lines are what the modules
// below the runtime reach of the user's side (platform/host.h).
class Console : public plat::Host {
 public:
  Console();
  ~Console() override;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // --- set-up --------------------------------------------------------------
  void set_backend(std::unique_ptr<ConsoleBackend> backend);
  ConsoleBackend* backend() const { return backend_.get(); }
  // The profile read when the window is first created.
  void set_profile_path(std::string host_path) { profile_path_ = std::move(host_path); }
  // Called instead of returning when the program must end at once (window closed: 0,
  // quit message, Ctrl+Break, Ctrl+C or a quit signal: 255). The default writes the
  // screen file and exits.
  void set_quit_handler(std::function<void(int exit_code)> handler) { on_quit_ = std::move(handler); }
  // Carries out the console's own keys (ConsoleCommand): silence as soon as it is pressed,
  // repeat and review when the program next waits for a key (or in pause_for_user).
  // Repeat may run inside review; neither runs inside itself.
  void set_command_handler(std::function<void(ConsoleCommand)> handler) { on_command_ = std::move(handler); }
  // Where tones go: called with the frequency and tone_wave(hz) when a tone starts, and
  // with 0 and an empty wave when it stops. Without a handler tones are silent.
  using ToneHandler = std::function<void(int hz, const std::string& wave)>;
  void set_tone_handler(ToneHandler handler) { on_tone_ = std::move(handler); }
  // ROTEIRAL_SCREEN: where the final screen goes at exit (empty: nowhere).
  void set_screen_file(std::string host_path) { screen_file_ = std::move(host_path); }
  // A braille display that follows the caret, or the review position while one is set.
  void set_braille_line(std::unique_ptr<BrailleLine> line);
  BrailleLine* braille_line() const { return braille_line_.get(); }
  // The screen review mode's position (0-based column, row); nullopt outside the mode.
  void set_review_point(std::optional<std::pair<int, int>> col_row);
  std::optional<std::pair<int, int>> review_point() const { return review_point_; }
  // Called at every wait of the console, before its keys are taken in, and at least every
  // 20 ms of a longer wait, so that other sources of events (the accessibility bus) are
  // dispatched where keys are. Null: none.
  void set_wait_hook(std::function<void()> hook) { on_wait_ = std::move(hook); }

  // --- output ----------------------------------------------------------------
  void ensure_window();
  void write(std::string_view bytes);
  void write_line_end() { write("\r\n"); }
  void clear_screen();
  void clear_to_end_of_line();
  void go_to(int col, int row);  // 1-based, clamped to the screen
  int cursor_col() const { return col_ + 1; }
  int cursor_row() const { return row_ + 1; }
  void set_text_colour(int n);
  void set_background(int n);
  uint8_t attribute() const { return attr_; }
  void set_attribute(uint8_t a) { attr_ = a; }
  void set_title(std::string_view title);  // cut at kTitleCapacity
  const std::string& title() const { return title_; }
  void hide();     // TELA MINIMIZADA
  void restore();  // TELA NORMAL, and after an execution error
  bool hidden() const { return hidden_; }

  // --- waiting and keys ------------------------------------------------------
  void pause(int ms) final;  // sleep while keeping keys flowing
  // A pause in which the user may ask for a repeat or screen review, as in a key wait (ESPERA).
  void pause_for_user(int ms);
  // For the run loop, between statements: what arrived is taken in, without waiting and
  // without opening the window; a quit signal ends the program here too.
  void take_in();
  bool key_pressed();
  bool key_waiting() final { return key_pressed(); }
  uint8_t read_key() final;
  // The silence key was pressed since the program last took a key or began a statement.
  bool silence_requested() const final { return silence_; }
  void clear_silence() { silence_ = false; }
  // While on (the line editor, screen review), Ctrl+C of a terminal is a key (copy) and only
  // a second one within a second ends the program. Returns the setting it replaces.
  bool set_ctrl_c_copies(bool on);
  void show_line(std::string_view text) final;
  void show_and_wait(std::string_view text) final;
  // Reads a line with echo; returns the characters without the line end.
  std::string read_line(int capacity = kLineCapacity);
  // The modifiers of the key last taken by read_key (both bytes of a special key carry
  // those of the key), as the key entry points recorded them; nothing held before the
  // first read. A backend with live modifiers (has_live_modifiers) is asked instead, for
  // the state at the moment of the call.
  Mods modifiers() const;
  void discard_keys() { key_count_ = typed_keys_ = 0; }
  // Keyboard focus, reported by backends that know it (the window): the caret shows only
  // with it, and a program started by EXECUTA is over when it comes back.
  void focus_changed(bool focused);
  // Null while no backend has told (headless, terminal): the console counts as in front.
  std::optional<bool> focused() const { return focused_; }

  // Key entry points for backends.
  void key_char(uint8_t ch, bool ctrl);  // a typed character (8 backspace, 13 enter)
  // The same, with every modifier held: recorded for modifiers(); only Ctrl changes codes.
  void key_typed(uint8_t ch, Mods mods);
  // A special key from the key table, or Ctrl+Break; Ctrl+Alt+F12 turns the braille
  // keyboard off and Ctrl+Alt+F11 steps its mode (0 -> 1 -> 2 -> 1).
  void key_down(Key key, Mods mods);
  void key_alt(uint8_t letter_or_digit);  // Alt + letter or digit (upper case: with Shift)
  // The console's own keys: silence (Ctrl alone in the window, Ctrl+Space elsewhere),
  // repeat and review. Each stops the speech at once; none types anything.
  void silence_key();
  // The silence key came and its handler has not heard of it yet: a backend's wait ends
  // for it as for a key.
  bool silence_to_deliver() const { return silence_fresh_; }
  void command_key(ConsoleCommand command);
  // Ctrl+C of a terminal or of standard input: ends the program with 255 (in the line
  // editor only the second one within a second does; the first is the copy key).
  void interrupt_key();
  // Key-down and key-up of a letter ('A'..'Z') or the space bar (' '), for backends with
  // key-up events; the character itself still comes through key_char. With a braille mode
  // on, F D S J K L and space form chords: key_press adds the key's dot unless Ctrl or Alt
  // is held, and the key_release that leaves no chord key down completes the cell (one
  // released under Ctrl abandons it; a cell without a chord key types nothing).
  // key_release takes every key: any other value is a key that is neither a letter nor
  // the space bar, whose release clears the capital, capitals-lock and number flags.
  void key_press(uint8_t key, Mods mods);
  void key_release(uint8_t key, Mods mods);
  // Raw push of one byte; false when the buffer is full.
  bool push_key(uint8_t byte);

  // --- clipboard ----------------------------------------------------------------
  // Windows-1252 here, UTF-8 on the desktop; the text ends at its first NUL. Nothing
  // happens when the backend has no clipboard.
  void put_clipboard(std::string_view text);
  // Null when capacity is 0 or there is no clipboard (the caller keeps what it had);
  // else at most capacity - 1 characters of its text, empty when it holds none.
  std::optional<std::string> clipboard_text(size_t capacity);

  // --- overlay bitmap -------------------------------------------------------------
  // Loads a BMP as the overlay at (0, 0), scale 1; a file that is not one leaves the
  // overlay as it was and gives false.
  bool load_overlay(const std::string& host_path);
  void remove_overlay();
  void draw_overlay_at(int x, int y);
  // Scales outside (0, 64] are ignored.
  void set_overlay_scale(double scale);
  const Overlay* overlay() const { return overlay_ ? &*overlay_ : nullptr; }
  // Bumped whenever the overlay's picture changes (not its place).
  uint64_t overlay_serial() const { return overlay_serial_; }

  // --- braille keyboard and tones ---------------------------------------------
  // Above 2 becomes 1, below 0 is 0. Off clears the chord and sounds 100 Hz if a mode was
  // on; modes 1 and 2 sound 800 Hz then 1600 Hz (1) or 400 Hz (2); 200 ms each.
  void set_braille_mode(int mode);
  BrailleMode braille_mode() const { return braille_.mode; }
  const BrailleState& braille() const { return braille_; }
  // Starts a looping tone (stopping the one playing); hz <= 0 only stops.
  void play_tone(int hz);
  void stop_tone();
  bool tone_playing() const { return !tone_wave_.empty(); }

  // --- ending ------------------------------------------------------------------
  // The user closed the window or the program was stopped: ends at once.
  void quit(int exit_code);
  // Program end: the title becomes "Programa terminado", Ctrl+Break stops counting and
  // the screen file is written; a backend that holds_at_end() is then kept until the
  // user closes it.
  void finish();
  bool closed() const final { return closed_; }
  bool break_checking() const { return break_checking_; }

  // --- model, for backends and tests ----------------------------------------
  uint8_t char_at(int col0, int row0) const { return chars_[row0 * kCols + col0]; }
  uint8_t attr_at(int col0, int row0) const { return attrs_[row0 * kCols + col0]; }
  int col0() const { return col_; }
  int row0() const { return row_; }
  bool created() const { return created_; }
  bool reading() const { return reading_; }
  const ConsoleSettings& settings() const { return settings_; }
  // Entries in the key buffer: typed keys and the console's own keys waiting to be served.
  int key_count() const { return key_count_; }
  // Whether a cell's text differs in colour from its background.
  bool cell_visible(int col0, int row0) const;
  // The 25 rows as shown, as UTF-8, trailing blanks of each row and empty last rows removed.
  std::string screen_text() const;
  // Bumped by every change of the cells, the cursor, the title, the visibility, the
  // focus or the overlay.
  uint64_t version() const { return version_; }
  // How many times the screen has scrolled, so a backend can move its pixels instead of
  // drawing every row again.
  uint64_t scrolls() const { return scrolls_; }

 private:
  void put_char(uint8_t ch);
  void next_line();
  void scroll_up();
  bool wait_for_input(int timeout_ms);
  bool pump_backend(int timeout_ms);
  void present();
  bool push_key(uint8_t byte, Mods mods);
  bool chords_typed() const;
  void complete_cell();
  void tone_for(int hz);
  bool take_quit_signal();
  void deliver_silence();
  void serve(ConsoleCommand command);
  bool serve_front_commands();
  void pop_front();

  std::array<uint8_t, kCols * kRows> chars_{};
  std::array<uint8_t, kCols * kRows> attrs_{};
  int col_ = 0;
  int row_ = 0;
  uint8_t attr_ = 15;
  ConsoleSettings settings_;
  std::string title_;
  bool created_ = false;
  bool hidden_ = false;
  bool reading_ = false;
  bool closed_ = false;
  bool finishing_ = false;  // finish() waits for the window to be closed
  bool break_checking_ = true;
  std::optional<bool> focused_;
  uint64_t version_ = 0;
  uint64_t scrolls_ = 0;
  std::optional<Overlay> overlay_;
  uint64_t overlay_serial_ = 0;
  std::array<uint8_t, kKeyBufferSize> keys_{};
  std::array<Mods, kKeyBufferSize> key_mods_{};  // the modifiers each byte came with
  // 0 for a typed byte, else 1 + the ConsoleCommand waiting at that place.
  std::array<uint8_t, kKeyBufferSize> key_kind_{};
  int key_count_ = 0;
  int typed_keys_ = 0;  // the entries that are typed bytes
  bool silence_ = false;
  bool silence_fresh_ = false;  // pressed since the handler last heard of it
  uint8_t serving_ = 0;         // bits of the commands being carried out
  bool ctrl_c_copies_ = false;
  std::optional<std::chrono::steady_clock::time_point> last_ctrl_c_;
  bool finished_ = false;
  int pending_exit_ = 0;  // a quit that came while the ended program's window waited
  std::optional<plat::QuitSignalCatcher> quit_signals_;
  Mods last_read_mods_{};
  bool pumping_ = false;  // inside backend->pump: key events must not pump again
  BrailleState braille_;
  std::string tone_wave_;  // the tone playing; empty: none
  ToneHandler on_tone_;
  std::unique_ptr<ConsoleBackend> backend_;
  std::string profile_path_;
  std::string screen_file_;
  std::function<void(int)> on_quit_;
  std::function<void(ConsoleCommand)> on_command_;
  std::unique_ptr<BrailleLine> braille_line_;
  std::optional<std::pair<int, int>> review_point_;
  std::function<void()> on_wait_;
};

// Backends. in_fd/out_fd are the keys and the copy of the output (headless).
std::unique_ptr<ConsoleBackend> make_headless_backend(int in_fd, int out_fd);
// Null when standard input and output are not a terminal that can be drawn on.
std::unique_ptr<ConsoleBackend> make_terminal_backend();
// Null when no window can be opened (no display, the window system refuses, no font);
// `why` then says what failed.
std::unique_ptr<ConsoleBackend> make_window_backend(std::string& why);
// The kind chosen by ROTEIRAL_CONSOLE, or from the environment when it is unset.
BackendKind backend_kind_from_environment();
// The backend of that kind; a window that cannot open falls back to the terminal or
// headless backend (saying so on standard error), a terminal that cannot to headless.
std::unique_ptr<ConsoleBackend> make_backend(BackendKind kind);

}  // namespace zn
