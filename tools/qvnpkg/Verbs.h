#pragma once
// qvnpkg: the command-line tool of the maker's release and support staff.
// Each verb lives in a file of its own and gets the arguments after its name.
// Exit status: 0 success, 1 the operation failed, 2 bad use or unreadable input
// (with a one-line message on standard error).
#include <string>
#include <vector>

namespace qvnpkg {

using Args = std::vector<std::string>;

int RunCrc(const Args& args);          // crc FILE...
int RunFingerprint(const Args& args);  // fingerprint DIR
int RunSetting(const Args& args);      // setting get NAME | setting set NAME VALUE
int RunVersion(const Args& args);      // version FILE
int RunExtract(const Args& args);      // extract PACKAGE DIR [--password TEXT]
int RunPublish(const Args& args);      // publish update|client|message OPTIONS
int RunUnpublish(const Args& args);    // unpublish message OPTIONS
int RunKeygen(const Args& args);       // keygen --out DIR
int RunResign(const Args& args);       // resign --root SRV --key FILE [--days N]

int RunPublishUpdate(const Args& args);
int RunPublishClient(const Args& args);
int RunPublishMessage(const Args& args);
int RunUnpublishMessage(const Args& args);

// Prints "qvnpkg: MESSAGE" on standard error and gives 2.
int BadUse(const std::string& message);

}  // namespace qvnpkg
