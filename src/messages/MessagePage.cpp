#include "messages/MessagePage.h"

#include <filesystem>
#include <system_error>

#include "support/FileUtil.h"

namespace qvn {

std::vector<std::string> MessagePageLines(std::string_view title, std::string_view text,
                                          std::string_view fontName) {
  return {
      "<html><body topmargin=\"16\" leftmargin=\"16\" rightmargin=\"16\" bottommargin=\"16\" "
      "bgcolor=#FFFFFF>",
      "<font face=\"" + std::string(fontName) + "\" size=2>",
      "<b>" + std::string(title) + "</b><hr size=1 color=#e1e1e1>",
      std::string(text),
      "</body></html>",
  };
}

void ShowMessagePage(MessageViewPort& view, std::string_view tempFolder, std::string_view fontName,
                     std::string_view title, std::string_view text) {
  const std::string page = std::string(tempFolder) + std::string(kMessagePageName);
  if (!tempFolder.empty() && SaveLines(MessagePageLines(title, text, fontName), page)) {
    view.ShowMessageView(page);
    return;
  }
  view.Beep();
  view.ShowMessageView(std::string(kBlankPage));
}

bool MessageViewMayNavigate(std::string_view address) {
  return address.find(kMessagePageName) != std::string_view::npos || address == kBlankPage;
}

std::string MessageTextPath(std::string_view dataDir, std::string_view identifier) {
  return std::string(dataDir) + std::string(identifier) + ".mtx";
}

std::string MessageTextServerPath(std::string_view identifier) {
  return "alerts/msgpool/" + std::string(identifier) + ".mtx";
}

void DeleteMessageTexts(std::string_view dataDir) {
  if (dataDir.empty()) return;
  for (const std::string& file : ListFiles(dataDir, "*.mtx")) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
  }
}

}  // namespace qvn
