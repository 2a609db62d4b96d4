// The detail window: the page file while shown, its removal after closing,
// the keys that close it and links that leave for the user's browser.
#include <QTemporaryDir>
#include <QtTest>

#include "UiTestUtil.h"
#include "ui/TfDetail.h"
#include "ui/widgets/TWebBrowserX.h"
#include "ui/widgets/TXUIButton.h"

using namespace qvn::ui;

namespace {

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class TfDetailTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;

  std::string Folder() const { return (dir_.path() + "/").toStdString(); }

 private slots:
  void showsThePageFileAndDeletesItAfterClosing_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("escape") << int(Qt::Key_Escape);
    QTest::newRow("enter") << int(Qt::Key_Return);
    QTest::newRow("click") << 0;
  }
  void showsThePageFileAndDeletesItAfterClosing() {
    QFETCH(int, key);
    TfDetail detail(Folder(), "Tahoma", [](std::string_view) { return true; });
    QCOMPARE(detail.findChild<TWebBrowserX*>("wb"), detail.wb());
    const QString page = QString::fromStdString(detail.PageFile());
    QVERIFY(page.endsWith("/qvndv.h"));
    QByteArray bytes;
    QString shown;
    test::WhenShown(detail, [&] {
      bytes = ReadAll(page);
      shown = detail.wb()->toPlainText();
      if (key == 0) {
        test::Click(*detail.btClose(), QPoint(10, 10));
      } else {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &detail, Qt::Key(key));
      }
    });
    QVERIFY(detail.ShowUpdateDetail({"Kasse <7> & mehr", "0000A0F1", "", "", "Downloadgröße: 2 KB"}));
    QVERIFY(!QFile::exists(page));
    // Ten lines, Windows-1252, CR LF, values as given.
    QCOMPARE(bytes.count("\r\n"), 10);
    QCOMPARE(bytes.count('\n'), 10);
    QVERIFY(bytes.contains("<b>Kasse <7> & mehr - Update #0000A0F1</b><p>\r\n"));
    QVERIFY(bytes.contains("Downloadgr\xF6\xDF" "e: 2 KB<p>\r\n"));
    QVERIFY(bytes.contains("Fehlerbereinigungen f\xFCr Kasse <7> & mehr.<p>\r\n"));
    QVERIFY(bytes.contains("(nicht verf\xFCgbar)<p>\r\n"));
    QVERIFY(shown.contains(QString::fromUtf8("Dieses Update enthält aktuelle Optimierungen")));
    QVERIFY(shown.contains("http://www.kalvorn.example/support/"));
  }

  void closeButtonSitsFromTheClientHeight() {
    TfDetail detail(Folder(), "Tahoma", [](std::string_view) { return true; });
    test::WhenShown(detail, [&] { detail.accept(); });
    QVERIFY(detail.ShowUpdateDetail({"T", "1", "", "", "s"}));
    QCOMPARE(detail.btClose()->y(), detail.height() - 53);
    QCOMPARE(detail.btClose()->size(), QSize(75, 25));
    // Below the HTML view, inside the window.
    QVERIFY(detail.btClose()->y() > detail.wb()->geometry().bottom());
    QVERIFY(detail.btClose()->geometry().bottom() < detail.height());
  }

  void linksLeaveTheWindow_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("opened");
    QTest::newRow("web address to the browser") << "http://www.kalvorn.example/info" << true;
    QTest::newRow("secure web address") << "https://www.kalvorn.example/info" << true;
    QTest::newRow("mail address") << "mailto:support@kalvorn.example" << true;
    QTest::newRow("local file is not opened") << "file:///etc/passwd" << false;
    QTest::newRow("program path is not opened") << "/usr/bin/xterm" << false;
    QTest::newRow("other scheme is not opened") << "javascript:alert(1)" << false;
  }
  void linksLeaveTheWindow() {
    QFETCH(QString, link);
    QFETCH(bool, opened);
    QStringList handedOut;
    TfDetail detail(Folder(), "Tahoma", [&](std::string_view address) {
      handedOut << QString::fromStdString(std::string(address));
      return true;
    });
    QString before;
    QString after;
    test::WhenShown(detail, [&] {
      before = detail.wb()->toPlainText();
      emit detail.wb()->anchorClicked(QUrl(link));
      after = detail.wb()->toPlainText();
      detail.accept();
    });
    QVERIFY(detail.ShowUpdateDetail({"T", "1", link.toStdString(), "d", "s"}));
    QCOMPARE(handedOut, opened ? QStringList{QUrl(link).toString()} : QStringList{});
    QCOMPARE(after, before);  // never shown inside the window
  }

  void aPageThatCannotBeWrittenShowsNoWindow() {
    TfDetail detail((dir_.path() + "/missing/folder/").toStdString(), "Tahoma", [](std::string_view) { return true; });
    bool shown = false;
    test::WhenShown(detail, [&] {
      shown = true;
      detail.accept();
    });
    QVERIFY(!detail.ShowUpdateDetail({"T", "1", "", "", "s"}));
    QCoreApplication::processEvents();
    QVERIFY(!shown);
  }
};

QTEST_MAIN(TfDetailTest)
#include "TfDetailTest.moc"
