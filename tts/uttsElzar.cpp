#include "tts/uttsElzar.h"

#include "tts/mbrola_lines.h"

#include <algorithm>
#include <cstring>

namespace elzar {
namespace {

constexpr const char* kRegistryDatabases = "SOFTWARE\\TCTS\\Mbrola\\databases\\";
constexpr const char* kDefaultDatabasePath = "c:\\palmir\\elzartts\\br4";
// A WAV file cannot say more than this many data bytes.
constexpr uint64_t kWavDataMax = 0xFFFFFFFFull - 36;

void put_le(uint8_t* p, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void set_error(Elzar& e, std::string_view text) { e.last_error.assign(text.substr(0, kErrorTextMax)); }

// A script-form name as the host sees it; unchanged without drives or when it names no drive.
std::string host_name(const Elzar& e, const std::string& name) {
  if (!e.registry.drives || name.empty()) return name;
  return plat::host_path(*e.registry.drives, name).value_or(name);
}

bool blank_text(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

void free_language(Elzar& e) {
  free_rules(e.language.rules);
  e.language.exceptions.entries.clear();
  free_diphones(e.prosody);
  e.language_ready = false;
}

// The header rewritten with the size the file has now.
void finish_output_file(Elzar& e) {
  if (!e.out) return;
  std::fclose(e.out);
  e.out = nullptr;
  e.file_mode = false;
  std::FILE* f = std::fopen(e.out_host.c_str(), "r+b");
  if (!f) return;
  if (std::fseek(f, 0, SEEK_END) == 0) {
    const long size = std::ftell(f);
    if (size >= static_cast<long>(kWavHeaderBytes)) {
      uint8_t header[kWavHeaderBytes];
      const uint64_t data = std::min<uint64_t>(static_cast<uint64_t>(size) - kWavHeaderBytes, kWavDataMax);
      build_elzar_header(header, static_cast<uint32_t>(data));
      if (std::fseek(f, 0, SEEK_SET) == 0) std::fwrite(header, 1, sizeof header, f);
    }
  }
  std::fclose(f);
}

bool open_output_file(Elzar& e) {
  finish_output_file(e);
  if (e.output_file.empty()) return true;
  e.out_host = host_name(e, e.output_file);
  e.out = std::fopen(e.out_host.c_str(), "wb");
  uint8_t header[kWavHeaderBytes];
  build_elzar_header(header, 0);
  if (!e.out || std::fwrite(header, 1, sizeof header, e.out) != sizeof header || std::fflush(e.out) != 0) {
    // A file that cannot be made says so, like one that cannot be written.
    set_error(e, "Arquivo de sa\xED" "da n\xE3o pode ser criado");
    if (e.out) std::fclose(e.out);
    e.out = nullptr;
    return false;
  }
  e.file_mode = true;
  return true;
}

void play_image(Elzar& e) {
  if (e.image_fill == 0) return;
  build_elzar_header(e.image.data(), static_cast<uint32_t>(e.image_fill));
  const size_t size = kWavHeaderBytes + e.image_fill;
  e.image_fill = 0;
  if (e.sink && !e.sink->play(e.image.data(), size)) e.stopped = true;
}

// One batch of samples: to the file, or into images of kImageBytes played as they fill.
bool take_batch(Elzar& e, const int16_t* samples, size_t count) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(samples);
  size_t n = count * 2;
  if (e.file_mode) {
    const long at = std::ftell(e.out);
    if (at < 0 || static_cast<uint64_t>(at) + n > kWavDataMax + kWavHeaderBytes) return false;
    return std::fwrite(bytes, 1, n, e.out) == n;
  }
  while (n > 0 && !e.stopped) {
    const size_t room = kImageBytes - std::min(kImageBytes, e.image_fill);
    const size_t piece = std::min(room, n);
    std::memcpy(e.image.data() + kWavHeaderBytes + e.image_fill, bytes, piece);
    e.image_fill += piece;
    bytes += piece;
    n -= piece;
    if (e.image_fill >= kImageBytes) play_image(e);
  }
  return true;
}

// Everything the synthesiser has ready; false when it raised an error or the file failed.
bool drain(Elzar& e) {
  bool ok = true;
  while (!e.stopped) {
    int n = e.synthesiser->read_MBR(e.read_buffer.data(), static_cast<int>(kReadSamples));
    if (e.synthesiser->lastError_MBR() != 0) {
      e.synthesiser->reset_MBR();
      ok = false;
    }
    if (n <= 0) break;
    n = std::min(n, static_cast<int>(kReadSamples));
    if (!take_batch(e, e.read_buffer.data(), static_cast<size_t>(n))) ok = false;
  }
  return ok;
}

// A pattern line of a sentence boundary: a value and "|" with no word.
bool sentence_boundary(const std::string& pattern_line) { return !pattern_line.empty() && pattern_line.back() == '|'; }
bool comma_line(const std::string& pattern_line) {
  return pattern_line.size() >= 2 && pattern_line.substr(pattern_line.size() - 2) == "|,";
}

bool blank_byte(char c) { return c == ' ' || c == '\t'; }
bool digit_byte(char c) { return c >= '0' && c <= '9'; }

// One past the last byte of the block that starts at `from`: the whole rest when it is
// short; else after the last line end, sentence end or blank (not one inside a number)
// that fits; else kBlockBytes on.
size_t block_end(std::string_view text, size_t from) {
  if (text.size() - from <= kBlockBytes) return text.size();
  const size_t limit = from + kBlockBytes;
  size_t sentence = 0, blank = 0;
  for (size_t i = limit; i > from + 1; --i) {
    const char c = text[i - 1];
    if (c == '\n' || c == '\r') return i;
    if (!sentence && blank_byte(c) && (text[i - 2] == '.' || text[i - 2] == '!' || text[i - 2] == '?')) sentence = i;
    if (!blank && blank_byte(c) && !(digit_byte(text[i - 2]) && digit_byte(text[i]))) blank = i;
  }
  if (sentence) return sentence;
  return blank ? blank : limit;
}

// One past the last pattern line of the phrase that starts at `from`: through the next
// sentence boundary, or kPhraseWords words on (after the last comma among them, if any).
size_t phrase_end(const std::vector<std::string>& patterned, size_t from) {
  size_t i = from;
  while (i < patterned.size() && sentence_boundary(patterned[i])) ++i;
  size_t words = 0, comma = 0;
  for (; i < patterned.size(); ++i) {
    if (sentence_boundary(patterned[i])) return i + 1;
    if (comma_line(patterned[i])) comma = i + 1;
    if (++words >= kPhraseWords) return comma ? comma : i + 1;
  }
  return patterned.size();
}

}  // namespace

void build_elzar_header(uint8_t* h, uint32_t data_size) {
  std::memcpy(h, "RIFF", 4);
  put_le(h + 4, data_size + 36, 4);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put_le(h + 16, 16, 4);
  put_le(h + 20, 1, 2);                          // PCM
  put_le(h + 22, 1, 2);                          // mono
  put_le(h + 24, static_cast<uint32_t>(kElzarRate), 4);
  put_le(h + 28, static_cast<uint32_t>(kElzarRate * 2), 4);
  put_le(h + 32, 2, 2);                          // block align
  put_le(h + 34, 16, 2);
  std::memcpy(h + 36, "data", 4);
  put_le(h + 40, data_size, 4);
}

Elzar::~Elzar() { elzar_close(*this); }

void elzar_set_output_file(Elzar& e, std::string_view name) { e.output_file.assign(name); }

void elzar_set_factors(Elzar& e, double duration_factor, double pitch_factor) {
  e.duration_factor = duration_factor;
  e.pitch_factor = pitch_factor;
}

bool elzar_load_language(Elzar& e, std::string rules, std::string exceptions, std::string diphones,
                         std::string prosody, std::string abbreviations) {
  if (rules.empty()) rules = "portug.nrl";
  if (exceptions.empty()) exceptions = "portug.exc";
  if (abbreviations.empty()) abbreviations = "portug.abr";
  if (prosody.empty()) prosody = "portug.pro";
  if (diphones.empty()) diphones = "portug.dfn";
  free_language(e);
  if (!load_language(e.language, host_name(e, rules), host_name(e, exceptions))) {
    set_error(e, "Erro na base de dados de portugu\xEAs");
    return false;
  }
  if (!load_abbreviations(e.abbreviations, host_name(e, abbreviations))) {
    set_error(e, "Erro no arquivo de abreviaturas");
    return false;
  }
  e.prosody = Prosody{};
  const MessageSink quiet = [](std::string_view) {};
  if (!load_prosody(e.prosody, host_name(e, prosody), e.message ? e.message : quiet) ||
      !load_diphones(e.prosody, host_name(e, diphones))) {
    set_error(e, "Erro no arquivo de pros\xF3" "dia");
    return false;
  }
  e.language_ready = true;
  return true;
}

bool elzar_initialise(Elzar& e, std::string database, std::string rules, std::string exceptions,
                      std::string diphones, std::string prosody, std::string abbreviations) {
  e.last_error.clear();
  finish_output_file(e);
  if (e.synthesiser) {
    e.synthesiser->close_MBR();
    e.synthesiser.reset();
  }
  e.synthesiser = e.open_synthesiser ? e.open_synthesiser() : open_mbrola();
  if (!e.synthesiser) return false;

  if (database.empty()) database = "br4";
  std::string registered;
  if (e.registry.drives &&
      read_registry_string(e.registry, RegistryRoot::local_machine,
                           std::string(kRegistryDatabases) + database + "\\", registered))
    database = registered;
  if (database.empty()) database = kDefaultDatabasePath;

  if (e.synthesiser->init_MBR(host_name(e, database)) < 0) {
    e.synthesiser.reset();
    return false;
  }
  e.synthesiser->setNoError_MBR(1);
  if (!elzar_load_language(e, std::move(rules), std::move(exceptions), std::move(diphones), std::move(prosody),
                           std::move(abbreviations)))
    return false;
  if (!open_output_file(e)) {
    // Half an engine would speak where it was told not to.
    e.synthesiser->close_MBR();
    e.synthesiser.reset();
    return false;
  }
  return true;
}

std::string elzar_normalise(const Elzar& e, std::string_view text) { return uttsPreproc(e.abbreviations, text); }

void elzar_begin_phrases(PhraseReader& r, std::string_view text) {
  r = PhraseReader{};
  r.text = text;
}

bool elzar_next_phrase(Elzar& e, PhraseReader& r, std::vector<std::string>& lines) {
  lines.clear();
  while (r.line_at >= r.patterned.size()) {
    if (r.text_at >= r.text.size()) return false;
    const bool first_block = r.text_at == 0;
    const bool after_sentence = !r.patterned.empty() && sentence_boundary(r.patterned.back());
    const size_t end = block_end(r.text, r.text_at);
    const std::string normalised = uttsPreproc(e.abbreviations, r.text.substr(r.text_at, end - r.text_at));
    r.text_at = end;
    r.patterned = assign_patterns(e.prosody, split_words(e.prosody, normalised));
    r.line_at = 0;
    // The boundary that opens a block was said where the block before it closed.
    if (!first_block && after_sentence && !r.patterned.empty() && sentence_boundary(r.patterned.front()))
      r.line_at = 1;
  }
  const size_t from = r.line_at;
  const size_t to = phrase_end(r.patterned, from);
  r.line_at = to;
  const std::vector<std::string> phrase(r.patterned.begin() + static_cast<std::ptrdiff_t>(from),
                                        r.patterned.begin() + static_cast<std::ptrdiff_t>(to));
  std::vector<std::string> phonemes = uttsPortug(e.language, phrase);
  // The closing pause of a list belongs to the end of the text only.
  const bool text_ends = to >= r.patterned.size() && r.text_at >= r.text.size();
  if (!text_ends && !phonemes.empty() && phonemes.back() == "__") phonemes.pop_back();
  lines = timing(e.prosody, phonemes, e.duration_factor, e.pitch_factor);
  return true;
}

std::vector<std::string> elzar_mbrola_lines(Elzar& e, std::string_view text) {
  const std::string normalised = uttsPreproc(e.abbreviations, text);
  const std::vector<std::string> words = split_words(e.prosody, normalised);
  const std::vector<std::string> patterned = assign_patterns(e.prosody, words);
  const std::vector<std::string> phonemes = uttsPortug(e.language, patterned);
  return timing(e.prosody, phonemes, e.duration_factor, e.pitch_factor);
}

bool elzar_speak(Elzar& e, std::string_view text) {
  if (blank_text(text)) return true;
  if (!e.synthesiser || !e.language_ready) return false;
  const bool playing = !e.file_mode;
  if (playing && e.sink) e.sink->plain_playback(true);
  e.stopped = false;
  e.image_fill = 0;
  bool ok = true;
  Mbrola& m = *e.synthesiser;
  m.reset_MBR();
  bool sounding = false;
  PhraseReader reader;
  elzar_begin_phrases(reader, text);
  std::vector<std::string> lines;
  while (!e.stopped && elzar_next_phrase(e, reader, lines)) {
    for (const std::string& line : lines) {
      if (e.stopped) break;
      if (line.empty()) continue;
      if (!sounding) {
        const ParsedLine p = parse_phoneme_line(line);
        if (p.kind == LineKind::phoneme && p.phoneme.name == "_") continue;
        sounding = p.kind == LineKind::phoneme;
      }
      m.write_MBR(line + "\r\n");
      if (m.lastError_MBR() != 0) {
        m.reset_MBR();
        ok = false;
      }
      if (!drain(e)) ok = false;
    }
  }
  if (!e.stopped) {
    m.flush_MBR();
    if (!drain(e)) ok = false;
  }
  if (e.stopped) {
    // The listener silenced us: what is still queued inside is dropped.
    m.reset_MBR();
    e.image_fill = 0;
  }
  if (playing && e.image_fill > 0) {
    if (e.image_fill < kImageMinimum) {
      std::memset(e.image.data() + kWavHeaderBytes + e.image_fill, 0, kImageMinimum - e.image_fill);
      e.image_fill = kImageMinimum;
    }
    play_image(e);
  }
  if (e.file_mode && std::fflush(e.out) != 0) ok = false;
  if (playing && e.sink) e.sink->plain_playback(false);
  return ok;
}

bool elzar_busy(Elzar& e) { return !e.file_mode && e.sink && e.sink->busy(); }

void elzar_stop(Elzar& e) {
  if (!e.file_mode && e.sink) e.sink->stop();
}

void elzar_close(Elzar& e) {
  finish_output_file(e);
  free_language(e);
  if (e.synthesiser) {
    e.synthesiser->close_MBR();
    e.synthesiser.reset();
  }
}

}  // namespace elzar
