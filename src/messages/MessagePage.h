#pragma once
// The message view: the five-line HTML page around a message (title and text
// inserted as they stand, so markup in them stays markup), the cached message
// texts "<identifier>.mtx" in the data folder, and the rule which navigations
// the view may follow itself.
#include <string>
#include <string_view>
#include <vector>

#include "messages/MessageViewPort.h"

namespace qvn {

// The page file in the user's temporary folder, rewritten for every page.
inline constexpr std::string_view kMessagePageName = "qvnmv.h~";
inline constexpr std::string_view kBlankPage = "about:blank";
inline constexpr std::string_view kMessageTextUnavailable =
    "Der Nachrichtentext konnte leider nicht abgerufen werden.";

// The page's lines (without line ends).
std::vector<std::string> MessagePageLines(std::string_view title, std::string_view text,
                                          std::string_view fontName);

// Writes the page to tempFolder + "qvnmv.h~" (Windows-1252, CR LF) and shows
// it; when the file cannot be written: the default beep and "about:blank".
void ShowMessagePage(MessageViewPort& view, std::string_view tempFolder, std::string_view fontName,
                     std::string_view title, std::string_view text);

// The view follows only its own page file and the empty page; every other
// address is for the user's browser.
[[nodiscard]] bool MessageViewMayNavigate(std::string_view address);

// The cached text of a message: dataDir + identifier + ".mtx".
std::string MessageTextPath(std::string_view dataDir, std::string_view identifier);
// The text on the update server, relative to its base URL.
std::string MessageTextServerPath(std::string_view identifier);

// Deletes every "*.mtx" file directly in the data folder; a file that cannot
// be deleted is skipped.
void DeleteMessageTexts(std::string_view dataDir);

}  // namespace qvn
