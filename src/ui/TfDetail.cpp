#include "ui/TfDetail.h"

#include <QUrl>
#include <filesystem>
#include <system_error>

#include "main/Startup.h"
#include "support/FileUtil.h"
#include "ui/widgets/TWebBrowserX.h"
#include "ui/widgets/TXUIButton.h"

namespace qvn::ui {
namespace {

// Client area as designed, with the 30-pixel strip above it that the window
// paints as its title (the controls' places count from the window's top).
constexpr int kWidth = 566;
constexpr int kHeight = 335 + 30;
constexpr int kCloseFromBottom = 53;

}  // namespace

TfDetail::TfDetail(std::string tempFolder, QString pageFont, std::function<bool(std::string_view)> openAddress,
                   QWidget* parent)
    : TXForm(parent), tempFolder_(std::move(tempFolder)), pageFont_(std::move(pageFont)),
      openAddress_(std::move(openAddress)) {
  setObjectName(QStringLiteral("fDetail"));
  setFixedSize(kWidth, kHeight);
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(11);
  setFont(font);
  SetTitle(QString::fromUtf8(kApplicationTitle.data(), static_cast<int>(kApplicationTitle.size())));

  wb_ = new TWebBrowserX(this);
  wb_->setObjectName(QStringLiteral("wb"));
  wb_->setGeometry(24, 48, 521, 257);
  wb_->setFocusPolicy(Qt::NoFocus);
  wb_->SetDownloadOptions(TWebBrowserX::DLCTL_DLIMAGES | TWebBrowserX::DLCTL_VIDEOS | TWebBrowserX::DLCTL_BGSOUNDS);
  wb_->SetUserInterfaceOptions(TWebBrowserX::NO3DBORDER | TWebBrowserX::SCROLL_NO);
  wb_->SetDefaultContextMenu(false);
  wb_->SetReplaceCaption(false);
  wb_->SetEnableDDE(false);
  wb_->OnBeforeNavigate2 = [this](const QString& address, bool& cancel) { BeforeNavigate(address, cancel); };

  btClose_ = new TXUIButton(this);
  btClose_->setObjectName(QStringLiteral("btClose"));
  btClose_->SetStyle(TXUIButton::Style::xbsAero);
  btClose_->setGeometry(472, 312, 75, 25);
  btClose_->setText(QStringLiteral("Schließen"));
  btClose_->setDefault(true);
  btClose_->SetCancel(true);
  btClose_->SetModalResult(QDialog::Accepted);
}

void TfDetail::BeforeNavigate(const QString& address, bool& cancel) {
  const QString page = QString::fromStdString(PageFile());
  if (address == page || QUrl(address) == QUrl::fromLocalFile(page)) return;
  // Every other address leaves the window for the user's browser; the page's
  // links come from the server, so only web and mail addresses go out (a
  // file or program address is never handed to the desktop to open).
  cancel = true;
  const QString scheme = QUrl(address).scheme().toLower();
  const bool webOrMail = scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                         scheme == QLatin1String("mailto");
  if (webOrMail && openAddress_) (void)openAddress_(address.toStdString());
}

bool TfDetail::ShowUpdateDetail(const UpdateDetailFacts& facts) {
  const std::string path = PageFile();
  if (!SaveLines(UpdateDetailPageLines(facts, pageFont_.toStdString()), path)) return false;
  (void)wb_->Navigate(QString::fromStdString(path));
  btClose_->move(btClose_->x(), height() - kCloseFromBottom);
  btClose_->setFocus();
  exec();
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  return true;
}

}  // namespace qvn::ui
