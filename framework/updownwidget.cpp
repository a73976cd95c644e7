/*
 * Drives the up-down control from three sources: a left press on either half of the widget, the
 * timer that repeats that step while the button is held, and Up or Down keys caught in the buddy
 * through an event filter. Each path ends in Step, which reads the position with GetPos, moves one
 * unit towards the upper bound, clamps it and writes it back with ShowInBuddy. m_nPressed is
 * shared by the press, release, timer and paint code: it sets the direction to repeat and which
 * half is drawn sunken.
 */
#include "framework/updownwidget.h"

#include "framework/restypes.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <algorithm>

namespace fw {

namespace {

// The timer handler switches to kRepeatMs, so a held arrow steps at 0, 400, 460, 520 ms and so on.
constexpr int kFirstRepeatMs = 400;
constexpr int kRepeatMs = 60;

// The buddy's text as a whole decimal number (blanks around it allowed).
bool ParseNumber(const QString& text, int& nValue) {
    bool bOk = false;
    // Fails on empty text, non-numbers and values outside int, leaving nValue untouched.
    const int n = text.trimmed().toInt(&bOk, 10);
    if (bOk) {
        nValue = n;
    }
    return bOk;
}

} // namespace

CUpDownWidget::CUpDownWidget(QWidget* parent, uint32_t style)
    : QWidget(parent), m_style(style), m_pRepeat(new QTimer(this)) {
    // The buddy keeps the focus; the arrows are clicked, never tabbed to.
    setFocusPolicy(Qt::NoFocus);
    // The step is skipped once the button is up or the control is disabled; mouseReleaseEvent
    // stops the timer.
    connect(m_pRepeat, &QTimer::timeout, this, [this] {
        m_pRepeat->setInterval(kRepeatMs);
        if (m_nPressed != 0 && isEnabled()) {
            Step(m_nPressed);
        }
    });
}

void CUpDownWidget::SetBuddy(QWidget* buddy) {
    // The old buddy loses the filter, so it no longer steps this control.
    if (m_pBuddy) {
        m_pBuddy->removeEventFilter(this);
    }
    m_pBuddy = buddy;
    if (m_pBuddy && (m_style & UDS_ARROWKEYS)) {
        m_pBuddy->installEventFilter(this);
    }
}

void CUpDownWidget::SetRange(int nLower, int nUpper) {
    m_nLower = nLower;
    m_nUpper = nUpper;
}

int CUpDownWidget::Clamp(int nPos) const {
    // Bounds are ordered first because the range may be inverted: with the default 100 to 0, 150
    // becomes 100 and -5 becomes 0.
    return std::clamp(nPos, std::min(m_nLower, m_nUpper), std::max(m_nLower, m_nUpper));
}

int CUpDownWidget::SetPos(int nPos) {
    const int nPrevious = GetPos();
    m_nPos = Clamp(nPos);
    ShowInBuddy();
    return nPrevious;
}

int CUpDownWidget::GetPos() const {
    int nValue = 0;
    if (auto* edit = qobject_cast<const QLineEdit*>(m_pBuddy.data());
        edit && (m_style & UDS_SETBUDDYINT) && ParseNumber(edit->text(), nValue) && Clamp(nValue) == nValue) {
        return nValue;
    }
    return m_nPos;
}

void CUpDownWidget::Step(int nDirection) {
    // With the default range 100 to 0 this is -1, so the up arrow moves 50 to 49.
    const int nTowardsUpper = m_nUpper >= m_nLower ? 1 : -1;
    m_nPos = Clamp(GetPos() + nDirection * nTowardsUpper);
    ShowInBuddy();
}

void CUpDownWidget::ShowInBuddy() {
    if (auto* edit = qobject_cast<QLineEdit*>(m_pBuddy.data()); edit && (m_style & UDS_SETBUDDYINT)) {
        edit->setText(QString::number(m_nPos));
    }
}

QSize CUpDownWidget::sizeHint() const {
    return {16, 22};
}

void CUpDownWidget::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const int half = height() / 2;
    const QRect halves[2] = {QRect(0, 0, width(), half), QRect(0, half, width(), height() - half)};
    for (int i = 0; i < 2; ++i) {
        const int nDirection = i == 0 ? 1 : -1;
        QStyleOptionButton button;
        button.initFrom(this);
        button.rect = halves[i];
        if (m_nPressed == nDirection) {
            button.state |= QStyle::State_Sunken;
        } else {
            button.state |= QStyle::State_Raised;
        }
        style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &button, &painter, this);
        QStyleOption arrow;
        arrow.initFrom(this);
        const int inset = std::max(1, std::min(halves[i].width(), halves[i].height()) / 5);
        arrow.rect = halves[i].adjusted(inset, inset, -inset, -inset);
        style()->drawPrimitive(i == 0 ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &arrow,
                               &painter, this);
    }
}

void CUpDownWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        QWidget::mousePressEvent(event);
        return;
    }
    // On a 22-pixel widget y 10.5 is the up arrow and y 11 the down arrow.
    m_nPressed = event->position().y() < height() / 2.0 ? 1 : -1;
    Step(m_nPressed);
    m_pRepeat->start(kFirstRepeatMs);
    update();
}

void CUpDownWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_nPressed = 0;
        m_pRepeat->stop();
        update();
    }
    QWidget::mouseReleaseEvent(event);
}

bool CUpDownWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pBuddy && event->type() == QEvent::KeyPress && isEnabled()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Returning true consumes the key, so the buddy never sees it.
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            Step(key->key() == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace fw
