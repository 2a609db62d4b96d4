#pragma once
// The embedded HTML view. Every navigation, a clicked link included, is first
// offered to OnBeforeNavigate2, which may cancel it. Pages come from local
// files or, through a fetch function, from web addresses; their images load
// from local files and, with DLCTL_DLIMAGES, from web addresses up to a size
// cap. No scripts run.
#include <QTextBrowser>
#include <cstdint>
#include <functional>
#include <optional>

class QMenu;

namespace qvn {
class WebFetch;
}

namespace qvn::ui {

class TWebBrowserX : public QTextBrowser {
  Q_OBJECT
 public:
  // Download options (the browser's download-control flag values).
  static constexpr uint32_t DLCTL_DLIMAGES = 0x10;
  static constexpr uint32_t DLCTL_VIDEOS = 0x20;
  static constexpr uint32_t DLCTL_BGSOUNDS = 0x40;
  static constexpr uint32_t DLCTL_NO_SCRIPTS = 0x80;
  // Host user-interface options (the browser host's flag values).
  static constexpr uint32_t NO3DBORDER = 0x4;
  static constexpr uint32_t SCROLL_NO = 0x8;
  // Largest image and page taken from a web address.
  static constexpr qint64 kMaxRemoteBytes = 4 * 1024 * 1024;

  enum class Orientation { poPortrait, poLandscape };
  struct PrintOptions {
    QString header;
    QString footer;
    QString htmlHeader;
    QMarginsF margins;
    Orientation orientation = Orientation::poPortrait;
  };

  // Fetches a web address; at most cap bytes, nothing on failure.
  using Fetcher = std::function<std::optional<QByteArray>(const QString& address, qint64 cap)>;

  explicit TWebBrowserX(QWidget* parent = nullptr);

  // Fetches through the program's HTTP transport, which must outlive the view.
  static Fetcher TransportFetcher(const WebFetch& web);

  void SetDownloadOptions(uint32_t options) { downloadOptions_ = options; }
  uint32_t DownloadOptions() const { return downloadOptions_; }
  void SetUserInterfaceOptions(uint32_t options);
  uint32_t UserInterfaceOptions() const { return uiOptions_; }
  void SetDefaultContextMenu(bool on) { defaultContextMenu_ = on; }
  void SetPopupMenu(QMenu* menu) { popupMenu_ = menu; }
  void SetFetcher(Fetcher fetcher) { fetcher_ = std::move(fetcher); }
  void SetUserAgent(const QString& agent) { userAgent_ = agent; }
  QString UserAgent() const { return userAgent_; }
  void SetReplaceCaption(bool on) { replaceCaption_ = on; }
  void SetEnableDDE(bool on) { enableDde_ = on; }
  void SetFpExceptions(bool on) { fpExceptions_ = on; }
  PrintOptions& Print() { return print_; }

  // Goes to a local file path, a file:// URL or a web address, after
  // OnBeforeNavigate2 let it. False when cancelled or nothing could be loaded.
  bool Navigate(const QString& address);
  // The address of the page shown (empty before the first navigation).
  QString LocationUrl() const { return location_; }

  std::function<void(const QString& address, bool& cancel)> OnBeforeNavigate2;
  // With DefaultContextMenu on: return true to have handled the menu.
  std::function<bool(const QPoint& globalPos)> OnShowContextMenu;

 protected:
  QVariant loadResource(int type, const QUrl& name) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void LinkClicked(const QUrl& url);
  std::optional<QByteArray> FetchRemote(const QUrl& url) const;
  QUrl Resolve(const QUrl& url) const;

  uint32_t downloadOptions_ = DLCTL_DLIMAGES | DLCTL_VIDEOS | DLCTL_BGSOUNDS;
  uint32_t uiOptions_ = 0;
  bool defaultContextMenu_ = true;
  bool replaceCaption_ = true;
  bool enableDde_ = true;
  bool fpExceptions_ = true;
  QMenu* popupMenu_ = nullptr;
  Fetcher fetcher_;
  QString userAgent_;
  PrintOptions print_;
  QString location_;
  QUrl base_;
};

}  // namespace qvn::ui
