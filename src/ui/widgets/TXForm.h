#pragma once
// Borderless skinned window: a painted title strip with title and subtitle,
// a light rounded frame, the background picture stretched inside, caption
// buttons drawn as hot labels, dragging by the title strip and a fade-in.
// Enter clicks the default button; Escape clicks the cancel button.
#include <QDialog>
#include <QImage>
#include <filesystem>
#include <functional>

namespace qvn::ui {

class TXUIHotLabel;

class TXForm : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kTitleHeight = 32;
  static constexpr int kMargin = 5;

  explicit TXForm(QWidget* parent = nullptr);

  // Painted title (centred in the strip), subtitle (smaller, right of it)
  // and the system caption (the title when caption is empty).
  void SetTitle(const QString& title, const QString& subtitle = {}, const QString& caption = {});
  QString Title() const { return title_; }
  QString Subtitle() const { return subtitle_; }

  // The named PNG image of the resource library becomes the background
  // picture. A missing library or image is a resource error (std::runtime_error).
  void LoadBackgroundFromLibrary(const std::string& name, const std::filesystem::path& libraryFile);
  void SetBackgroundPicture(const QImage& picture);
  void SetBackgroundVisible(bool visible);
  // The window background under rect (window coordinates): white, with the
  // background picture in place.
  QImage SnapshotBackground(const QRect& rect);

  // Minimise and close only, and the window is the application's main window.
  void ApplyMainWindowStyle();

  void SetFadeIn(bool fadeIn) { fadeIn_ = fadeIn; }
  void SetTransparent(bool transparent) { transparent_ = transparent; }
  void SetShowTaskbarButton(bool show);

  std::function<void()> OnBeforeShow;
  std::function<void()> OnFormMaximize;

  TXUIHotLabel* CloseButton() const { return closeButton_; }
  TXUIHotLabel* MaximizeButton() const { return maximizeButton_; }
  TXUIHotLabel* MinimizeButton() const { return minimizeButton_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TXUIHotLabel* MakeCaptionButton(const char* name, const QString& glyph, const char* fallbackImage);
  void PlaceCaptionButtons();
  void ToggleMaximized();
  void Fade();
  void PaintBackground(QPainter& p) const;
  int LeftmostCaptionButton() const;

  QString title_;
  QString subtitle_;
  QImage background_;
  QImage backgroundCache_;
  bool backgroundVisible_ = true;
  bool fadeIn_ = false;
  bool transparent_ = false;
  bool maximized_ = false;
  QRect restoreGeometry_;
  TXUIHotLabel* closeButton_ = nullptr;
  TXUIHotLabel* maximizeButton_ = nullptr;
  TXUIHotLabel* minimizeButton_ = nullptr;
  QPoint dragOffset_;
  bool dragging_ = false;
  int opacity_ = 255;
};

}  // namespace qvn::ui
