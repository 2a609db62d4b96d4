#pragma once
// The update detail window: the facts of one update as a small HTML page,
// written to the temporary folder, shown modally and deleted after closing.
// Web and mail links open in the user's browser, never inside the window;
// other addresses are not followed.
#include <functional>
#include <string>
#include <string_view>

#include "main/UpdateDetailPage.h"
#include "ui/widgets/TXForm.h"

namespace qvn::ui {

class TWebBrowserX;
class TXUIButton;

class TfDetail : public TXForm {
  Q_OBJECT
 public:
  // tempFolder ends with "/"; pageFont is the face of the main window's
  // welcome text; openAddress hands a web address to the user's browser.
  TfDetail(std::string tempFolder, QString pageFont, std::function<bool(std::string_view)> openAddress,
           QWidget* parent = nullptr);

  // Writes the page, shows it modally and deletes the page file once the
  // window is closed. False (window not shown) when the page cannot be written.
  [[nodiscard]] bool ShowUpdateDetail(const UpdateDetailFacts& facts);

  std::string PageFile() const { return tempFolder_ + std::string(kUpdateDetailPageFile); }

  TWebBrowserX* wb() const { return wb_; }
  TXUIButton* btClose() const { return btClose_; }

 private:
  void BeforeNavigate(const QString& address, bool& cancel);

  std::string tempFolder_;
  QString pageFont_;
  std::function<bool(std::string_view)> openAddress_;
  TWebBrowserX* wb_;
  TXUIButton* btClose_;
};

}  // namespace qvn::ui
