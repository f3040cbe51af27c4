// introduce: the options roteiral and tradex take, and how they present themselves.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace app {

enum class Wish { run, help, version, bad_option };

struct CommandLine {
  Wish wish = Wish::run;
  std::string bad_option;  // the first option not known, as typed
  int first_operand = 1;   // argv index of the first argument that is not an option; argc: none
};

// Options come before the first other argument (the script and its parameters keep
// anything after it) and "--" ends them. --help (or -h) among them wins over the rest,
// then --version (or -V), then an unknown option.
CommandLine read_command_line(int argc, char* const* argv);

// A program's name and its usage, one Windows-1252 line each.
struct Introduction {
  std::string_view name;
  std::vector<std::string_view> usage;
};

// "NAME VERSION", the version being the build's project version.
std::string version_line(std::string_view name);

// The lines a wish other than run prints: the usage, the version, or the unknown option
// followed by the usage.
std::vector<std::string> introduction_lines(const CommandLine& line, const Introduction& me);

// Prints the wish's lines (on standard error for an unknown option) and speaks them
// through the program's own voice; a key typed meanwhile silences the rest. Returns the
// exit code: 0, or 2 for an unknown option.
int introduce(const CommandLine& line, const Introduction& me, int argc, char** argv);

}  // namespace app
