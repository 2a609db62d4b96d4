#include "ui/widgets/TWebBrowserX.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QScrollBar>

#include "base/TextCodec.h"
#include "support/WebFetch.h"

namespace qvn::ui {
namespace {

bool IsWebAddress(const QUrl& url) { return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"); }

// Pages this system writes are Windows-1252; a page that declares UTF-8 is taken as such.
QString DecodePage(const QByteArray& bytes) {
  if (bytes.startsWith("\xEF\xBB\xBF") || bytes.left(1024).toLower().contains("charset=utf-8")) {
    return QString::fromUtf8(bytes);
  }
  const std::string utf8 = Cp1252ToUtf8(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
  return QString::fromStdString(utf8);
}

std::optional<QByteArray> ReadLocal(const QString& path, qint64 cap) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.read(cap);
}

}  // namespace

TWebBrowserX::TWebBrowserX(QWidget* parent) : QTextBrowser(parent) {
  // The page's font sizes count from a browser's "medium" text.
  QFont medium = font();
  medium.setPixelSize(16);
  setFont(medium);
  setOpenLinks(false);
  setOpenExternalLinks(false);
  connect(this, &QTextBrowser::anchorClicked, this, &TWebBrowserX::LinkClicked);
}

TWebBrowserX::Fetcher TWebBrowserX::TransportFetcher(const WebFetch& web) {
  return [&web](const QString& address, qint64 cap) -> std::optional<QByteArray> {
    std::string body;
    // The transport stops reading, with success, once the body is longer than
    // cap: such a body is refused here.
    if (!web.WebGetText(address.toStdString(), body, cap)) return std::nullopt;
    if (static_cast<qint64>(body.size()) > cap) return std::nullopt;
    return QByteArray(body.data(), static_cast<qsizetype>(body.size()));
  };
}

void TWebBrowserX::SetUserInterfaceOptions(uint32_t options) {
  uiOptions_ = options;
  setFrameShape((options & NO3DBORDER) ? QFrame::NoFrame : QFrame::StyledPanel);
  const auto policy = (options & SCROLL_NO) ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
  setHorizontalScrollBarPolicy(policy);
  setVerticalScrollBarPolicy(policy);
}

QUrl TWebBrowserX::Resolve(const QUrl& url) const { return url.isRelative() && base_.isValid() ? base_.resolved(url) : url; }

std::optional<QByteArray> TWebBrowserX::FetchRemote(const QUrl& url) const {
  if (!fetcher_) return std::nullopt;
  auto bytes = fetcher_(url.toString(), kMaxRemoteBytes);
  if (!bytes || bytes->size() > kMaxRemoteBytes) return std::nullopt;
  return bytes;
}

bool TWebBrowserX::Navigate(const QString& address) {
  bool cancel = false;
  if (OnBeforeNavigate2) OnBeforeNavigate2(address, cancel);
  if (cancel) return false;
  QUrl url = QUrl::fromUserInput(address, QString(), QUrl::AssumeLocalFile);
  if (address.startsWith(QLatin1Char('/'))) url = QUrl::fromLocalFile(address);
  if (url.hasFragment() && url.adjusted(QUrl::RemoveFragment) == base_.adjusted(QUrl::RemoveFragment)) {
    scrollToAnchor(url.fragment());
    return true;
  }
  std::optional<QByteArray> page;
  if (url.isLocalFile()) {
    page = ReadLocal(url.toLocalFile(), kMaxRemoteBytes);
  } else if (IsWebAddress(url)) {
    page = FetchRemote(url);
  } else if (address == QLatin1String("about:blank")) {
    page = QByteArray();
  }
  if (!page) return false;
  location_ = address;
  base_ = url;
  setHtml(DecodePage(*page));
  if (url.hasFragment()) scrollToAnchor(url.fragment());
  return true;
}

void TWebBrowserX::LinkClicked(const QUrl& url) { (void)Navigate(Resolve(url).toString()); }

QVariant TWebBrowserX::loadResource(int type, const QUrl& name) {
  const QUrl url = Resolve(name);
  std::optional<QByteArray> bytes;
  if (url.isLocalFile()) {
    bytes = ReadLocal(url.toLocalFile(), kMaxRemoteBytes);
  } else if (IsWebAddress(url) && type == QTextDocument::ImageResource && (downloadOptions_ & DLCTL_DLIMAGES)) {
    bytes = FetchRemote(url);
  }
  if (!bytes) return {};
  if (type == QTextDocument::ImageResource) {
    QImage image = QImage::fromData(*bytes);
    return image.isNull() ? QVariant() : QVariant(image);
  }
  return type == QTextDocument::StyleSheetResource ? QVariant(DecodePage(*bytes)) : QVariant();
}

void TWebBrowserX::contextMenuEvent(QContextMenuEvent* event) {
  if (!defaultContextMenu_) {
    if (popupMenu_) popupMenu_->popup(event->globalPos());
    event->accept();
    return;
  }
  if (OnShowContextMenu && OnShowContextMenu(event->globalPos())) return;
  QTextBrowser::contextMenuEvent(event);
}

}  // namespace qvn::ui
