#pragma once
// The main window's size and position and the split of the document windows, kept in the settings
// between runs. The first start has none: the frame opens at its initial size, centred.
class CMainFrame;

namespace placement {
// Puts the main frame where it was when the program last ended, if that place is still on a screen.
void RestoreMainWindow(CMainFrame& frame);
// Remembers the main frame's place (its normal one while maximised) and the active document window's
// tree width.
void SaveMainWindow(const CMainFrame& frame);
// The tree width to give a new document window, or 0 for none remembered or one that does not fit.
int RememberedTreeWidth(int nClientWidth);
} // namespace placement
