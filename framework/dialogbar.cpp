/*
 * Builds a bar widget's controls from a dialog template, measured in dialog units of the
 * template's font, and reaches them by control id. Create must run before the item calls: it
 * replaces any earlier controls, adds tool tips from string resources and records the template
 * size that sizeHint reports. Setting a label's text can widen the label, shift the controls to
 * its right and grow that recorded size.
 */
#include "framework/dialogbar.h"

#include "framework/dialogbuilder.h"
#include "framework/resources.h"
#include "framework/restypes.h"
#include "framework/textcodec.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

CDialogBar::CDialogBar(QWidget* parent) : QWidget(parent) {}

CDialogBar::~CDialogBar() = default;

bool CDialogBar::Create(QWidget* parent, int templateId, int barId) {
    const fw::DialogTemplate* tmpl = fw::FindDialogTemplate(templateId);
    if (!tmpl) {
        return false;
    }
    // A null parent, or the current one, leaves the widget where it is.
    if (parent && parent != parentWidget()) {
        setParent(parent);
    }
    m_nBarId = barId;
    setObjectName(QStringLiteral("bar%1").arg(barId));
    // Deleting the previous controls lets Create run again without stale widgets; a QPointer to a
    // control already destroyed gives null, and deleting null does nothing.
    for (const auto& [id, control] : m_controls) {
        delete control.data();
    }
    const QFont font = CDialogUnits::DialogFont(tmpl->fontName, tmpl->pointSize);
    setFont(font);
    m_units = CDialogUnits::FromFont(font);
    m_controls = fw::BuildDialogControls(this, *tmpl, m_units);
    for (const auto& [id, control] : m_controls) {
        // String resources of control ids read "prompt\ntip".
        const std::string text = fw::LoadResString(id);
        const size_t nl = text.find('\n');
        // A tip needs text after the newline: "Cards\n" gives none.
        if (control && nl != std::string::npos && nl + 1 < text.size()) {
            control->setToolTip(fw::BytesToQString(text.substr(nl + 1)));
        }
    }
    m_size = QSize(m_units.ToPixelsX(tmpl->cx), m_units.ToPixelsY(tmpl->cy));
    // Keeps the bar from being squeezed below its template height.
    setMinimumHeight(m_size.height());
    resize(m_size);
    return true;
}

QWidget* CDialogBar::GetDlgItem(int id) const {
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second.data();
}

void CDialogBar::SetDlgItemText(int id, const std::string& text) {
    QWidget* w = GetDlgItem(id);
    if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(fw::BytesToQString(text));
        FitLabel(id, label);
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(fw::BytesToQString(text));
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setText(fw::BytesToQString(text));
    }
}

// A one-line text set at run time (a count of cards) may outgrow the box the template gave it: the box
// grows to show every character, never below its template width, and the controls to its right on the
// same row move along, so nothing is cut or overlapped.
void CDialogBar::FitLabel(int id, QLabel* label) {
    const QRect r = label->geometry();
    if (r.height() >= 2 * label->fontMetrics().height()) {
        return; // a box of several lines wraps as it always did
    }
    // emplace keeps the first width stored, so base stays the template width even after the label
    // has grown.
    const int base = m_baseWidths.emplace(id, r.width()).first->second;
    // With wrapping off, sizeHint gives the one-line width; wrapping is turned back on right
    // after.
    label->setWordWrap(false);
    const int need = label->sizeHint().width();
    label->setWordWrap(true);
    const int width = std::max(base, need);
    // Template 60, text needing 90 gives delta 30; a later text needing 40 gives width 60 and
    // delta -30, which moves the neighbours back.
    const int delta = width - r.width();
    if (delta == 0) {
        return;
    }
    for (QWidget* other : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect o = other->geometry();
        // Only controls starting at or past the label's last column and sharing some of its rows
        // move.
        if (other != label && o.left() >= r.right() && o.top() <= r.bottom() && r.top() <= o.bottom()) {
            other->move(o.left() + delta, o.top());
        }
    }
    label->resize(width, r.height());
    int right = 0;
    for (const QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        right = std::max(right, child->geometry().right() + 1);
    }
    // The recorded width only grows; updateGeometry makes the layout ask sizeHint again.
    if (right > m_size.width()) {
        m_size.setWidth(right);
        updateGeometry();
    }
}

std::string CDialogBar::GetDlgItemText(int id) const {
    const QWidget* w = GetDlgItem(id);
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        return fw::QStringToBytes(label->text());
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
        return fw::QStringToBytes(edit->text());
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        return fw::QStringToBytes(button->text());
    }
    return {};
}

void CDialogBar::SetDlgItemIcon(int id, int iconId) {
    QWidget* w = GetDlgItem(id);
    if (auto* label = qobject_cast<QLabel*>(w)) {
        // The icon is drawn square, at the label's smaller side.
        const int side = std::min(label->width(), label->height());
        label->setPixmap(fw::LoadIconPixmap(iconId, QSize(side, side)));
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setIcon(fw::LoadIcon(iconId));
    }
}

QSize CDialogBar::sizeHint() const {
    // Before Create, m_size is invalid and the widget's default hint is used.
    return m_size.isValid() ? m_size : QWidget::sizeHint();
}
