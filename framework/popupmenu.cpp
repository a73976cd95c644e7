#include "framework/popupmenu.h"

#include "framework/textcodec.h"

#include <QAction>
#include <QColor>
#include <QMenu>
#include <QPalette>

namespace fw {

int ShowPopupMenu(const PopupMenuRequest& request) {
    if (request.items.empty()) {
        return 0;
    }
    QMenu menu(request.owner);
    // A disabled item here is a text to read (a secret shown in clear): the classic grey text, not the
    // style's faint one, which is hard to read on the menu's white.
    QPalette palette = menu.palette();
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, QColor(109, 109, 109));
    }
    menu.setPalette(palette);
    for (const PopupMenuItem& item : request.items) {
        // A plain text item: "&" in a secret shown here must stay a letter, not become a mnemonic.
        QString text = BytesToQString(item.text);
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* action = menu.addAction(text);
        action->setData(item.command);
        action->setEnabled(!item.disabled);
    }
    QAction* chosen = menu.exec(QPoint(request.x, request.y));
    return chosen ? chosen->data().toInt() : 0;
}

} // namespace fw
