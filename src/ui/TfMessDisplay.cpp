#include "ui/TfMessDisplay.h"

#include "main/Startup.h"
#include "ui/widgets/SharedLook.h"
#include "ui/widgets/TLabelX.h"
#include "ui/widgets/TXUIButton.h"

namespace qvn::ui {
namespace {

// Client area as designed, with the 30-pixel strip above it that the window
// paints as its title (the controls' places count from the window's top).
constexpr int kWidth = 429;
constexpr int kHeight = 175 + 30;

QFont PixelFont(const QString& family, int pixels) {
  QFont font(family);
  font.setPixelSize(pixels);
  return font;
}

}  // namespace

TfMessDisplay::TfMessDisplay(std::function<void(std::string_view)> playSound, QWidget* parent)
    : TXForm(parent), playSound_(std::move(playSound)) {
  setObjectName(QStringLiteral("fMessDisplay"));
  setFixedSize(kWidth, kHeight);
  setFont(PixelFont(QStringLiteral("Tahoma"), 11));
  const QString title = QString::fromUtf8(kApplicationTitle.data(), static_cast<int>(kApplicationTitle.size()));
  SetTitle(title);

  lbMess_ = new TLabelX(this);
  lbMess_->setObjectName(QStringLiteral("lbMess"));
  lbMess_->setGeometry(24, 48, 385, 97);
  lbMess_->setWordWrap(true);
  lbMess_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lbMess_->setTextFormat(Qt::PlainText);
  lbMess_->setFont(PixelFont(Look().modernFonts ? QStringLiteral("Segoe UI") : QStringLiteral("Arial"), 13));

  btOK_ = new TXUIButton(this);
  btOK_->setObjectName(QStringLiteral("btOK"));
  btOK_->SetStyle(TXUIButton::Style::xbsAero);
  btOK_->setGeometry(336, 150, 75, 25);
  btOK_->setText(QStringLiteral("OK"));
  btOK_->setDefault(true);
  btOK_->SetCancel(true);
  btOK_->SetModalResult(QDialog::Accepted);
}

void TfMessDisplay::ShowMessageBox(const QString& text) {
  lbMess_->setText(text);
  if (playSound_) playSound_("WAVE_NOTIFY");
  btOK_->setFocus();
  exec();
}

}  // namespace qvn::ui
