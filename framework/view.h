#pragma once
// A view shows a document in a frame: a QWidget (the derived view puts its control inside) and a command
// target that sits on the route between its frame and its document. A template or a splitter makes it
// with Create(parent, context), which attaches it to the document; the frame calls OnInitialUpdate once
// before showing it, the document calls OnUpdate for every change broadcast, and OnActivateView tells it
// when it becomes or stops being the frame's active view. A view becomes active when the user puts the
// focus into it (a click, Tab, a shortcut); focus that Qt moves by itself, as it hides, shows and activates
// document windows, leaves the active view as it is and is handed on to it.
//
// The base view handles ID_NEXT_PANE / ID_PREV_PANE by moving the focus to the other pane of its splitter.
#include "framework/cmdtarget.h"
#include "framework/createcontext.h"

#include <QWidget>
#include <cstdint>

class CDC;
class CDocument;
class CFrameWnd;
class CPrintInfo;
class CSplitterWnd;

class CView : public QWidget, public CCmdTarget {
    Q_OBJECT
public:
    explicit CView(QWidget* pParent = nullptr);
    ~CView() override;

    // Places the view in pParent and attaches it to the context's document. False when there is nothing
    // to attach it to (no context or no document).
    virtual bool Create(QWidget* pParent, CCreateContext* pContext);

    CDocument* GetDocument() const { return m_pDocument; }
    // The nearest frame holding the view (its document window), or null.
    CFrameWnd* GetParentFrame() const;
    // The splitter holding the view, or null.
    CSplitterWnd* GetParentSplitter() const;

    // Default: OnUpdate(nullptr, 0, nullptr).
    virtual void OnInitialUpdate();
    // Default: nothing.
    virtual void OnUpdate(CView* pSender, intptr_t lHint, CObject* pHint);
    // Default: an activated view takes the keyboard focus when its window is the active one.
    virtual void OnActivateView(bool bActivate, CView* pActivateView, CView* pDeactiveView);

    // Gives the keyboard focus to the view's control.
    void SetFocus();

    // Route: own map, then the document's.
    bool OnCmdMsg(int nID, CCmdUI* pUpdate) override;

    // --- printing (bodies in printjob.cpp and printpreview.cpp) ---------------------------------------------
    // A view that prints maps ID_FILE_PRINT and ID_FILE_PRINT_DIRECT to OnFilePrint and
    // ID_FILE_PRINT_PREVIEW to OnFilePrintPreview. False from OnPreparePrinting ends the job before it
    // starts; the base asks DoPreparePrinting, which shows the print dialog unless the job is direct or
    // a preview.
    virtual bool OnPreparePrinting(CPrintInfo* pInfo);
    virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
    // Base: OnDraw.
    virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnDraw(CDC* pDC);
    virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);
    // The preview closed. Base: OnEndPrinting.
    virtual void OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo);
    bool DoPreparePrinting(CPrintInfo* pInfo);
    // The print dialog (or the printer as set up, when direct), then the pages to the printer.
    void OnFilePrint(bool bDirect = false);
    // The whole job for info; true when every page went to the printer.
    bool PrintJob(CPrintInfo& info);
    // The print preview of this view, run through the modal runner; Print in it closes it and prints.
    void OnFilePrintPreview();

protected:
    // The control that fills the view and takes its focus (the tree, the list).
    void SetViewControl(QWidget* pControl);
    QWidget* GetViewControl() const { return m_pControl; }

private:
    friend class CDocument;
    CDocument* m_pDocument = nullptr;
    QWidget* m_pControl = nullptr;
};
