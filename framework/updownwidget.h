#pragma once
// The up-down control of dialog templates: two arrow buttons that step a position within a range. It
// keeps a buddy, the control before it in its template; with UDS_SETBUDDYINT it writes each new position
// into the buddy as decimal text, with UDS_ARROWKEYS the Up and Down keys in the buddy step it. The buddy
// itself stays free text: what the user types there is left alone.
#include <QPointer>
#include <QWidget>
#include <cstdint>

class QTimer;

namespace fw {

class CUpDownWidget : public QWidget {
    Q_OBJECT
public:
    CUpDownWidget(QWidget* parent, uint32_t style);

    void SetBuddy(QWidget* buddy);
    QWidget* GetBuddy() const { return m_pBuddy.data(); }
    // The up arrow moves towards nUpper, which may be below nLower. Until set the range is 100 (lower) to
    // 0 (upper), as it always was for these controls.
    void SetRange(int nLower, int nUpper);
    int GetLower() const { return m_nLower; }
    int GetUpper() const { return m_nUpper; }
    // Held within the range; the buddy shows the new position. Returns the previous one.
    int SetPos(int nPos);
    // The buddy's number when it holds one within the range, else the last position set or stepped to.
    int GetPos() const;
    // What one click does: +1 for the up arrow, -1 for the down arrow.
    void Step(int nDirection);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int Clamp(int nPos) const;
    void ShowInBuddy();

    uint32_t m_style;
    QPointer<QWidget> m_pBuddy;
    int m_nLower = 100;
    int m_nUpper = 0;
    int m_nPos = 0;
    int m_nPressed = 0; // +1 up arrow held, -1 down arrow held
    QTimer* m_pRepeat;
};

} // namespace fw
