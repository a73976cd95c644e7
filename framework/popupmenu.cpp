#include "framework/popupmenu.h"

#include "framework/textcodec.h"

#include <QAction>
#include <QColor>
#include <QMenu>
#include <QPalette>
#include <QTimer>
#include <algorithm>

namespace fw {

int ShowPopupMenu(const PopupMenuRequest& request) {
    if (request.items.empty()) {
        return 0;
    }
    QMenu menu(request.owner);
    // A menu of disabled items only is a text to read (a secret shown on request). Its first item takes
    // the focus so that a screen reader says it, which a disabled item cannot; the items keep the look of
    // disabled ones and choosing one does nothing.
    const bool bTextsOnly = std::all_of(request.items.begin(), request.items.end(),
                                        [](const PopupMenuItem& item) { return item.disabled; });
    // A disabled item here is a text to read: the classic grey text, not the style's faint one, which is
    // hard to read on the menu's white.
    QPalette palette = menu.palette();
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, QColor(109, 109, 109));
        if (bTextsOnly) {
            palette.setColor(QPalette::Active, role, QColor(109, 109, 109));
            palette.setColor(QPalette::Inactive, role, QColor(109, 109, 109));
        }
    }
    menu.setPalette(palette);
    for (const PopupMenuItem& item : request.items) {
        // A plain text item: "&" in a secret shown here must stay a letter, not become a mnemonic.
        QString text = BytesToQString(item.text);
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* action = menu.addAction(text);
        action->setData(bTextsOnly ? 0 : item.command);
        action->setEnabled(bTextsOnly || !item.disabled);
    }
    if (bTextsOnly) {
        QAction* first = menu.actions().front();
        QTimer::singleShot(0, &menu, [&menu, first] { menu.setActiveAction(first); });
    }
    QAction* chosen = menu.exec(QPoint(request.x, request.y));
    return chosen ? chosen->data().toInt() : 0;
}

} // namespace fw
