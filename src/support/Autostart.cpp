#include "support/Autostart.h"

#include <sys/stat.h>

#include <cstdlib>
#include <system_error>

#include "base/CaseFold.h"
#include "base/PosixFile.h"
#include "support/RegistryUtil.h"

namespace qvn {
namespace {

// An argument of the Exec key: quoted, with '"', '`', '$' and '\' escaped
// inside the quotes and '%' doubled; then '\' escaped once more, as in every
// string value of a desktop entry.
std::string ExecArgument(const std::string& argument) {
  std::string quoted = "\"";
  for (char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted.push_back('\\');
    if (c == '%') quoted.push_back('%');
    quoted.push_back(c);
  }
  quoted.push_back('"');
  std::string value;
  for (char c : quoted) {
    if (c == '\\') value.push_back('\\');
    value.push_back(c);
  }
  return value;
}

// A string value without line breaks.
std::string PlainValue(std::string_view text) {
  std::string value;
  for (char c : text) {
    if (c == '\n' || c == '\r') {
      value.push_back(' ');
    } else {
      if (c == '\\') value.push_back('\\');
      value.push_back(c);
    }
  }
  return value;
}

// Writes the entry file (readable by the desktop session, as such entries
// are), making its folder first.
bool WriteReplacing(const std::filesystem::path& file, const std::string& text) {
  // Every start sets the entry again: an entry that stands as it should is left alone.
  std::string current;
  struct stat st {};
  if (::stat(file.c_str(), &st) == 0 && (st.st_mode & 07777) == 0644 &&
      ReadWholeFile(file, current, text.size() + 1) == ReadStatus::Ok && current == text) {
    return true;
  }
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  return ReplaceFileAtomically(file, text, 0644);
}

}  // namespace

std::filesystem::path DefaultAutostartFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && *config == '/') return std::filesystem::path(config) / "autostart";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home != nullptr ? home : "") / ".config" / "autostart";
}

std::string AutostartFileName(std::string_view valueName) {
  std::string name;
  for (const char c : LowerAscii(valueName)) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (plain) {
      name.push_back(c);
    } else if (!name.empty() && name.back() != '-') {
      name.push_back('-');
    }
  }
  while (!name.empty() && name.back() == '-') name.pop_back();
  if (name.empty()) name = "autostart";
  return name + ".desktop";
}

std::string AutostartEntryText(std::string_view valueName, const std::filesystem::path& programPath) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=" +
         PlainValue(valueName) +
         "\n"
         "Exec=" +
         ExecArgument(programPath.string()) +
         "\n"
         "Terminal=false\n"
         "NoDisplay=true\n"
         "X-GNOME-Autostart-enabled=true\n";
}

bool SetRunEntry(platform::Registry& registry, const std::filesystem::path& autostartFolder, std::string_view valueName,
                 const std::filesystem::path& programPath, bool enabled) {
  const std::filesystem::path entry = autostartFolder / AutostartFileName(valueName);
  if (enabled) {
    const bool written = WriteRegText(registry, kRunKey, valueName, programPath.string());
    return WriteReplacing(entry, AutostartEntryText(valueName, programPath)) && written;
  }
  const bool deleted = DeleteRegValue(registry, kRunKey, valueName);
  std::error_code error;
  std::filesystem::remove(entry, error);
  return deleted && !error;
}

}  // namespace qvn
