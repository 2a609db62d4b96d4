#pragma once
// The installation history ("history.log", one line per installed update,
// oldest first) and the per-update log files ("Logs/<application ID>/<update
// ID>.log", one line each). Fields of both are each followed by U+0001.
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "main/ClientUi.h"

namespace qvn {

class ClientSession;

inline constexpr char kFieldSeparator = '\x01';

// Every field followed by the separator, the last one included. Control
// characters (below 0x20, the separator among them) are left out of each field.
std::string JoinFields(std::initializer_list<std::string_view> fields);
// A missing final separator is added; then the pieces between separators,
// empty ones included ("a\1b\1" and "a\1b" both give a, b).
std::vector<std::string> SplitFields(std::string_view line);

// application ID, update ID, title, date text.
std::string HistoryLine(std::string_view applicationId, std::string_view updateId,
                        std::string_view title, std::string_view dateText);
// title, update ID, DOS date-time hex, description, link, module text.
std::string LogLine(std::string_view title, std::string_view updateId, std::string_view dosHex,
                    std::string_view description, std::string_view link,
                    std::string_view moduleText);
// Logs directory + application ID + "/" + update ID + ".log".
std::string LogFilePath(const ClientSession& session, std::string_view applicationId,
                        std::string_view updateId);

// The row of a history line; nothing for a line of 3 fields or fewer.
std::optional<HistoryRow> HistoryRowOf(std::string_view line);

// The history file's lines for an update of the history. An existing file that
// cannot be read leaves `readable` false: the caller must not save a list that
// lacks its lines.
struct HistoryLines {
  std::vector<std::string> lines;
  bool readable = true;
};
HistoryLines LoadHistory(const ClientSession& session);
// Appends the line unless an equal one (letter case ignored) is there; true when added.
bool AddHistoryLine(std::vector<std::string>& lines, const std::string& line);
// Saves the list over the history file; refused (false) when it was not readable.
[[nodiscard]] bool SaveHistory(const ClientSession& session, const HistoryLines& history);

// Fills the history list and the "installed updates" counter from the file.
void LoadHistoryView(ClientSession& session);
// Opens the detail window with the details from the row's log file; nothing
// without a selection, without the file or with 5 fields or fewer.
void lvHistoryDblClick(ClientSession& session, const std::optional<HistoryRow>& selectedRow);

}  // namespace qvn
