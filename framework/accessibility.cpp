/*
 * Rewrites Qt's accessibility text events so that changes in a line edit with a non-Normal echo
 * mode are reported with masked text. Guard sits as Qt's update handler and passes every event,
 * rewritten or not, through HandOn. HandOn gives it to the handler that was installed before the
 * guard. When there was none, it gives it to Qt's bridge by briefly uninstalling the guard.
 * g_pNext is the only shared state and is set by InstallSecretTextGuard.
 */
#include "framework/accessibility.h"

#include <QAccessible>
#include <QLineEdit>
#include <QStyle>

namespace fw {

namespace {

QAccessible::UpdateHandler g_pNext = nullptr; // below the guard; null: Qt's own bridge

void Guard(QAccessibleEvent* pEvent);

void HandOn(QAccessibleEvent* pEvent) {
    if (g_pNext != nullptr) {
        g_pNext(pEvent);
        return;
    }
    // Qt gives an event to its bridge only while no handler is installed: step aside for this one.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(pEvent);
    QAccessible::installUpdateHandler(&Guard);
}

// An event may carry only an interface rather than an object, so the object is taken from that
// interface. The result is null for anything but a line edit whose echo mode is not Normal.
const QLineEdit* SecretEdit(const QAccessibleEvent* pEvent) {
    QObject* pObject = pEvent->object();
    if (pObject == nullptr) {
        if (QAccessibleInterface* pIface = pEvent->accessibleInterface()) {
            pObject = pIface->object();
        }
    }
    const auto* pEdit = qobject_cast<const QLineEdit*>(pObject);
    return pEdit != nullptr && pEdit->echoMode() != QLineEdit::Normal ? pEdit : nullptr;
}

QString Masked(const QLineEdit* pEdit, const QString& strText) {
    // A hint of 0 or less falls back to '*'. For example, "abc" becomes three mask characters, so
    // the reported length and positions stay true.
    const int nMask = pEdit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, pEdit);
    return QString(strText.size(), nMask > 0 ? QChar(nMask) : QLatin1Char('*'));
}

void Guard(QAccessibleEvent* pEvent) {
    const QLineEdit* pEdit = SecretEdit(pEvent);
    if (pEdit == nullptr) {
        HandOn(pEvent);
        return;
    }
    // Each rewritten event is built anew on the edit, keeping the original change and cursor
    // positions.
    QObject* pObject = const_cast<QLineEdit*>(pEdit);
    switch (pEvent->type()) {
    case QAccessible::TextInserted: {
        const auto* pText = static_cast<const QAccessibleTextInsertEvent*>(pEvent);
        QAccessibleTextInsertEvent masked(pObject, pText->changePosition(),
                                          Masked(pEdit, pText->textInserted()));
        masked.setCursorPosition(pText->cursorPosition());
        HandOn(&masked);
        return;
    }
    case QAccessible::TextRemoved: {
        const auto* pText = static_cast<const QAccessibleTextRemoveEvent*>(pEvent);
        QAccessibleTextRemoveEvent masked(pObject, pText->changePosition(),
                                          Masked(pEdit, pText->textRemoved()));
        masked.setCursorPosition(pText->cursorPosition());
        HandOn(&masked);
        return;
    }
    // An update holds both the removed and the inserted text, and each is masked to its own
    // length.
    case QAccessible::TextUpdated: {
        const auto* pText = static_cast<const QAccessibleTextUpdateEvent*>(pEvent);
        QAccessibleTextUpdateEvent masked(pObject, pText->changePosition(),
                                          Masked(pEdit, pText->textRemoved()),
                                          Masked(pEdit, pText->textInserted()));
        masked.setCursorPosition(pText->cursorPosition());
        HandOn(&masked);
        return;
    }
    // Events on the edit other than the three text changes are handed on unchanged.
    default:
        HandOn(pEvent);
        return;
    }
}

} // namespace

void InstallSecretTextGuard() {
    // A second call while the guard is on top gets Guard back. g_pNext is then kept, since storing
    // Guard there would make the guard hand each event to itself without end.
    const QAccessible::UpdateHandler pPrevious = QAccessible::installUpdateHandler(&Guard);
    if (pPrevious != &Guard) {
        g_pNext = pPrevious;
    }
}

} // namespace fw
