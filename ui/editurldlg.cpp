#include "ui/editurldlg.h"

#include "cardstore/categories.h"
#include "framework/modalrunner.h"
#include "res/resource.h"

#include <QKeyEvent>
#include <QTextCursor>
#include <QObject>
#include <QPlainTextEdit>
#include <algorithm>

namespace {

// An address is one line however long it wraps: Enter confirms the dialog, as in any one-line field, and
// line breaks that come in with a paste are taken out, joining the pieces.
class COneLineAddress : public QObject {
public:
    COneLineAddress(QPlainTextEdit* pEdit, CDialog* pDialog) : QObject(pEdit), m_pEdit(pEdit), m_pDialog(pDialog) {
        pEdit->installEventFilter(this);
        connect(pEdit, &QPlainTextEdit::textChanged, this, [this] { JoinLines(); });
    }

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override {
        if (pObject == m_pEdit && pEvent->type() == QEvent::KeyPress) {
            const auto* pKey = static_cast<QKeyEvent*>(pEvent);
            if (pKey->key() == Qt::Key_Return || pKey->key() == Qt::Key_Enter) {
                m_pDialog->ClickButton(fw::IDOK);
                return true;
            }
        }
        return false;
    }

private:
    void JoinLines() {
        const QString text = m_pEdit->toPlainText();
        if (m_bBusy || (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))) {
            return;
        }
        m_bBusy = true;
        const int nCursor = m_pEdit->textCursor().position();
        const QString head = text.left(nCursor);
        const int nBreaksBefore =
            static_cast<int>(head.count(QLatin1Char('\n')) + head.count(QLatin1Char('\r')));
        QString joined = text;
        joined.remove(QLatin1Char('\n'));
        joined.remove(QLatin1Char('\r'));
        m_pEdit->setPlainText(joined);
        QTextCursor cursor = m_pEdit->textCursor();
        cursor.setPosition(std::min(nCursor - nBreaksBefore, static_cast<int>(joined.size())));
        m_pEdit->setTextCursor(cursor);
        m_bBusy = false;
    }

    QPlainTextEdit* m_pEdit;
    CDialog* m_pDialog;
    bool m_bBusy = false;
};

} // namespace

CEditUrlDlg::CEditUrlDlg(QWidget* pParent) : CDialog(IDD_EDIT_URL, pParent) {}

CEditUrlDlg::~CEditUrlDlg() = default;

bool CEditUrlDlg::OnInitDialog() {
    // The address goes back into field 2, which the card file holds in 255 bytes.
    SetLimitText(IDC_URL, MAX_SHORT_TEXT);
    CDialog::OnInitDialog();
    if (auto* pEdit = qobject_cast<QPlainTextEdit*>(GetDlgItem(IDC_URL))) {
        new COneLineAddress(pEdit, this);
    }
    // OK and Cancel come before the address in the template; the dialog is opened to edit it.
    GotoDlgCtrl(IDC_URL);
    return false;
}

void CEditUrlDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_URL, m_strUrl);
}
