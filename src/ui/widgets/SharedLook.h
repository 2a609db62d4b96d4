#pragma once
// The look all widgets share, decided once: whether the modern font is there,
// the UI and title fonts with their fallbacks, the vertical text offset, and
// the font sizes of the eleven size slots by the screen's pixels per inch.
#include <QFont>
#include <QStringList>

class QWidget;

namespace qvn::ui {

struct SharedLook {
  bool modernFonts = false;  // "Segoe UI" is installed
  QString uiFont;            // "Segoe UI", else "Tahoma"
  QString titleFont;         // "Segoe UI", else "Arial"
  int textOffset = 0;        // 0 with the modern fonts, 1 with the fallbacks
};

// The look for a system whose font list is `families`.
SharedLook DecideLook(const QStringList& families);

// The look of this process, decided on first use (after the bundled fonts
// were made known).
const SharedLook& Look();

// Point size of slot 1..11 at ppi pixels per inch.
int SlotPointSize(int slot, int ppi);

// The UI font (or the title font) at the size of a slot, for the screen the
// widget is on.
QFont SlotFont(const QWidget* widget, int slot, bool bold = false, bool title = false);

// Makes "Tahoma" and "Marlett" known to the program from the folder of the
// free Windows-compatible fonts when fontconfig does not list them. Safe to
// call more than once.
void LoadBundledFonts();

// True when the symbol font of the caption and arrow glyphs is available.
bool HasSymbolFont();

}  // namespace qvn::ui
