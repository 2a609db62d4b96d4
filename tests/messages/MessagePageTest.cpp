// The message page file, its failure path, the navigation rule of the message
// view and the removal of the cached message texts.
#include "messages/MessagePage.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "main/FakeUpdateServer.h"

namespace qvn {
namespace {

using test::ReadFile;
using test::TempFolder;
using test::WriteFile;

struct ViewLog : MessageViewPort {
  std::vector<std::string> addresses;
  int beeps = 0;
  void ShowMessageView(const std::string& address) override { addresses.push_back(address); }
  void Beep() override { ++beeps; }
};

TEST(MessagePage, FiveLinesInWindows1252WithMarkupAsItStands) {
  TempFolder temp;
  const std::string folder = temp.Folder("tmp");
  ViewLog view;
  ShowMessagePage(view, folder, "Tahoma", "Größe <i>neu</i>", "<p>Text & mehr</p>\r\n<a href=x>y</a>");
  const std::string page = folder + "qvnmv.h~";
  ASSERT_EQ(view.addresses, std::vector<std::string>{page});
  EXPECT_EQ(view.beeps, 0);
  EXPECT_EQ(ReadFile(page),
            "<html><body topmargin=\"16\" leftmargin=\"16\" rightmargin=\"16\" bottommargin=\"16\" "
            "bgcolor=#FFFFFF>\r\n"
            "<font face=\"Tahoma\" size=2>\r\n"
            "<b>Gr\xF6\xDF" "e <i>neu</i></b><hr size=1 color=#e1e1e1>\r\n"
            "<p>Text & mehr</p>\r\n<a href=x>y</a>\r\n"
            "</body></html>\r\n");
}

TEST(MessagePage, PageThatCannotBeWrittenBeepsAndShowsTheEmptyPage) {
  TempFolder temp;
  WriteFile(temp.Path().string() + "/blocker", "x");
  ViewLog view;
  ShowMessagePage(view, temp.Path().string() + "/blocker/", "Segoe UI", "T", "x");
  EXPECT_EQ(view.beeps, 1);
  EXPECT_EQ(view.addresses, std::vector<std::string>{"about:blank"});
}

TEST(MessagePage, ViewFollowsOnlyItsOwnPageAndTheEmptyPage) {
  for (const char* own : {"/tmp/u/qvnmv.h~", "file:///tmp/u/qvnmv.h~", "about:blank"}) {
    EXPECT_TRUE(MessageViewMayNavigate(own)) << own;
  }
  for (const char* other : {"http://www.example.org/", "https://x/qvnmv.h", "mailto:a@b.de",
                            "about:blank#x", "ABOUT:BLANK", "file:///etc/passwd", ""}) {
    EXPECT_FALSE(MessageViewMayNavigate(other)) << other;
  }
}

TEST(MessagePage, DeletesOnlyTheMessageTextsOfTheFolderItself) {
  TempFolder temp;
  const std::string data = temp.Folder("data");
  for (const char* name : {"A.mtx", "b.MTX", "qvnm.dat", "pushmail.dat", "Logs/C.mtx"}) {
    WriteFile(data + name, "x");
  }
  DeleteMessageTexts(data);
  EXPECT_FALSE(std::filesystem::exists(data + "A.mtx"));
  EXPECT_FALSE(std::filesystem::exists(data + "b.MTX"));
  for (const char* kept : {"qvnm.dat", "pushmail.dat", "Logs/C.mtx"}) {
    EXPECT_TRUE(std::filesystem::exists(data + kept)) << kept;
  }
}

}  // namespace
}  // namespace qvn
