#pragma once
// What the program tells assistive technology (screen readers, over the desktop's accessibility bus).
//
// Secrets: Qt's line edit reports every text change with the text itself, in password mode too, so a
// password typed or put into a masked edit would leave the process in clear. The guard hands such
// reports on with the text masked, one mask character per character: the reader still hears that the
// edit changed, never what it holds. Everything else passes unchanged.
// Test seam: the guard passes to the handler that was installed before it (Qt's bridge when none), so
// a test installs its recorder first and the guard over it (InstallSecretTextGuard again).
namespace fw {

// Puts the guard on top of Qt's accessibility update handlers; calling it again while it is on top
// changes nothing.
void InstallSecretTextGuard();

} // namespace fw
