// Property sheets and the controls their pages stand on: tabs in the order of the pages, pages made when
// first shown, data exchange on leaving a page and on OK, radio groups, the up-down control with its
// buddy, the picture control, and the file dialog's executable filter and relabelled button.
#include "framework/dialog.h"
#include "framework/modalrunner.h"
#include "framework/propertypage.h"
#include "framework/propertysheet.h"
#include "framework/resources.h"
#include "framework/restypes.h"
#include "framework/spinbuttonctrl.h"
#include "framework/updownwidget.h"
#include "tests/framework/fw_test_app.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using fw::CtlKind;

constexpr int IDD_FIRST = 9201;
constexpr int IDD_SECOND = 9202;
constexpr int IDB_PICTURE = 9210;
enum : int {
    IDC_RADIO_A = 1101,
    IDC_RADIO_B = 1102,
    IDC_RADIO_C = 1103,
    IDC_FLAG = 1104,
    IDC_NUMBER = 1105,
    IDC_SPIN = 1106,
    IDC_PICTURE = 1107,
    IDC_TEXT = 1108,
    IDC_OTHER_RADIO = 1109,
};

const fw::ResourceSet& Resources() {
    static const fw::ResourceSet set = [] {
        const std::string svg = fwtest::ConfigHome() + "/test-picture.svg";
        std::ofstream(svg) << "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'>"
                              "<rect width='40' height='20' fill='blue'/></svg>";
        fw::ResourceSet r;
        fw::DialogTemplate first{IDD_FIRST, "First Page", 180, 120, "MS Sans Serif", 8, true, {}};
        // A picture and an edit lie inside the radio group; a check box marked WS_GROUP ends it, and a
        // radio button after that belongs to a group of its own.
        first.controls = {
            {CtlKind::RadioButton, IDC_RADIO_A, "A", 10, 40, 60, 10, fw::WS_GROUP | fw::WS_TABSTOP, 0},
            {CtlKind::Picture, IDC_PICTURE, "", 80, 10, 40, 20, fw::CS_NONE, IDB_PICTURE},
            {CtlKind::RadioButton, IDC_RADIO_B, "B", 10, 10, 60, 10, fw::CS_NONE, 0},
            {CtlKind::Edit, IDC_TEXT, "", 10, 55, 60, 14, fw::ES_AUTOHSCROLL, 0},
            {CtlKind::RadioButton, IDC_RADIO_C, "C", 10, 25, 60, 10, fw::CS_NONE, 0},
            {CtlKind::CheckBox, IDC_FLAG, "Flag", 10, 75, 60, 10, fw::WS_GROUP | fw::WS_TABSTOP, 0},
            {CtlKind::Edit, IDC_NUMBER, "", 80, 73, 30, 14, fw::ES_AUTOHSCROLL, 0},
            {CtlKind::SpinBox, IDC_SPIN, "", 110, 73, 10, 14, fw::UDS_SETBUDDYINT | fw::UDS_ARROWKEYS, 0},
            {CtlKind::RadioButton, IDC_OTHER_RADIO, "Other", 10, 95, 60, 10, fw::CS_NONE, 0},
        };
        r.dialogs.push_back(first);
        fw::DialogTemplate second{IDD_SECOND, "Second Page", 220, 90, "MS Sans Serif", 8, true, {}};
        second.controls = {{CtlKind::Edit, IDC_TEXT, "", 10, 10, 100, 14, fw::ES_AUTOHSCROLL, 0}};
        r.dialogs.push_back(second);
        r.bitmaps.push_back({IDB_PICTURE, svg});
        return r;
    }();
    return set;
}

class CFirstPage : public CPropertyPage {
public:
    CFirstPage() : CPropertyPage(IDD_FIRST) {}
    int32_t m_nChoice = 2;
    int32_t m_bFlag = 1;
    std::string m_strText = "first";
    CSpinButtonCtrl m_spin;
    int m_nExchanges = 0;
    void DoDataExchange(CDataExchange* pDX) override {
        ++m_nExchanges;
        DDX_Control(pDX, IDC_SPIN, m_spin);
        DDX_Radio(pDX, IDC_RADIO_A, m_nChoice);
        DDX_Check(pDX, IDC_FLAG, m_bFlag);
        DDX_Text(pDX, IDC_TEXT, m_strText);
    }
};

class CSecondPage : public CPropertyPage {
public:
    CSecondPage() : CPropertyPage(IDD_SECOND) {}
    std::string m_strText = "second";
    int m_nExchanges = 0;
    bool m_bRefuseToLeave = false;
    void DoDataExchange(CDataExchange* pDX) override {
        ++m_nExchanges;
        DDX_Text(pDX, IDC_TEXT, m_strText);
    }
    bool OnKillActive() override { return !m_bRefuseToLeave && CPropertyPage::OnKillActive(); }
};

class CTestSheet : public CPropertySheet {
public:
    explicit CTestSheet(int nSelectPage = 0) : CPropertySheet("Sheet Caption", nullptr, nSelectPage) {
        AddPage(&m_first);
        AddPage(&m_second);
    }
    CFirstPage m_first;
    CSecondPage m_second;
};

QLineEdit* LineEdit(const CDialog& dlg, int id) {
    return qobject_cast<QLineEdit*>(dlg.GetDlgItem(id));
}

// A click of the left button, delivered to a widget that is not on screen (the scripted runner shows none).
void ClickAt(QWidget* w, QPoint pos) {
    const QPointF local(pos);
    const QPointF global(w->mapToGlobal(pos));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QCoreApplication::sendEvent(w, &release);
}

class PropertySheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        fwtest::App();
        fw::SetResourceSet(&Resources());
    }
    void TearDown() override {
        fwtest::ProcessEvents();
        fw::SetResourceSet(nullptr);
    }

    fw::CScriptedRunner m_runner;
    fw::CScopedRunner m_scope{m_runner};
};

TEST_F(PropertySheetTest, TabsFollowThePagesAndOnlyShownPagesAreMade) {
    CTestSheet sheet;
    std::vector<std::string> titles;
    bool bSecondMadeAtStart = true;
    m_runner.m_dialogHandlers = {[&](CDialog&) {
        titles = sheet.GetTabTitles();
        bSecondMadeAtStart = sheet.m_second.IsCreated();
        EXPECT_TRUE(sheet.m_first.IsCreated());
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        return fw::IDOK;
    }};
    EXPECT_EQ(sheet.DoModal(), fw::IDOK);
    EXPECT_EQ(titles, (std::vector<std::string>{"First Page", "Second Page"}));
    EXPECT_EQ(m_runner.m_dialogCaptions, std::vector<std::string>{"Sheet Caption"});
    // The page never shown had no window and no data exchange; its member is what it was given.
    EXPECT_FALSE(bSecondMadeAtStart);
    EXPECT_EQ(sheet.m_second.m_nExchanges, 0);
    EXPECT_EQ(sheet.m_second.m_strText, "second");
    EXPECT_FALSE(sheet.m_first.IsCreated()); // gone with the sheet
}

TEST_F(PropertySheetTest, LeavingAPageAndOkTakeTheControlsIntoTheMembers) {
    CTestSheet sheet(1); // opens on the second page
    m_runner.m_dialogHandlers = {[&](CDialog&) {
        EXPECT_FALSE(sheet.m_first.IsCreated());
        LineEdit(sheet.m_second, IDC_TEXT)->setText("typed second");
        EXPECT_TRUE(sheet.SetActivePage(0));
        EXPECT_EQ(sheet.m_second.m_strText, "typed second"); // taken when the page was left
        LineEdit(sheet.m_first, IDC_TEXT)->setText("typed first");
        sheet.m_first.ClickButton(IDC_RADIO_A);
        sheet.m_first.ClickButton(IDC_FLAG);
        // Back on a page made before: its controls show the members again.
        sheet.m_second.m_strText = "changed meanwhile";
        EXPECT_TRUE(sheet.SetActivePage(1));
        EXPECT_EQ(LineEdit(sheet.m_second, IDC_TEXT)->text(), QStringLiteral("changed meanwhile"));
        return fw::IDOK;
    }};
    EXPECT_EQ(sheet.DoModal(), fw::IDOK);
    EXPECT_EQ(sheet.m_first.m_strText, "typed first");
    EXPECT_EQ(sheet.m_first.m_nChoice, 0);
    EXPECT_EQ(sheet.m_first.m_bFlag, 0);
    EXPECT_EQ(sheet.m_second.m_strText, "changed meanwhile");
}

TEST_F(PropertySheetTest, CancelAndAPageThatRefusesToGo) {
    CTestSheet sheet(1);
    m_runner.m_dialogHandlers = {[&](CDialog&) {
                                     sheet.m_second.m_bRefuseToLeave = true;
                                     EXPECT_FALSE(sheet.SetActivePage(0));
                                     EXPECT_EQ(sheet.GetActiveIndex(), 1);
                                     EXPECT_FALSE(sheet.m_first.IsCreated());
                                     return fw::IDOK; // refused too: OK leaves the page first
                                 },
                                 [&](CDialog&) { return fw::IDCANCEL; }};
    EXPECT_EQ(sheet.DoModal(), fw::IDCANCEL);
    EXPECT_TRUE(m_runner.m_dialogHandlers.empty());
}

TEST_F(PropertySheetTest, RadioGroupExchangesTheIndexInTemplateOrder) {
    struct Case {
        int32_t nIn;
        std::vector<int> checked; // ids checked after filling
    };
    for (const Case& c : {Case{0, {IDC_RADIO_A}}, Case{1, {IDC_RADIO_B}}, Case{2, {IDC_RADIO_C}},
                          Case{-1, {}}, Case{7, {}}}) {
        CTestSheet sheet;
        sheet.m_first.m_nChoice = c.nIn;
        m_runner.m_dialogHandlers = {[&](CDialog&) {
            std::vector<int> checked;
            for (int id : {IDC_RADIO_A, IDC_RADIO_B, IDC_RADIO_C}) {
                if (sheet.m_first.IsDlgButtonChecked(id) == 1) {
                    checked.push_back(id);
                }
            }
            EXPECT_EQ(checked, c.checked) << "value " << c.nIn;
            // The radio button after the check box is a group of its own: checking it clears nothing.
            sheet.m_first.ClickButton(IDC_OTHER_RADIO);
            return fw::IDOK;
        }};
        ASSERT_EQ(sheet.DoModal(), fw::IDOK);
        EXPECT_EQ(sheet.m_first.m_nChoice, c.checked.empty() ? -1 : c.nIn);
    }
    // Checking one button of a group clears the one checked before.
    CTestSheet sheet;
    m_runner.m_dialogHandlers = {[&](CDialog&) {
        sheet.m_first.CheckDlgButton(IDC_RADIO_B, 1);
        EXPECT_EQ(sheet.m_first.IsDlgButtonChecked(IDC_RADIO_C), 0);
        return fw::IDOK;
    }};
    ASSERT_EQ(sheet.DoModal(), fw::IDOK);
    EXPECT_EQ(sheet.m_first.m_nChoice, 1);
}

TEST_F(PropertySheetTest, UpDownStepsItsBuddyWithinTheRange) {
    CTestSheet sheet;
    m_runner.m_dialogHandlers = {[&](CDialog&) {
        CSpinButtonCtrl& spin = sheet.m_first.m_spin;
        QLineEdit* buddy = LineEdit(sheet.m_first, IDC_NUMBER);
        EXPECT_TRUE(spin.IsAttached());
        EXPECT_EQ(spin.GetWidget()->GetBuddy(), buddy);
        // Until ranged, up moves towards 0 from 100, as these controls always did.
        spin.SetPos(50);
        QTest::keyClick(buddy, Qt::Key_Up);
        EXPECT_EQ(buddy->text(), QStringLiteral("49"));

        spin.SetRange(0, 30);
        EXPECT_EQ(spin.SetPos(45), 49); // the previous position
        EXPECT_EQ(buddy->text(), QStringLiteral("30"));
        QTest::keyClick(buddy, Qt::Key_Up);
        EXPECT_EQ(buddy->text(), QStringLiteral("30"));
        QTest::keyClick(buddy, Qt::Key_Down);
        EXPECT_EQ(buddy->text(), QStringLiteral("29"));
        EXPECT_EQ(spin.GetPos(), 29);

        // The buddy is free text; the control reads a number typed there and steps from it.
        buddy->setText(QStringLiteral("abc"));
        EXPECT_EQ(buddy->text(), QStringLiteral("abc"));
        buddy->setText(QStringLiteral("7"));
        QTest::keyClick(buddy, Qt::Key_Up);
        EXPECT_EQ(buddy->text(), QStringLiteral("8"));
        spin.SetPos(-3);
        EXPECT_EQ(buddy->text(), QStringLiteral("0"));

        // The arrows by mouse: the upper half steps up, the lower half down.
        fw::CUpDownWidget* arrows = spin.GetWidget();
        const QPoint upper(arrows->width() / 2, 1);
        ClickAt(arrows, upper);
        ClickAt(arrows, upper);
        ClickAt(arrows, QPoint(arrows->width() / 2, arrows->height() - 2));
        EXPECT_EQ(buddy->text(), QStringLiteral("1"));

        // Disabled, neither the keys nor the arrows move it.
        spin.EnableWindow(false);
        EXPECT_FALSE(spin.IsWindowEnabled());
        QTest::keyClick(buddy, Qt::Key_Up);
        ClickAt(arrows, upper);
        EXPECT_EQ(buddy->text(), QStringLiteral("1"));
        return fw::IDCANCEL;
    }};
    sheet.DoModal();
}

TEST_F(PropertySheetTest, PictureShowsItsBitmap) {
    EXPECT_FALSE(fw::LoadBitmapPixmap(IDB_PICTURE, QSize(40, 20)).isNull());
    EXPECT_TRUE(fw::LoadBitmapPixmap(IDB_PICTURE + 1, QSize(40, 20)).isNull());
    CTestSheet sheet;
    m_runner.m_dialogHandlers = {[&](CDialog&) {
        auto* picture = qobject_cast<QLabel*>(sheet.m_first.GetDlgItem(IDC_PICTURE));
        EXPECT_NE(picture, nullptr);
        if (picture) {
            EXPECT_FALSE(picture->pixmap().isNull());
        }
        return fw::IDCANCEL;
    }};
    sheet.DoModal();
}

template <typename Action> void WhenModalAppears(Action action) {
    QTimer::singleShot(0, [action] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        action(modal);
    });
}

// Enter and Escape typed in a page belong to the sheet around it: they confirm or cancel the sheet, not
// the page.
TEST(PropertySheetRealRunnerTest, EnterAndEscapeInAPageEndTheSheet) {
    fwtest::App();
    fw::SetResourceSet(&Resources());
    for (const auto& [key, result] :
         {std::pair{Qt::Key_Return, fw::IDOK}, std::pair{Qt::Key_Escape, fw::IDCANCEL}}) {
        CTestSheet sheet;
        WhenModalAppears([key](QWidget* w) {
            auto* tabs = w->findChild<QTabWidget*>();
            ASSERT_NE(tabs, nullptr);
            tabs->setCurrentIndex(1); // a click on the second tab
            auto* edit = tabs->currentWidget()->findChild<QLineEdit*>(QStringLiteral("ctl%1").arg(IDC_TEXT));
            ASSERT_NE(edit, nullptr);
            edit->setText(QStringLiteral("by hand"));
            QTest::keyClick(edit, key);
        });
        EXPECT_EQ(sheet.DoModal(), result);
        EXPECT_FALSE(sheet.m_second.HasEnded()); // the page itself was never ended
        EXPECT_EQ(sheet.m_second.m_strText, result == fw::IDOK ? "by hand" : "second");
        fwtest::ProcessEvents();
    }
    fw::SetResourceSet(nullptr);
}

// The executable filter lists only files the user may run; the other filter lists all. The accept button
// carries the label asked for.
TEST(PropertySheetRealRunnerTest, FileDialogExecutableFilterAndOkLabel) {
    fwtest::App();
    const std::filesystem::path dir = fwtest::ConfigHome() + "/programs";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "tool") << "#!/bin/sh\n";
    std::filesystem::permissions(dir / "tool", std::filesystem::perms::owner_all);
    std::ofstream(dir / "readme.txt") << "text\n";

    fw::FileDialogRequest request;
    request.title = "Find Internet Applications Paths";
    request.filters = {{"Executable Files", "*"}, {"All Files", "*"}};
    request.executableFilter = 0;
    request.okLabel = "&OK";
    request.initialPath = dir.string();
    QString okText;
    QStringList shownWithExecutables, shownWithAll;
    QStringList filterNames;
    WhenModalAppears([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        filterNames = dialog->nameFilters();
        okText = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->text();
        auto names = [dialog] {
            QStringList shown;
            QAbstractItemView* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
            QAbstractItemModel* model = view->model();
            QTest::qWait(300); // the folder is read in the background
            for (int i = 0; i < model->rowCount(view->rootIndex()); ++i) {
                shown << model->index(i, 0, view->rootIndex()).data().toString();
            }
            shown.sort();
            return shown;
        };
        shownWithExecutables = names();
        dialog->selectNameFilter(dialog->nameFilters().at(1));
        emit dialog->filterSelected(dialog->nameFilters().at(1));
        shownWithAll = names();
        dialog->reject();
    });
    EXPECT_EQ(fw::GetModalRunner().FileDialog(request), std::nullopt);
    EXPECT_EQ(okText, QStringLiteral("&OK"));
    EXPECT_EQ(filterNames.size(), 2);
    EXPECT_EQ(shownWithExecutables, QStringList{QStringLiteral("tool")});
    EXPECT_EQ(shownWithAll, (QStringList{QStringLiteral("readme.txt"), QStringLiteral("tool")}));
    fwtest::ProcessEvents();
}

} // namespace
