// qvntmd TEXT: the notifier. The client hands it a one-line summary as its
// whole parameter string. With a graphical session the text is shown as a
// desktop notice, and a click on it starts the client (qvnus, beside this
// program). Without a display, or when no notice can be shown, the text is
// printed on standard output.
#include <cstdio>
#include <string>

#include "DesktopNotice.h"
#include "platform/ProgramVersion.h"
#include "platform/Shell.h"
#include "support/PathUtil.h"

QVN_PROGRAM_VERSION("KALVORN Benachrichtigung", "qvntmd");

namespace {

constexpr const char* kTitle = "KALVORN Update Services";

}  // namespace

int main(int argc, char** argv) {
  const std::string text = qvn::platform::ParameterString(argc, argv);
  switch (qvntmd::ShowDesktopNotice(kTitle, text)) {
    case qvntmd::NoticeResult::Clicked:
      return qvn::platform::ShellOpen(qvn::GetProgramFolder() + "qvnus", "") ? 0 : 1;
    case qvntmd::NoticeResult::Dismissed:
      return 0;
    case qvntmd::NoticeResult::NotShown:
      break;
  }
  std::printf("%s\n", text.c_str());
  return std::fflush(stdout) == 0 ? 0 : 1;
}
