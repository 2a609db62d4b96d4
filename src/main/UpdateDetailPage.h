#pragma once
// The small HTML page of the update detail window: ten lines, the values
// inserted as they are (the server's texts may carry their own markup).
#include <string>
#include <string_view>
#include <vector>

namespace qvn {

// File name of the page in the temporary folder; written anew for every
// display and deleted when the window closes.
inline constexpr std::string_view kUpdateDetailPageFile = "qvndv.h";
// The maker's support web address, linked at the end of every page.
inline constexpr std::string_view kSupportAddress = "http://www.kalvorn.example/support/";

struct UpdateDetailFacts {
  std::string title;
  std::string updateId;
  std::string link;         // further information; may be empty
  std::string description;  // may be empty
  std::string sizeLine;     // "Downloadgröße: ..." or "Installationsdatum: ..."
};

// The page's ten lines (UTF-8, without line ends). fontName is the face of the
// main window's welcome text.
std::vector<std::string> UpdateDetailPageLines(const UpdateDetailFacts& facts, std::string_view fontName);

}  // namespace qvn
