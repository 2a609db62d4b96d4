#pragma once
// The main window's page switch and navigation, as decisions of the core: what
// each page loads, which sound goes with a switch, which page is visible, the
// back button and its captions, and what Escape, Alt+Left and the mouse's back
// button do. The window forwards its clicks and keys here and carries out the
// ClientUi calls that come back.
//
// A page switch pumps events while it loads and waits; a click that arrives
// then must not start a second switch or the installation inside it, and
// nothing navigates away while the installation runs.
#include <string>

namespace qvn {

class ClientSession;

// Keys the navigation and the message list react to.
enum class NavKey { Other, Escape, Left, Delete, Insert };

// The page switch: 0 start, 1 updates, 2 messages, 3 options, 4 progress.
// Loads the page's content, hides every page, plays "WAVE_SELECT" (not on the
// very first switch), beeps when no products are installed, shows the page.
// Does nothing while a switch runs or for an index outside 0-4.
void ShowPage(ClientSession& session, int index);

// True while a page switch or the installation runs: user navigation and the
// install button are refused then.
[[nodiscard]] bool NavigationBusy(const ClientSession& session);

// Caption of the back button for a page button's tag: 1 "Produktupdates",
// 2 "Benachrichtigungen", 3 "Optionen", any other an empty caption.
std::string BackCaption(int tag);

// The three page buttons of the start page (tag = page).
void btUpdatesClick(ClientSession& session, int tag);
// Back to the start page.
void BackButtonClick(ClientSession& session);
// Escape, or Left with Alt held: consumed (true) in every case; goes back
// when the start page is not visible. Other keys: false.
[[nodiscard]] bool FormKeyDown(ClientSession& session, NavKey key, bool alt);
// The browser-back command of the mouse or keyboard: goes back while the back
// button shows.
void BrowserBackCommand(ClientSession& session);

}  // namespace qvn
