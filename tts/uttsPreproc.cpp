// Text normalisation: numbers, signs, spelled words and abbreviations to plain words.
#include "tts/uttsPreproc.h"

#include <algorithm>
#include <fstream>
#include <iterator>

// Texts are Windows-1252 bytes, so accented letters appear as octal escapes (\352 is e
// circumflex).

namespace elzar {
namespace {

constexpr const char* kUnitWords[10] = {"zero",   "um",    "dois", "tr\352s", "quatro",
                                        "cinco",  "seis",  "sete", "oito", "nove"};
constexpr const char* kTeenWords[10] = {"dez",      "onze",      "doze",      "treze",
                                        "quatorze", "quinze",    "dezesseis", "dezessete",
                                        "dezoito",  "dezenove"};
constexpr const char* kTenWords[10] = {"",         "",         "vinte",   "trinta",  "quarenta",
                                       "cinq\374enta", "sessenta", "setenta", "oitenta", "noventa"};
constexpr const char* kHundredWords[10] = {"",           "cento",      "duzentos",   "trezentos",
                                           "quatrocentos", "quinhentos", "seiscentos", "setecentos",
                                           "oitocentos", "novecentos"};
constexpr const char* kScaleSingular[5] = {"trilh\343o ", "bilh\343o ", "milh\343o ", "mil ", ""};
constexpr const char* kScalePlural[5] = {"trilh\365es ", "bilh\365es ", "milh\365es ", "mil ", ""};

constexpr const char* kOrdinalUnits[10] = {"",      "primeiro", "segundo", "terceiro", "quarto",
                                           "quinto", "sexto",    "s\351timo",  "oitavo",   "nono"};
constexpr const char* kOrdinalTens[10] = {"",           "d\351cimo",        "vig\351simo",
                                          "trig\351simo",  "quadrag\351simo",  "quinquag\351simo",
                                          "sexag\351simo", "septuag\351simo",  "octag\351simo",
                                          "nonag\351simo"};
constexpr const char* kOrdinalHundreds[10] = {"",              "cent\351simo",       "ducent\351simo",
                                              "tricent\351simo",  "quadrigent\351simo", "quingent\351simo",
                                              "seiscent\351simo", "septigent\351simo",  "octigent\351simo",
                                              "nongent\351simo"};

// Codes 32-126.
constexpr const char* kNamesAscii[95] = {
    "espa\347o", "exclama\347\343o", "aspas", "sustenido", "cifr\343o", "porcento", "\351 comercial",
    "ap\363strofo", "abre par\352nteses", "fecha par\352nteses", "asterisco", "mais", "v\355rgula", "tra\347o",
    "ponto", "barra",
    "z\351ro", "um", "dois", "tr\352s", "quatro", "cinco", "seis", "s\351te", "oito", "n\363ve",
    "dois pontos", "ponto e v\355rgula", "menor que", "igual", "maior que", "interroga\347\343o", "arr\364ba",
    "a", "b\352", " s\352", " d\352", "\351", "\351fe", "j\352", "ag\341", "i", "j\363ta", "c\341", "\351le", "\352me", "\352ne", "\363",
    "p\352", "qu\352", "\351rre", "\351sse", "t\352", "u", "v\352", "d\341bliu", "xis", "\355psilon", "z\352",
    "abre colchete", "barra invertida", "fecha colchete", "circunflexo", "sublinhado", "crase",
    "a", "b\352", " s\352", " d\352", "\351", "\351fe", "j\352", "ag\341", "i", "jota", "c\341", "\351le", "\352me", "ene", "\363",
    "p\352", "qu\352", "\351rre", "\351sse", "t\352", "u", "v\352", "d\341bliu", "xis", "\355psilon", "z\352",
    "abre chave", "barra vertical", "fecha chave", "til"};
// Codes 161-191.
constexpr const char* kNamesSigns[31] = {
    "exclama\347\343o reversa", "centavos de d\363lar", "libras", "s\355mbolo de moeda", "iene",
    "barra interrompida", "par\341grafo", "trema", "copyright", "ordinal feminino",
    "Aspas esquerdas", "nega\347\343o", "h\355fen", "Marca registrada", "m\341cron", "grau",
    "mais ou menos", "elevado ao quadrado", "elevado ao cubo", "acento agudo", "mi",
    "marca de par\341grafo",  // the pilcrow, not pi
    "ponto no meio", "cedilha", "expoente um", "ordinal masculino", "aspas direitas",
    "um quarto", "um meio", "tr\352s quartos", "interroga\347\343o reversa"};
// Codes 192-220.
constexpr const char* kNamesCapitals[29] = {
    "A grave", "A agudo", "A circunflexo", "A com til", "A com trema", "A bola", "A \311",
    "C\352 cedilha", "\311 grave", "\311 agudo", "\311 circunflexo", "\311 com trema", "I grave", "I agudo",
    "I circunflexo", "I com trema", "D\352 cortado", "N com til", "\323 grave", "\323 agudo",
    "\323 circunflexo", "\323 com til", "\323 tremado", "vezes", "\323 cortado", "U grave", "U agudo",
    "U circunflexo", "U com trema"};

constexpr const char* kMonthNames[13] = {"",       "janeiro",  "fevereiro", "mar\347o",
                                         "abril",  "maio",     "junho",     "julho",
                                         "agosto", "setembro", "outubro",   "novembro",
                                         "dezembro"};

constexpr unsigned char kOrdMasc = 0xBA;  // \272
constexpr unsigned char kOrdFem = 0xAA;   // \252
constexpr unsigned char kDegree = 0xB0;   // \260
constexpr unsigned char kSquared = 0xB2;  // \262
constexpr unsigned char kCubed = 0xB3;    // \263
constexpr unsigned char kNoBreakSpace = 0xA0;
constexpr unsigned char kSoftHyphen = 0xAD;
constexpr uint64_t kNumberLimit = 1000000000000000ULL;  // 15 digits

unsigned char byte_at(std::string_view t, size_t i) {
  return i < t.size() ? static_cast<unsigned char>(t[i]) : 0;
}
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool digit_at(std::string_view t, size_t i) { return i < t.size() && is_digit(byte_at(t, i)); }

bool is_accented_letter(unsigned char c) {
  // Capital and small: A grave, acute, circumflex, tilde; C cedilla; E acute, circumflex;
  // I grave, acute; N tilde; O acute, circumflex, tilde; U grave, acute, diaeresis.
  static constexpr std::string_view kAccented =
      "\300\301\302\303\307\311\312\314\315\321\323\324\325\331\332\334"
      "\340\341\342\343\347\351\352\354\355\361\363\364\365\371\372\374";
  return kAccented.find(static_cast<char>(c)) != std::string_view::npos;
}
bool is_letter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || is_accented_letter(c);
}
bool is_consonant(unsigned char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
  if (c >= 'A' && c <= 'Z') return c != 'A' && c != 'E' && c != 'I' && c != 'O' && c != 'U';
  static constexpr std::string_view kOther = "\307\321\347\361";
  return kOther.find(static_cast<char>(c)) != std::string_view::npos;
}
bool is_kept_punctuation(unsigned char c) {
  static constexpr std::string_view kKept = " !(),.:;?";
  return c != 0 && kKept.find(static_cast<char>(c)) != std::string_view::npos;
}

unsigned char fold(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || c >= 224) return static_cast<unsigned char>(c - 32);
  return c;
}
std::string fold_text(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(fold(static_cast<unsigned char>(c)));
  return r;
}
std::string_view trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n'))
    --e;
  return s.substr(b, e - b);
}
void trim_trailing_blanks(std::string& s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
}

// A letter of the reader, or a character the data write as letters inside a word (the
// o with diaeresis of G\366del).
bool letter_like(const Abbreviations& a, unsigned char c) { return is_letter(c) || a.characters[c].letter; }
bool word_character(const Abbreviations& a, unsigned char c) { return letter_like(a, c) || is_digit(c); }

// The name a character is read by: the data's, else the reader's own.
std::string name_of(const Abbreviations& a, unsigned char c) {
  const std::string& name = a.characters[c].name;
  return name.empty() ? character_name(c) : name;
}

// A run of more than four of one separator at i (-----, =====): its length, else 0.
size_t separator_run(const Abbreviations& a, std::string_view t, size_t i) {
  if (i >= t.size() || a.characters[byte_at(t, i)].repeated.empty()) return 0;
  size_t end = i + 1;
  while (end < t.size() && t[end] == t[i]) ++end;
  return end - i >= kSeparatorRunMin ? end - i : 0;
}

// The data's reading of the sign at i right after a number, the letters after it included
// (the degree sign and C); `length` gets the bytes it covers. Null when none fits.
const CharacterReading::AfterNumber* after_number_reading(const Abbreviations& a, std::string_view t,
                                                          size_t i, size_t& length) {
  const auto& readings = a.characters[byte_at(t, i)].after_number;
  if (readings.empty()) return nullptr;
  size_t k = i + 1;
  while (k < t.size() && is_letter(byte_at(t, k)) && k - i <= kCharacterReadingMax) ++k;
  const std::string letters = fold_text(t.substr(i + 1, k - i - 1));
  for (const auto& r : readings) {
    if (!r.letters.empty() && r.letters != letters) continue;
    length = 1 + r.letters.size();
    return &r;
  }
  return nullptr;
}

// One three-digit group; `inner_e` tells whether " e " was written inside it. Feminine
// groups say uma, duas and duzentas ... novecentas.
std::string spell_group(int group, bool& inner_e, bool feminine = false) {
  inner_e = false;
  if (group == 0) return "";
  if (group == 100) return "cem";
  const int hundreds = group / 100, tens = (group / 10) % 10, units = group % 10;
  std::string s;
  if (hundreds != 0) {
    s += kHundredWords[hundreds];
    if (feminine && hundreds >= 2) s.replace(s.size() - 2, 2, "as");  // duzentas
    if (group % 100 == 0) return s;
    s += " e ";
    inner_e = true;
  }
  if (tens == 1) return s + kTeenWords[units];
  if (tens >= 2) {
    s += kTenWords[tens];
    if (units == 0) return s;
    s += " e ";
    inner_e = true;
  }
  if (units != 0) {
    if (feminine && units == 1) s += "uma";
    else if (feminine && units == 2) s += "duas";
    else s += kUnitWords[units];
  }
  return s;
}

// The thousands and the units groups agree with a feminine noun (duas mil e quinhentas
// pessoas); millions and above are masculine nouns themselves (dois milh\365es de pessoas).
std::string spell_cardinal(uint64_t value, bool feminine = false) {
  if (value == 0) return "zero";
  value %= kNumberLimit;
  int groups[5];
  for (int g = 4; g >= 0; --g) {
    groups[g] = static_cast<int>(value % 1000);
    value /= 1000;
  }
  std::string words[5];
  bool inner[5];
  int last = -1;
  for (int g = 0; g < 5; ++g) {
    words[g] = spell_group(groups[g], inner[g], feminine && g >= 3);
    if (groups[g] != 0) last = g;
  }
  std::string result;
  bool earlier = false;
  for (int g = 0; g < 5; ++g) {
    if (groups[g] == 0) continue;
    // "e" before a last group below one hundred or of whole hundreds: mil e duzentos,
    // dois mil e vinte e seis, but mil duzentos e trinta.
    if (g == last && earlier && (!inner[g] || groups[g] < 100)) result += "e ";
    result += words[g];
    if (g < 4) {
      result += ' ';
      result += groups[g] == 1 ? kScaleSingular[g] : kScalePlural[g];
    }
    earlier = true;
  }
  if (result.compare(0, 6, "um mil") == 0 && result.compare(0, 7, "um milh") != 0)
    result.erase(0, 3);
  else if (result.compare(0, 7, "uma mil") == 0)
    result.erase(0, 4);
  trim_trailing_blanks(result);
  return result;
}

std::string feminine_cardinal(uint64_t value) { return spell_cardinal(value, true); }

// Reads a run of digits with `.` thousands separators, at most 15 digits; false when the
// run is longer, so the caller can leave it to the number reader.
bool scan_grouped_integer(std::string_view t, size_t& i, uint64_t& value) {
  size_t j = i;
  uint64_t v = 0;
  if (!digit_at(t, j)) return false;
  while (j < t.size()) {
    if (digit_at(t, j)) {
      if (v >= kNumberLimit / 10) return false;
      v = v * 10 + (byte_at(t, j) - '0');
      ++j;
    } else if (t[j] == '.' && digit_at(t, j + 1) && digit_at(t, j + 2) && digit_at(t, j + 3) &&
               !digit_at(t, j + 4)) {
      ++j;
    } else {
      break;
    }
  }
  i = j;
  value = v;
  return true;
}

struct NumberRead {
  std::string words;
  uint64_t value = 0;
  bool plain_cardinal = false;  // neither spelled digit by digit nor an ordinal
};

// An ordinal written with plain letters after the digits (1o, 2a, 3os): the letters and
// then the end, a blank or a mark that ends a phrase; 1a) and 2a-b stay labels.
size_t plain_letter_ordinal(std::string_view rest) {
  size_t n = 0;
  if (rest.substr(0, 2) == "os" || rest.substr(0, 2) == "as") n = 2;
  else if (!rest.empty() && (rest[0] == 'o' || rest[0] == 'a')) n = 1;
  if (n == 0) return 0;
  const unsigned char after = byte_at(rest, n);
  const bool ends =
      n == rest.size() || std::string_view(" ,;:!?").find(static_cast<char>(after)) != std::string_view::npos;
  return ends ? n : 0;
}

// `dashless_until`: where a run already scanned without a dash ends, so a long digit run
// read 15 digits at a time is scanned once, not once per piece. `a`, when given, lets the
// data's separator runs end a dashed digit run and keeps the ordinal signs of a reading
// after numbers (30\272C is degrees). `letter_ordinal` reads 1o and 2a as ordinals; the
// caller knows no letter comes before the digits.
NumberRead read_number(std::string_view t, size_t& i, size_t* dashless_until = nullptr,
                       const Abbreviations* a = nullptr, bool letter_ordinal = false) {
  NumberRead r;
  size_t end = i;
  bool has_dash = false;
  if (!(dashless_until && i < *dashless_until)) {
    while (end < t.size() && (digit_at(t, end) || t[end] == '-')) {
      if (t[end] == '-' && a && separator_run(*a, t, end)) break;
      if (t[end] == '-') has_dash = true;
      ++end;
    }
    if (!has_dash && dashless_until) *dashless_until = end;
  }
  if (has_dash) {
    for (size_t k = i; k < end; ++k) {
      r.words += ' ';
      r.words += t[k] == '-' ? "tra\347o" : kUnitWords[t[k] - '0'];
    }
    i = end;
    return r;
  }
  std::string zeros;
  while (byte_at(t, i) == '0' && digit_at(t, i + 1)) {
    zeros += "zero ";
    ++i;
  }
  uint64_t v = 0;
  while (i < t.size()) {
    if (digit_at(t, i)) {
      if (v >= kNumberLimit / 10) break;
      v = v * 10 + (byte_at(t, i) - '0');
      ++i;
    } else if (t[i] == '.' && digit_at(t, i + 1) && digit_at(t, i + 2) && digit_at(t, i + 3) &&
               !digit_at(t, i + 4) && v < kNumberLimit / 1000) {
      ++i;
    } else {
      break;
    }
  }
  r.value = v;
  char gender = 0;
  std::string plural;
  const unsigned char c = byte_at(t, i);
  const std::string_view rest = t.substr(i);
  size_t sign_length = 0;
  const auto* sign = a ? after_number_reading(*a, t, i, sign_length) : nullptr;
  size_t letters = 0;
  if ((c == kOrdMasc || c == kOrdFem) && !(sign && !sign->letters.empty())) {
    gender = c == kOrdMasc ? 'm' : 'f';
    i += 1;
  } else if (rest.substr(0, 2) == "o." || rest.substr(0, 2) == "a.") {
    gender = rest[0] == 'o' ? 'm' : 'f';
    i += 2;
  } else if (rest.substr(0, 3) == "os." || rest.substr(0, 3) == "as.") {
    gender = rest[0] == 'o' ? 'm' : 'f';
    plural = "s";
    i += 3;
  } else if (letter_ordinal && v >= 1 && v < 2000 && (letters = plain_letter_ordinal(rest)) != 0) {
    gender = rest[0] == 'o' ? 'm' : 'f';
    if (letters == 2) plural = "s";
    i += letters;
  }
  if (gender != 0) {
    r.words = ordinal_words(static_cast<int64_t>(v), gender) + plural;
  } else {
    r.words = zeros + spell_cardinal(v);
    r.plain_cardinal = true;
  }
  return r;
}

bool digits_at(std::string_view t, size_t i, size_t count) {
  for (size_t k = 0; k < count; ++k)
    if (!digit_at(t, i + k)) return false;
  return true;
}

// Identity numbers (CPF 123.456.789-09, RG 12.345.678-9 or -X, CNPJ 12.345.678/0001-90):
// digits with dots and a dash or a slash, read as dictated, one by one, never as an
// amount with a minus.
bool read_identity_number(std::string_view t, size_t& i, std::string& out) {
  size_t j = i;
  int dots = 0, dashes = 0;
  while (digit_at(t, j)) {
    while (digit_at(t, j) && j - i <= 40) ++j;
    if (j - i > 40) return false;  // a digit run, not a document number
    const unsigned char c = byte_at(t, j);
    if ((c == '.' || c == '-' || c == '/') && digit_at(t, j + 1)) {
      (c == '.' ? dots : dashes) += 1;
      ++j;
    } else if (c == '-' && (byte_at(t, j + 1) == 'X' || byte_at(t, j + 1) == 'x') &&
               !is_letter(byte_at(t, j + 2)) && !digit_at(t, j + 2)) {
      ++dashes;
      j += 2;
      break;
    }
  }
  if (dots == 0 || dashes == 0 || j - i > 40) return false;
  std::string s;
  for (size_t k = i; k < j; ++k) {
    const unsigned char c = byte_at(t, k);
    if (!s.empty()) s += ' ';
    s += is_digit(c) ? kUnitWords[c - '0'] : c == '.' ? "ponto" : c == '-' ? "tra\347o"
         : c == '/' ? "barra" : "xis";
  }
  out += s + ' ';
  i = j;
  return true;
}

// Reads 1 to `max` digits as a number; false when there are none or more than `max`.
bool small_number(std::string_view t, size_t& i, size_t max, int& value) {
  size_t j = i;
  int v = 0;
  while (digit_at(t, j) && j - i < max) v = v * 10 + (byte_at(t, j++) - '0');
  if (j == i || digit_at(t, j)) return false;
  i = j;
  value = v;
  return true;
}

std::string day_words(int day) { return day == 1 ? std::string("primeiro") : spell_cardinal(day); }

// 15/03: day and month, when one of them has two digits (1/2 stays a fraction).
bool read_day_and_month(std::string_view t, size_t& i, std::string& out) {
  size_t j = i;
  int day = 0, month = 0;
  if (!small_number(t, j, 2, day) || byte_at(t, j) != '/') return false;
  const size_t day_digits = j - i;
  ++j;
  const size_t month_start = j;
  if (!small_number(t, j, 2, month) || (day_digits != 2 && j - month_start != 2)) return false;
  const unsigned char after = byte_at(t, j);
  if (after == '/' || is_letter(after) || (after == '.' && digit_at(t, j + 1)) ||
      (after == ',' && digit_at(t, j + 1)))
    return false;
  if (day < 1 || day > 31 || month < 1 || month > 12) return false;
  out += day_words(day) + " de " + kMonthNames[month] + ' ';
  i = j;
  return true;
}

// 25/12/2026 and 1/5/24: day, month name and year.
bool read_date(std::string_view t, size_t& i, std::string& out) {
  size_t j = i;
  int day = 0, month = 0, year = 0;
  if (!small_number(t, j, 2, day) || byte_at(t, j) != '/') return false;
  ++j;
  if (!small_number(t, j, 2, month) || byte_at(t, j) != '/') return read_day_and_month(t, i, out);
  ++j;
  const size_t year_start = j;
  if (!small_number(t, j, 4, year) || (j - year_start != 2 && j - year_start != 4)) return false;
  if (byte_at(t, j) == '/' || day < 1 || day > 31 || month < 1 || month > 12) return false;
  size_t y = year_start;
  const std::string year_words = read_number(t.substr(0, j), y).words;
  out += day_words(day) + " de " + kMonthNames[month] + " de " + year_words + ' ';
  i = j;
  return true;
}

// 14h30, 9h, 14h30min and 14:30: hours and minutes.
bool read_time(std::string_view t, size_t& i, std::string& out) {
  size_t j = i;
  int hours = 0, minutes = -1;
  if (!small_number(t, j, 2, hours) || hours > 24) return false;
  const unsigned char sep = byte_at(t, j);
  if (sep == 'h' || sep == 'H') {
    ++j;
    if (digit_at(t, j)) {
      if (!digits_at(t, j, 2) || digit_at(t, j + 2)) return false;
      minutes = (byte_at(t, j) - '0') * 10 + (byte_at(t, j + 1) - '0');
      j += 2;
      if (t.substr(j, 3) == "min") j += 3;
    }
    if (is_letter(byte_at(t, j))) return false;
  } else if (sep == ':') {
    // Two-digit hours only, so 3:16 (a verse, a ratio) stays a plain reading.
    if (j - i != 2 || !digits_at(t, j + 1, 2) || digit_at(t, j + 3)) return false;
    minutes = (byte_at(t, j + 1) - '0') * 10 + (byte_at(t, j + 2) - '0');
    j += 3;
  } else {
    return false;
  }
  if (minutes > 59) return false;
  out += feminine_cardinal(static_cast<uint64_t>(hours)) + (hours == 1 ? " hora" : " horas");
  if (minutes > 0)
    out += " e " + spell_cardinal(static_cast<uint64_t>(minutes)) +
           (minutes == 1 ? " minuto" : " minutos");
  out += ' ';
  i = j;
  return true;
}

bool ends_with_scale_word(const std::string& s) {
  for (std::string_view w : {"milh\343o", "milh\365es", "bilh\343o", "bilh\365es", "trilh\343o", "trilh\365es"})
    if (s.size() >= w.size() && s.compare(s.size() - w.size(), w.size(), w) == 0) return true;
  return false;
}

// The scale word (mil, milhões ...) after a blank at j: its length, 0 when there is none.
size_t scale_word_at(std::string_view t, size_t j, std::string& word) {
  if (byte_at(t, j) != ' ') return 0;
  size_t k = j + 1;
  while (is_letter(byte_at(t, k))) ++k;
  const std::string w = fold_text(t.substr(j + 1, k - j - 1));
  for (std::string_view scale : {"MIL", "MILH\303O", "MILH\325ES", "BILH\303O", "BILH\325ES",
                                 "TRILH\303O", "TRILH\325ES"})
    if (w == scale) {
      word = std::string(t.substr(j + 1, k - j - 1));
      for (char& c : word) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 192 && u <= 222)) c = static_cast<char>(u + 32);
      }
      return k - j;
    }
  return 0;
}

// An amount of money from j: 1.250,50 (units and cents), 2 milhões or 2,5 milhões (a scale
// word after it: dois milhões de reais). `out` gets the words; j moves past the amount.
bool read_amount(std::string_view t, size_t& j, const Currency& cur, std::string& out) {
  size_t k = j;
  uint64_t whole = 0;
  if (!scan_grouped_integer(t, k, whole)) return false;
  std::string fraction;
  size_t after_fraction = k;
  if (byte_at(t, k) == ',' && digit_at(t, k + 1)) {
    after_fraction = k + 1;
    while (digit_at(t, after_fraction) && after_fraction - k <= 15) ++after_fraction;
    fraction = std::string(t.substr(k + 1, after_fraction - k - 1));
  }
  std::string scale;
  const size_t scale_len = scale_word_at(t, after_fraction, scale);
  std::string s;
  if (scale_len) {
    s = spell_cardinal(whole);
    if (!fraction.empty()) {
      size_t f = 0;
      s += " v\355rgula " + read_number(fraction, f).words;
    }
    s += ' ' + scale;
    if (s.compare(0, 6, "um mil") == 0 && scale == "mil") s.erase(0, 3);
    s += scale == "mil" ? " " : " de ";
    s += cur.many;
    j = after_fraction + scale_len;
    out += s + ' ';
    return true;
  }
  int cents = 0;
  if (!fraction.empty()) {
    if (fraction.size() > 2) return false;
    cents = (fraction[0] - '0') * 10 + (fraction.size() == 2 ? fraction[1] - '0' : 0);
    k = after_fraction;
  }
  if (whole != 0 || cents == 0) {
    s = spell_cardinal(whole);
    if (ends_with_scale_word(s)) s += " de";
    s += ' ' + (whole == 1 ? cur.one : cur.many);
  }
  if (cents != 0) {
    if (!s.empty()) s += " e ";
    s += spell_cardinal(static_cast<uint64_t>(cents)) + (cents == 1 ? " centavo" : " centavos");
  }
  out += s + ' ';
  j = k;
  return true;
}

const Currency kReal{"R$", "real", "reais"};

// The currency whose symbol is written at i, longest symbol first; R$ when the data name none.
const Currency* currency_at(const Abbreviations& a, std::string_view t, size_t i) {
  if (a.currencies.empty()) return t.substr(i, 2) == "R$" ? &kReal : nullptr;
  for (const Currency& c : a.currencies)
    if (!c.symbol.empty() && t.substr(i, c.symbol.size()) == c.symbol) return &c;
  return nullptr;
}

// R$ 1.250,50, US$ 10, € 20: the symbol, an optional blank and the amount.
bool read_money(const Abbreviations& a, std::string_view t, size_t& i, std::string& out) {
  const Currency* cur = currency_at(a, t, i);
  if (!cur) return false;
  // A symbol that ends a word (US$) must not be the tail of a longer word.
  if (i > 0 && is_letter(byte_at(t, i - 1)) && is_letter(byte_at(t, i))) return false;
  size_t j = i + cur->symbol.size();
  if (byte_at(t, j) == ' ') ++j;
  if (!digit_at(t, j) || !read_amount(t, j, *cur, out)) return false;
  i = j;
  return true;
}

// 20 € and 20€: the amount, then the symbol.
bool read_money_before_symbol(const Abbreviations& a, std::string_view t, size_t& i,
                              std::string& out) {
  if (a.currencies.empty()) return false;
  size_t k = i;
  uint64_t whole = 0;
  if (!scan_grouped_integer(t, k, whole)) return false;
  if (byte_at(t, k) == ',' && digits_at(t, k + 1, 1)) {
    ++k;
    while (digit_at(t, k)) ++k;
  }
  const size_t sign = byte_at(t, k) == ' ' ? k + 1 : k;
  const Currency* cur = currency_at(a, t, sign);
  if (!cur || is_letter(byte_at(t, sign))) return false;
  size_t j = i;
  std::string words;
  if (!read_amount(t.substr(0, sign), j, *cur, words)) return false;
  out += words;
  i = sign + cur->symbol.size();
  return true;
}

// The characters rewritten into what the scan reads, in one pass over the text: the
// no-break space is a blank; a soft hyphen joins the word it stands in, elsewhere it is a
// blank; then the data's readings: a long separator run is kept whole for its count, the
// ellipsis sign becomes three dots, dashes with no word beside them a pause, a letter of
// another language inside a word its nearest letters, an apostrophe inside a word nothing,
// and a dash before a number its sign.
std::string prepare_characters(const Abbreviations& a, std::string_view t) {
  std::string out;
  out.reserve(t.size() + t.size() / 8);
  size_t run_end = 0;  // a run of one character already decided
  for (size_t i = 0; i < t.size();) {
    const unsigned char c = byte_at(t, i);
    const unsigned char before = i > 0 ? byte_at(t, i - 1) : 0;
    const unsigned char after = byte_at(t, i + 1);
    const CharacterReading& r = a.characters[c];
    if (c == kNoBreakSpace) {
      out += ' ';
      ++i;
      continue;
    }
    if (c == kSoftHyphen) {
      if (!(letter_like(a, before) && letter_like(a, after))) out += ' ';
      ++i;
      continue;
    }
    if (i >= run_end && (!r.repeated.empty() || !r.always.empty() || !r.pause.empty())) {
      size_t run = 1;
      while (i + run < t.size() && byte_at(t, i + run) == c) ++run;
      run_end = i + run;
      if (!r.repeated.empty() && run >= kSeparatorRunMin) {
        out.append(t.substr(i, run));
        i += run;
        continue;
      }
      // A short run is one mark: two ellipsis signs are one pause.
      if (!r.always.empty() ||
          (!r.pause.empty() && !word_character(a, before) && !word_character(a, byte_at(t, i + run)))) {
        out += r.always.empty() ? r.pause : r.always;
        i += run;
        continue;
      }
    }
    if (r.has_in_word && (r.letter ? letter_like(a, before) || letter_like(a, after)
                                   : letter_like(a, before) && letter_like(a, after))) {
      out += r.in_word;
    } else if (!r.sign.empty() && is_digit(after) && !word_character(a, before)) {
      out += r.sign;
      out += ' ';
    } else {
      out += static_cast<char>(c);
    }
    ++i;
  }
  return out;
}

struct Scanner {
  const Abbreviations& abbreviations;
  std::string_view text;
  size_t pos = 0;
  std::string out;
  // Where the last plainly read number ended, so a unit after it can be expanded.
  size_t number_end = std::string_view::npos;
  uint64_t number_value = 0;
  // The word read last (upper-cased; the last word of an expansion) and whether it was
  // written with a capital and small letters, as a name is: the context of roman numerals.
  std::string previous_word;
  bool previous_is_name = false;
  size_t dashless_until = 0;
};

std::string spell_word(const Abbreviations& a, std::string_view word) {
  std::string s;
  for (char c : word) s += name_of(a, static_cast<unsigned char>(c));
  return s;
}

bool only_consonants(std::string_view word) {
  for (char c : word) {
    const auto u = static_cast<unsigned char>(c);
    if (is_letter(u) && !is_consonant(u)) return false;
  }
  return true;
}

// "km" after "1" is "quil\364metro", after any other number "quil\364metros".
std::string unit_expansion(std::string expansion, uint64_t value) {
  if (value == 1 && expansion.size() > 1 && expansion.back() == 's') expansion.pop_back();
  return expansion;
}

bool directly_after_number(const Scanner& s, size_t word_start) {
  if (s.number_end == std::string_view::npos || word_start < s.number_end ||
      word_start - s.number_end > 1)
    return false;
  return word_start == s.number_end || s.text[s.number_end] == ' ';
}

void note_word(Scanner& s, std::string_view source, std::string_view said);

bool is_sign_after_word(unsigned char c) {
  return c == kOrdMasc || c == kOrdFem || c == kDegree || c == kSquared || c == kCubed;
}

// A word with a sign after it, listed so in the data: n\272, km\262; also written with a
// period before the sign (n.\272) and with letters after it (n\272s).
bool read_word_with_sign(Scanner& s, std::string_view word, size_t j) {
  const std::string_view t = s.text;
  const size_t sign = byte_at(t, j) == '.' && is_sign_after_word(byte_at(t, j + 1)) ? j + 1 : j;
  if (!is_sign_after_word(byte_at(t, sign))) return false;
  size_t k = sign + 1;
  while (k < t.size() && is_letter(byte_at(t, k)) && k - sign <= 4) ++k;
  const std::string key = std::string(word) + static_cast<char>(t[sign]);
  std::string e;
  size_t end = k;
  if (k > sign + 1 && !is_letter(byte_at(t, k)))
    e = abbreviation_lookup(s.abbreviations, key + std::string(t.substr(sign + 1, k - sign - 1)));
  if (e.empty()) {
    e = abbreviation_lookup(s.abbreviations, key);
    end = sign + 1;
  }
  if (e.empty()) return false;
  s.out += e;
  // N�5: the number is a word of its own.
  if (digit_at(t, end) || is_letter(byte_at(t, end))) s.out += ' ';
  s.pos = end;
  note_word(s, "", e);
  return true;
}

void scan_plain_word(Scanner& s) {
  const std::string_view t = s.text;
  const size_t start = s.pos;
  size_t j = start;
  while (j < t.size() && is_letter(byte_at(t, j))) {
    ++j;
    // Not the hyphen of COVID-19, nor the first of a row of dashes.
    if (byte_at(t, j) == '-' && !digit_at(t, j + 1) && byte_at(t, j + 1) != '-') ++j;
  }
  s.pos = j;
  const std::string_view word = t.substr(start, j - start);
  const unsigned char next = byte_at(t, j);
  const bool period = next == '.';
  const bool no_vowel = only_consonants(word);

  if (read_word_with_sign(s, word, j)) return;
  if (directly_after_number(s, start)) {
    // Units: a "#" key holds a unit that would clash with a word or an initial elsewhere
    // (#m=metros, #min=minutos); a plain key serves too when the word has no vowel.
    std::string e = abbreviation_lookup(s.abbreviations, "#" + std::string(word));
    if (e.empty() && no_vowel) e = abbreviation_lookup(s.abbreviations, word);
    if (!e.empty()) {
      s.out += unit_expansion(e, s.number_value);
      return;
    }
  }
  if (no_vowel && !period) {
    // A listed word that would otherwise be spelled letter by letter (km, vc, Sr).
    const std::string e = abbreviation_lookup(s.abbreviations, word);
    if (!e.empty()) {
      s.out += e;
      return;
    }
  }
  std::string expansion;
  if (period) expansion = abbreviation_lookup(s.abbreviations, word);
  const bool spelled = no_vowel && !(period && !expansion.empty());
  const std::string plain = spelled ? spell_word(s.abbreviations, word) : std::string(word);

  if (!period || (j + 1 < t.size() && t[j + 1] != ' ')) {
    s.out += plain;
    note_word(s, word, plain);
  } else if (expansion.empty()) {
    s.out += plain;
    note_word(s, word, plain);
  } else if (j + 1 >= t.size()) {
    // The period ending the text also ends the sentence: it stays.
    s.out += expansion;
    note_word(s, "", expansion);
  } else {
    s.out += expansion;
    s.pos = j + 1;
    note_word(s, "", expansion);
  }
}

std::string spell_spaced(const Abbreviations& a, std::string_view word) {
  std::string s;
  for (char c : word) {
    std::string name(trim(name_of(a, static_cast<unsigned char>(c))));
    if (name.empty()) continue;
    if (!s.empty()) s += ' ';
    s += name;
  }
  return s;
}

bool is_capital_ascii(unsigned char c) { return c >= 'A' && c <= 'Z'; }

bool all_capitals(std::string_view word) {
  if (word.empty()) return false;
  for (char c : word)
    if (!is_capital_ascii(static_cast<unsigned char>(c))) return false;
  return true;
}

// A name as written in running text: a capital, then small letters (Pedro, João).
bool looks_like_name(std::string_view word) {
  if (word.size() < 2) return false;
  const unsigned char first = byte_at(word, 0);
  if (!(is_capital_ascii(first) || (first >= 192 && first <= 222))) return false;
  for (size_t k = 1; k < word.size(); ++k) {
    const unsigned char c = byte_at(word, k);
    if (!((c >= 'a' && c <= 'z') || c >= 224 || c == '-')) return false;
  }
  return true;
}

// The value of a roman numeral written the usual way (XIV, not IIII or IL), else 0.
int roman_value(std::string_view word) {
  if (word.empty() || word.size() > 15) return 0;
  auto digit = [](char c) {
    switch (c) {
      case 'I': return 1; case 'V': return 5; case 'X': return 10; case 'L': return 50;
      case 'C': return 100; case 'D': return 500; case 'M': return 1000; default: return 0;
    }
  };
  int value = 0;
  for (size_t k = 0; k < word.size(); ++k) {
    const int d = digit(word[k]);
    if (d == 0) return 0;
    const int next = k + 1 < word.size() ? digit(word[k + 1]) : 0;
    value += d < next ? -d : d;
  }
  if (value <= 0 || value >= 4000) return 0;
  static constexpr const char* kThousands[4] = {"", "M", "MM", "MMM"};
  static constexpr const char* kHundreds[10] = {"", "C", "CC", "CCC", "CD", "D", "DC", "DCC", "DCCC", "CM"};
  static constexpr const char* kTens[10] = {"", "X", "XX", "XXX", "XL", "L", "LX", "LXX", "LXXX", "XC"};
  static constexpr const char* kUnits[10] = {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"};
  const std::string canonical = std::string(kThousands[value / 1000]) + kHundreds[value / 100 % 10] +
                                kTens[value / 10 % 10] + kUnits[value % 10];
  return canonical == word ? value : 0;
}

// The word that starts at i (letters and inner hyphens), possibly empty.
std::string_view word_at(std::string_view t, size_t i) {
  size_t j = i;
  while (j < t.size() && (is_letter(byte_at(t, j)) || (byte_at(t, j) == '-' && is_letter(byte_at(t, j + 1))))) ++j;
  return t.substr(i, j - i);
}

// The gender of the noun after a number: the data's list, then its endings, then the usual
// rule (feminine in -a, -as). Plurals are tried as written and as singular.
char noun_gender(const Abbreviations& a, std::string_view noun) {
  if (noun.size() < 2 || noun.size() > 40) return 'm';
  std::string w = fold_text(noun);
  std::vector<std::string> forms = {w};
  auto ends = [](const std::string& x, std::string_view tail) {
    return x.size() > tail.size() && x.compare(x.size() - tail.size(), tail.size(), tail) == 0;
  };
  if (ends(w, "\325ES")) forms.push_back(w.substr(0, w.size() - 3) + "\303O");  // -ões: -ão
  if (ends(w, "\303ES")) forms.push_back(w.substr(0, w.size() - 3) + "\303O");  // -ães: -ão
  if (ends(w, "ES")) forms.push_back(w.substr(0, w.size() - 2));
  if (ends(w, "S")) forms.push_back(w.substr(0, w.size() - 1));
  for (const std::string& f : forms)
    if (auto it = a.genders.find(f); it != a.genders.end()) return it->second;
  for (const std::string& f : forms)
    for (size_t k = 1; k + 1 < f.size(); ++k)
      if (auto it = a.genders.find("-" + f.substr(k)); it != a.genders.end()) return it->second;
  return ends(w, "A") || ends(w, "AS") ? 'f' : 'm';
}

// Roman numerals in context: after a word of the data (século XXI, capítulo IV), after a
// name (Pedro II) or before a capitalised word (II Guerra); "MIX" and "CIVIL" elsewhere stay
// words. Kings, popes and centuries take the ordinal up to ten, the cardinal above.
bool read_roman(Scanner& s, std::string_view word, size_t end) {
  const int value = roman_value(word);
  if (value == 0) return false;
  const std::string_view t = s.text;
  char mode = 0;
  if (auto it = s.abbreviations.roman_words.find(s.previous_word);
      it != s.abbreviations.roman_words.end()) {
    mode = it->second;
    if (mode == 'n') return false;
  }
  std::string_view next;
  if (byte_at(t, end) == ' ') next = word_at(t, end + 1);
  std::string words;
  if (mode == 'c')
    words = spell_cardinal(value);
  else if (mode == 'o')
    words = value <= 10 ? ordinal_words(value, 'm') : spell_cardinal(value);
  else if (value < 40 && looks_like_name(next))
    words = ordinal_words(value, noun_gender(s.abbreviations, next));
  else if (value < 40 && s.previous_is_name)
    words = value <= 10 ? ordinal_words(value, 'm') : spell_cardinal(value);
  else
    return false;
  s.out += words;
  s.previous_word.clear();
  s.previous_is_name = false;
  return true;
}

// Whether the capitals make Portuguese syllables (ONU, FIFA, MIX) and so can be said as a
// word; INSS, IBGE and DNA cannot and are spelled.
bool pronounceable(std::string_view w) {
  auto vowel = [](char c) { return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U'; };
  auto onset = [&](size_t i, size_t& len) {
    static constexpr std::string_view kPairs[] = {"CH", "LH", "NH", "QU", "GU", "BR", "CR", "DR",
                                                  "FR", "GR", "PR", "TR", "VR", "BL", "CL", "FL",
                                                  "GL", "PL"};
    for (std::string_view p : kPairs)
      if (w.substr(i, 2) == p) { len = 2; return true; }
    if (i < w.size() && std::string_view("BCDFGJLMNPRSTVXZ").find(w[i]) != std::string_view::npos) {
      len = 1;
      return true;
    }
    len = 0;
    return true;  // no onset
  };
  // Positions reachable as syllable starts; at most a handful of letters.
  std::vector<bool> start(w.size() + 1, false);
  start[0] = true;
  for (size_t i = 0; i < w.size(); ++i) {
    if (!start[i]) continue;
    size_t len = 0;
    onset(i, len);
    size_t n = i + len;
    if (n >= w.size() || !vowel(w[n])) continue;
    ++n;
    if (n < w.size() && (w[n] == 'I' || w[n] == 'U') && !(n + 1 < w.size() && vowel(w[n + 1])))
      start[n + 1] = true;  // with its glide (PAIS, SAUL)
    start[n] = true;
    if (n < w.size() && std::string_view("SRLMNZX").find(w[n]) != std::string_view::npos) {
      start[n + 1] = true;
      if (n + 2 == w.size() && w[n + 1] == 'S' && (w[n] == 'N' || w[n] == 'R')) start[n + 2] = true;
    }
  }
  return start[w.size()];
}

void note_word(Scanner& s, std::string_view source, std::string_view said) {
  const size_t blank = said.find_last_of(' ');
  s.previous_word = fold_text(blank == std::string_view::npos ? said : said.substr(blank + 1));
  s.previous_is_name = looks_like_name(source);
}

// a.C., d.C., p.ex.: letters and periods read whole from the abbreviations.
bool read_dotted_abbreviation(Scanner& s, size_t start) {
  const std::string_view t = s.text;
  size_t j = start;
  int groups = 0;
  while (is_letter(byte_at(t, j)) && groups < 4) {
    size_t k = j;
    while (is_letter(byte_at(t, k)) && k - j < 4) ++k;
    if (is_letter(byte_at(t, k)) || byte_at(t, k) != '.') return false;
    j = k + 1;
    ++groups;
  }
  if (groups < 2) return false;
  const std::string e = abbreviation_lookup(s.abbreviations, t.substr(start, j - start));
  if (e.empty()) return false;
  s.out += e;
  // A period that ends the text ends the sentence too.
  s.pos = j >= t.size() ? j - 1 : j;
  note_word(s, "", e);
  return true;
}

// A word inside an address after a period (gov.br, uol.com.br): country endings spelled,
// the rest as written, never an abbreviation's expansion.
bool read_address_part(Scanner& s, size_t start, std::string_view word) {
  const std::string_view t = s.text;
  if (start < 2 || t[start - 1] != '.' || !(is_letter(byte_at(t, start - 2)) || digit_at(t, start - 2)))
    return false;
  s.out += word.size() == 2 ? spell_spaced(s.abbreviations, word) : std::string(word);
  note_word(s, "", "");
  return true;
}

// ONGs, PMs, CDs: the acronym read as in the singular with the plural s on its last
// letter's name (\363 \352ne j\352s, p\352\352mes); one said as a word (ONUs) stays a word.
bool read_plural_acronym(Scanner& s, std::string_view word, size_t start) {
  if (word.size() < 3 || word.size() > 7 || word.back() != 's') return false;
  const std::string_view capitals = word.substr(0, word.size() - 1);
  const Abbreviations& a = s.abbreviations;
  if (!all_capitals(capitals) || byte_at(s.text, start + word.size()) == '-' ||
      directly_after_number(s, start) || !abbreviation_lookup(a, word).empty())
    return false;
  const auto listed = a.acronyms.find(std::string(capitals));
  std::string said;
  if (listed != a.acronyms.end() && !listed->second.empty())
    said = listed->second;
  else if (only_consonants(capitals))
    said = spell_word(a, capitals);
  else if (listed != a.acronyms.end() || !pronounceable(capitals))
    said = spell_spaced(a, capitals);
  else
    return false;
  trim_trailing_blanks(said);
  if (!said.empty() && said.back() != 's') said += 's';
  s.out += said;
  note_word(s, "", "");
  return true;
}

void scan_word(Scanner& s) {
  const std::string_view t = s.text;
  const size_t start = s.pos;
  if (byte_at(t, start + 1) == '.' || (is_letter(byte_at(t, start + 1)) && byte_at(t, start + 2) == '.'))
    if (read_dotted_abbreviation(s, start)) return;
  size_t j = start;
  while (j < t.size() && is_letter(byte_at(t, j))) {
    ++j;
    // Not the hyphen of COVID-19, nor the first of a row of dashes.
    if (byte_at(t, j) == '-' && !digit_at(t, j + 1) && byte_at(t, j + 1) != '-') ++j;
  }
  const std::string_view word = t.substr(start, j - start);
  const Abbreviations& a = s.abbreviations;
  const bool after_digit = start > 0 && digit_at(t, start - 1);
  s.pos = j;
  if (read_address_part(s, start, word)) return;
  if (word.size() == 1 && a.characters[byte_at(word, 0)].letter) {
    // A letter of another language standing alone is named (I grave), not read as a vowel.
    s.out += name_of(a, byte_at(word, 0));
    note_word(s, "", "");
    return;
  }
  if (!after_digit && read_plural_acronym(s, word, start)) return;
  if (all_capitals(word)) {
    if (!after_digit && read_roman(s, word, j)) return;
    auto listed = a.acronyms.find(std::string(word));
    // Letter-digit codes: MP3, A4, G20, and 4G, 3D after the digits unless a unit (8GB, 100W).
    const bool code = digit_at(t, j) ||
                      (after_digit && (listed != a.acronyms.end() || word.size() == 1) &&
                       (listed != a.acronyms.end() ||
                        abbreviation_lookup(a, "#" + std::string(word)).empty()));
    if (code && word.size() <= 4) {
      s.out += listed != a.acronyms.end() && !listed->second.empty() ? listed->second : spell_spaced(a, word);
      if (digit_at(t, j)) s.out += ' ';
      note_word(s, "", "");
      return;
    }
    if (!after_digit && word.size() >= 2 && byte_at(t, j) != '-') {
      if (listed != a.acronyms.end()) {
        s.out += listed->second.empty() ? spell_spaced(a, word) : listed->second;
        note_word(s, "", "");
        return;
      }
      if (word.size() <= 5 && !only_consonants(word) && !pronounceable(word)) {
        s.out += spell_spaced(a, word);
        note_word(s, "", "");
        return;
      }
    }
  }
  if (byte_at(t, j) == '.' && byte_at(t, j + 1) == ' ' && looks_like_name(word_at(t, j + 2)))
    if (auto it = a.before_names.find(fold_text(word)); it != a.before_names.end()) {
      s.out += it->second;
      s.pos = j + 1;
      note_word(s, "", it->second);
      return;
    }
  s.pos = start;
  scan_plain_word(s);
}

// The noun a number counts: the next word, past "mil" (duas mil pessoas).
std::string_view counted_noun(std::string_view t, size_t i) {
  if (byte_at(t, i) != ' ') return {};
  std::string_view next = word_at(t, i + 1);
  if (fold_text(next) == "MIL" && byte_at(t, i + 1 + next.size()) == ' ')
    next = word_at(t, i + 2 + next.size());
  return next;
}

void scan_digits(Scanner& s) {
  const std::string_view t = s.text;
  s.number_end = std::string_view::npos;
  s.previous_word.clear();
  s.previous_is_name = false;
  if (read_identity_number(t, s.pos, s.out) || read_date(t, s.pos, s.out) ||
      read_time(t, s.pos, s.out) || read_money_before_symbol(s.abbreviations, t, s.pos, s.out))
    return;
  const size_t number_start = s.pos;
  const bool after_letter = number_start > 0 && is_letter(byte_at(t, number_start - 1));
  NumberRead r = read_number(t, s.pos, &s.dashless_until, &s.abbreviations, !after_letter);
  if (r.plain_cardinal && r.value != 0 && !(byte_at(t, s.pos) == ',' && digit_at(t, s.pos + 1)) &&
      !(byte_at(t, s.pos) == '.' && digit_at(t, s.pos + 1)) &&
      noun_gender(s.abbreviations, counted_noun(t, s.pos)) == 'f') {
    size_t zeros = number_start;
    std::string lead;
    while (byte_at(t, zeros) == '0' && digit_at(t, zeros + 1)) lead += "zero ", ++zeros;
    r.words = lead + spell_cardinal(r.value, true);
  }
  s.out += r.words;
  s.out += ' ';
  bool plain = r.plain_cardinal;
  uint64_t value = r.value;
  while (s.pos + 1 < t.size() && (t[s.pos] == ',' || t[s.pos] == '.') && digit_at(t, s.pos + 1)) {
    s.out += t[s.pos] == ',' ? "v\355rgula " : "ponto ";
    ++s.pos;
    r = read_number(t, s.pos, &s.dashless_until, &s.abbreviations);
    s.out += r.words;
    s.out += ' ';
    plain = r.plain_cardinal;
    value = 2;  // a fraction takes the plural
  }
  if (plain) {
    s.number_end = s.pos;
    s.number_value = value;
  }
}

// A sign read by what stands beside it: after a number (30\260 graus, 2\275 e meio) or
// before a word it agrees with (\275 x\355cara, meia x\355cara).
bool read_sign_in_context(Scanner& s) {
  const Abbreviations& a = s.abbreviations;
  const std::string_view t = s.text;
  const CharacterReading& r = a.characters[byte_at(t, s.pos)];
  size_t length = 0;
  if (directly_after_number(s, s.pos))
    if (const auto* n = after_number_reading(a, t, s.pos, length)) {
      s.out += ' ' + (s.number_value == 1 ? n->one : n->many) + ' ';
      s.pos += length;
      return true;
    }
  if (!r.noun_m.empty() && byte_at(t, s.pos + 1) == ' ') {
    const std::string_view next = word_at(t, s.pos + 2);
    if (!next.empty()) {
      s.out += ' ' + (noun_gender(a, next) == 'f' ? r.noun_f : r.noun_m) + ' ';
      ++s.pos;
      return true;
    }
  }
  return false;
}

// Each long run of one separator is read once with its count (quarenta tra\347os), the
// count agreeing with the plural (vinte e duas barras).
void read_separator_run(Scanner& s, size_t run) {
  const std::string& plural = s.abbreviations.characters[byte_at(s.text, s.pos)].repeated;
  std::string count = spell_cardinal(run, noun_gender(s.abbreviations, word_at(plural, 0)) == 'f');
  if (ends_with_scale_word(count)) count += " de";
  s.out += ' ' + count + ' ' + plural + ' ';
  s.pos += run;
  s.number_end = std::string_view::npos;
  s.previous_word.clear();
  s.previous_is_name = false;
}

void scan_other(Scanner& s) {
  const unsigned char c = byte_at(s.text, s.pos);
  if (c != ' ') {
    s.previous_word.clear();
    s.previous_is_name = false;
  }
  if (is_kept_punctuation(c)) {
    s.out += static_cast<char>(c);
  } else if (c == 9 || c == 10 || c == 13) {
    // dropped
  } else if (read_sign_in_context(s)) {
    return;
  } else {
    s.out += ' ';
    s.out += name_of(s.abbreviations, c);
    s.out += ' ';
  }
  ++s.pos;
}

void scan_step(Scanner& s) {
  const std::string_view t = s.text;
  const size_t i = s.pos;
  const unsigned char c = byte_at(t, i);
  const bool last = i + 1 >= t.size();
  if (const size_t run = separator_run(s.abbreviations, t, i)) {
    read_separator_run(s, run);
  } else if (c == '-' && i > 0 && t[i - 1] == ' ' && byte_at(t, i + 1) == ' ') {
    s.out += ',';
    ++s.pos;
  } else if (c == '-' && !last && digit_at(t, i + 1) &&
             !(i > 0 && (is_letter(byte_at(t, i - 1)) || digit_at(t, i - 1)))) {
    // A minus only where a number starts; inside a code (COVID-19) it is a hyphen.
    s.out += "menos ";
    ++s.pos;
  } else if (c == '-' && !last && digit_at(t, i + 1)) {
    s.out += ' ';
    ++s.pos;
  } else if (is_digit(c)) {
    scan_digits(s);
  } else if (read_money(s.abbreviations, t, s.pos, s.out)) {
    s.number_end = std::string_view::npos;
  } else if (is_letter(c)) {
    scan_word(s);
  } else if (t.substr(i, 3) == "...") {
    s.out += "... ";
    s.pos += 3;
  } else if (c == '.' && !last && t[i + 1] != ' ') {
    s.out += " ponto ";
    ++s.pos;
  } else {
    scan_other(s);
  }
}

}  // namespace

namespace {

enum class Section {
  abbreviations, acronyms, genders, roman_words, currencies, before_names, characters, unknown
};

Section section_named(std::string_view header) {
  const std::string name = fold_text(header);
  if (name == "[SIGLAS]") return Section::acronyms;
  if (name == "[G\312NERO]" || name == "[GENERO]") return Section::genders;
  if (name == "[ROMANOS]") return Section::roman_words;
  if (name == "[MOEDAS]") return Section::currencies;
  if (name == "[LOGRADOUROS]") return Section::before_names;
  if (name == "[CARACTERES]") return Section::characters;
  return Section::unknown;
}

// One line of a section after the abbreviations; a line that does not fit its section's
// form is skipped.
void add_section_entry(Abbreviations& a, Section section, std::string_view key,
                       std::string_view value, bool has_value) {
  if (key.empty()) return;
  switch (section) {
    case Section::acronyms:
      if (a.acronyms.size() < kSectionEntriesMax) a.acronyms[std::string(key)] = std::string(value);
      break;
    case Section::genders:
      if (has_value && (value == "m" || value == "f") && a.genders.size() < kSectionEntriesMax)
        a.genders[fold_text(key)] = value[0];
      break;
    case Section::roman_words:
      if (has_value && (value == "c" || value == "o" || value == "n") &&
          a.roman_words.size() < kSectionEntriesMax)
        a.roman_words[fold_text(key)] = value[0];
      break;
    case Section::currencies: {
      const size_t comma = value.find(',');
      if (!has_value || comma == std::string_view::npos || a.currencies.size() >= kSectionEntriesMax)
        break;
      Currency c{std::string(key), std::string(trim(value.substr(0, comma))),
                 std::string(trim(value.substr(comma + 1)))};
      if (c.one.empty() || c.many.empty()) break;
      a.currencies.push_back(c);
      break;
    }
    case Section::before_names:
      if (has_value && !value.empty() && a.before_names.size() < kSectionEntriesMax)
        a.before_names[fold_text(key)] = std::string(value);
      break;
    case Section::abbreviations:
    case Section::characters:
    case Section::unknown:
      break;
  }
}

// "one,many" or a single text for both; false when a part is empty.
bool split_pair(std::string_view value, std::string& one, std::string& many) {
  const size_t comma = value.find(',');
  one = std::string(trim(value.substr(0, comma)));
  many = comma == std::string_view::npos ? one : std::string(trim(value.substr(comma + 1)));
  return !one.empty() && !many.empty();
}

// One [CARACTERES] line: the character (the line's first byte, whatever it is, so that =
// has its line too), letters of a longer key, a context word, = and the reading. A line
// that does not fit is skipped.
void add_character_entry(Abbreviations& a, std::string_view line) {
  const size_t eq = line.find('=', 1);
  if (line.size() < 2 || eq == std::string_view::npos) return;
  const std::string_view value = trim(line.substr(eq + 1));
  if (value.size() > kCharacterReadingMax) return;
  for (char v : value)
    if (static_cast<unsigned char>(v) < 32) return;
  const std::string_view key = line.substr(1, eq - 1);
  size_t k = 0;
  while (k < key.size() && key[k] != ' ' && key[k] != '\t') ++k;
  const std::string_view letters = key.substr(0, k);
  for (char l : letters)
    if (!is_letter(static_cast<unsigned char>(l))) return;
  const std::string context = fold_text(trim(key.substr(k)));
  const bool after_number = context == "N\332MERO" || context == "NUMERO";
  if (!letters.empty() && !after_number) return;
  CharacterReading& r = a.characters[static_cast<unsigned char>(line[0])];
  if (context.empty()) {
    if (!value.empty()) r.name = value;
  } else if (context == "PALAVRA") {
    r.in_word = value;
    r.has_in_word = true;
    r.letter = !value.empty() && std::all_of(value.begin(), value.end(), [](char v) {
      return is_letter(static_cast<unsigned char>(v));
    });
  } else if (context == "PAUSA") {
    if (!value.empty()) r.pause = value;
  } else if (context == "TEXTO") {
    if (!value.empty()) r.always = value;
  } else if (context == "SINAL") {
    if (!value.empty()) r.sign = value;
  } else if (context == "REPETIDO") {
    if (!value.empty()) r.repeated = value;
  } else if (context == "NOME") {
    std::string m, f;
    if (split_pair(value, m, f)) r.noun_m = m, r.noun_f = f;
  } else if (after_number) {
    CharacterReading::AfterNumber n{fold_text(letters), {}, {}};
    if (!split_pair(value, n.one, n.many) || r.after_number.size() >= 16) return;  // a few per sign
    auto same = std::find_if(r.after_number.begin(), r.after_number.end(),
                             [&](const auto& x) { return x.letters == n.letters; });
    if (same != r.after_number.end()) *same = n;
    else r.after_number.push_back(n);
    std::stable_sort(r.after_number.begin(), r.after_number.end(),
                     [](const auto& x, const auto& y) { return x.letters.size() > y.letters.size(); });
  }
}

}  // namespace

bool load_abbreviations(Abbreviations& a, const std::string& host_path) {
  a = Abbreviations{};
  std::ifstream in(host_path, std::ios::binary);
  if (!in) return false;
  std::string line;
  Section section = Section::abbreviations;
  while (std::getline(in, line)) {
    const std::string_view l = trim(line);
    if (l.empty() || l[0] == ';') continue;
    if (l.front() == '[' && l.back() == ']' && l.find('=') == std::string_view::npos) {
      section = section_named(l);
      continue;
    }
    const size_t eq = l.find('=');
    const std::string_view key = trim(l.substr(0, eq));
    std::string_view expansion;
    if (eq != std::string_view::npos) expansion = l.substr(eq + 1, kExpansionMax);
    if (section == Section::characters) {
      add_character_entry(a, l);
      continue;
    }
    if (section != Section::abbreviations) {
      add_section_entry(a, section, key, trim(expansion), eq != std::string_view::npos);
      continue;
    }
    if (a.entries.size() >= kAbbreviationsMax) continue;
    a.entries.emplace_back(fold_text(key), std::string(trim(expansion)));
  }
  // Longest symbol first, so US$ is not read as $.
  std::stable_sort(a.currencies.begin(), a.currencies.end(),
                   [](const Currency& x, const Currency& y) { return x.symbol.size() > y.symbol.size(); });
  return !in.bad();
}

std::string abbreviation_lookup(const Abbreviations& a, std::string_view word) {
  const std::string key = fold_text(word);
  for (const auto& [k, expansion] : a.entries)
    if (k == key) return expansion;
  return "";
}

std::string character_name(unsigned char code) {
  // The division sign sits where the small letters mirror the capitals (the times sign).
  if (code == 247) return "dividido por";
  if (code >= 224) code = static_cast<unsigned char>(code - 32);
  if (code >= 32 && code <= 126) return kNamesAscii[code - 32];
  if (code >= 161 && code <= 191) return kNamesSigns[code - 161];
  if (code >= 192 && code <= 220) return kNamesCapitals[code - 192];
  return "";
}

std::string cardinal_words(int64_t value) {
  if (value < 0) return "menos " + spell_cardinal(0 - static_cast<uint64_t>(value));
  return spell_cardinal(static_cast<uint64_t>(value));
}

std::string ordinal_words(int64_t value, char gender) {
  if (value >= 2000 || value < 0) return cardinal_words(value);
  if (value == 0) return "zero";
  const int digits[4] = {static_cast<int>(value % 10), static_cast<int>(value / 10 % 10),
                         static_cast<int>(value / 100 % 10), static_cast<int>(value / 1000)};
  std::string result;
  for (int place = 0; place < 4; ++place) {
    if (digits[place] == 0) continue;
    std::string word = place == 0   ? kOrdinalUnits[digits[place]]
                       : place == 1 ? kOrdinalTens[digits[place]]
                       : place == 2 ? kOrdinalHundreds[digits[place]]
                                    : "mil\351simo";
    if (gender == 'f') word.back() = 'a';
    result = word + " " + result;
  }
  trim_trailing_blanks(result);
  return result;
}

std::string uttsPreproc(const Abbreviations& a, std::string_view text) {
  std::string prepared;
  if (text.size() == 1) {
    const auto c = static_cast<unsigned char>(text[0]);
    prepared = character_name(c);
    if (prepared.empty()) prepared = a.characters[c].name;
  } else {
    prepared = prepare_characters(a, text);
  }
  text = prepared;
  Scanner s{a, text, 0, {}, std::string_view::npos, 0, {}, false, 0};
  s.out.reserve(text.size() * 2);
  while (s.pos < text.size()) scan_step(s);
  return s.out;
}

}  // namespace elzar
