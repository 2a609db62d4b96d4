// The port's two implementations: the silent one suppresses everything but the
// end request; the recording one scripts the cancel request.
#include <gtest/gtest.h>

#include "main/ClientSession.h"
#include "main/SilentClientUi.h"
#include "main/RecordingClientUi.h"  // tests/main

namespace qvn {
namespace {

TEST(ClientUiPort, SilentUiOnlyRemembersTheEndRequest) {
  SilentClientUi ui;
  ui.ShowMessageBox("x");
  EXPECT_FALSE(ui.CancelRequested());
  EXPECT_FALSE(ui.EndRequested());
  ui.RequestEnd();
  EXPECT_TRUE(ui.EndRequested());
}

TEST(ClientUiPort, RecordingUiRequestsCancelWhereScripted) {
  test::RecordingClientUi ui;
  ui.cancelAfterPumps = 2;
  ui.Pump();
  EXPECT_FALSE(ui.CancelRequested());
  ui.Pump();
  EXPECT_TRUE(ui.CancelRequested());
  ui.ClearCancelRequest();
  ui.cancelAfterPumps.reset();
  ui.cancelOnStatus = "Update für";
  ui.ShowStatus("Update wird vorbereitet...");
  EXPECT_FALSE(ui.CancelRequested());
  ui.ShowStatus("Update für KALVORN® X wird installiert...");
  EXPECT_TRUE(ui.CancelRequested());
}

}  // namespace
}  // namespace qvn
