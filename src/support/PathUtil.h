#pragma once
// Paths and special folders. Paths are UTF-8 texts with "/" as separator; a
// folder path "with trailing slash" ends in exactly one "/".
#include <string>
#include <string_view>

#include "platform/ShellFolders.h"

namespace qvn {

using platform::SpecialFolder;

// The special folder with trailing slash; empty when it is unknown.
std::string GetSpecialFolder(SpecialFolder id);
// The user's private temporary folder in long form with trailing slash; empty
// when no private folder can be made.
std::string GetTempFolder();
// Path of the running executable. There are no short names on this platform,
// so both forms give the path as found on disk.
std::string GetProgramPath(bool longForm = true);
// Folder of GetProgramPath with trailing slash.
std::string GetProgramFolder(bool longForm = true);
// Each component in its on-disk spelling (a component that differs only in
// case from exactly one existing entry takes that entry's name), with
// trailing slash. Components not found are kept as given.
std::string LongFolderPath(std::string_view folder);
// Empty stays empty; otherwise the path ending in exactly one "/"
// ("a" -> "a/", "a//" -> "a/", "/" -> "/").
std::string IncludeSingleBackslash(std::string_view path);
// Removes every "/" at the end.
std::string StripTrailingBackslashes(std::string_view path);
// The extension of the last path component, lower-cased, without its dot;
// empty when there is none.
std::string FileExtension(std::string_view path);

}  // namespace qvn
