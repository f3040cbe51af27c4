// The text edges of the platform: script files read as Windows-1252, the UTF-8 conversions,
// command lines with their redirections, and media control strings.
// Input: a first byte picks the parser, the rest is its text.
#include "fuzz/common.h"
#include "platform/cmdline.h"
#include "platform/mci.h"
#include "platform/text.h"

namespace {

// No file can be had: every open fails, which leaves the device table to the strings.
class NoFiles : public plat::MciSink {
 public:
  std::optional<std::string> host_path(std::string_view) override { return std::nullopt; }
  void start(const plat::DecodedSound&) override { __builtin_trap(); }
  bool playing() override { return false; }
  void stop() override {}
};

void script_text(std::string_view bytes) {
  const plat::ScriptText s = plat::script_text_to_cp1252(bytes);
  if (!s.converted && s.text != bytes) __builtin_trap();  // a Windows-1252 file is never altered
  if (s.converted && s.text.size() > bytes.size()) __builtin_trap();
  if (s.first_lost_line < 0) __builtin_trap();
}

void round_trip(std::string_view bytes) {
  if (plat::utf8_to_cp1252(plat::cp1252_to_utf8(bytes)) != bytes) __builtin_trap();
  if (plat::utf8_to_cp1252(bytes).size() > bytes.size()) __builtin_trap();
}

void command_line(std::string_view line) {
  const plat::Words w = plat::split_words(line);
  if (!w.unbalanced && plat::split_words(plat::join_words(w.words)).words != w.words) __builtin_trap();
  const plat::ParsedCommand c = plat::parse_command(line);
  if (c.error != plat::ParseError::none) return;
  for (const plat::Redirect& r : c.command.redirects) {
    if (r.fd < 0 || r.fd > 9) __builtin_trap();
    if (r.kind == plat::RedirectKind::duplicate ? (r.to_fd < 0 || r.to_fd > 9) : r.target.empty()) __builtin_trap();
  }
  plat::strip_line_quotes(line, [](const std::string& name) { return name.size() % 2 == 0; });
}

void media_strings(std::string_view text) {
  plat::parse_mci(text);
  plat::MciState st;
  NoFiles sink;
  // Each line is one command string to the same state.
  for (std::string_view rest = text; !rest.empty();) {
    const size_t end = rest.find('\n');
    if (plat::mci_send(st, sink, rest.substr(0, end)).size() > plat::kMciReplyMax) __builtin_trap();
    if (!st.devices.empty()) __builtin_trap();  // nothing opened without a file
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view text = fuzz::as_text(data + 1, size - 1);
  switch (data[0] % 4) {
    case 0: script_text(text); break;
    case 1: round_trip(text); break;
    case 2: command_line(text); break;
    case 3: media_strings(text); break;
  }
  return 0;
}
