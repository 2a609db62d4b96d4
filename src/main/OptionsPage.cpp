#include "main/OptionsPage.h"

#include <cmath>

#include "main/ClientSession.h"
#include "main/Navigation.h"
#include "main/Startup.h"
#include "messages/Subscription.h"
#include "platform/Locale.h"
#include "support/Foundation.h"
#include "support/TextUtil.h"
#include "support/WebFetch.h"

namespace qvn {
namespace {


TDateTime TimeOfDay(TDateTime value) { return TDateTime{value.value - std::floor(value.value)}; }

// The controls into the fields (all but the notification type and address).
void TakeControls(ClientSession& s, const OptionsControls& c) {
  ClientSettings& f = s.settings;
  f.checkUpdates = c.checkUpdates;
  f.checkMessages = c.checkMessages;
  f.preDownload = c.download;
  f.messageNotify = c.notify;
  f.checkInterval = c.atStartup ? setting::kIntervalAtStart : setting::kIntervalDaily;
  f.checkTime = ParseTimeOfDay(c.timeText).value_or(TimeOfDay(s.LocalNow()));
  f.notifyLevel = c.highPriorityOnly ? setting::kLevelHighOnly : setting::kLevelAll;
}

// A change of recipient within a day of the last accepted subscription is
// refused, unless the new address is one of the user's mail accounts.
bool RecipientChangeLocked(ClientSession& s, const std::string& address) {
  if (SameTextNoCase(address, s.settings.notifyMail)) return false;
  if (IsMailAccount(s.mailAccounts, address)) return false;
  const TDateTime last = s.core.ReadDate("", setting::kMigration, setting::kMigrationDefault);
  return RecipientLocked(last, s.LocalNow());
}

// Sends the subscription request; false when the save must stop.
bool Subscribe(ClientSession& s, const std::string& address) {
  const TDateTime now = s.LocalNow();
  const uint32_t serial = s.services.volumeSerial ? s.services.volumeSerial() : 0;
  const std::string url =
      s.places.serverUrl + SubscriptionRequestPath(DecodeDateTime(now), serial, address);
  s.ui.SetWaitCursor(true);
  std::string body;
  const bool fetched = s.web.WebGetText(url, body);
  s.ui.SetWaitCursor(false);
  switch (ClassifySubscriptionAnswer(fetched, body)) {
    case SubscriptionAnswer::Failed:
      s.ui.ShowMessageBox(std::string(kSubscriptionFailedText));
      return false;
    case SubscriptionAnswer::Registered:
      (void)s.core.WriteDate("", setting::kMigration, now);
      s.ui.ShowMessageBox(SubscriptionConfirmedText(address));
      return true;
    case SubscriptionAnswer::Ignored:
      return true;
  }
  return true;
}

void WriteSettings(ClientSession& s) {
  TFoundation& core = s.core;
  const ClientSettings& f = s.settings;
  (void)core.WriteBool("", setting::kCheckUpdates, f.checkUpdates);
  (void)core.WriteBool("", setting::kCheckMessages, f.checkMessages);
  (void)core.WriteBool("", setting::kPreDownload, f.preDownload);
  (void)core.WriteInteger("", setting::kCheckInterval, f.checkInterval);
  (void)core.WriteTime("", setting::kCheckTime, f.checkTime);
  (void)core.WriteBool("", setting::kMessageNotify, f.messageNotify);
  (void)core.WriteInteger("", setting::kNotifyLevel, f.notifyLevel);
  (void)core.WriteInteger("", setting::kNotifyType, f.notifyType);
  (void)core.WriteSecret("", setting::kNotifyMail, f.notifyMail);
}

}  // namespace

OptionsControls OptionsControlsOf(const ClientSession& s) {
  const ClientSettings& f = s.settings;
  OptionsControls c;
  c.checkUpdates = f.checkUpdates;
  c.checkMessages = f.checkMessages;
  c.download = f.preDownload;
  c.notify = f.messageNotify;
  c.atStartup = f.checkInterval == setting::kIntervalAtStart;
  c.timeText = platform::FormatDateTime("HH:mm", f.checkTime);
  c.highPriorityOnly = f.notifyLevel == setting::kLevelHighOnly;
  c.onScreen = f.notifyType == setting::kNotifyScreen;
  c.emailText = f.notifyMail;
  return c;
}

void FillOptionsPage(ClientSession& s) { s.ui.ShowOptions(OptionsControlsOf(s)); }

bool hlSaveptionsClick(ClientSession& s, const OptionsControls& c) {
  // A second click pumped while the subscription request runs does nothing.
  if (s.savingOptions) return false;
  s.savingOptions = true;
  struct Saving {
    bool& flag;
    ~Saving() { flag = false; }
  } saving{s.savingOptions};

  const std::string address = TrimAddress(c.emailText);
  // An address the settings store cannot keep would be lost on the way to it.
  if (!address.empty() && (AddressRefused(address) || !TFoundation::SecretFits(c.emailText))) {
    s.ui.ShowMessageBox(std::string(kInvalidAddressText));
    s.ui.FocusEmailBox();
    return false;
  }
  TakeControls(s, c);
  if (address.empty() || c.onScreen) {
    s.settings.notifyType = setting::kNotifyScreen;
  } else {
    s.settings.notifyType = setting::kNotifyMailType;
    if (RecipientChangeLocked(s, address)) {
      s.ui.ShowMessageBox(std::string(kRecipientLockedText));
      s.ui.SetEmailText(s.settings.notifyMail);
      s.ui.FocusEmailBox();
      return false;
    }
    if (!Subscribe(s, address)) return false;
  }
  s.settings.notifyMail = c.emailText;
  WriteSettings(s);
  RegisterScheduler(s);
  ShowPage(s, kPageStart);
  return true;
}

void hlOnlineDocClick(ClientSession& s) {
  if (s.services.shellOpen) (void)s.services.shellOpen(std::string(kOnlineDocumentationUrl), "");
}

}  // namespace qvn
