/*
 * Keeps what Attach hands over and lays the form out again after every resize.
 */
#include "Korvex/gui/KorvexView.h"

#include <QResizeEvent>

CKorvexView::CKorvexView(QWidget* parent) : QWidget(parent) {}

CKorvexView::~CKorvexView() = default;

void CKorvexView::Attach(CKorvexMainFrame* frame, CKorvexPbpDoc* document, int viewMode) {
    m_frame = frame;
    m_document = document;
    m_viewMode = viewMode;
}

void CKorvexView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // wParam is 0; the base OnRecalc does nothing, so only a derived view's override lays anything
    // out.
    OnRecalc(0, kRecalcLayout);
}
