// The shared look: font fallbacks and the font-size slots by screen density.
#include <QtTest>

#include "ui/widgets/SharedLook.h"

using namespace qvn::ui;

class SharedLookTest : public QObject {
  Q_OBJECT
 private slots:
  void fallbackFontsWithoutSegoe() {
    const SharedLook look = DecideLook({"Tahoma", "Arial", "Marlett"});
    QVERIFY(!look.modernFonts);
    QCOMPARE(look.uiFont, QStringLiteral("Tahoma"));
    QCOMPARE(look.titleFont, QStringLiteral("Arial"));
    QCOMPARE(look.textOffset, 1);
  }
  void modernFontsWithSegoe() {
    const SharedLook look = DecideLook({"Arial", "Segoe UI"});
    QVERIFY(look.modernFonts);
    QCOMPARE(look.uiFont, QStringLiteral("Segoe UI"));
    QCOMPARE(look.titleFont, QStringLiteral("Segoe UI"));
    QCOMPARE(look.textOffset, 0);
  }
  void bundledFontsAreFound() {
    // The program's fallback path needs both; the install script provides them.
    QCOMPARE(Look().uiFont, QStringLiteral("Tahoma"));
    QCOMPARE(QFontInfo(QFont(QStringLiteral("Tahoma"))).family(), QStringLiteral("Tahoma"));
    QVERIFY(HasSymbolFont());
    // "Arial" falls to the Arial-metric sans of fonts-liberation2, not to any sans.
    const QString arial = QFontInfo(QFont(QStringLiteral("Arial"))).family();
    QVERIFY2(arial == QStringLiteral("Arial") || arial == QStringLiteral("Liberation Sans"), qPrintable(arial));
  }
  void slotSizes_data() {
    QTest::addColumn<int>("ppi");
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("points");
    QTest::newRow("96 s5 title") << 96 << 5 << 12;
    QTest::newRow("110 s8 back caption") << 110 << 8 << 16;
    QTest::newRow("119 s11") << 119 << 11 << 32;
    QTest::newRow("120 s8 back caption") << 120 << 8 << 13;
    QTest::newRow("143 s3") << 143 << 3 << 7;
    QTest::newRow("144 s3") << 144 << 3 << 6;
    QTest::newRow("191 s10") << 191 << 10 << 16;
    QTest::newRow("192 s10") << 192 << 10 << 12;
    QTest::newRow("300 s1") << 300 << 1 << 3;
    QTest::newRow("72 s4") << 72 << 4 << 10;
  }
  void slotSizes() {
    QFETCH(int, ppi);
    QFETCH(int, slot);
    QFETCH(int, points);
    QCOMPARE(SlotPointSize(slot, ppi), points);
  }
};

QTEST_MAIN(SharedLookTest)
#include "SharedLookTest.moc"
