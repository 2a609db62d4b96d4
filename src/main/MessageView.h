#pragma once
// The messages page on the session: the list refresh with its selection, a
// selected message's text (fetched once, cached as "<identifier>.mtx"), the
// read and deleted states, the further-information address, the hidden reset
// (Shift+Insert) and the navigation rule of the message view.
#include <cstddef>
#include <string>

#include "main/Navigation.h"

namespace qvn {

class ClientSession;

// RefreshMessages, then no row is selected: btDelMessage and btMoreInfo off.
void RefreshMessageList(ClientSession& session, bool download);

// The page through the message view, in the welcome label's font.
void ShowMessagePage(ClientSession& session, const std::string& title, const std::string& text);

// The list's selection event for row `row`. Selected: the text is shown, the
// message is marked read and its row redrawn plain with the open envelope.
void lvMessSelectItem(ClientSession& session, std::size_t row, bool selected);
// Deletes the selected message ("d"): its row goes, the view shows the empty
// page. Nothing without a selection.
void btDelMessageClick(ClientSession& session);
// Opens the selected message's further-information address in the browser.
void btMoreInfoClick(ClientSession& session);
// Delete: btDelMessageClick. Insert with Shift: every message becomes new
// again, the cached texts go and the list is downloaded again.
void lvMessKeyUp(ClientSession& session, NavKey key, bool shift);
// True when the view must cancel the navigation; the address then goes to the
// user's browser.
[[nodiscard]] bool wbBeforeNavigate2(ClientSession& session, const std::string& address);
// Deletes the cached message texts of the data folder.
void DeleteMessageTexts(ClientSession& session);

}  // namespace qvn
