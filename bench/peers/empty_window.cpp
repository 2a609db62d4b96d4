// The peer of the window start-up benchmark: a minimal Qt Widgets program
// that shows one empty window of the given size and reports when it has
// been painted, as qvnus does with QVN_REPORT_SHOWN.
#include <QApplication>
#include <QWidget>
#include <cstdlib>

#include "ui/ShownReport.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setFixedSize(argc > 2 ? std::atoi(argv[1]) : 640, argc > 2 ? std::atoi(argv[2]) : 480);
  qvn::ui::ReportWhenShown(window);
  window.show();
  return QApplication::exec();
}
