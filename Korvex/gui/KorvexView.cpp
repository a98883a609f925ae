#include "Korvex/gui/KorvexView.h"

CKorvexView::CKorvexView(QWidget* parent) : QWidget(parent) {}

CKorvexView::~CKorvexView() = default;

void CKorvexView::Attach(CKorvexMainFrame* frame, CKorvexPbpDoc* document, int viewMode) {
    m_frame = frame;
    m_document = document;
    m_viewMode = viewMode;
}
