#include "main/MessageList.h"

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "main/SafeName.h"
#include "messages/MessagePage.h"
#include "messages/QuickDatabase.h"
#include "platform/Locale.h"
#include "support/IniFile.h"
#include "support/UrlEncode.h"
#include "support/MetadataFetch.h"
#include "support/WebFetch.h"
#include "support/crypts.h"

namespace qvn {
namespace {

constexpr int kPriorityHigh = 1;
constexpr int kPriorityRestricted = 3;
// Day numbers of 1 January 0001 and 31 December 9999: dates outside show day 0.
constexpr int kFirstDay = -693593;
constexpr int kLastDay = 2958465;

struct Message {
  std::string identifier;
  std::string state;
  int priority = 0;
};

// A key of the list file as a 32-bit integer: an optional sign and decimal
// digits, nothing else. A missing key, any other text ("1x", "0x10", "2.5")
// and a number out of range count as 0, so that a damaged "To" never narrows
// or widens the audience by a digit that happens to lead the text.
int32_t IntegerKey(const IniFile& list, const std::string& section, std::string_view key) {
  const std::string text = list.ReadText(section, key);
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') {
    digits.remove_prefix(1);
    if (digits.empty() || digits.front() < '0' || digits.front() > '9') return 0;
  }
  int32_t value = 0;
  const char* end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, value);
  return (error == std::errc() && stop == end) ? value : 0;
}

int ImageFor(const Message& m) {
  if (m.state == kStateRead) return static_cast<int>(MessageImage::Read);
  if (m.priority == kPriorityHigh) return static_cast<int>(MessageImage::NewHigh);
  if (m.priority == kPriorityRestricted) return static_cast<int>(MessageImage::NewRestricted);
  return static_cast<int>(MessageImage::NewNormal);
}

std::string DateText(const ClientSession& s, int day) {
  if (day < kFirstDay || day > kLastDay) day = 0;
  return platform::FormatDateTime(s.locale.ShortDateFormat(), TDateTime{static_cast<double>(day)});
}

bool Keep(ClientSession& s, const IniFile& list, const Message& m) {
  if (!IsSafeLocalName(m.identifier)) return false;
  if (m.state == kStateDeleted) return false;
  if (s.backgroundMode && m.state == kStateRead) return false;
  if (!MessageAudienceMatches(s, IntegerKey(list, m.identifier, "To"))) return false;
  if (s.backgroundMode && s.settings.notifyLevel == 0 && m.priority != kPriorityHigh) return false;
  if (m.priority == kPriorityRestricted && !s.designatedComputer) return false;
  return true;
}

// E-mail notification: one request per new message not yet accepted, in the
// order of the list file.
void RequestMails(ClientSession& s, const std::vector<std::string>& working) {
  for (auto it = working.rbegin(); it != working.rend(); ++it) {
    if (s.pushmail.Contains(*it)) continue;
    const std::string url = s.places.serverUrl + "alerts/mailnotify.php?to=" +
                            EncodeQueryValue(s.settings.notifyMail) + "&sm=" + EncodeQueryValue(*it);
    if (s.web.WebUrlReachable(url)) (void)s.pushmail.Add(*it);
  }
}

}  // namespace

std::string MessageListPath(std::string_view languageCode) {
  return "alerts/messages_" + std::string(languageCode) + ".dat";
}

bool MessageAudienceMatches(const ClientSession& s, int to) {
  if (to == 0) return true;
  if (to != 1) return false;
  const std::string product = Unscramble(kFilterProductConstant);
  for (const std::string& id : s.installedProducts) {
    if (id == product) return true;
  }
  return false;
}

void RefreshMessages(ClientSession& s, bool download) {
  const bool interactive = !s.backgroundMode;
  s.newMessageCount = 0;

  if (download && !s.messageListCopy.empty()) {
    if (interactive) s.ui.SetWaitCursor(true);
    s.messagesFetched = FetchMetadataToFile(s.web, s.metadataTrust, s.places.serverUrl,
                                            MessageListPath(s.languageCode), s.messageListCopy);
    if (interactive) s.ui.SetWaitCursor(false);
  }
  if (interactive) {
    ShowMessagePage(s.ui, s.places.tempFolder, s.welcomeFontName, kWelcomeTitle, kWelcomeText);
    s.messageRows.clear();
  }

  std::error_code ec;
  if (s.messageListCopy.empty() || !std::filesystem::is_regular_file(s.messageListCopy, ec)) {
    if (interactive) s.ui.ShowMessageRows(s.messageRows);
    return;
  }
  s.messagesFetched = true;

  const IniFile list = IniFile::Load(s.messageListCopy);
  const std::vector<std::string> ids = list.SectionNames();
  std::vector<std::string> working;
  std::vector<std::string> dropped;
  for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
    Message m;
    m.identifier = *it;
    m.state = IsSafeLocalName(m.identifier) ? s.qdbm.ReadValue(m.identifier) : std::string();
    m.priority = IntegerKey(list, m.identifier, "Priority");
    if (!Keep(s, list, m)) {
      dropped.push_back(m.identifier);
      continue;
    }
    if (interactive) {
      MessageRow row;
      row.dateText = DateText(s, IntegerKey(list, m.identifier, "Date"));
      row.subject = list.ReadText(m.identifier, "Subject");
      row.identifier = m.identifier;
      row.url = list.ReadText(m.identifier, "URL");
      row.imageIndex = ImageFor(m);
      row.bold = row.imageIndex != static_cast<int>(MessageImage::Read);
      s.messageRows.push_back(std::move(row));
    } else {
      ++s.newMessageCount;
      working.push_back(m.identifier);
    }
  }

  // The copy keeps only what this run kept; the message view reads it. One
  // rewrite for all dropped sections keeps a long list quick.
  (void)IniFile::EraseSections(s.messageListCopy, dropped);

  if (interactive) {
    s.ui.ShowMessageRows(s.messageRows);
    return;
  }
  if (s.newMessageCount > 0 && s.settings.notifyType == 1) {
    RequestMails(s, working);
    // With e-mail notification the notice on the screen leaves messages out.
    s.newMessageCount = 0;
  }
}

}  // namespace qvn
