#pragma once
// The working state of one run of the installation operation: created when
// the operation starts, released when it ends (FinishOperation).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qvn {

// One checked row of the update list, as the operation works with it.
struct SelectedUpdate {
  std::string title;          // "KALVORN® " + title
  std::string applicationId;  // with braces
  std::string updateId;       // 8 characters
  std::string installFolder;  // the product's InstallPath with one trailing "/"; empty when unknown
  std::string description;
  std::string link;
  std::string execAfterInstall;  // "Info"/"ExecAfterInstall", empty when none
  std::size_t rowIndex = 0;      // position of the row in the update list (unchecked rows counted)
  std::vector<std::string> modules;  // the update's own needed modules, in the order found
};

// One needed module, with the selection index of its update.
struct NeededModule {
  std::string name;
  std::size_t selection = 0;
};

struct UpdateWorkingState {
  std::vector<SelectedUpdate> selected;
  std::vector<NeededModule> modules;  // every needed module of every selected update
  bool allOk = true;
  std::string failureText;
  // Progress of the update in hand: the "FileSize" values of its needed
  // modules (all of them / those handled so far).
  std::uint64_t bytesTotal = 0;
  std::uint64_t bytesDone = 0;
};

}  // namespace qvn
