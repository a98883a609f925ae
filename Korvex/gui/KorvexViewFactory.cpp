/*
 * Supplies the core's fallback view for every entry mode: a page naming the open match in large
 * bold type and saying no entry screen exists for it. CreateView pairs NewView with
 * GetWndResource, so a derived factory overrides both and each view it makes learns its form
 * number.
 */
#include "Korvex/gui/KorvexViewFactory.h"

#include <QLabel>
#include <QVBoxLayout>

#include "Korvex/core/shell/KorvexSeasonCatalog.h"
#include "Korvex/gui/KorvexView.h"

namespace {

// The core's view for a mode no screen serves.
class CKorvexBaseView : public CKorvexView {
public:
    CKorvexBaseView() : m_match(new QLabel) {
        auto* layout = new QVBoxLayout(this);
        QFont bold = m_match->font();
        bold.setBold(true);
        bold.setPointSizeF(bold.pointSizeF() * 1.3);
        m_match->setFont(bold);
        m_match->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        m_match->setObjectName("baseViewMatch");
        auto* label =
            new QLabel(tr("There is no screen for entering this match in this view yet.\n"
                          "Close the match or choose another view in the View menu."));
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setObjectName("baseViewText");
        layout->addWidget(m_match, 1);
        layout->addWidget(label, 1);
    }
    // The match name is filled here rather than in the constructor, because OnInitialUpdate runs
    // only once the match is open.
    void OnInitialUpdate() override {
        m_match->setText(QString::fromStdString(CKorvexSeasonCatalog::DescribeOpenMatch()));
    }

private:
    QLabel* m_match;
};

}  // namespace

std::unique_ptr<CKorvexView> CKorvexViewFactory::NewView(int entryMode) {
    (void)entryMode;
    return std::make_unique<CKorvexBaseView>();
}

int CKorvexViewFactory::GetWndResource(int entryMode) {
    (void)entryMode;
    return 0;
}

std::unique_ptr<CKorvexView> CKorvexViewFactory::CreateView(int entryMode) {
    std::unique_ptr<CKorvexView> view = NewView(entryMode);
    // A derived NewView may return null; the form number is set only on a real view.
    if (view) view->SetWndResource(GetWndResource(entryMode));
    return view;
}
