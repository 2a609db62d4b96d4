#pragma once
// Starting programs and opening documents and web addresses.
#include <string>
#include <string_view>

namespace qvn::platform {

// Starts `file` detached from this process (its own session, no waiting, no
// zombie left behind). An executable file is run with `parameters` as its one
// argument (no argument when `parameters` is empty). A document, a folder or a
// web address ("scheme://...", "mailto:...") is handed to `xdg-open` found on
// PATH. True when the program (or xdg-open) was started.
[[nodiscard]] bool ShellOpen(std::string_view file, std::string_view parameters);

// The parameter string a program was started with: its one argument as
// ShellOpen hands it over, or its arguments joined by single spaces when a
// shell split the string. Empty without arguments.
[[nodiscard]] std::string ParameterString(int argc, const char* const* argv);

}  // namespace qvn::platform
