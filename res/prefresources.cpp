/*
 * Describes the four pages of the Preferences sheet as child dialog templates and adds them, with
 * the picture that one page shows, to the program's resource set. Small helpers build each control
 * in place and add tab stops, grouping and sideways scrolling according to the control's kind.
 * Page marks every template as a child whose caption names its tab. AddPreferenceResources is the
 * only function visible outside this file, and it appends the pages in the order General Settings,
 * At Start Up, Paths Settings, Printing.
 */
#include "res/prefresources.h"

#include "res/resource.h"

#include <utility>

using fw::CtlKind;
using fw::DlgControl;

namespace {

constexpr int IDC_STATIC = fw::IDC_STATIC;

// Fills DlgControl in its declared field order. imageId names the bitmap a Picture control shows,
// and it is 0 for every other control.
DlgControl Ctl(CtlKind kind, int id, std::string text, int x, int y, int cx, int cy,
               uint32_t style = fw::CS_NONE, int imageId = 0) {
    return DlgControl{kind, id, std::move(text), x, y, cx, cy, style, imageId};
}

DlgControl GroupBox(std::string text, int x, int y, int cx, int cy) {
    return Ctl(CtlKind::GroupBox, IDC_STATIC, std::move(text), x, y, cx, cy);
}

DlgControl Static(std::string text, int x, int y, int cx, int cy) {
    return Ctl(CtlKind::Static, IDC_STATIC, std::move(text), x, y, cx, cy);
}

DlgControl CheckBox(int id, std::string text, int x, int y, int cx, int cy, uint32_t style = fw::CS_NONE) {
    // Check boxes always carry a tab stop. The caller's style can only add bits, as WS_GROUP does
    // on the auto-save box.
    return Ctl(CtlKind::CheckBox, id, std::move(text), x, y, cx, cy, style | fw::WS_TABSTOP);
}

DlgControl Radio(int id, std::string text, int x, int y, int cx, int cy, uint32_t style = fw::CS_NONE) {
    // Radios get no tab stop of their own. The first radio of a group passes WS_GROUP |
    // WS_TABSTOP, and the radios after it pass nothing, so the group is one Tab stop.
    return Ctl(CtlKind::RadioButton, id, std::move(text), x, y, cx, cy, style);
}

DlgControl Edit(int id, int x, int y, int cx, int cy, uint32_t style = fw::CS_NONE) {
    // Edits start empty, scroll sideways and take a tab stop. A caller's WS_DISABLED, as on the
    // auto-save minutes, makes the field start disabled.
    return Ctl(CtlKind::Edit, id, "", x, y, cx, cy, style | fw::ES_AUTOHSCROLL | fw::WS_TABSTOP);
}

// A page: a child template whose caption is its tab's title.
fw::DialogTemplate Page(int id, std::string caption, int cx, int cy, std::vector<DlgControl> controls) {
    fw::DialogTemplate page;
    page.id = id;
    page.caption = std::move(caption);
    page.cx = cx;
    page.cy = cy;
    page.child = true;
    page.controls = std::move(controls);
    return page;
}

// The auto-save minutes edit and its spin box both start with WS_DISABLED. The WS_GROUP on the
// auto-save check box closes the radio group, so the two browser radios make up the whole group.
fw::DialogTemplate InternetPage() {
    // Explorer is drawn above Navigator, yet Navigator comes first in the group: the choice it stores is
    // 0 for Navigator and 1 for Explorer.
    return Page(IDD_INTERNET_PAGE, "General Settings", 199, 159,
                {
                    GroupBox("Web Browser Preference", 7, 7, 185, 74),
                    Radio(IDC_NETSCAPE, "Netscape Navigator", 74, 50, 112, 10, fw::WS_GROUP | fw::WS_TABSTOP),
                    Radio(IDC_EXPLORER, "Microsoft Internet Explorer", 74, 32, 112, 10),
                    Ctl(CtlKind::Picture, IDC_STATIC, "", 16, 19, 50, 54, fw::CS_NONE, IDB_BROWSERS),
                    CheckBox(IDC_AUTOSAVE_CHECK, "Automatic Save every:", 14, 98, 86, 10, fw::WS_GROUP),
                    Edit(IDC_AUTOSAVE_MINUTES, 102, 96, 28, 14, fw::WS_DISABLED),
                    Ctl(CtlKind::SpinBox, IDC_AUTOSAVE_SPIN, "", 130, 96, 10, 14,
                        fw::UDS_SETBUDDYINT | fw::UDS_ARROWKEYS | fw::WS_DISABLED),
                    Static("minutes", 145, 99, 40, 8),
                });
}

fw::DialogTemplate StartUpPage() {
    return Page(IDD_STARTUP_PAGE, "At Start Up", 155, 178,
                {
                    GroupBox("General", 7, 7, 141, 34),
                    CheckBox(IDC_CHECK_OPEN_FILES, "Open files in \"Recent File List\"", 16, 21, 126, 10),
                    GroupBox("Helper Applications ", 7, 50, 141, 94),
                    CheckBox(IDC_LAUNCH_WEB_BROWSER, "Launch Web Browser", 16, 64, 120, 10),
                    CheckBox(IDC_LAUNCH_FTP, "Launch FTP Client", 16, 79, 120, 10),
                    CheckBox(IDC_LAUNCH_EMAIL, "Launch E-Mail Application ", 16, 94, 120, 10),
                    CheckBox(IDC_LAUNCH_TELNET, "Launch Telnet Application ", 16, 109, 120, 10),
                    CheckBox(IDC_LAUNCH_NEWS, "Launch Newsreader", 16, 124, 120, 10),
                });
}

// Seven rows, each made of a radio and an edit. y starts at 34 and steps by 17, so the rows sit at
// 34, 51, 68, 85, 102, 119 and 136. Each radio sits 2 lower so its 10-high box lines up with the
// 14-high edit. The last edit ends at 150, inside the group box that ends at 7 + 152 = 159.
fw::DialogTemplate PathsSetPage() {
    struct Row {
        const char* text;
        int radio;
        int edit;
    };
    const Row rows[] = {
        {"Explorer:", IDC_EXPLORER, IDC_PATH_EXPLORER},
        {"Navigator:", IDC_NETSCAPE, IDC_PATH_NETSCAPE},
        {"Mail App:", IDC_PATH_MAIL_RADIO, IDC_PATH_MAIL},
        {"FTP App:", IDC_PATH_FTP_RADIO, IDC_PATH_FTP},
        {"News Reader:", IDC_PATH_NEWS_RADIO, IDC_PATH_NEWS},
        {"Acrobat Reader:", IDC_PATH_HELP_RADIO, IDC_PATH_HELP},
        {"Telnet:", IDC_PATH_TELNET_RADIO, IDC_PATH_TELNET},
    };
    std::vector<DlgControl> controls = {
        GroupBox("Internet applications paths:", 7, 7, 276, 152),
        Static("Choose path for:", 16, 20, 80, 8),
    };
    int y = 34;
    bool bFirst = true;
    for (const Row& row : rows) {
        // All seven radio buttons make one group; they only say which field "Find Path..." fills.
        controls.push_back(
            Radio(row.radio, row.text, 16, y + 2, 66, 10, bFirst ? fw::WS_GROUP | fw::WS_TABSTOP : 0));
        controls.push_back(Edit(row.edit, 86, y, 188, 14));
        bFirst = false;
        y += 17;
    }
    // WS_GROUP on Find Path closes the radio group that the first row opened, and it gives the
    // button its own tab stop.
    controls.push_back(
        Ctl(CtlKind::Button, IDC_FIND_PATH, "Find Path...", 215, 166, 59, 14, fw::WS_GROUP | fw::WS_TABSTOP));
    return Page(IDD_PATHS_SET_PAGE, "Paths Settings", 290, 191, std::move(controls));
}

fw::DialogTemplate PrintingPage() {
    return Page(IDD_PRINTING_PAGE, "Printing", 200, 122,
                {
                    GroupBox("Set print preferences", 7, 7, 186, 62),
                    CheckBox(IDC_PRINT_ATM, "Print ATM / PIN codes", 18, 25, 120, 10),
                    CheckBox(IDC_PRINT_NOTES, "Print notes", 18, 45, 120, 10),
                });
}

} // namespace

// The pages land in set.dialogs in the order of these calls. The bitmap entry pairs IDB_BROWSERS
// with the compiled-in picture that the General Settings page's Picture control names.
void AddPreferenceResources(fw::ResourceSet& set) {
    set.dialogs.push_back(InternetPage());
    set.dialogs.push_back(StartUpPage());
    set.dialogs.push_back(PathsSetPage());
    set.dialogs.push_back(PrintingPage());
    set.bitmaps.push_back({IDB_BROWSERS, ":/icons/browsers.svg"});
}
