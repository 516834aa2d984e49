#pragma once

class ZTPopup;

// Shows the popup on the application's popup manager; with none (before the app is set up, or
// after it is torn down) the popup is deleted, so no caller leaks it.
void showAppPopup(ZTPopup* popup);
