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

QString WithoutTrailingBreaks(QString text) {
  while (text.endsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char('\n'))) text.chop(1);
  return text;
}

// Shows the text in the word-wrapped label with only the lines that fit its
// height whole: words are taken from the start while the label, laying them
// out itself, still fits.
void SetTextCutToLabel(QLabel& label, const QString& text) {
  auto fits = [&label](const QString& candidate) {
    label.setText(WithoutTrailingBreaks(candidate));
    return label.heightForWidth(label.width()) <= label.height();
  };
  if (fits(text)) return;
  QString shown;
  for (qsizetype start = 0; start < text.size();) {
    qsizetype end = start;
    while (end < text.size() && text[end] != QLatin1Char(' ') && text[end] != QLatin1Char('\n')) ++end;
    if (end < text.size()) ++end;  // the word keeps its separator
    const QString candidate = shown + text.mid(start, end - start);
    if (!fits(candidate)) break;
    shown = candidate;
    start = end;
  }
  label.setText(WithoutTrailingBreaks(shown));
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
  SetTextCutToLabel(*lbMess_, text);
  if (playSound_) playSound_("WAVE_NOTIFY");
  btOK_->setFocus();
  exec();
}

}  // namespace qvn::ui
