#include "main/History.h"

#include <filesystem>
#include <system_error>

#include "base/CaseFold.h"
#include "base/TextCodec.h"
#include "main/ClientSession.h"
#include "platform/Locale.h"
#include "support/DosDate.h"
#include "support/FileUtil.h"
#include "support/TextUtil.h"

namespace qvn {

std::string JoinFields(std::initializer_list<std::string_view> fields) {
  std::string line;
  for (std::string_view field : fields) {
    // Texts from the server may hold the separator or a line break: they are
    // left out, so that every field stays in its column.
    for (char c : field) {
      if (static_cast<unsigned char>(c) >= 0x20) line += c;
    }
    line += kFieldSeparator;
  }
  return line;
}

std::vector<std::string> SplitFields(std::string_view line) {
  return SplitText(line, kFieldSeparator);
}

std::string HistoryLine(std::string_view applicationId, std::string_view updateId,
                        std::string_view title, std::string_view dateText) {
  return JoinFields({applicationId, updateId, title, dateText});
}

std::string LogLine(std::string_view title, std::string_view updateId, std::string_view dosHex,
                    std::string_view description, std::string_view link,
                    std::string_view moduleText) {
  return JoinFields({title, updateId, dosHex, description, link, moduleText});
}

std::string LogFilePath(const ClientSession& session, std::string_view applicationId,
                        std::string_view updateId) {
  return session.logsDir + std::string(applicationId) + "/" + std::string(updateId) + ".log";
}

std::optional<HistoryRow> HistoryRowOf(std::string_view line) {
  std::vector<std::string> fields = SplitFields(line);
  if (fields.size() <= 3) return std::nullopt;
  return HistoryRow{fields[2], "#" + fields[1], fields[3], fields[0] + "/" + fields[1]};
}

HistoryLines LoadHistory(const ClientSession& session) {
  HistoryLines history;
  history.readable = LoadLines(history.lines, session.historyFile);
  if (!history.readable) history.lines.clear();
  return history;
}

bool AddHistoryLine(std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& existing : lines) {
    if (EqualIgnoringCase(existing, line)) return false;
  }
  lines.push_back(line);
  return true;
}

bool SaveHistory(const ClientSession& session, const HistoryLines& history) {
  // A file that exists but could not be read is kept as it is: saving the
  // list would replace the whole history with the lines of this run.
  if (!history.readable) return false;
  return SaveLines(history.lines, session.historyFile);
}

void LoadHistoryView(ClientSession& session) {
  std::vector<std::string> lines;
  if (!LoadLines(lines, session.historyFile)) lines.clear();
  std::vector<HistoryRow> rows;
  for (const std::string& line : lines) {
    if (std::optional<HistoryRow> row = HistoryRowOf(line)) rows.push_back(std::move(*row));
  }
  session.ui.ShowHistoryRows(rows);
  session.ui.SetCounter(Counter::InstalledUpdates, static_cast<int>(lines.size()));
}

void lvHistoryDblClick(ClientSession& session, const std::optional<HistoryRow>& selectedRow) {
  if (!selectedRow) return;
  const std::string path = session.logsDir + selectedRow->logKey + ".log";
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return;
  std::vector<std::string> fields = SplitFields(Cp1252ToUtf8(ReadFileBytes(path)));
  if (fields.size() <= 5) return;
  const TDateTime installed = DosHexToDateTime(fields[2]);
  const std::string when =
      platform::FormatDateTime(session.locale.ShortDateTimeFormat(), installed);
  session.ui.ShowUpdateDetail(fields[0], fields[1], fields[4], fields[3],
                              "Installationsdatum: " + when);
}

}  // namespace qvn
