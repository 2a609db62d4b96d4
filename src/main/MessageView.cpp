#include "main/MessageView.h"

#include <filesystem>
#include <system_error>

#include "main/ClientSession.h"
#include "main/SafeName.h"
#include "main/MessageList.h"
#include "messages/MessagePage.h"
#include "messages/QuickDatabase.h"
#include "support/FileUtil.h"
#include "support/IniFile.h"
#include "base/TextCodec.h"
#include "support/WebFetch.h"

namespace qvn {
namespace {

void NoSelection(ClientSession& s) {
  s.selectedMessage.reset();
  s.ui.SetButtonEnabled(Button::DelMessage, false);
  s.ui.SetButtonEnabled(Button::MoreInfo, false);
}

const MessageRow* SelectedRow(const ClientSession& s) {
  if (!s.selectedMessage || *s.selectedMessage >= s.messageRows.size()) return nullptr;
  return &s.messageRows[*s.selectedMessage];
}

// The cached text, else the server's (cached when it came), else the notice
// that it could not be fetched (nothing cached, so the next selection tries again).
std::string MessageText(ClientSession& s, const std::string& identifier) {
  const std::string local = MessageTextPath(s.dataDir, identifier);
  std::error_code ec;
  if (std::filesystem::is_regular_file(local, ec)) return Cp1252ToUtf8(ReadFileBytes(local));
  std::string body;
  if (!FetchMetadataText(s.web, s.metadataTrust, s.places.serverUrl, MessageTextServerPath(identifier), body)) {
    return std::string(kMessageTextUnavailable);
  }
  (void)WriteFileBytes(local, body);
  return Cp1252ToUtf8(body);
}

void ShowSelectedMessage(ClientSession& s, std::size_t row) {
  MessageRow& item = s.messageRows[row];
  const std::string& id = item.identifier;
  // Rows hold only identifiers that stay inside the data folder; a row that
  // does not is shown without its text.
  const bool safe = IsSafeLocalName(id);
  const std::string text = safe ? MessageText(s, id) : std::string(kMessageTextUnavailable);
  const std::string title = IniFile::Load(s.messageListCopy).ReadText(id, "Subject");
  ShowMessagePage(s, title, text);
  s.ui.SetButtonEnabled(Button::MoreInfo, !item.url.empty());
  if (safe) (void)s.qdbm.WriteValue(id, kStateRead);
  item.imageIndex = static_cast<int>(MessageImage::Read);
  item.bold = false;
  s.ui.UpdateMessageRow(row, item);
}

void ResetMessages(ClientSession& s) {
  s.qdbm.ClearAll();
  DeleteMessageTexts(s);
  RefreshMessageList(s, true);
}

}  // namespace

void RefreshMessageList(ClientSession& s, bool download) {
  RefreshMessages(s, download);
  if (!s.backgroundMode) NoSelection(s);
}

void ShowMessagePage(ClientSession& s, const std::string& title, const std::string& text) {
  qvn::ShowMessagePage(s.ui, s.places.tempFolder, s.welcomeFontName, title, text);
}

void lvMessSelectItem(ClientSession& s, std::size_t row, bool selected) {
  if (row >= s.messageRows.size()) return;
  s.ui.SetButtonEnabled(Button::DelMessage, selected);
  s.ui.SetWaitCursor(true);
  if (selected) {
    s.selectedMessage = row;
    ShowSelectedMessage(s, row);
  } else {
    if (s.selectedMessage == row) s.selectedMessage.reset();
    s.ui.SetButtonEnabled(Button::MoreInfo, false);
  }
  s.ui.SetWaitCursor(false);
}

void btDelMessageClick(ClientSession& s) {
  if (!SelectedRow(s)) return;
  const std::size_t row = *s.selectedMessage;
  const std::string id = s.messageRows[row].identifier;
  if (IsSafeLocalName(id)) (void)s.qdbm.WriteValue(id, kStateDeleted);
  s.messageRows.erase(s.messageRows.begin() + static_cast<std::ptrdiff_t>(row));
  NoSelection(s);
  s.ui.RemoveMessageRow(row);
  s.ui.ShowMessageView(std::string(kBlankPage));
}

void btMoreInfoClick(ClientSession& s) {
  const MessageRow* row = SelectedRow(s);
  if (!row || row->url.empty() || !s.services.shellOpen) return;
  (void)s.services.shellOpen(row->url, "");
}

void lvMessKeyUp(ClientSession& s, NavKey key, bool shift) {
  if (key == NavKey::Delete) btDelMessageClick(s);
  if (key == NavKey::Insert && shift) ResetMessages(s);
}

bool wbBeforeNavigate2(ClientSession& s, const std::string& address) {
  if (MessageViewMayNavigate(address)) return false;
  if (s.services.shellOpen) (void)s.services.shellOpen(address, "");
  return true;
}

void DeleteMessageTexts(ClientSession& s) { qvn::DeleteMessageTexts(s.dataDir); }

}  // namespace qvn
