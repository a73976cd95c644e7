#include "framework/dialogbuilder.h"

#include "framework/accessibility.h"
#include "framework/resources.h"
#include "framework/textcodec.h"
#include "framework/updownwidget.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <climits>
#include <vector>

namespace fw {

namespace {

bool HasMnemonic(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (text[i + 1] != QLatin1Char('&')) {
                return true;
            }
            ++i;
        }
    }
    return false;
}

QWidget* MakeControl(QWidget* parent, const DlgControl& c, const QRect& rect) {
    const QString text = BytesToQString(c.text);
    QWidget* w = nullptr;
    switch (c.kind) {
    case CtlKind::Static: {
        auto* label = new QLabel(text, parent);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true); // classic statics wrap at their width
        Qt::Alignment h = Qt::AlignLeft;
        if (c.style & SS_CENTER) {
            h = Qt::AlignHCenter;
        } else if (c.style & SS_RIGHT) {
            h = Qt::AlignRight;
        }
        label->setAlignment(h | Qt::AlignTop);
        w = label;
        break;
    }
    case CtlKind::Edit:
        if (c.style & ES_MULTILINE) {
            auto* edit = new QPlainTextEdit(parent);
            edit->setPlainText(text);
            edit->setTabChangesFocus(true);
            edit->setLineWrapMode((c.style & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap
                                                             : QPlainTextEdit::WidgetWidth);
            edit->setVerticalScrollBarPolicy((c.style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn
                                                                    : Qt::ScrollBarAlwaysOff);
            edit->setReadOnly(c.style & ES_READONLY);
            ShowReadOnly(edit, c.style & ES_READONLY);
            w = edit;
        } else {
            auto* edit = new QLineEdit(parent);
            edit->setMaxLength(INT_MAX); // Qt would cut long texts at 32767 characters
            if (c.style & ES_PASSWORD) {
                InstallSecretTextGuard();
                edit->setEchoMode(QLineEdit::Password); // masked before any text goes in
            }
            edit->setText(text);
            edit->setReadOnly(c.style & ES_READONLY);
            ShowReadOnly(edit, c.style & ES_READONLY);
            w = edit;
        }
        break;
    case CtlKind::Button:
    case CtlKind::DefButton: {
        auto* button = new QPushButton(text, parent);
        button->setDefault(c.kind == CtlKind::DefButton);
        w = button;
        break;
    }
    case CtlKind::CheckBox:
        w = new QCheckBox(text, parent);
        break;
    case CtlKind::GroupBox: {
        auto* group = new QGroupBox(text, parent);
        // The classic frame: its top line runs through the middle of the title, which starts a little in
        // from the left edge. Qt's styles put the title above the frame, so the controls the template
        // places just under the title end up crowding the frame's top line.
        const int half = group->fontMetrics().height() / 2;
        group->setStyleSheet(QStringLiteral("QGroupBox { border: 1px solid palette(mid); margin-top: %1px; }"
                                            "QGroupBox::title { subcontrol-origin: margin; left: 6px;"
                                            " padding: 0 2px; background-color: palette(window); }")
                                 .arg(half));
        w = group;
        break;
    }
    case CtlKind::Icon: {
        auto* label = new QLabel(parent);
        const int side = std::min(rect.width(), rect.height());
        if (c.iconId != 0) {
            label->setPixmap(LoadIconPixmap(c.iconId, QSize(side, side)));
        }
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        w = label;
        break;
    }
    case CtlKind::IconButton: {
        auto* button = new QPushButton(parent);
        if (c.iconId != 0) {
            button->setIcon(LoadIcon(c.iconId));
        }
        const int side = std::max(8, std::min(rect.width(), rect.height()) - 6);
        button->setIconSize(QSize(side, side));
        w = button;
        break;
    }
    case CtlKind::SpinBox:
        w = new CUpDownWidget(parent, c.style);
        break;
    case CtlKind::ComboBox: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(false);
        w = combo;
        break;
    }
    case CtlKind::ListBox:
        w = new QListWidget(parent);
        break;
    case CtlKind::RadioButton:
        w = new QRadioButton(text, parent);
        break;
    case CtlKind::Picture: {
        auto* label = new QLabel(parent);
        label->setPixmap(LoadBitmapPixmap(c.iconId, rect.size()));
        label->setAlignment(Qt::AlignCenter);
        w = label;
        break;
    }
    }
    w->setGeometry(rect);
    w->setProperty(kControlIdProperty, c.id);
    if (c.id != IDC_STATIC) {
        w->setObjectName(QStringLiteral("ctl%1").arg(c.id));
    }
    if (c.style & WS_DISABLED) {
        w->setEnabled(false);
    }
    if (c.style & WS_HIDDEN) {
        w->setHidden(true);
    }
    return w;
}

// Static texts were laid out for the classic screen font. One that comes out a little wider here would
// wrap inside its one-line box and lose its last words, so it takes the room it needs to its right, up to
// the next control, the frame of the group box around it, or the dialog's edge.
void WidenOneLineStatics(const DialogTemplate& tmpl, const CDialogUnits& units,
                         const std::vector<QWidget*>& made) {
    constexpr int kGap = 2;
    const int clientRight = units.ToPixelsX(tmpl.cx);
    for (size_t i = 0; i < made.size(); ++i) {
        const DlgControl& c = tmpl.controls[i];
        auto* label = qobject_cast<QLabel*>(made[i]);
        if (c.kind != CtlKind::Static || !label || (c.style & (SS_CENTER | SS_RIGHT)) || c.text.empty()) {
            continue;
        }
        const QRect r = label->geometry();
        if (r.height() >= 2 * label->fontMetrics().height()) {
            continue; // room for several lines: it wraps as it always did
        }
        label->setWordWrap(false);
        const int need = label->sizeHint().width();
        label->setWordWrap(true);
        if (need <= r.width()) {
            continue;
        }
        int limit = clientRight - kGap;
        for (size_t j = 0; j < made.size(); ++j) {
            if (j == i) {
                continue;
            }
            const QRect o = made[j]->geometry();
            if (tmpl.controls[j].kind == CtlKind::GroupBox) {
                const bool inside = o.left() < r.left() && r.left() < o.right() && o.top() < r.top() &&
                                    r.bottom() <= o.bottom();
                if (inside) {
                    limit = std::min(limit, o.right() - 3 * kGap); // stay inside its frame
                }
                continue;
            }
            const bool sideBySide = o.top() <= r.bottom() && r.top() <= o.bottom();
            if (sideBySide && o.left() > r.left()) {
                limit = std::min(limit, o.left() - kGap);
            }
        }
        const int width = std::min(need, limit - r.left());
        if (width > r.width()) {
            label->resize(width, r.height());
        }
    }
}

bool TakesFocus(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QListWidget*>(w);
}

bool IsTextLabel(const DlgControl& c, const QWidget* w) {
    return c.kind == CtlKind::Static && !c.text.empty() && qobject_cast<const QLabel*>(w) != nullptr;
}

// Where a label may stand to name a control: on its row to its left, or just above it (and over it).
// Returns the distance in pixels, or -1 when the label stands anywhere else.
int LabelDistance(const QRect& label, const QRect& control) {
    const bool sameRow = label.top() <= control.bottom() && control.top() <= label.bottom();
    if (sameRow && label.left() < control.left()) {
        return std::max(0, control.left() - label.right());
    }
    const bool over = label.left() <= control.right() && control.left() <= label.right();
    if (over && label.top() < control.top() && label.bottom() <= control.top() + control.height() / 2) {
        return std::max(0, control.top() - label.bottom());
    }
    return -1;
}

// Screen readers name a control from its label. The classic dialog manager took the static just before
// the control in the template; templates whose labels come after their edits are read by place: the
// nearest label on the control's row to its left or just above it. A value shown in a static (a count)
// is tied to the label on its left. An input nothing labels is named by the dialog's caption. Labels
// with a mnemonic already have their buddy.
void TieLabels(const DialogTemplate& tmpl, const std::vector<QWidget*>& made) {
    std::vector<bool> labelled(made.size(), false);
    for (QWidget* w : made) {
        if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy()) {
            for (size_t i = 0; i < made.size(); ++i) {
                labelled[i] = labelled[i] || made[i] == label->buddy();
            }
        }
    }
    for (size_t i = 0; i < made.size(); ++i) {
        const DlgControl& c = tmpl.controls[i];
        const bool input = TakesFocus(made[i]);
        const bool value = (c.kind == CtlKind::Static || c.kind == CtlKind::Icon) && c.id != IDC_STATIC;
        if (labelled[i] || !(input || value)) {
            continue;
        }
        const QRect r = made[i]->geometry();
        QLabel* best = nullptr;
        int bestDistance = INT_MAX;
        for (size_t j = 0; j < made.size(); ++j) {
            if (j == i || !IsTextLabel(tmpl.controls[j], made[j]) ||
                static_cast<QLabel*>(made[j])->buddy() != nullptr) {
                continue;
            }
            const QRect l = made[j]->geometry();
            int distance = LabelDistance(l, r);
            if (distance < 0 || (value && !(l.top() <= r.bottom() && r.top() <= l.bottom()))) {
                continue;
            }
            if (j + 1 == i && input) {
                distance = -1; // the classic rule wins wherever it applies
            }
            if (distance < bestDistance) {
                bestDistance = distance;
                best = qobject_cast<QLabel*>(made[j]);
            }
        }
        if (best != nullptr && c.kind == CtlKind::Icon) {
            made[i]->setAccessibleName(best->text()); // a picture has no text for the label to go with
        } else if (best != nullptr) {
            best->setBuddy(made[i]);
        } else if (input && !tmpl.caption.empty()) {
            made[i]->setAccessibleName(BytesToQString(tmpl.caption).trimmed());
        }
    }
}

} // namespace

std::map<int, QPointer<QWidget>> BuildDialogControls(QWidget* parent, const DialogTemplate& tmpl,
                                                     const CDialogUnits& units) {
    std::map<int, QPointer<QWidget>> byId;
    std::vector<QWidget*> made;
    std::vector<QWidget*> groups;
    for (const DlgControl& c : tmpl.controls) {
        QWidget* w = MakeControl(parent, c, units.ToPixels(c.x, c.y, c.cx, c.cy));
        made.push_back(w);
        if (c.kind == CtlKind::GroupBox) {
            groups.push_back(w);
        }
        if (c.id != IDC_STATIC) {
            byId.emplace(c.id, w);
        }
    }
    WidenOneLineStatics(tmpl, units, made);
    // Radio buttons exclude each other within their group: from a control marked WS_GROUP up to the next
    // one so marked, whatever other controls lie between them.
    QButtonGroup* group = nullptr;
    for (size_t i = 0; i < made.size(); ++i) {
        const DlgControl& c = tmpl.controls[i];
        if (c.style & WS_GROUP) {
            group = nullptr;
        }
        if (auto* radio = qobject_cast<QRadioButton*>(made[i])) {
            if (!group) {
                group = new QButtonGroup(parent);
                group->setExclusive(true);
            }
            radio->setAutoExclusive(false);
            group->addButton(radio);
        }
        // An up-down control takes the control made just before it as its buddy.
        if (auto* updown = qobject_cast<CUpDownWidget*>(made[i]); updown && i > 0) {
            updown->SetBuddy(made[i - 1]);
        }
    }
    // Group boxes frame the controls drawn over them; they are not their parents.
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
        (*it)->lower();
    }
    // A label's mnemonic moves the focus to the next control that takes input, as it always did.
    for (size_t i = 0; i < made.size(); ++i) {
        auto* label = qobject_cast<QLabel*>(made[i]);
        if (!label || !HasMnemonic(label->text())) {
            continue;
        }
        for (size_t j = i + 1; j < made.size(); ++j) {
            if (TakesFocus(made[j])) {
                label->setBuddy(made[j]);
                break;
            }
        }
    }
    TieLabels(tmpl, made);
    return byId;
}

void ShowReadOnly(QWidget* edit, bool bReadOnly) {
    // Drawn on the dialog's face colour, as read-only edits always were, so it does not look typeable.
    QPalette palette = edit->palette();
    const QWidget* face = edit->parentWidget() ? edit->parentWidget() : edit;
    palette.setBrush(QPalette::Base, bReadOnly ? face->palette().window()
                                               : QApplication::palette(edit).base());
    edit->setPalette(palette);
}

int ControlId(const QWidget* control) {
    if (!control) {
        return IDC_STATIC;
    }
    const QVariant v = control->property(kControlIdProperty);
    return v.isValid() ? v.toInt() : IDC_STATIC;
}

} // namespace fw
