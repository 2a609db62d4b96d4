#pragma once
// The settings store: the system's identity (suite name, short name,
// application GUID, maker) and the per-user settings kept in the registry below
// HKEY_CURRENT_USER\Software\<AppFirm>\<AppSuiteName>. Every operation takes a
// section: empty means the settings key itself, otherwise a sub-key of it (the
// per-product records use the application ID). Writes go to the registry at
// once; reads never fail and fall back to the default given.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Registry.h"
#include "base/DateTime.h"

namespace qvn {

namespace setting {
// The settings key of this system below HKEY_CURRENT_USER (TFoundation::SettingsKey
// of the identity TFoundation::ForUpdateService gives); per-product records are
// its sub-keys named by application ID.
inline constexpr std::string_view kSettingsKey = "Software\\KALVORN\\Update Service";

// Keys of the settings in the settings key itself.
inline constexpr std::string_view kCheckUpdates = "CheckUpdates";    // boolean, default true
inline constexpr std::string_view kCheckMessages = "CheckMessages";  // boolean, default true
inline constexpr std::string_view kPreDownload = "PreDownload";      // boolean, default true
inline constexpr std::string_view kCheckInterval = "CheckInterval";  // integer, default 0
inline constexpr std::string_view kCheckTime = "CheckTime";          // time of day, default 12:00:00
inline constexpr std::string_view kMessageNotify = "MessageNotify";  // boolean, default true
inline constexpr std::string_view kNotifyLevel = "NotifyLevel";      // integer, default 0
inline constexpr std::string_view kNotifyType = "NotifyType";        // integer, default 0
inline constexpr std::string_view kNotifyMail = "NotifyMail";        // secret, default empty
inline constexpr std::string_view kClient = "Client";                // text: path of the client
inline constexpr std::string_view kMigration = "Migration";          // date-time, default day 1
// The client's own proxy, set by administrators (not on the options page).
inline constexpr std::string_view kProxy = "Proxy";                  // text: address or "direct"
inline constexpr std::string_view kProxyBypass = "ProxyBypass";      // text: hosts that go direct
inline constexpr std::string_view kProxyUser = "ProxyUser";          // text
inline constexpr std::string_view kProxyPassword = "ProxyPassword";  // secret
// Keys of a per-product record (section: the application ID).
inline constexpr std::string_view kInstallPath = "InstallPath";  // text
inline constexpr std::string_view kUpdateID = "UpdateID";        // text
inline constexpr std::string_view kLayoutID = "LayoutID";        // text

// CheckInterval values.
inline constexpr int kIntervalAtStart = 0;
inline constexpr int kIntervalDaily = 1;
// NotifyLevel values.
inline constexpr int kLevelHighOnly = 0;
inline constexpr int kLevelAll = 1;
// NotifyType values.
inline constexpr int kNotifyScreen = 0;
inline constexpr int kNotifyMailType = 1;

// Defaults of the kinds that are not plain constants.
inline constexpr TDateTime kCheckTimeDefault{0.5};  // 12:00:00
inline constexpr TDateTime kMigrationDefault{1.0};  // 31 December 1899, 00:00
}  // namespace setting

// The application GUID of this system, in registry text form.
inline constexpr std::string_view kUpdateServiceAppUID = "{4BAE7BEC-E734-433D-9324-21589B4F22A1}";

class TFoundation {
 public:
  // Size of the binary value that holds a secret.
  static constexpr std::size_t kSecretBytes = 255;

  // Identity at creation: "Pellan", "Pellan", the all-zero GUID, "KALVORN".
  explicit TFoundation(platform::Registry& registry);

  // Identity of this system: "Update Service", "qvn", kUpdateServiceAppUID, "KALVORN".
  static TFoundation ForUpdateService(platform::Registry& registry);

  const std::string& AppSuiteName() const { return suiteName_; }
  void SetAppSuiteName(std::string_view name) { suiteName_ = name; }
  const std::string& AppShortName() const { return shortName_; }
  // Keeps only the first 8 characters (UTF-16 code units).
  void SetAppShortName(std::string_view name);
  const std::string& AppUID() const { return appUid_; }
  // An empty text stores a newly generated GUID ("{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}").
  void SetAppUID(std::string_view uid);
  const std::string& AppFirm() const { return firm_; }
  void SetAppFirm(std::string_view firm) { firm_ = firm; }

  // "Software\<AppFirm>\<AppSuiteName>" below HKEY_CURRENT_USER.
  std::string SettingsKey() const;
  platform::Registry& GetRegistry() const { return *registry_; }

  // Writes give false when the value could not be written (the section cannot
  // be created or the hive cannot be saved); callers may ignore it.
  bool WriteString(std::string_view section, std::string_view key, std::string_view text);
  // Missing, unreadable (also another registry type) or empty: the default.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultText) const;

  // Stored as "1" / "0".
  bool WriteBool(std::string_view section, std::string_view key, bool value);
  // A decimal integer: non-zero is true; missing or not a number: the default.
  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

  bool WriteInteger(std::string_view section, std::string_view key, int32_t value);
  // Decimal text; missing, not a number or out of range: the default.
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const;

  // 8 upper-case hexadecimal digits of the DOS date-time ("00000000" when the
  // date cannot be represented, which reads back as the default).
  bool WriteDate(std::string_view section, std::string_view key, TDateTime value);
  // Exactly 8 hexadecimal digits, not "00000000", forming a valid DOS date-time.
  TDateTime ReadDate(std::string_view section, std::string_view key, TDateTime defaultValue) const;

  // Hour, minute, second as 2 upper-case hexadecimal digits each (12:00:00 is
  // "0C0000"); the date part of value is ignored.
  bool WriteTime(std::string_view section, std::string_view key, TDateTime value);
  // Exactly 6 hexadecimal digits forming a valid time; gives the time of day only.
  TDateTime ReadTime(std::string_view section, std::string_view key, TDateTime defaultValue) const;

  // Enciphers the text and stores it as a 255-byte binary value. A text of 256
  // or more characters, or one whose enciphered form does not fit into the
  // 255 bytes (more than 183 bytes in Windows-1252), is refused: nothing is
  // written and the result is false. Characters without a Windows-1252 byte
  // are kept as "?".
  bool WriteSecret(std::string_view section, std::string_view key, std::string_view text);
  // Whether WriteSecret would store the text (its length alone decides).
  static bool SecretFits(std::string_view text);
  // Missing value or first byte zero: empty text.
  std::string ReadSecret(std::string_view section, std::string_view key) const;

 private:
  std::string KeyOf(std::string_view section) const;
  std::optional<std::string> ReadRaw(std::string_view section, std::string_view key) const;

  platform::Registry* registry_;
  std::string suiteName_ = "Pellan";
  std::string shortName_ = "Pellan";
  std::string appUid_ = "{00000000-0000-0000-0000-000000000000}";
  std::string firm_ = "KALVORN";
};

}  // namespace qvn
