#include "ui/widgets/SharedLook.h"

#include <QDir>
#include <algorithm>
#include <QFontDatabase>
#include <QWidget>
#include <array>

namespace qvn::ui {
namespace {

// Rows by the lowest ppi they apply to; columns are slots 1..11.
struct SlotRow {
  int minPpi;
  std::array<int, 11> points;
};
constexpr std::array<SlotRow, 4> kSlotRows{{
    {192, {3, 4, 5, 5, 6, 7, 8, 8, 9, 12, 16}},
    {144, {5, 6, 6, 7, 8, 10, 11, 11, 12, 16, 22}},
    {120, {5, 7, 7, 8, 10, 11, 12, 13, 14, 20, 26}},
    {0, {7, 8, 9, 10, 12, 14, 15, 16, 18, 24, 32}},
}};

// Where Debian's fonts-wine puts its free "Tahoma" and "Marlett".
constexpr const char* kBundledFontFolder = "/usr/share/wine/fonts";

}  // namespace

SharedLook DecideLook(const QStringList& families) {
  SharedLook look;
  look.modernFonts = families.contains(QStringLiteral("Segoe UI"), Qt::CaseInsensitive);
  look.uiFont = look.modernFonts ? QStringLiteral("Segoe UI") : QStringLiteral("Tahoma");
  look.titleFont = look.modernFonts ? QStringLiteral("Segoe UI") : QStringLiteral("Arial");
  look.textOffset = look.modernFonts ? 0 : 1;
  return look;
}

const SharedLook& Look() {
  static const SharedLook look = [] {
    LoadBundledFonts();
    return DecideLook(QFontDatabase::families());
  }();
  return look;
}

int SlotPointSize(int slot, int ppi) {
  const int column = std::clamp(slot, 1, 11) - 1;
  for (const SlotRow& row : kSlotRows) {
    if (ppi >= row.minPpi) return row.points[static_cast<std::size_t>(column)];
  }
  return kSlotRows.back().points[static_cast<std::size_t>(column)];
}

QFont SlotFont(const QWidget* widget, int slot, bool bold, bool title) {
  const SharedLook& look = Look();
  QFont font(title ? look.titleFont : look.uiFont);
  const int ppi = widget ? widget->logicalDpiY() : 96;
  font.setPointSize(SlotPointSize(slot, ppi));
  font.setBold(bold);
  return font;
}

void LoadBundledFonts() {
  static bool done = false;
  if (done) return;
  done = true;
  const QStringList known = QFontDatabase::families();
  const QDir folder(QString::fromLatin1(kBundledFontFolder));
  const std::array<std::pair<const char*, QStringList>, 2> wanted{{
      {"Tahoma", {"tahoma.ttf", "tahomabd.ttf"}},
      {"Marlett", {"marlett.ttf"}},
  }};
  for (const auto& [family, files] : wanted) {
    if (known.contains(QString::fromLatin1(family), Qt::CaseInsensitive)) continue;
    for (const QString& file : files) {
      if (folder.exists(file)) (void)QFontDatabase::addApplicationFont(folder.filePath(file));
    }
  }
}

bool HasSymbolFont() {
  LoadBundledFonts();
  return QFontDatabase::families().contains(QStringLiteral("Marlett"), Qt::CaseInsensitive);
}

}  // namespace qvn::ui
