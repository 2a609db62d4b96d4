// The HTML view: navigation events and their cancel, clicked links, page
// decoding, images from files and (capped) from web addresses, no context menu.
#include <QBuffer>
#include <QMenu>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

#include "support/LoopbackServer.h"
#include "support/WebFetch.h"
#include "ui/widgets/TWebBrowserX.h"

using namespace qvn::ui;

namespace {

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

QByteArray PngBytes(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// The image the document holds for a name, or a null image.
QImage DocumentImage(TWebBrowserX& wb, const QString& name) {
  return wb.document()->resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
}

}  // namespace

class TWebBrowserXTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;

 private slots:
  void everyNavigationIsOfferedFirstAndMayBeCancelled() {
    const QString page = dir_.filePath("page.htm");
    WriteFile(page, "<p>Hallo</p>");
    TWebBrowserX wb;
    QStringList offered;
    bool cancel = true;
    wb.OnBeforeNavigate2 = [&](const QString& address, bool& c) {
      offered << address;
      QVERIFY(!c);
      c = cancel;
    };
    QVERIFY(!wb.Navigate(page));
    QVERIFY(wb.toPlainText().isEmpty());
    QVERIFY(wb.LocationUrl().isEmpty());
    cancel = false;
    QVERIFY(wb.Navigate(page));
    QCOMPARE(wb.toPlainText(), QStringLiteral("Hallo"));
    QCOMPARE(offered, (QStringList{page, page}));
  }

  void clickedLinksPassTheEventResolvedToTheirPage() {
    const QString page = dir_.filePath("links.htm");
    WriteFile(page, "<a href=\"other.htm\">weiter</a>");
    WriteFile(dir_.filePath("other.htm"), "<p>Zweite Seite</p>");
    TWebBrowserX wb;
    QStringList offered;
    bool cancel = false;
    wb.OnBeforeNavigate2 = [&](const QString& address, bool& c) {
      offered << address;
      c = cancel;
    };
    QVERIFY(wb.Navigate(page));
    cancel = true;
    emit wb.anchorClicked(QUrl("http://www.kalvorn.example/info"));
    QCOMPARE(offered.last(), QStringLiteral("http://www.kalvorn.example/info"));
    QCOMPARE(wb.toPlainText(), QStringLiteral("weiter"));  // stayed
    cancel = false;
    emit wb.anchorClicked(QUrl("other.htm"));
    QCOMPARE(QUrl(offered.last()), QUrl::fromLocalFile(dir_.filePath("other.htm")));
    QCOMPARE(wb.toPlainText(), QStringLiteral("Zweite Seite"));
  }

  void pagesAreReadAsWindows1252UnlessTheyDeclareUtf8() {
    TWebBrowserX wb;
    const QString ansi = dir_.filePath("ansi.htm");
    WriteFile(ansi, "<p>Gr\xF6\xDF" "e</p>");
    QVERIFY(wb.Navigate(ansi));
    QCOMPARE(wb.toPlainText(), QString::fromUtf8("Größe"));
    const QString utf8 = dir_.filePath("utf8.htm");
    WriteFile(utf8, "<meta charset=utf-8><p>Gr\xC3\xB6\xC3\x9F" "e</p>");
    QVERIFY(wb.Navigate(utf8));
    QCOMPARE(wb.toPlainText(), QString::fromUtf8("Größe"));
  }

  void imagesFromFilesAndFromTheWebOnlyWhenAllowedAndSmallEnough() {
    WriteFile(dir_.filePath("local.png"), PngBytes(4, 3));
    const QString page = dir_.filePath("images.htm");
    WriteFile(page, "<img src=\"local.png\"><img src=\"http://img.example/a.png\"><img src=\"http://img.example/big.png\">");
    QStringList fetched;
    TWebBrowserX wb;
    wb.SetFetcher([&](const QString& address, qint64 cap) -> std::optional<QByteArray> {
      fetched << address;
      if (address.endsWith("big.png")) return QByteArray(cap + 1, 'x');
      return PngBytes(5, 5);
    });
    QVERIFY(wb.Navigate(page));
    QCOMPARE(DocumentImage(wb, "local.png").size(), QSize(4, 3));
    QCOMPARE(DocumentImage(wb, "http://img.example/a.png").size(), QSize(5, 5));
    QVERIFY(DocumentImage(wb, "http://img.example/big.png").isNull());

    TWebBrowserX noImages;
    noImages.SetDownloadOptions(TWebBrowserX::DLCTL_VIDEOS);
    noImages.SetFetcher([&](const QString& address, qint64) -> std::optional<QByteArray> {
      fetched << "unexpected " + address;
      return PngBytes(5, 5);
    });
    QVERIFY(noImages.Navigate(page));
    QVERIFY(DocumentImage(noImages, "http://img.example/a.png").isNull());
    QCOMPARE(DocumentImage(noImages, "local.png").size(), QSize(4, 3));
    QVERIFY(!fetched.join(' ').contains("unexpected"));
  }

  void webImagesComeThroughTheTransportUpToTheCap() {
    qvn::test::LoopbackServer server;
    const QByteArray small = PngBytes(6, 2);
    server.Http().Get("/small.png", [&](const httplib::Request&, httplib::Response& res) {
      res.set_content(small.toStdString(), "image/png");
    });
    server.Http().Get("/big.png", [&](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(TWebBrowserX::kMaxRemoteBytes + 5000, 'x'), "image/png");
    });
    QVERIFY(server.Start());
    qvn::TransportOptions options;
    options.connectTimeout = std::chrono::seconds(5);
    const qvn::WebFetch web(options);
    const QString page = dir_.filePath("remote.htm");
    const QString smallUrl = QString::fromStdString(server.Url("small.png"));
    const QString bigUrl = QString::fromStdString(server.Url("big.png"));
    WriteFile(page, ("<img src=\"" + smallUrl + "\"><img src=\"" + bigUrl + "\">").toUtf8());
    TWebBrowserX wb;
    wb.SetFetcher(TWebBrowserX::TransportFetcher(web));
    QVERIFY(wb.Navigate(page));
    QCOMPARE(DocumentImage(wb, smallUrl).size(), QSize(6, 2));
    QVERIFY(DocumentImage(wb, bigUrl).isNull());
  }

  void scriptsAreShownAsNothingAndNeverRun() {
    const QString page = dir_.filePath("script.htm");
    WriteFile(page, "<p>Text</p><script>document.write('injected')</script>");
    TWebBrowserX wb;
    QVERIFY(wb.Navigate(page));
    QVERIFY(!wb.toPlainText().contains("injected"));
  }

  void noContextMenuWhenTheDefaultMenuIsOff() {
    TWebBrowserX wb;
    wb.SetDefaultContextMenu(false);
    wb.show();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), wb.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(wb.viewport(), &event);
    QVERIFY(event.isAccepted());
    QVERIFY(!QApplication::activePopupWidget());
  }

  void userInterfaceOptionsDropBorderAndScrollBars() {
    TWebBrowserX wb;
    wb.SetUserInterfaceOptions(TWebBrowserX::NO3DBORDER | TWebBrowserX::SCROLL_NO);
    QCOMPARE(wb.frameShape(), QFrame::NoFrame);
    QCOMPARE(wb.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  }
};

QTEST_MAIN(TWebBrowserXTest)
#include "TWebBrowserXTest.moc"
