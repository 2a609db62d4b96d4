#pragma once
// Link-like label with a small orb or arrow picture: hot under the mouse,
// pressed while clicked, a hand cursor, an optional click sound and fades.
#include <QColor>
#include <QFont>
#include <QWidget>
#include <functional>
#include <optional>

namespace qvn::ui {

class TXUIHotLabel : public QWidget {
  Q_OBJECT
 public:
  enum class ColorStyle { csCustom, csDark, csBright, csTitle };
  enum class ButtonStyle { bsBlueOrb, bsBlueArrow };
  enum class State { Normal, Hot, Pressed, Disabled, Marked };

  explicit TXUIHotLabel(QWidget* parent = nullptr);

  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  void SetColors(const QColor& normal, const QColor& hover);
  void SetColorStyle(ColorStyle style);
  void SetButtonStyle(ButtonStyle style);
  void SetShowButton(bool show);
  void SetMarked(bool marked);
  void SetAutoSize(bool autoSize);
  void SetHandCursor(bool hand);
  void SetUnderline(bool normal, bool hover);
  // A font of its own instead of the shared UI font (the caption glyphs use one).
  void SetOwnFont(const QFont& font);

  State CurrentState() const;

  // Events. OnCanClick may veto the hot state and the click.
  std::function<void()> OnClick;
  std::function<void()> OnClickSound;
  std::function<void()> OnMouseEnter;
  std::function<void()> OnMouseLeave;
  std::function<void(QObject* sender, bool& canClick)> OnCanClick;

  // Visible and blended in at 1, 16, ... 91 percent, one step per clock tick.
  void ShowFaded();
  // Blended out at 100, 80, ... 20 percent, then hidden.
  void HideFaded();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  bool AskCanClick();
  QFont TextFont() const;
  QColor TextColor(bool hot) const;
  const char* ImageName() const;
  void Fit();

  QString caption_;
  QColor colorNormal_{0x20, 0xCA, 0xEE};
  QColor colorHover_{Qt::white};
  ColorStyle colorStyle_ = ColorStyle::csCustom;
  ButtonStyle buttonStyle_ = ButtonStyle::bsBlueOrb;
  bool showButton_ = true;
  bool marked_ = false;
  bool autoSize_ = true;
  bool underlineNormal_ = false;
  bool underlineHover_ = false;
  std::optional<QFont> ownFont_;
  bool hot_ = false;
  bool pressed_ = false;
  bool mouseDown_ = false;
};

}  // namespace qvn::ui
