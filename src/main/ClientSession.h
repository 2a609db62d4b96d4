#pragma once
// The state of one run of the client, held for the life of the process, and
// the components it works with. Everything is injected, so that tests build a
// session on temporary folders, a loopback server and a recording ClientUi.
//
// Folder paths end in exactly one "/". Operations live in their own files
// (Startup, ServiceState, UpdateCatalog, ..., MessageList, BackgroundCheck)
// and take a ClientSession&.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "main/ClientUi.h"
#include "messages/PushmailList.h"
#include "base/DateTime.h"
#include "support/MetadataFetch.h"

namespace qvn {

namespace platform {
class Registry;
class Locale;
}  // namespace platform
class TFoundation;      // settings store (support/Foundation.h)
class TQuickDatabase;   // keyed record store "qvnm" (messages/QuickDatabase.h)
class TZipExtractor;    // module package extraction (support/ZipExtractor.h)
class TUrlMonDownload;  // package download with progress and cancel (support/UrlMonDownload.h)
class WebFetch;         // whole-body fetches (support/WebFetch.h)

// The components a session works with; they outlive it.
struct ClientComponents {
  ClientUi& ui;
  platform::Registry& registry;
  TFoundation& core;
  TQuickDatabase& qdbm;
  TZipExtractor& zip;
  TUrlMonDownload& umd;
  WebFetch& web;
  const platform::Locale& locale;  // short date format, number separators
};

// The user's settings as read at start (defaults as the settings store gives them).
struct ClientSettings {
  bool checkUpdates = true;
  bool checkMessages = true;
  bool preDownload = true;
  int checkInterval = 0;           // 0 = at logon, 1 = daily at checkTime
  TDateTime checkTime{0.5};        // 12:00:00
  bool messageNotify = true;
  int notifyLevel = 0;             // 0 = high priority only, 1 = all
  int notifyType = 0;              // 0 = notice on the screen, 1 = e-mail
  std::string notifyMail;
};

// Services of the platform and of the product family that the core calls.
// The program wires them to the real implementations; tests replace them.
struct SessionServices {
  // Installed-product list (application IDs in braces), from the product pool.
  std::function<std::vector<std::string>()> installedProducts;
  // Local update text of a product, from the product pool.
  std::function<std::string(const std::string& applicationId)> updateIdLocal;
  // Runs a program or opens a document with one parameter string; true when started.
  std::function<bool(const std::string& file, const std::string& parameters)> shellOpen;
  // True when the file exists and is in use (a running program).
  std::function<bool(const std::string& file)> fileInUse;
  // The "FileVersion" text of a file's version information; empty when none.
  std::function<std::string(const std::string& file)> fileVersionText;
  // Serial number of the system volume (0 when unknown).
  std::function<uint32_t()> volumeSerial;
  // The local time now; unset: the system clock.
  std::function<TDateTime()> clock;
};

// Where this run lives; fixed before the set-up starts.
struct SessionPlaces {
  std::string programFolder;     // folder of the running executable, ends in "/"
  std::string programPath;       // full path of the running executable
  std::string commonAppData;     // common application data folder, ends in "/"
  std::string tempFolder;        // the user's private temporary folder, ends in "/"
  std::string desktopFolder;     // ends in "/"; empty when unknown
  std::string serverUrl;         // update server base URL, ends in "/"
  std::string autostartFolder;   // where the Run value is mirrored as an autostart entry
};

// The session reaches its components by name (session.ui, session.registry, ...).
class ClientSession : public ClientComponents {
 public:
  ClientSession(const ClientComponents& parts, SessionServices services, SessionPlaces places)
      : ClientComponents(parts), services(std::move(services)), places(std::move(places)) {}

  ClientSession(const ClientSession&) = delete;
  ClientSession& operator=(const ClientSession&) = delete;

  SessionServices services;
  SessionPlaces places;

  // Start-up state.
  std::string dataDir;          // <common app data>KALVORN/Update Services/
  std::string logsDir;          // dataDir + "Logs/"
  std::string cacheDir;         // dataDir + "Cache/"
  std::string clientUpdateDir;  // dataDir + "Clientupdate/"
  std::string historyFile;      // dataDir + "history.log"
  // Signed mode when a trusted-keys file lies beside the program; otherwise
  // every metadata fetch is a plain one.
  MetadataTrust metadataTrust;
  // Identifiers whose e-mail notification the server accepted ("pushmail.dat").
  PushmailList pushmail;
  std::vector<std::string> installedProducts;
  bool hasProducts = false;
  bool appFolderWritable = false;
  bool backgroundMode = false;
  bool hiddenStart = false;
  bool serviceDisabled = false;
  // "name=version" of each module the service-state check found outdated.
  std::vector<std::string> outdatedModules;
  ClientSettings settings;
  std::string languageCode = "DE";
  bool messagesFetched = false;
  std::string messageListCopy;  // tempFolder + "qvnm.dat"
  int updateCount = 0;
  int newMessageCount = 0;
  int currentPage = -1;
  bool designatedComputer = false;
  bool endRequested = false;    // the run ends once control returns to the event loop
  // Set while the install operation runs: events pumped from inside it must
  // not start it a second time.
  bool operationRunning = false;

  // Rows of the update list, with their check marks.
  std::vector<UpdateEntry> updates;
  // Rows of the message list, as last shown, and the selected one.
  std::vector<MessageRow> messageRows;
  std::optional<std::size_t> selectedMessage;
  // Font name of the start page's welcome label; the message page uses it.
  std::string welcomeFontName = "Segoe UI";
  // The mail account list: the choices of the options page's e-mail box.
  std::vector<std::string> mailAccounts;

  // The main window's navigation state, as the core last set it.
  bool pageSwitching = false;            // a page switch runs (events are pumped inside it)
  std::array<bool, 5> pageVisible{};     // Page0 ... Page4
  bool backButtonVisible = false;
  int cancelButtonTag = 0;               // btCancelUpdate: 0 cancels, 1 returns to the start page
  bool windowShown = false;              // the main window was shown once
  bool startupTickDone = false;          // the start-up tick ran
  bool savingOptions = false;            // the options are being saved (the request pumps events)

  // The local time now (the services' clock when set).
  TDateTime LocalNow() const { return services.clock ? services.clock() : Now(); }

  // Asks the application to end (background check, set-up stops).
  void RequestEnd() {
    endRequested = true;
    ui.RequestEnd();
  }
};

}  // namespace qvn
